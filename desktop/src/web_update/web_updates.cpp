#include "web_update/web_updates.hpp"

namespace corvane {

std::shared_ptr<WebUpdates> WebUpdates::load(std::optional<std::filesystem::path> root, bool portable) {
  return std::shared_ptr<WebUpdates>(new WebUpdates(std::move(root), portable));
}

}  // namespace corvane
