// The print dialog starts on its "Print to File", at the file the program offers: in the
// Downloads folder under the document's name, not output.pdf in the working folder.
#include <gtest/gtest.h>

#include "platform/gtk/gtk_internal.hpp"

using corvane::platform::gtk::file_printer_name;
using corvane::platform::gtk::set_print_output;

TEST(PrintToFile, TheOperationsSettingsNameTheOfferedFile) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkWidget* view = webkit_web_view_new();
  g_object_ref_sink(view);
  WebKitPrintOperation* operation = webkit_print_operation_new(WEBKIT_WEB_VIEW(view));

  set_print_output(operation, "/home/u/Downloads/报价单 R1.pdf");
  GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation);
  ASSERT_NE(settings, nullptr);
  EXPECT_STREQ(gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI), "file:///home/u/Downloads/%E6%8A%A5%E4%BB%B7%E5%8D%95%20R1.pdf");
  EXPECT_STREQ(gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR), "/home/u/Downloads");
  EXPECT_STREQ(gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME), "报价单 R1");
  EXPECT_STREQ(gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT), "pdf");
  EXPECT_EQ(gtk_print_settings_get_printer(settings), file_printer_name());

  // Settings the operation had already (the user's last choices) are kept beside them.
  GtkPrintSettings* earlier = gtk_print_settings_new();
  gtk_print_settings_set_n_copies(earlier, 3);
  webkit_print_operation_set_print_settings(operation, earlier);
  g_object_unref(earlier);
  set_print_output(operation, "/home/u/Downloads/cut-list.pdf");
  settings = webkit_print_operation_get_print_settings(operation);
  EXPECT_EQ(gtk_print_settings_get_n_copies(settings), 3);
  EXPECT_STREQ(gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME), "cut-list");

  g_object_unref(operation);
  gtk_widget_destroy(view);
  g_object_unref(view);
}
