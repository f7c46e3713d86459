/*
 * Shows a modal folder picker and a modal warning question, each returning at once and answering
 * later through a callback. Each call puts the callback in a heap-allocated Pending and passes it
 * as the response handler's data. The handler releases the dialog and frees the Pending before it
 * runs the callback.
 */
#include "platform/gtk/native_dialogs.h"

namespace tarn::platform::gtk {
namespace {

// Owns the caller's callback from showing a dialog until its single response; the response handler
// deletes it.
template <typename T>
struct Pending {
  std::function<void(T)> done;
};

void on_folder_response(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* pending = static_cast<Pending<std::optional<std::string>>*>(data);
  std::optional<std::string> folder;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
      // A location without a local path (another machine's share) cannot be a repository folder.
      if (char* path = g_file_get_path(file)) {
        folder = path;
        g_free(path);
      }
      g_object_unref(file);
    }
  }
  // Drops the reference that gtk_file_chooser_native_new returned, so the chooser is freed after
  // answering.
  g_object_unref(dialog);
  // The callback is moved out before its Pending is deleted, so it outlives the Pending and runs
  // only after the dialog and the Pending are released.
  auto done = std::move(pending->done);
  delete pending;
  done(std::move(folder));
}

void on_confirm_response(GtkDialog* dialog, int response, gpointer data) {
  auto* pending = static_cast<Pending<bool>*>(data);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  auto done = std::move(pending->done);
  delete pending;
  // Only the OK button confirms; Cancel, Escape or closing the box (GTK_RESPONSE_DELETE_EVENT) all
  // give false.
  done(response == GTK_RESPONSE_ACCEPT);
}

}  // namespace

void pick_folder(GtkWindow* parent, const std::string& title,
                 std::function<void(std::optional<std::string>)> done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  g_signal_connect(chooser, "response", G_CALLBACK(on_folder_response),
                   new Pending<std::optional<std::string>>{std::move(done)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void confirm(GtkWindow* parent, const std::string& message, const std::string& title,
             const std::string& ok_label, std::function<void(bool)> done) {
  // No stock buttons, because both are added below with their own labels; "%s" shows a message
  // containing percent signs literally.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // The labels are shown as given: an underscore in them is not a keyboard mnemonic.
  gtk_button_set_use_underline(GTK_BUTTON(gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL)), FALSE);
  gtk_button_set_use_underline(GTK_BUTTON(gtk_dialog_add_button(GTK_DIALOG(dialog), ok_label.c_str(), GTK_RESPONSE_ACCEPT)),
                               FALSE);
  // A destructive action is never the answer to a stray Enter.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  g_signal_connect(dialog, "response", G_CALLBACK(on_confirm_response), new Pending<bool>{std::move(done)});
  gtk_widget_show(dialog);
}

}  // namespace tarn::platform::gtk
