#pragma once
// The framework's own plugins, each with its default settings.

#include <memory>

#include "config/context.hpp"
#include "framework/plugin.hpp"

namespace corvane::framework {

std::unique_ptr<Plugin> make_opener_plugin();
std::unique_ptr<Plugin> make_dialog_plugin();
std::unique_ptr<Plugin> make_fs_plugin();
std::unique_ptr<Plugin> make_persisted_scope_plugin();
std::unique_ptr<Plugin> make_updater_plugin(const config::UpdaterConfig& settings);

}  // namespace corvane::framework
