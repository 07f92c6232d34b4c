#pragma once
// What the page learns of a print after the export_pdf command answered: the command answers as
// soon as the dialog is asked for, so a print that fails, or the PDF the dialog's file printer
// wrote, reaches the page as an event.

#include "framework/app.hpp"

namespace corvane {

// {message}: the system's English text of why the print failed.
inline constexpr const char* kPrintFailedEvent = "corvane://print-failed";
// {path}: the file the print wrote, the PDF offered in the download folder.
inline constexpr const char* kFileWrittenEvent = "corvane://file-written";

void handle_print_done(framework::App& app, platform::Window& window, const platform::PrintOutcome& outcome);

}  // namespace corvane
