/*
 * Keeps plugins in the order they were added and their names unique. add looks for a duplicate
 * through find, a linear search giving null for an unknown name; a refused plugin is destroyed.
 */
#include "framework/plugin.hpp"

namespace corvane::framework {

Result<void> PluginRegistry::add(std::unique_ptr<Plugin> plugin) {
  if (find(plugin->name()) != nullptr) {
    return fail("plugin \"" + std::string(plugin->name()) + "\" is registered already");
  }
  plugins_.push_back(std::move(plugin));
  return {};
}

std::vector<std::string> PluginRegistry::names() const {
  std::vector<std::string> names;
  for (const auto& plugin : plugins_) names.emplace_back(plugin->name());
  return names;
}

Plugin* PluginRegistry::find(std::string_view name) const {
  for (const auto& plugin : plugins_) {
    if (plugin->name() == name) return plugin.get();
  }
  return nullptr;
}

}  // namespace corvane::framework
