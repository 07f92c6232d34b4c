#pragma once
// Native file dialogs and the system's opener over GTK and GIO.

#include <gtk/gtk.h>

#include "framework/desktop_services.hpp"

namespace corvane::gtk {

class NativeDialogs final : public Dialogs {
public:
    // Dialogs are made transient for the window the parent function gives (may give null).
    explicit NativeDialogs(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}
    void open(const OpenDialogOptions& options, std::function<void(std::vector<std::string>)> done) override;
    void save(const SaveDialogOptions& options, std::function<void(std::optional<std::string>)> done) override;

private:
    std::function<GtkWindow*()> parent_;
};

class SystemOpener final : public Opener {
public:
    Result<void> open_url(const std::string& url) override;
    Result<void> reveal(const std::string& path) override;
};

}  // namespace corvane::gtk
