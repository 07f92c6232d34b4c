#pragma once
// Plugins: named pieces of the framework that an application registers in a fixed order.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace corvane::framework {

class App;

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // Runs once, in registration order, when the application is built (before any window).
  virtual Result<void> setup(App&) { return {}; }
};

class PluginRegistry {
 public:
  // Refuses a second plugin of the same name.
  Result<void> add(std::unique_ptr<Plugin> plugin);
  std::vector<std::string> names() const;
  Plugin* find(std::string_view name) const;
  const std::vector<std::unique_ptr<Plugin>>& all() const { return plugins_; }

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace corvane::framework
