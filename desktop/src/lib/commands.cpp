/*
 * Takes a command from its name to its answer. `ShellCommands::handle` builds a context from the
 * application's states and services, and `handle_invoke` matches the name and picks the route:
 * program updates go to the worker threads, a restart gets no answer, and the rest run at once
 * through `run_now`. A command's result, value or error, goes to the call's responder. Work on
 * windows is posted to the event loop, and windows are found again by label there.
 */
#include "lib/commands.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "framework/args.hpp"
#include "framework/downloads_folder.hpp"
#include "lib/preamble.hpp"
#include "web_update/web_updates.hpp"

namespace corvane {

namespace {

struct Candidate {
  std::string_view name;
  Command command;
};

// Grouped by length, in the order they are compared.
constexpr std::array<Candidate, 11> kCommands{{
    {"export_pdf", Command::export_pdf},
    {"app_restart", Command::app_restart},
    {"set_unsaved", Command::set_unsaved},
    {"app_update_check", Command::app_update_check},
    {"web_update_apply", Command::web_update_apply},
    {"web_update_reset", Command::web_update_reset},
    {"close_held_heard", Command::close_held_heard},
    {"web_update_status", Command::web_update_status},
    {"app_update_install", Command::app_update_install},
    {"web_update_install", Command::web_update_install},
    {"web_update_confirm", Command::web_update_confirm},
}};

Error not_managed(std::string_view state, std::string_view command) {
  return fail("state `" + std::string(state) + "` is not managed for command `" + std::string(command) + "`");
}

}  // namespace

// Strips folders, control characters and outer spaces and dots, and puts the extension back last.
// "a/b/Report.PDF" stays "Report.PDF", "notes." becomes "notes.pdf", and ".pdf" gives nothing
// because no stem is left.
std::optional<std::string> print_file_name(std::string_view name) {
  // Only what follows the last separator: the page names a document, never a folder.
  auto cut = name.find_last_of("/\\");
  std::string base(cut == std::string_view::npos ? name : name.substr(cut + 1));
  std::erase_if(base, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  // The stem and its ".pdf" apart, so that neither trimming nor cutting leaves "x..pdf".
  constexpr std::string_view kPdf = ".pdf";
  std::string extension(kPdf);
  if (base.size() >= kPdf.size()) {
    std::string tail = base.substr(base.size() - kPdf.size());
    for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == kPdf) {
      // Takes the page's own spelling from `base`, since `tail` has been lowercased for the
      // comparison.
      extension = base.substr(base.size() - kPdf.size());
      base.resize(base.size() - kPdf.size());
    }
  }
  const auto trim_end = [&base] {
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
  };
  trim_end();
  while (!base.empty() && (base.front() == ' ' || base.front() == '.')) base.erase(base.begin());
  if (base.empty()) return std::nullopt;
  // A file name holds at most 255 bytes: cut a long one at a character's start, room left for ".pdf".
  constexpr std::size_t kMost = 240;
  if (base.size() > kMost) {
    // `base[end]` is the first byte to be dropped. If a three-byte UTF-8 character covers bytes
    // 239 to 241, byte 240 is a continuation byte, so the cut moves back to 239 and the name ends
    // at 243 bytes with its extension.
    std::size_t end = kMost;
    while (end > 0 && (static_cast<unsigned char>(base[end]) & 0xC0) == 0x80) --end;
    base.resize(end);
    // The cut may have exposed a space or dot at the new end.
    trim_end();
  }
  return base + extension;
}

namespace {

Result<Json> export_pdf(const IpcCall& call, const Args& args, const CommandContext& ctx) {
  if (call.window == nullptr) return fail("current webview is not a WebviewWindow");
  // The path is bound so that a bad type is refused, but only the print dialog writes files.
  auto path = args.optional_text("path");
  if (!path) return Error{path.error()};
  // The document's name, so that "Print to File" offers it in Downloads rather than output.pdf
  // in the program's working folder. The page's value is reduced to a bare file name.
  auto name = args.optional_text("name");
  if (!name) return Error{name.error()};
  std::filesystem::path file;
  // The file stays empty when the name is absent or unusable or the Downloads folder is unknown;
  // printing then goes on with the dialog's default.
  if (auto safe = *name ? print_file_name(**name) : std::nullopt; safe && ctx.downloads) file = *ctx.downloads / *safe;
  if (!ctx.print) return fail("printing is not available");
  if (auto printed = ctx.print(*call.window, file); !printed) return Error{printed.error()};
  // Tells the page that the print request was accepted, not that anything has been printed or
  // saved.
  return Json("printDialog");
}

Result<Json> set_unsaved(Unsaved* state, const Args& args, std::string_view name) {
  if (state == nullptr) return not_managed("Unsaved", name);
  auto unsaved = args.boolean("unsaved");
  if (!unsaved) return Error{unsaved.error()};
  state->set_unsaved(*unsaved);
  return Json(nullptr);
}

Result<Json> close_held_heard(Unsaved* state, std::string_view name) {
  if (state == nullptr) return not_managed("Unsaved", name);
  state->close_held_heard();
  return Json(nullptr);
}

// Runs on a worker thread for the two program-update commands only: whatever is not the check is
// treated as the install. The endpoint is required for both, the progress channel just for the
// install.
Result<Json> run_program_update(Command command, const IpcCall& call, UpdateCommands& updates) {
  Args args(call.command, call.args);
  auto endpoint = args.text("endpoint");
  if (!endpoint) return Error{endpoint.error()};
  if (command == Command::app_update_check) return updates.app_update_check(*endpoint);
  auto progress = args.channel("onProgress", call);
  if (!progress) return Error{progress.error()};
  return updates.app_update_install(*endpoint, *progress);
}

Result<Json> run_now(Command command, IpcCall& call, CommandContext& ctx) {
  Args args(call.command, call.args);
  const std::string& name = call.command;
  switch (command) {
    case Command::export_pdf:
      return export_pdf(call, args, ctx);
    case Command::set_unsaved:
      return set_unsaved(ctx.unsaved, args, name);
    case Command::close_held_heard:
      return close_held_heard(ctx.unsaved, name);
    default:
      break;
  }
  // The commands above do not need the update bodies, so they work even when this pointer is null.
  if (ctx.updates == nullptr) return not_managed("WebUpdates", name);
  switch (command) {
    case Command::web_update_status:
      return ctx.updates->web_update_status();
    case Command::web_update_apply:
      return ctx.updates->web_update_apply();
    case Command::web_update_confirm:
      return ctx.updates->web_update_confirm();
    case Command::web_update_reset:
      return ctx.updates->web_update_reset();
    case Command::web_update_install: {
      // JSON arguments leave `raw` null, and the install gets a null bundle to answer for itself.
      const auto* raw = std::get_if<RawBody>(&call.args);
      return ctx.updates->web_update_install(raw ? raw->bytes.get() : nullptr, call.headers);
    }
    // Reached by the restart and program-update commands if they are passed here; `handle_invoke`
    // takes them out beforehand.
    default:
      return fail("command `" + name + "` cannot run here");
  }
}

}  // namespace

std::optional<Command> match_command(std::string_view name) {
  // These are the lengths found in `kCommands`. A new command of another length needs its case
  // here too, or it is never found. "web_update" has a listed length, 10, but equals no entry and
  // is still refused.
  switch (name.size()) {
    case 10:
    case 11:
    case 16:
    case 17:
    case 18:
      break;
    default:
      return std::nullopt;
  }
  for (const auto& c : kCommands)
    if (c.name.size() == name.size() && c.name == name) return c.command;
  return std::nullopt;
}

// Answering true means the call has been taken over, even if its answer is an error or comes later
// from another thread.
bool handle_invoke(IpcCall& call, CommandContext& ctx) {
  auto command = match_command(call.command);
  if (!command) return false;

  if (*command == Command::app_update_check || *command == Command::app_update_install) {
    if (ctx.updates == nullptr || ctx.runtime == nullptr) {
      call.responder.resolve(not_managed("WebUpdates", call.command));
      return true;
    }
    UpdateCommands* updates = ctx.updates;
    // The call moves into the task, so the caller's object must not be used afterwards. `updates`
    // is a bare pointer and must stay valid until the task has ended.
    ctx.runtime->spawn([call = std::move(call), cmd = *command, updates]() mutable {
      call.window = nullptr;  // windows belong to the event loop's thread
      call.responder.resolve(run_program_update(cmd, call, *updates));
    });
    return true;
  }

  if (*command == Command::app_restart) {
    // Never answered: the page goes away with this process.
    if (ctx.restart) ctx.restart();
    return true;
  }

  call.responder.resolve(run_now(*command, call, ctx));
  return true;
}

bool ShellCommands::handle(framework::App& app, IpcCall& call) {
  CommandContext ctx;
  if (app.platform().paths) ctx.downloads = framework::downloads_folder(*app.platform().paths);
  // This local pointer keeps the state alive while `handle_invoke` uses the raw one; the task sent
  // to the runtime does not take it along.
  auto unsaved = app.state<Unsaved>();
  ctx.unsaved = unsaved.get();
  // The registered state serves only as a switch: without it the update commands report an
  // unmanaged state, with it they go to `updates_`.
  ctx.updates = app.state<WebUpdates>() ? updates_.get() : nullptr;
  ctx.runtime = &runtime_;
  ctx.print = [&app](platform::Window& window, const std::filesystem::path& file) -> Result<void> {
    // GTK's file printer fails on a folder that is not there, and only after the dialog.
    if (!file.empty()) {
      std::error_code error;
      std::filesystem::create_directories(file.parent_path(), error);
      if (error) return fail("cannot create the download folder " + file.parent_path().string() + ": " + error.message());
    }
    // Carries the label and a copy of the path instead of the window's reference, since the window
    // may be gone when this runs; then nothing is printed.
    app.event_loop().post([&app, label = window.label(), file] {
      if (platform::Window* w = app.window(label)) {
        // Must come before the script, so that the dialog it opens can offer this file.
        w->web_view().set_print_file(file);
        w->web_view().evaluate("window.print()");
      }
    });
    return {};
  };
  // The whole sequence is posted to the event loop instead of being run within the page's call.
  ctx.restart = [&app] {
    app.event_loop().post([&app] {
      // The web views go first, then the same executable starts again.
      for (platform::Window* w : app.event_loop().windows()) w->destroy();
      auto exe = canonical_executable();
      // The platform's own answer is used only when the canonical path cannot be found.
      if (!exe && app.platform().paths) exe = app.platform().paths->executable_path();
      if (exe && app.platform().process) app.platform().process->restart(*exe);
      app.event_loop().exit(0);
    });
  };
  return handle_invoke(call, ctx);
}

// Until the update machinery lands every update command says so plainly.
namespace {
constexpr const char* kNoWebUpdates = "web updates are not available in this build";
constexpr const char* kNoAppUpdates = "program updates are not available in this build";
}  // namespace

Result<Json> UnavailableUpdates::web_update_status() { return fail(kNoWebUpdates); }
Result<Json> UnavailableUpdates::web_update_install(const Bytes*, const Headers&) {
  return fail(kNoWebUpdates);
}
Result<Json> UnavailableUpdates::web_update_apply() { return fail(kNoWebUpdates); }
Result<Json> UnavailableUpdates::web_update_confirm() { return fail(kNoWebUpdates); }
Result<Json> UnavailableUpdates::web_update_reset() { return fail(kNoWebUpdates); }
// `run_program_update` checks the arguments first, so a missing endpoint is reported as such and
// not as an unavailable update.
Result<Json> UnavailableUpdates::app_update_check(const std::string&) { return fail(kNoAppUpdates); }
Result<Json> UnavailableUpdates::app_update_install(const std::string&, const Channel&) {
  return fail(kNoAppUpdates);
}

}  // namespace corvane
