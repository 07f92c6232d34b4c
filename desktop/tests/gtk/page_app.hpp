// The program's start-up over a page built from the web sources and embedded for a window test,
// in a home of its own: what the window tests of the web half's pages share.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fresh_home.hpp"
#include "framework/app.hpp"
#include "framework/embedded_assets.hpp"
#include "lib/startup.hpp"
#include "platform/gtk/gtk_platform.hpp"

namespace corvane::testing {

// The program as its start-up assembles it, in a home of its own, showing `page` in place of the
// application when one is given. A build that fails is a test failure, and app() is null then.
class PageApp {
 public:
  PageApp(const std::string& name, const framework::EmbeddedAssetTable& page) : PageApp(name, &page) {}
  explicit PageApp(const std::string& name) : PageApp(name, nullptr) {}

  framework::App* app() { return app_.get(); }

 private:
  PageApp(const std::string& name, const framework::EmbeddedAssetTable* page)
      : home_(name), platform_(platform::gtk::make_platform({"", std::nullopt})) {
    auto context = config::build_context();
    if (page) context.assets = std::make_unique<framework::EmbeddedAssets>(*page);
    framework::AppBuilder builder(std::move(context), *platform_);
    assemble(builder, Folders{}, WebUpdates::load(std::nullopt, false));
    auto built = builder.build();
    EXPECT_TRUE(built.ok()) << built.error();
    if (built.ok()) app_ = std::move(*built);
  }

  FreshHome home_;
  std::unique_ptr<platform::Platform> platform_;
  std::unique_ptr<framework::App> app_;
};

}  // namespace corvane::testing
