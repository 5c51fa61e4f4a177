#pragma once
// The dialog windows of the model (ui/dialog.h) shown with Qt's own file, colour and print
// dialogs, over the window of their thread. Like message boxes they leave the other threads'
// windows usable: the window below is blocked by its model. The user's answer goes back to the
// model as its controls' values and "OK", cancelling as a close.

#include <QDialog>

#include "runtime/ui/desktop.h"

namespace rt::qt::detail {

// Null for a window that asks no dialog this front end knows.
QDialog* show_dialog(const ui::WindowRef& ref, const ui::WindowSnapshot& s, QWidget* parent);
// The model closed without the dialog's answer (the procedure gave up, the program ends).
void dialog_closed(QDialog* dialog);

}  // namespace rt::qt::detail
