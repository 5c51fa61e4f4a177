#pragma once
// Grouped figures of a view, asked of the store in one question (View::sum_grouped) where it
// can answer, the view's rows walked and counted by the same rules where it cannot (the plain
// files, a predicate, OR groups, a rated product past 64 bits), in slices of the first group
// field's values so that a progress bar moves and a cancel is seen between them. A caller asks
// grouped_figures and gets the same groups either way.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "runtime/core/decimal.h"
#include "runtime/data/view.h"

namespace rt {

// How one run of grouped figures goes.
struct GroupedRun {
  // Bounds of slices of the raw values of the first group field (a date's day numbers, not its
  // year), ascending: n bounds give n + 1 slices, below the first, from each up to the next,
  // from the last on. None: one slice.
  std::vector<std::int64_t> bounds;
  // After each slice, with the slices done and their number: false stops the run.
  std::function<bool(int done, int of)> progress;
  // Out: the run was stopped (no groups then), the rows were walked.
  bool cancelled = false;
  bool walked = false;
};

// The groups of View::sum_grouped, asked or walked, in the order of the fields grouped by, texts
// byte for byte. Ok with no groups when cancelled.
// StoreError (or the store's status) where neither could be done: a group total past 64 bits,
// a figure that names no integer field.
data::Status grouped_figures(View& view, std::span<const View::GroupField> by, std::span<const data::SumFigure> figures,
                             std::vector<data::FigureGroup>& groups, GroupedRun& run);
data::Status grouped_figures(View& view, std::span<const View::GroupField> by, std::span<const data::SumFigure> figures,
                             std::vector<data::FigureGroup>& groups);

// The rules both ways count by, one row at a time.
// The value of a group field for a raw value: the value itself, or the year, quarter (1 to 4)
// or month (1 to 12) of a day number, 0 for no date.
std::int64_t group_value(std::int64_t raw, data::GroupBy::Part part);
// value × rate / 10^places, rounded half away from zero; exact for any 64-bit operands.
Int128 rated(Int128 value, std::int64_t rate, int places);
// Whether a row meets a condition of a figure (a comparison of an integer, an equality of a
// text), its field taken from `record`.
bool condition_holds(const data::Condition& c, const Record& record);
// What a figure counts for one row: `tables` are the row's records, 0 the view's own and then
// the joined ones (cleared where none matched); 0 where the figure's conditions do not hold.
Int128 figure_of_row(const data::SumFigure& f, std::span<const Record* const> tables);

}  // namespace rt
