#pragma once
// The engine: lays out a report's bands row by row onto pages and hands each page to a sink as
// soon as it is full. It knows nothing of devices: text is measured through TextMetrics and
// pages are display lists.
//
// Per row, the procedure puts the row into its buffers and calls row() (or next_row() and then
// print() for the bands it chooses). Group breaks are checked at next_row(): the footers of the
// groups that ended print first, then the headers of the groups that begin. After the last row,
// the procedure may print closing bands (after end_groups() when they follow the last group's
// footer) and then calls finish().
//
// What each kind of control shows:
//   a value     through its picture, from the buffers as they are when its band prints; in a
//               group's footer (and in a header repeated on a new page) the value as it was at
//               the group's last row, since the buffers already hold the next group's first row
//               when the break is seen;
//   a total     the total so far: a band takes the values of the totals that tally on it after
//               it is placed, so a page footer shows what that page holds;
//   a page number  the page the band lands on.
// Text through a picture is trimmed of the blanks its alignment leaves: leading for left,
// trailing for right, both for centred.

#include <memory>
#include <string_view>

#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/report/report.h"

namespace rt::report {

class Renderer {
public:
  // The report, the sink and the metrics must outlive the renderer.
  Renderer(Report& report, PageSink& sink, TextMetrics& metrics);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // A new row stands in the buffers: ends and begins groups where their values changed.
  void next_row();
  // next_row(), then each band of report.bands that prints for each row, in order.
  void row();
  // Prints the band now, unless it is hidden or its condition does not hold; whether it
  // printed.
  bool print(Band& band);
  // By name; std::out_of_range when the report has no such band.
  bool print(std::string_view band_name);
  // Prints the footers of the open groups, innermost first, and closes them.
  void end_groups();
  // Ends the groups and the last page. A report that printed nothing still has one page, with
  // its header and footer. Nothing can be printed after this.
  void finish();

  // The page being filled, or the last one handed over; 0 before the first.
  int page_number() const;
  bool finished() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt::report
