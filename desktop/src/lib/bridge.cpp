/*
 * Wires the bridge together in order of need: the scope is filled first, then the context, then
 * the plugins and the router that use them.
 */
#include "lib/bridge.hpp"

namespace corvane {

Bridge::Bridge(BridgeSetup setup) : runtime_(4) {
    scope_.allow({setup.download_dir, ScopeKind::tree});
    if (setup.scope_file) {
        store_.emplace(*setup.scope_file);
        for (auto& entry : store_->load()) scope_.allow(std::move(entry));
    }
    context_.unsaved = &unsaved_;
    context_.updates = setup.updates != nullptr ? setup.updates : &no_updates_;
    context_.runtime = &runtime_;
    plugins_ = std::make_unique<Plugins>(PluginSetup{&main_capability(), &scope_, store_ ? &*store_ : nullptr,
                                                     setup.dialogs, setup.opener, setup.download_dir});
    // The callback captures `this` and the plugins receive pointers to members, so the Bridge must
    // outlive calls through its router.
    router_ = std::make_unique<IpcRouter>(
        make_run_key(), [this](IpcCall& call) { return handle_invoke(call, context_); }, plugins_.get());
}

}  // namespace corvane
