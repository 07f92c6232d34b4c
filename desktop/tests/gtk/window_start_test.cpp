// The program's window is shown with its page already loading: a view drawn first waits on its
// new web process, which at start waits on the program in turn, and the window stayed black for
// half a second in one start in five or so.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app_polling.hpp"
#include "page_app.hpp"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

WebKitWebView* view_in(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  WebKitWebView* found = nullptr;
  for (GList* child = children; child && !found; child = child->next) found = view_in(GTK_WIDGET(child->data));
  g_list_free(children);
  return found;
}

// For each top-level window holding a web view as it maps: whether the view had a page to load.
gboolean on_map(GSignalInvocationHint*, guint, const GValue* values, gpointer seen) {
  GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
  if (!GTK_IS_WINDOW(widget)) return TRUE;
  if (WebKitWebView* view = view_in(widget))
    static_cast<std::vector<bool>*>(seen)->push_back(webkit_web_view_get_uri(view) != nullptr);
  return TRUE;
}

}  // namespace

TEST(WindowStart, TheWindowMapsWithItsPageAlreadyLoading) {
  std::vector<bool> seen;
  gpointer widget_class = g_type_class_ref(GTK_TYPE_WIDGET);  // its signals exist once it does
  const guint map = g_signal_lookup("map", GTK_TYPE_WIDGET);
  const gulong hook = g_signal_add_emission_hook(map, 0, &on_map, &seen, nullptr);
  corvane::testing::PageApp program("window-start");
  ASSERT_NE(program.app(), nullptr);
  framework::App& app = *program.app();

  auto live = std::make_shared<bool>(true);
  corvane::testing::give_up_after(app, live, 30s);
  corvane::testing::poll(app, live, [&] {
    if (seen.empty()) return false;
    app.event_loop().exit(0);
    return true;
  });
  auto code = app.run();
  *live = false;
  g_signal_remove_emission_hook(map, hook);
  g_type_class_unref(widget_class);
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(seen, std::vector<bool>{true});
}
