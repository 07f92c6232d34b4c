/*
 * Runs start-up against a fake platform and checks how it ends and what it builds. The death tests
 * let run_startup end a child process, then match its exit code and the whole of its standard
 * error. The others check what assemble registers with the builder, and follow a full run up to
 * the window it creates. That run is steered through the Startup fields: the platform factory
 * redirects the paths to temporary folders and queues the tasks that stop the loop.
 */
#include "lib/startup.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "tests/unit/fake_platform.hpp"
#include "unsaved/unsaved.hpp"

namespace fs = std::filesystem;
using corvane::testing::fake_loop;
using corvane::testing::FakePaths;

namespace {

// A platform factory that says on standard error that it was reached: a fatal start-up error
// must end the process before any platform (and so any window) exists.
std::unique_ptr<corvane::platform::Platform> loud_platform(const corvane::config::Context&) {
  std::fputs("platform created\n", stderr);
  return corvane::testing::make_fake_platform();
}

// Start-up with the given context builder and the loud platform factory. The patterns of the tests
// using it are anchored at both ends, so a "platform created" line on standard error makes the
// match fail.
corvane::Startup startup_with(std::function<corvane::config::Context()> build) {
  corvane::Startup startup;
  startup.build_context = std::move(build);
  startup.make_platform = loud_platform;
  return startup;
}

// mkdtemp writes the chosen name over the six X's, hence the writable string, and creates the
// folder. Removing it is left to the caller.
fs::path make_temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "corvane-test-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

}  // namespace

TEST(StartupDeathTest, ContextThreadThatCannotStartEndsWith101) {
  auto startup = startup_with(corvane::config::build_context);
  // The message still speaks of 8MiB: that text does not follow the size asked for here.
  startup.context_stack_size = std::size_t{1} << 60;  // no system gives a thread this much stack
  EXPECT_EXIT(corvane::run_startup(startup), ::testing::ExitedWithCode(101),
              "^unable to create thread with 8MiB stack: [^\n]+ \\(os error [0-9]+\\)\n$");
}

TEST(StartupDeathTest, ContextThatThrowsEndsWith101) {
  auto startup = startup_with([]() -> corvane::config::Context { throw std::runtime_error("broken"); });
  EXPECT_EXIT(corvane::run_startup(startup), ::testing::ExitedWithCode(101),
              "^the generated application context panicked during its creation\n$");
}

TEST(StartupDeathTest, NoConfiguredWindowEndsWith101) {
  corvane::Startup startup;
  startup.build_context = [] {
    auto context = corvane::config::build_context();
    context.config.windows.clear();
    return context;
  };
  // The quiet factory is used here: the pattern allows nothing but the error itself, so the loud
  // one's line would break the match if the platform were made before the windows are counted.
  startup.make_platform = [](const corvane::config::Context&) { return corvane::testing::make_fake_platform(); };
  EXPECT_EXIT(corvane::run_startup(startup), ::testing::ExitedWithCode(101),
              "^error while running application: no window configured\n$");
}

TEST(Startup, PluginsAndStatesInOrder) {
  struct Case {
    bool portable;
    std::vector<std::string> plugins;
  };
  // A portable copy differs by one plugin, persisted-scope; the order of the rest is the same and
  // is checked too.
  const std::vector<Case> cases = {
      {false, {"opener", "dialog", "fs", "persisted-scope", "updater"}},
      {true, {"opener", "dialog", "fs", "updater"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.portable ? "portable" : "installed");
    corvane::platform::Platform platform;
    corvane::framework::AppBuilder builder(corvane::config::build_context(), platform);
    corvane::Folders folders;
    folders.portable = c.portable;
    // No store folder is given, so this test needs no temporary directory.
    auto web_updates = corvane::WebUpdates::load(std::nullopt, c.portable);
    corvane::assemble(builder, folders, web_updates);
    EXPECT_EQ(builder.plugins().names(), c.plugins);
    EXPECT_EQ(builder.states().order(), (std::vector<std::string>{"WebUpdates", "Unsaved"}));
    // Compares pointers: the registered state must be the very object handed to assemble, not a
    // second one loaded along the way.
    EXPECT_EQ(builder.states().get<corvane::WebUpdates>(), web_updates);
    auto unsaved = builder.states().get<corvane::Unsaved>();
    ASSERT_NE(unsaved, nullptr);
    EXPECT_FALSE(unsaved->unsaved());
    EXPECT_FALSE(unsaved->held().has_value());
  }
}

TEST(Startup, MainWindowFromConfigurationWithPortableWebViewData) {
  for (bool portable : {false, true}) {
    SCOPED_TRACE(portable ? "portable" : "installed");
    const fs::path exe_dir = make_temp_dir();
    const fs::path data_home = make_temp_dir();
    // The mere presence of portable.txt beside the executable selects portable mode; the file is
    // left empty.
    if (portable) std::ofstream(exe_dir / "portable.txt").flush();

    // Filled in by the factory while run_startup is running. It must be set before the post below,
    // whose task takes a copy of the pointer.
    corvane::testing::FakeEventLoop* loop = nullptr;
    std::vector<std::unique_ptr<corvane::testing::FakeWindow>> created;
    corvane::Startup startup;
    startup.make_platform = [&](const corvane::config::Context&) {
      auto platform = corvane::testing::make_fake_platform();
      auto& paths = static_cast<FakePaths&>(*platform->paths);
      paths.executable = exe_dir / "corvane";
      paths.data = data_home;
      loop = &fake_loop(*platform);
      // The loop ends once the setup hook ran, keeping what it created for the checks below.
      loop->post([loop, &created] {
        // The outer task is queued before start-up even receives the platform. Posting again from
        // inside it puts the exit behind the work that start-up queued in the meantime.
        loop->post([loop, &created] {
          // Moved out of the loop, so the windows can still be read after run_startup has
          // returned.
          created = std::move(loop->created);
          loop->exit(7);
        });
      });
      return platform;
    };
    EXPECT_EQ(corvane::run_startup(startup), 7);  // the loop's exit code is the run's

    ASSERT_EQ(created.size(), 1u);
    const auto& window = *created.front();
    EXPECT_EQ(window.config.label, "main");
    EXPECT_EQ(window.config.title, "VORN Corvane");
    EXPECT_EQ(window.config.width, 1280);
    EXPECT_EQ(window.config.height, 840);
    EXPECT_EQ(window.config.min_width, 960);
    EXPECT_EQ(window.config.min_height, 640);
    EXPECT_TRUE(window.config.center);
    EXPECT_FALSE(window.config.decorations);
    EXPECT_FALSE(window.config.drag_drop_enabled);
    EXPECT_EQ(window.options.url, "corvane://localhost/index.html");
    if (portable) {
      EXPECT_EQ(window.options.data_dir, exe_dir / "data" / "webview");
    } else {
      EXPECT_EQ(window.options.data_dir, std::nullopt);
    }
    EXPECT_FALSE(window.options.icon_png.empty());
    // Start-up itself creates no folder; the store makes its own and writes its state there.
    const fs::path store = portable ? exe_dir / "data" / "web-updates" : data_home / "com.vorn.corvane" / "web-updates";
    EXPECT_TRUE(fs::is_regular_file(store / "state.json"));
    // Counts files and folders at every depth. Portable: web-updates and state.json make 2.
    // Installed: com.vorn.corvane comes on top, making 3. A webview folder created by start-up
    // would raise the portable count to 3.
    std::vector<fs::path> made;
    for (const auto& entry : fs::recursive_directory_iterator(portable ? exe_dir / "data" : data_home))
      made.push_back(entry.path());
    EXPECT_EQ(made.size(), portable ? 2u : 3u);  // (the identifier's folder,) the store, its state
    fs::remove_all(exe_dir);
    fs::remove_all(data_home);
  }
}
