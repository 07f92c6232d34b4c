/*
 * Carries out the page's platform commands. handle claims a command by its prefix, checks the
 * grant, and then either opens a dialog, whose callback answers later, or has handle_now produce
 * the answer at once, with the file commands tried first. What the user picks in a dialog is added
 * to the shared file scope, which later commands are checked against, and is saved if a store is
 * set.
 */
#include "framework/plugin_commands.hpp"

#include <sys/stat.h>

namespace corvane {

namespace {

bool known_command(std::string_view name) {
  // Only the prefix counts. A made-up name such as "fs.nothing" is claimed too, and goes through
  // the grant check before it can be answered as not found.
  for (std::string_view prefix : {"dialog.", "fs.", "path.", "opener.", "resources.", "window."})
    if (name.substr(0, prefix.size()) == prefix) return true;
  return false;
}

Result<std::vector<platform::FileFilter>> filters_of(const Args& args) {
  const Json& raw = args.any("filters");
  std::vector<platform::FileFilter> out;
  // Null means no filters, while a single malformed element makes the whole list fail.
  if (raw.is_null()) return out;
  if (!raw.is_array()) return args.invalid("filters", "expected an array");
  for (const auto& f : raw) {
    // An element that is not an object gets f.end() for both lookups, so the one test below
    // catches a wrong type and a missing key alike.
    auto name = f.is_object() ? f.find("name") : f.end();
    auto extensions = f.is_object() ? f.find("extensions") : f.end();
    if (name == f.end() || !name->is_string() || extensions == f.end() || !extensions->is_array())
      return args.invalid("filters", "expected {name, extensions} objects");
    platform::FileFilter filter{name->get<std::string>(), {}};
    for (const auto& e : *extensions) {
      if (!e.is_string()) return args.invalid("filters", "extensions must be strings");
      filter.extensions.push_back(e.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

}  // namespace

// Purely textual: ".." is kept, and a later part with a leading slash does not restart the path.
// {"/a/", "", "/b/"} is first joined to "/a//b/" and then folded to "/a/b".
std::string join_paths(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += p;
  }
  std::string out;
  for (char c : joined)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
  // The size test keeps a lone "/" as the root instead of trimming it to nothing.
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// fs_ is built from setup_, not from the parameter, which has been moved from by then. This relies
// on setup_ being declared before fs_ and on a scope that is not null.
PluginCommands::PluginCommands(PluginSetup setup) : setup_(std::move(setup)), fs_(*setup_.scope) {}

void PluginCommands::keep_scopes_in(const ScopeStore* store) {
  setup_.store = store;
  if (store == nullptr) return;
  // Stored entries go straight to the scope; going through grant would save the store again for
  // each one.
  for (auto& entry : store->load()) setup_.scope->allow(std::move(entry));
}

void PluginCommands::grant(ScopeEntry entry) {
  setup_.scope->allow(std::move(entry));
  // A place the user picked stays granted for this run even if it cannot be kept.
  if (setup_.store != nullptr) (void)setup_.store->save(setup_.scope->entries());
}

// True means the command was claimed, even if it was refused or failed. False is kept for names
// outside the prefixes, so that the router can give its own answer.
bool PluginCommands::handle(IpcCall& call, const Caller& caller) {
  if (!known_command(call.command)) return false;
  if (auto granted = check_grant(*setup_.capability, call.command, caller); !granted) {
    call.responder.fail(granted.error());
    return true;
  }
  if (call.command == "dialog.open") {
    open_dialog(call);
    return true;
  }
  if (call.command == "dialog.save") {
    save_dialog(call);
    return true;
  }
  Result<Json> answer = Json(nullptr);
  // handle_now returns false when no branch knows the name, so the null set above never goes out
  // as a success for an unknown command.
  if (!handle_now(call, answer)) answer = fail("command " + call.command + " not found");
  call.responder.resolve(std::move(answer));
  return true;
}

bool PluginCommands::handle_now(IpcCall& call, Result<Json>& answer) {
  if (fs_.handle(call, answer)) return true;
  const std::string& name = call.command;
  Args args(name, call.args);

  if (name == "path.download_dir") {
    // A home folder without Downloads (a fresh account, one the user deleted) gets it back, as a
    // save into it would otherwise fail. Only the last folder is made: a missing parent, such as
    // a drive that is not mounted, stays missing.
    if (!setup_.download_dir.empty()) ::mkdir(setup_.download_dir.c_str(), 0755);
    // The path is answered whether or not mkdir succeeded, and is empty when no downloads folder
    // was found.
    answer = Json(setup_.download_dir);
  } else if (name == "path.join") {
    auto parts = args.texts("paths");
    answer = !parts ? Result<Json>(Error{parts.error()}) : Result<Json>(Json(join_paths(*parts)));
  } else if (name == "opener.open_url") {
    auto url = args.text("url");
    // The comma form used in these branches stores the error in answer and then returns true,
    // since a command that failed was still recognised.
    if (!url) return answer = Error{url.error()}, true;
    if (auto allowed = check_opener_url(*setup_.capability, *url); !allowed)
      return answer = Error{allowed.error()}, true;
    if (setup_.opener == nullptr) return answer = fail("the system's opener is not available"), true;
    auto opened = setup_.opener->open_url(*url);
    answer = opened ? Result<Json>(Json(nullptr)) : Result<Json>(Error{opened.error()});
  } else if (name == "opener.reveal_item_in_dir") {
    auto path = args.text("path");
    if (!path) return answer = Error{path.error()}, true;
    auto target = setup_.scope->check(*path);
    if (!target) return answer = Error{target.error()}, true;
    if (setup_.opener == nullptr) return answer = fail("the system's opener is not available"), true;
    // The opener gets the path that the scope check returned, not the text the page sent.
    auto shown = setup_.opener->reveal(*target);
    answer = shown ? Result<Json>(Json(nullptr)) : Result<Json>(Error{shown.error()});
  } else if (name.rfind("window.", 0) == 0) {
    // These commands act on the window that made the call; the page cannot name another one. An
    // unknown "window." name returns false and ends as not found.
    platform::Window* w = call.window;
    if (w == nullptr) return answer = fail("the calling web view has no window"), true;
    if (name == "window.minimize")
      w->minimize();
    else if (name == "window.toggle_maximize")
      w->toggle_maximize();
    else if (name == "window.close")
      w->request_close();
    else if (name == "window.start_dragging")
      w->start_drag();
    else if (name == "window.is_maximized")
      return answer = Json(w->is_maximized()), true;
    else
      return false;
    answer = Json(nullptr);
  } else {
    return false;
  }
  return true;
}

void PluginCommands::open_dialog(IpcCall& call) {
  Args args(call.command, call.args);
  auto title = args.optional_text("title");
  auto default_path = args.optional_text("defaultPath");
  auto multiple = args.optional_boolean("multiple");
  auto directory = args.optional_boolean("directory");
  auto recursive = args.optional_boolean("recursive");
  auto filters = filters_of(args);
  // All arguments are read before anything opens. The list holds a pointer for each failed one and
  // null for the rest, and the first error in this order is the answer.
  for (const std::string* e :
       {title ? nullptr : &title.error(), default_path ? nullptr : &default_path.error(),
        multiple ? nullptr : &multiple.error(), directory ? nullptr : &directory.error(),
        recursive ? nullptr : &recursive.error(), filters ? nullptr : &filters.error()})
    if (e != nullptr) return call.responder.fail(*e);

  if (setup_.dialogs == nullptr) return call.responder.fail("native dialogs are not available");
  platform::OpenDialogOptions options;
  options.title = title->value_or("");
  if (*default_path) options.default_path = **default_path;
  options.filters = *filters;
  options.multiple = multiple->value_or(false);
  options.directory = directory->value_or(false);
  const bool many = options.multiple;
  // recursive matters only together with directory: both give a tree, directory alone a folder,
  // and recursive alone still a file.
  const ScopeKind kind = !options.directory           ? ScopeKind::file
                         : recursive->value_or(false) ? ScopeKind::tree
                                                      : ScopeKind::folder;
  // The callback may run after this function has returned, so it holds copies of the responder,
  // many and kind. It also uses this, so the object must outlive an open dialog.
  setup_.dialogs->open(call.window, options, [this, responder = call.responder, many, kind](auto chosen) {
    std::vector<std::string> picked;
    if (chosen)
      for (const auto& p : *chosen) picked.push_back(p.string());
    // Granting comes before answering, so the page can use the paths as soon as it has them.
    for (const auto& p : picked) grant({p, kind});
    if (picked.empty()) return responder.ok(nullptr);
    // With multiple set, even a single pick is answered as an array; otherwise it is a plain
    // string. A cancelled dialog was answered with null above.
    responder.ok(many ? Json(picked) : Json(picked.front()));
  });
}

void PluginCommands::save_dialog(IpcCall& call) {
  Args args(call.command, call.args);
  auto title = args.optional_text("title");
  auto default_path = args.optional_text("defaultPath");
  auto filters = filters_of(args);
  for (const std::string* e :
       {title ? nullptr : &title.error(), default_path ? nullptr : &default_path.error(),
        filters ? nullptr : &filters.error()})
    if (e != nullptr) return call.responder.fail(*e);
  if (setup_.dialogs == nullptr) return call.responder.fail("native dialogs are not available");
  platform::SaveDialogOptions options;
  options.title = title->value_or("");
  if (*default_path) options.default_path = **default_path;
  options.filters = *filters;
  // Works like the open dialog, but with one path at most, granted as a file before the answer;
  // cancelling answers null and grants nothing.
  setup_.dialogs->save(call.window, options, [this, responder = call.responder](auto picked) {
    if (!picked) return responder.ok(nullptr);
    grant({picked->string(), ScopeKind::file});
    responder.ok(picked->string());
  });
}

}  // namespace corvane
