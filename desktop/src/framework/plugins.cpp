#include "framework/plugins.hpp"

#include <string>

#include "framework/app.hpp"

namespace corvane::framework {

namespace {

// A plugin that only takes its place in the order; its commands are served by the IPC bridge
// (framework/plugin_commands), as far as the permission set grants them.
class NamedPlugin final : public Plugin {
 public:
  explicit NamedPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }

 private:
  std::string name_;
};

// Keeps the places the user picks in a dialog across starts, in the user's data folder.
class PersistedScopePlugin final : public Plugin {
 public:
  std::string_view name() const override { return "persisted-scope"; }
  Result<void> setup(App& app) override {
    if (!app.platform().paths) return {};
    auto data = app.platform().paths->user_data_dir();
    if (data) app.ipc().keep_scopes_in(*data / app.context().config.identifier / "file-scopes.json");
    return {};
  }
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin() { return std::make_unique<NamedPlugin>("opener"); }
std::unique_ptr<Plugin> make_dialog_plugin() { return std::make_unique<NamedPlugin>("dialog"); }
std::unique_ptr<Plugin> make_fs_plugin() { return std::make_unique<NamedPlugin>("fs"); }
std::unique_ptr<Plugin> make_persisted_scope_plugin() { return std::make_unique<PersistedScopePlugin>(); }
std::unique_ptr<Plugin> make_updater_plugin(const config::UpdaterConfig&) {
  return std::make_unique<NamedPlugin>("updater");
}

}  // namespace corvane::framework
