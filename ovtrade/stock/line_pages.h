#pragma once
// One forward read of a view a page at a time, for the stock reports that sum the lines of
// every article in one pass instead of a question per article.

#include "runtime/data/view.h"

namespace ovtrade::stock {

inline constexpr int line_page_rows = 1024;

// Hands every row of `view` (by its index in the page read) to `take`; false when the rows
// could not be read.
template <class Take>
bool each_view_row(rt::View& view, Take take) {
  rt::data::Status st = view.first(line_page_rows);
  while (st == rt::data::Status::Ok) {
    for (int i = 0; i < view.size(); ++i) take(i);
    if (view.size() < line_page_rows) return true;
    st = view.after(view.position(view.size() - 1), line_page_rows);
  }
  return st == rt::data::Status::NoRecord || st == rt::data::Status::RecordNotAvailable;
}

}  // namespace ovtrade::stock
