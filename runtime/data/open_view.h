#pragma once
// The views of window procedures that are open on a thread. A procedure opens its view through
// an OpenView, which closes it again when it goes; a view that outlives its procedure (one kept
// for the thread's life) is closed when the thread ends, by the thread-end step of the library
// that loads the procedures, before the root library ends the thread's file managers that the
// view reads through.

#include "runtime/data/status.h"

namespace rt {

class View;

class OpenView {
public:
  // Opens `view` (its tables, counted) and notes it as open on the calling thread.
  explicit OpenView(rt::View& view);
  // Closes the view, unless the thread's end closed it already.
  ~OpenView();
  OpenView(const OpenView&) = delete;
  OpenView& operator=(const OpenView&) = delete;

  // The outcome of opening; the view is noted as open only when it is Ok.
  rt::data::Status status() const { return status_; }

private:
  friend void close_thread_views();
  rt::View& view_;
  rt::data::Status status_;
  bool open_ = false;
};

// Closes every view still open on the calling thread: a library's thread-end step.
void close_thread_views();

// How many views are open on the calling thread through an OpenView.
int open_thread_views();

}  // namespace rt
