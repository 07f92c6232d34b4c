#pragma once
// Answers the page's requests for the application's files from an asset provider.

#include <memory>

#include "framework/asset_provider.hpp"
#include "platform/platform.hpp"

namespace corvane::framework {

class AssetProtocol final : public platform::SchemeHandler {
 public:
  explicit AssetProtocol(const AssetProvider& assets) : assets_(assets) {}
  void handle(platform::SchemeRequest request, platform::SchemeResponder respond) override;

 private:
  const AssetProvider& assets_;
};

}  // namespace corvane::framework
