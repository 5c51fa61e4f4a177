#pragma once
// What the business hands the window kit when one of its declared windows runs: the request the
// caller asked, the rights, the store of window positions and sort orders, and how a window
// calls another window procedure on the same thread. The kit knows none of the globals these
// come from; the wiring above it fills a Call from them and writes the answer back.

#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/ui/kit/arguments.h"
#include "runtime/ui/window_manager.h"

namespace rt {
class SettingsStore;
}

namespace rt::ui {

// A child form on a form's tab that takes the request the form it stands on was called with
// (a relation only shown opens none of its addresses); the row's own request comes as to any
// window.
using ChildFormProcedure = void (*)(Request form);

struct Call {
  // What the caller asked of the window.
  Request request = Request::None;
  // True when the signed-on user is refused `right`; empty: every right is granted.
  std::function<bool(std::int16_t right)> refused;
  // Where the window keeps its position and the list its sort order; null keeps nothing.
  SettingsStore* settings = nullptr;
  // Calls another window procedure on this thread with a request and gives its answer; empty:
  // the procedure cannot be called and counts as cancelled.
  std::function<Response(Procedure, Request)> call;
  // The same for a procedure that takes its text argument (BrowseSchema("W")).
  std::function<Response(ArgumentProcedure, std::string_view, Request)> call_with;
  // The same for a child form, passed the form's request (`form`) beside its own.
  std::function<Response(ChildFormProcedure, Request form, Request)> call_child;

  bool is_refused(std::int16_t right) const { return right != 0 && refused && refused(right); }
  Response call_procedure(Procedure p, Request r) const {
    return p != nullptr && call ? call(p, r) : Response::Cancelled;
  }
  Response call_procedure(ArgumentProcedure p, std::string_view argument, Request r) const {
    return p != nullptr && call_with ? call_with(p, argument, r) : Response::Cancelled;
  }
  Response call_procedure(ChildFormProcedure p, Request form, Request r) const {
    return p != nullptr && call_child ? call_child(p, form, r) : Response::Cancelled;
  }
};

// The answer of a window that completed, or else cancelled: a window that ended without an
// answer of its own counts as cancelled to its caller.
inline Response completed_or_cancelled(Response response) {
  return response == Response::Completed ? response : Response::Cancelled;
}

}  // namespace rt::ui
