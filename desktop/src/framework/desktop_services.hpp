#pragma once
// What the plugins need of the desktop: native file dialogs and the system's opener.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/result.hpp"

namespace corvane {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot
};

struct OpenDialogOptions {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
    bool multiple = false;
    bool directory = false;
};

struct SaveDialogOptions {
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
};

// Dialogs answer later, on the event loop's thread; an empty answer means cancelled.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void open(const OpenDialogOptions& options, std::function<void(std::vector<std::string>)> done) = 0;
    virtual void save(const SaveDialogOptions& options, std::function<void(std::optional<std::string>)> done) = 0;
};

class Opener {
public:
    virtual ~Opener() = default;
    // Hands the URL to the system's handler for its scheme; never through a shell.
    virtual Result<void> open_url(const std::string& url) = 0;
    // Shows the file selected in the system's file manager.
    virtual Result<void> reveal(const std::string& path) = 0;
};

}  // namespace corvane
