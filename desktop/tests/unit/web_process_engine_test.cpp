// The script engine settings the host hands its web process through the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gtk/web_process_engine.hpp"

using corvane::platform::gtk::apply_web_process_engine_settings;
using corvane::platform::gtk::web_process_engine_settings;

namespace {

void unset_all() {
  for (const auto& setting : web_process_engine_settings()) unsetenv(setting.name);
}

}  // namespace

TEST(WebProcessEngine, EachSettingReachesTheEnvironmentUnlessTheUserChoseAlready) {
  ASSERT_FALSE(web_process_engine_settings().empty());
  unset_all();
  apply_web_process_engine_settings();
  for (const auto& setting : web_process_engine_settings()) {
    const char* value = std::getenv(setting.name);
    ASSERT_NE(value, nullptr) << setting.name;
    EXPECT_STREQ(value, setting.value) << setting.name;
  }

  for (const auto& setting : web_process_engine_settings()) setenv(setting.name, "users-own", 1);
  apply_web_process_engine_settings();
  for (const auto& setting : web_process_engine_settings()) EXPECT_STREQ(std::getenv(setting.name), "users-own") << setting.name;
  unset_all();
}

// JavaScriptCore ignores a name it does not know without a word, so a setting a newer WebKit
// renamed would quietly stop working: each must be one the installed engine reads.
TEST(WebProcessEngine, TheInstalledEngineKnowsEachSetting) {
  // The engine the host is linked with, as this process has it mapped.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::string path;
  while (path.empty() && std::getline(maps, line)) {
    if (const auto at = line.find('/'); at != std::string::npos && line.find("libjavascriptcoregtk-4.1.so", at) != std::string::npos) {
      path = line.substr(at);
    }
  }
  ASSERT_FALSE(path.empty()) << "JavaScriptCore is not loaded";
  std::ifstream file(path, std::ios::binary);
  const std::string library((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GT(library.size(), 1'000'000u) << path;
  for (const auto& setting : web_process_engine_settings()) {
    EXPECT_NE(library.find(std::string(setting.name) + '\0'), std::string::npos) << setting.name;
  }
}
