#include "framework/plugins.hpp"

#include <string>

namespace corvane::framework {

namespace {

// A plugin that only takes its place in the order; its commands come with the IPC bridge.
class NamedPlugin final : public Plugin {
 public:
  explicit NamedPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }

 private:
  std::string name_;
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin() { return std::make_unique<NamedPlugin>("opener"); }
std::unique_ptr<Plugin> make_dialog_plugin() { return std::make_unique<NamedPlugin>("dialog"); }
std::unique_ptr<Plugin> make_fs_plugin() { return std::make_unique<NamedPlugin>("fs"); }
std::unique_ptr<Plugin> make_persisted_scope_plugin() { return std::make_unique<NamedPlugin>("persisted-scope"); }
std::unique_ptr<Plugin> make_updater_plugin(const config::UpdaterConfig&) {
  return std::make_unique<NamedPlugin>("updater");
}

}  // namespace corvane::framework
