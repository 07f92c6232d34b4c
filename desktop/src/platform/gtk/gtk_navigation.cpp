/*
 * Puts a caller's test in front of a web view's navigations. The test is moved to the heap and
 * travels as the data of the view's decide-policy signal, whose handler asks it about the address
 * before WebKit acts. A refused address is ignored; an accepted one goes on to WebKit's own
 * handling.
 */
#include "platform/gtk/gtk_bridge.hpp"

namespace corvane::platform::gtk {

namespace {

using Rule = std::function<bool(const std::string&)>;

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  // A response decision is not a navigation decision, so it must leave before the cast below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // FALSE passes the decision on; a request without an address is refused unasked.
  if (uri != nullptr && (*static_cast<Rule*>(data))(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void guard_navigation(WebKitWebView* view, std::function<bool(const std::string&)> allow) {
  if (!allow) return;
  // The connection owns the rule: its destroy notice deletes it once the handler is disconnected
  // or the view is finalized.
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), new Rule(std::move(allow)),
                        [](gpointer data, GClosure*) { delete static_cast<Rule*>(data); }, GConnectFlags{});
}

}  // namespace corvane::platform::gtk
