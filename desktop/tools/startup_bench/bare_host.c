// The bare host the start-up benchmark measures the program against: one undecorated 1280x840
// GTK window holding one WebKit view that loads the page it is given, and nothing else.
//
//   cc bare_host.c -o bare_host $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
//   bare_host file:///path/to/page.html

#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static gboolean on_delete(GtkWidget* window, GdkEvent* event, gpointer data) {
  (void)window;
  (void)event;
  (void)data;
  gtk_main_quit();
  return FALSE;
}

static void on_title(WebKitWebView* view, GParamSpec* spec, gpointer window) {
  (void)spec;
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    fprintf(stderr, "usage: %s URI\n", argv[0]);
    return 2;
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare host");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), NULL);

  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), window);
  gtk_container_add(GTK_CONTAINER(window), view);

  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
