#include "runtime/data/open_view.h"

#include <algorithm>
#include <vector>

#include "runtime/data/view.h"

namespace rt {

namespace {

thread_local std::vector<OpenView*> t_open;

}  // namespace

OpenView::OpenView(rt::View& view) : view_(view), status_(view.open()) {
  if (status_ != rt::data::Status::Ok) return;
  open_ = true;
  t_open.push_back(this);
}

OpenView::~OpenView() {
  if (!open_) return;
  std::erase(t_open, this);
  view_.close();
}

void close_thread_views() {
  // Latest first, as the procedures that opened them would have closed them.
  while (!t_open.empty()) {
    OpenView* v = t_open.back();
    t_open.pop_back();
    v->open_ = false;
    v->view_.close();
  }
}

int open_thread_views() { return static_cast<int>(t_open.size()); }

}  // namespace rt
