#pragma once
// The system clipboard behind rt::ui::copy_to_clipboard: the text goes to it on the thread of
// the application's event loop, wherever it was copied.

#include <memory>

#include "runtime/ui/clipboard.h"

namespace rt::qt {

std::shared_ptr<rt::ui::ClipboardService> make_clipboard();

}  // namespace rt::qt
