#pragma once
// What a window asks of the form or list it calls on the same thread, and what it gets back.
// The values live in GLOBALREQUEST and GLOBALRESPONSE, which procedures of other libraries read
// and write as numbers; these functions are the only way this program's windows touch them.

#include "runtime/ui/kit/call.h"

namespace ovlogic {

// The caller's request, taken over by the window it called: both globals are cleared at once,
// so that the procedures this window calls in turn start clean.
rt::ui::Request take_request();

// Before calling a form or list on this thread.
void set_request(rt::ui::Request request);

// The called window's answer, and the caller's reading of it afterwards.
void set_response(rt::ui::Response response);
rt::ui::Response last_response();

// The answer of a window that completed, or else cancelled.
using rt::ui::completed_or_cancelled;

}  // namespace ovlogic
