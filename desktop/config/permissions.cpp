#include "config/permissions.hpp"

namespace corvane::config {

const Capability& main_capability() {
  static const Capability capability{
      .windows = {"main"},
      .local_pages_only = true,
      .grants =
          {
              // dialogs
              "dialog.open",
              "dialog.save",
              // file access, within the file scope
              "fs.exists",
              "fs.stat",
              "fs.write_file",
              "fs.open",
              "fs.write",
              // paths
              "path.download_dir",
              "path.join",
              // link opener, within the URL scope
              "opener.open_url",
              "opener.reveal_item_in_dir",
              // resources
              "resources.close",
              // the window's own chrome
              "window.minimize",
              "window.toggle_maximize",
              "window.is_maximized",
              "window.close",
              "window.start_dragging",
          },
      .opener_urls = {"mailto:*", "tel:*", "http://*", "https://*"},
  };
  return capability;
}

}  // namespace corvane::config
