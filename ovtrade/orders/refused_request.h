#pragma once
// Forms that only add a record (or show one) answer a change or a delete as every form does
// that does not take such a request: the error object's standard refusal, and nothing opens.

#include "runtime/data/file_manager.h"
#include "runtime/ui/window_manager.h"

namespace ovtrade::orders {

// True when `request` is a change or a delete, after telling the user so through `file`'s
// error object.
bool refused_request(rt::FileManager& file, rt::ui::Request request);

}  // namespace ovtrade::orders
