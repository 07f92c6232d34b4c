/*
 * Implements the platform's file dialogs with GTK's native choosers. The open and save methods
 * configure a chooser, and show hands it to GTK together with a heap record of the callback, then
 * returns. When the user answers, on_response gathers the paths, frees the record and the dialog,
 * and calls back. A cancelled dialog yields no value rather than an empty list, so callers can
 * tell the two apart.
 */
#include <gtk/gtk.h>

#include "platform/gtk/gtk_bridge.hpp"
#include "platform/gtk/gtk_internal.hpp"

namespace corvane::platform::gtk {

namespace {

using Picked = std::optional<std::vector<std::filesystem::path>>;

// Each extension is given without its dot, so "csv" gives "*.csv". The chooser owns the filters
// after they are added.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// A default path names the folder to start in, or a file: its folder, and for saving its name.
void apply_default_path(GtkFileChooser* chooser, const std::optional<std::filesystem::path>& path, bool saving) {
  if (!path || path->empty()) return;
  if (g_file_test(path->c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path->c_str());
    return;
  }
  // For "/data/plan.ifc" the folder is "/data". A bare "plan.ifc" has an empty parent, so the
  // chooser keeps its own starting folder and, when saving, only the name is proposed.
  const auto folder = path->parent_path();
  if (!folder.empty() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  if (saving) gtk_file_chooser_set_current_name(chooser, path->filename().c_str());
}

// Lives from show to the response and holds the only reference this code has to the dialog.
struct Pending {
  GtkFileChooserNative* dialog;
  std::function<void(Picked)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  Picked picked;
  if (response == GTK_RESPONSE_ACCEPT) {
    // Makes the value present before any path is added; without it an accepted dialog would look
    // cancelled.
    picked.emplace();
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f != nullptr; f = f->next) {
      // The path copies the string, which GTK leaves to the caller to free, as it does the list.
      picked->emplace_back(static_cast<char*>(f->data));
      g_free(f->data);
    }
    g_slist_free(files);
  }
  // Moved out first because the record is deleted before the call. The callback then runs with
  // nothing left to release, so it may start a new dialog.
  auto done = std::move(pending->done);
  g_object_unref(pending->dialog);
  delete pending;
  done(std::move(picked));
}

// Gives null for a null parent or a window of another class; the dialog then opens without a
// parent.
GtkWindow* native_parent(Window* parent) {
  auto* window = dynamic_cast<GtkAppWindow*>(parent);
  return window != nullptr ? window->native_window() : nullptr;
}

void show(GtkFileChooserNative* dialog, std::function<void(Picked)> done) {
  auto* pending = new Pending{dialog, std::move(done)};
  // The record travels as the signal's user data and is deleted by on_response, so a dialog must
  // be answered only once.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

class NativeDialogs final : public Dialogs {
 public:
  void open(Window* parent, const OpenDialogOptions& options, std::function<void(Picked)> done) override {
    auto action = options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        options.title.empty() ? nullptr : options.title.c_str(), native_parent(parent), action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    // The result is made of file system paths, so the choice is limited to local files.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, options.filters);
    apply_default_path(chooser, options.default_path, false);
    show(dialog, std::move(done));
  }

  void save(Window* parent, const SaveDialogOptions& options,
            std::function<void(std::optional<std::filesystem::path>)> done) override {
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(options.title.empty() ? nullptr : options.title.c_str(), native_parent(parent),
                                    GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // GTK itself asks before an existing file is chosen, so a path reaches the callback only after
    // the user has agreed to replace it.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, options.filters);
    apply_default_path(chooser, options.default_path, true);
    show(dialog, [done = std::move(done)](Picked picked) {
      // Checks for a cancelled dialog and for an accepted one without a path, since front on an
      // empty list is undefined.
      if (!picked || picked->empty()) return done(std::nullopt);
      done(picked->front());
    });
  }
};

}  // namespace

std::unique_ptr<Dialogs> make_dialogs() { return std::make_unique<NativeDialogs>(); }

}  // namespace corvane::platform::gtk
