/*
 * Shows GTK's native file choosers and passes URLs and files to the desktop's own programs. The
 * dialogs are asynchronous: open and save set up a chooser and return once run has shown it, and
 * on_response later delivers the choice through the callback. A cancelled dialog still calls back,
 * with an empty list or no path. The opener works synchronously instead and reports failure in its
 * result.
 */
#include "platform/gtk/bridge_services.hpp"

#include <gio/gio.h>

namespace corvane::gtk {

namespace {

// Extensions come without a dot: "png" becomes the pattern "*.png". The chooser takes over each
// filter, so none is released here. A filter without extensions matches no file.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const auto& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// A default path names a folder to start in, or a file whose folder and name are proposed.
void apply_default_path(GtkFileChooser* chooser, const std::optional<std::string>& path, bool saving) {
    if (!path || path->empty()) return;
    if (g_file_test(path->c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, path->c_str());
        return;
    }
    // For "/home/me/out.csv" the folder is "/home/me" and the name "out.csv". A folder that does
    // not exist is skipped, but when saving the name is still proposed.
    gchar* folder = g_path_get_dirname(path->c_str());
    gchar* name = g_path_get_basename(path->c_str());
    if (g_file_test(folder, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder);
    // GTK accepts a proposed name only for a save dialog, hence the flag.
    if (saving) gtk_file_chooser_set_current_name(chooser, name);
    g_free(folder);
    g_free(name);
}

// Keeps a shown dialog and its callback together until the response. It owns the reference from
// gtk_file_chooser_native_new, as GTK does not keep a native dialog alive by itself.
struct Pending {
    GtkFileChooserNative* dialog;
    std::function<void(std::vector<std::string>)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    std::vector<std::string> picked;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* f = files; f != nullptr; f = f->next) {
            // Both the list and its strings belong to the caller, so each path is copied and then
            // freed.
            picked.emplace_back(static_cast<char*>(f->data));
            g_free(f->data);
        }
        g_slist_free(files);
    }
    // The callback is moved out and runs last, after the dialog and the record are released, so it
    // can open another dialog or throw without leaking them.
    auto done = std::move(pending->done);
    g_object_unref(pending->dialog);
    delete pending;
    done(std::move(picked));
}

// Takes over the caller's reference to the dialog; on_response gives it up. The signal is
// connected before the dialog shows so that no response is missed.
void run(GtkFileChooserNative* dialog, std::function<void(std::vector<std::string>)> done) {
    auto* pending = new Pending{dialog, std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void NativeDialogs::open(const OpenDialogOptions& options, std::function<void(std::vector<std::string>)> done) {
    auto action = options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(options.title ? options.title->c_str() : nullptr,
                                                               parent_ ? parent_() : nullptr, action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    // Only local files are offered, because on_response reads file names and a remote file may
    // have none.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, options.filters);
    apply_default_path(chooser, options.default_path, false);
    run(dialog, std::move(done));
}

void NativeDialogs::save(const SaveDialogOptions& options, std::function<void(std::optional<std::string>)> done) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(options.title ? options.title->c_str() : nullptr,
                                                               parent_ ? parent_() : nullptr,
                                                               GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, options.filters);
    apply_default_path(chooser, options.default_path, true);
    // Reduces the list to one path: an empty list, as after a cancel, becomes no value.
    run(dialog, [done = std::move(done)](std::vector<std::string> picked) {
        done(picked.empty() ? std::nullopt : std::optional<std::string>(picked.front()));
    });
}

Result<void> SystemOpener::open_url(const std::string& url) {
    GError* error = nullptr;
    // On failure GLib sets the error, whose text goes into the message and which must then be
    // freed.
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        std::string message = error != nullptr ? error->message : "no handler for the URL";
        g_clear_error(&error);
        return fail("could not open " + url + ": " + message);
    }
    return {};
}

Result<void> SystemOpener::reveal(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri == nullptr) return fail("not a local path: " + path);
    std::string file_uri = uri;
    g_free(uri);

    // The file manager's own interface selects the file; without it the folder is opened.
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus != nullptr) {
        const gchar* uris[] = {file_uri.c_str(), nullptr};
        // Waits at most 3000 ms for the file manager, blocking the calling thread meanwhile. A
        // null reply, from an error or the time limit, is no failure yet: control falls through to
        // opening the folder. The call consumes the floating argument tuple, so only the reply
        // needs releasing.
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
        g_object_unref(bus);
        if (reply != nullptr) {
            g_variant_unref(reply);
            return {};
        }
    }
    gchar* folder = g_path_get_dirname(path.c_str());
    gchar* folder_uri = g_filename_to_uri(folder, nullptr, nullptr);
    g_free(folder);
    // The error stays null when the folder has no URI, which is why the message below has a
    // fallback text.
    bool ok = folder_uri != nullptr && g_app_info_launch_default_for_uri(folder_uri, nullptr, &error);
    g_free(folder_uri);
    if (!ok) {
        std::string message = error != nullptr ? error->message : "no file manager";
        g_clear_error(&error);
        return fail("could not show " + path + ": " + message);
    }
    return {};
}

}  // namespace corvane::gtk
