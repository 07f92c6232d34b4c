#pragma once
// What the page may do with its own window, and what the shell's commands need of it.

#include <string>

#include "framework/result.hpp"

namespace corvane {

class WindowOps {
public:
    virtual ~WindowOps() = default;
    virtual std::string label() const = 0;
    virtual void minimize() = 0;
    virtual void toggle_maximize() = 0;
    virtual bool is_maximized() const = 0;
    // Asks to close the window as the system's close button would; the close guard decides.
    virtual void request_close() = 0;
    // Starts moving the window with the pointer button that is down now.
    virtual void start_dragging() = 0;
    // Posts a print request: the page's own print function runs in this window's web view.
    virtual Result<void> print() = 0;
};

}  // namespace corvane
