// The release package as a user's machine gets it: unpacked into a throw-away root (the files
// dpkg would put in place), its libraries resolved by this system, its program started from there
// under the display the tests run on. scripts/test-package.sh makes the package and names it in
// CORVANE_TEST_PACKAGE.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "sandbox.hpp"
#include "x11_probe.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvane::testing::Sandbox;
using corvane::testing::start;
using corvane::testing::wait_exit;
using corvane::testing::X11Probe;

namespace {

struct Ran {
  int code = -1;
  std::string output;  // standard output and standard error
};

// Runs `argv` (no shell) to its end.
Ran run(std::vector<std::string> argv) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  Ran ran;
  std::array<char, 4096> buffer;
  for (ssize_t n; (n = read(out[0], buffer.data(), buffer.size())) > 0;) ran.output.append(buffer.data(), n);
  close(out[0]);
  int status = 0;
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) ran.code = WEXITSTATUS(status);
  return ran;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The keys of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> desktop_entry(const fs::path& path) {
  std::map<std::string, std::string> keys;
  std::istringstream in(read_file(path));
  bool in_group = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with('[')) {
      in_group = line == "[Desktop Entry]";
    } else if (const auto eq = line.find('='); in_group && eq != std::string::npos) {
      keys.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
  }
  return keys;
}

// Width and height from a PNG file's header, or nothing when it is not a PNG.
std::optional<std::pair<unsigned, unsigned>> png_size(const fs::path& path) {
  const std::string bytes = read_file(path);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
    return std::nullopt;
  }
  const auto be32 = [&](std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return std::pair(be32(16), be32(20));
}

class InstalledPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* package = std::getenv("CORVANE_TEST_PACKAGE");
    if (!package || !*package) return;
    package_ = package;
    sandbox_ = new Sandbox;
    unpacked_ = run({"dpkg-deb", "-x", package_.string(), root().string()});
  }
  static void TearDownTestSuite() {
    delete sandbox_;
    sandbox_ = nullptr;
  }
  void SetUp() override {
    if (!sandbox_) GTEST_SKIP() << "no package to test: scripts/test-package.sh makes one and names it in CORVANE_TEST_PACKAGE";
    ASSERT_EQ(unpacked_.code, 0) << "dpkg-deb -x " << package_ << ": " << unpacked_.output;
  }

  static fs::path root() { return sandbox_->root() / "root"; }
  static fs::path program() { return root() / "usr/bin/corvane"; }
  static fs::path desktop_file() { return root() / "usr/share/applications/com.vorn.corvane.desktop"; }

  static inline fs::path package_;
  static inline Sandbox* sandbox_ = nullptr;
  static inline Ran unpacked_;
};

TEST_F(InstalledPackage, TheDesktopFindsItsEntryAndIcons) {
  // The entry is in the applications folder of the system's data folders, under the program's
  // identifier, and passes Debian's validator.
  ASSERT_TRUE(fs::is_regular_file(desktop_file()));
  const Ran validated = run({"desktop-file-validate", desktop_file().string()});
  EXPECT_EQ(validated.code, 0);
  EXPECT_EQ(validated.output, "");
  const auto entry = desktop_entry(desktop_file());
  EXPECT_EQ(entry.at("Type"), "Application");
  EXPECT_EQ(entry.at("Name"), "VORN Corvane");
  // Exec names the installed program by its name, which PATH's /usr/bin finds.
  EXPECT_EQ(entry.at("Exec"), "corvane");
  EXPECT_EQ(fs::status(program()).permissions() & fs::perms::others_exec, fs::perms::others_exec);

  // The icon the entry names is in the hicolor theme at every size the theme's folder says.
  const std::string icon = entry.at("Icon");
  EXPECT_EQ(icon, "com.vorn.corvane");
  for (unsigned size : {16u, 24u, 32u, 48u, 64u, 128u, 256u}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const fs::path file = root() / "usr/share/icons/hicolor" / folder / "apps" / (icon + ".png");
    EXPECT_EQ(png_size(file), std::pair(size, size)) << file;
  }
}

TEST_F(InstalledPackage, ItsLibrariesAreThoseItDependsOn) {
  // Every library the program links resolves on this system...
  const Ran ldd = run({"ldd", program().string()});
  ASSERT_EQ(ldd.code, 0) << ldd.output;
  EXPECT_EQ(ldd.output.find("not found"), std::string::npos) << ldd.output;
  // ... and the package depends on the packages that bring them (dpkg-shlibdeps).
  const Ran depends = run({"dpkg-deb", "-f", package_.string(), "Depends"});
  ASSERT_EQ(depends.code, 0) << depends.output;
  for (const char* library : {"libwebkit2gtk-4.1-0 ", "libgtk-3-0 ", "libsoup-3.0-0 ", "libsodium23 ", "libc6 "}) {
    EXPECT_NE(depends.output.find(library), std::string::npos) << library << " missing from " << depends.output;
  }
}

// The copyright file names every third-party component the package embeds, and carries its
// licence text: each npm package the web build put into the program (its list beside web/dist)
// and each native component whose code is compiled in.
TEST_F(InstalledPackage, ItsCopyrightNamesEveryEmbeddedComponentWithItsLicence) {
  const std::string copyright = read_file(root() / "usr/share/doc/corvane/copyright");
  ASSERT_FALSE(copyright.empty());
  const fs::path repo = CORVANE_REPO_DIR;
  const auto list = nlohmann::json::parse(read_file(repo / "web/dist/.corvane-third-party.json"), nullptr, false);
  ASSERT_TRUE(list.is_object() && list["packages"].is_array()) << "no list beside web/dist";
  // The libraries the program is built on must be among them, so that an empty or shrunken list fails too.
  std::set<std::string> names;
  for (const auto& folder : list["packages"]) {
    const fs::path dir = repo / "web" / folder.get<std::string>();
    const auto meta = nlohmann::json::parse(read_file(dir / "package.json"), nullptr, false);
    ASSERT_TRUE(meta.is_object()) << dir;
    const std::string name = meta["name"];
    names.insert(name);
    EXPECT_NE(copyright.find("\n - " + name + " " + meta.value("version", "") + ":"), std::string::npos) << name;
    bool licence_found = false;
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::string file = entry.path().filename().string();
      for (auto& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!(file.starts_with("license") || file.starts_with("licence") || file.starts_with("copying"))) continue;
      std::string text = read_file(entry.path());
      std::erase(text, '\r');
      const std::string start = text.substr(0, std::min<std::size_t>(text.find_first_not_of(" \n") + 120, text.size()));
      licence_found = licence_found || copyright.find(start.substr(start.find_first_not_of(" \n"))) != std::string::npos;
    }
    EXPECT_TRUE(licence_found) << "no licence text of " << name;
  }
  for (const char* expected : {"react", "react-dom", "three", "@siemens/ix", "occt-import-js", "dxf-viewer", "i18next",
                               "@supabase/supabase-js", "fflate", "libarchive.js", "@fontsource-variable/inter",
                               "@fontsource/noto-sans-sc", "@fontsource-variable/jetbrains-mono"})
    EXPECT_TRUE(names.contains(expected)) << expected << " is not among the web build's packages";
  // Libraries compiled into the packages' WebAssembly: libarchive, whose licence libarchive.js
  // does not ship, from Debian's package of it; Open CASCADE from the licence beside occt-import-js's build.
  EXPECT_NE(copyright.find("\n - libarchive, compiled into libarchive.js (libarchive13 "), std::string::npos);
  EXPECT_NE(copyright.find("Upstream-Name: libarchive"), std::string::npos);
  std::string occt = read_file(repo / "web/node_modules/occt-import-js/dist/license.occt.txt");
  std::erase(occt, '\r');
  ASSERT_FALSE(occt.empty());
  EXPECT_NE(copyright.find(occt.substr(0, std::min<std::size_t>(occt.size(), 2000)).substr(occt.find_first_not_of(" \t\n"))), std::string::npos)
      << "no licence text of Open CASCADE";

  std::ifstream native(repo / "desktop/config/native-components.txt");
  int embedded = 0;
  for (std::string line; std::getline(native, line);) {
    std::istringstream fields(line.substr(0, line.find('#')));
    std::string kind, deb;
    if (!(fields >> kind >> deb) || kind != "embedded") continue;
    ++embedded;
    EXPECT_NE(copyright.find("\n - " + deb + " "), std::string::npos) << deb;
  }
  EXPECT_GE(embedded, 2);  // nlohmann's JSON, the engine's WebAssembly runtime
}

TEST_F(InstalledPackage, StartsToItsWindowAndEndsWhenItCloses) {
  X11Probe x;
  ASSERT_TRUE(x.ok()) << "needs a display";
  Sandbox home;
  const pid_t pid = start(program(), home.env());
  ASSERT_GT(pid, 0);
  auto window = x.wait_for_title(pid, "VORN Corvane", 60s);
  ASSERT_TRUE(window) << "no window titled \"VORN Corvane\"";
  EXPECT_EQ(window->width, 1280);
  EXPECT_EQ(window->height, 840);
  // What the desktop matches with the entry's StartupWMClass, to give the window its launcher's icon.
  const std::string wm_class = desktop_entry(desktop_file()).at("StartupWMClass");
  EXPECT_TRUE(window->wm_instance == wm_class || window->wm_class == wm_class)
      << "WM_CLASS " << window->wm_instance << "." << window->wm_class << ", StartupWMClass " << wm_class;
  x.ask_to_close(window->id);
  EXPECT_EQ(wait_exit(pid, 30s), 0);
}

TEST_F(InstalledPackage, RefusesToBeDrivenOverWebDriver) {
  Sandbox home;
  const fs::path errors = home.root() / "stderr.txt";
  const pid_t pid = start(program(), home.env(), errors, {"--automation"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(wait_exit(pid, 30s), 101);
  EXPECT_EQ(read_file(errors),
            "--automation: this build cannot be driven over WebDriver (it was built without CORVANE_AUTOMATION)\n");
}

}  // namespace
