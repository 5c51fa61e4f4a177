/*
 * Totals figures per group of a view's rows, one slice of the first group field at a time.
 * grouped_figures sets the slice on the view, asks the store through sum_grouped, and adds the
 * answer to 128-bit sums in an ordered map. At the first StoreError it starts over and walk_slice
 * reads the rows itself, counting them with group_value and figure_of_row. The slice is state of
 * the view, so it is cleared when the loop over the slices ends.
 */
#include "runtime/data/grouped_figures.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <variant>

#include "runtime/core/date.h"

namespace rt {

data::Status grouped_figures_slice(View& view, std::vector<data::Condition> slice) {
  view.slice_ = std::move(slice);
  return data::Status::Ok;
}

std::int64_t group_value(std::int64_t raw, data::GroupBy::Part part) {
  using Part = data::GroupBy::Part;
  if (part == Part::Value) return raw;
  // A raw value that is no day number goes to group 0; under Value it has already been returned
  // unchanged, negatives included.
  if (raw <= 0 || raw > std::numeric_limits<DateNum>::max()) return 0;
  const Ymd d = to_ymd(static_cast<DateNum>(raw));
  switch (part) {
    case Part::Year: return d.year;
    // March gives 5 / 3 = 1, April 6 / 3 = 2, December 14 / 3 = 4. The year is not part of the
    // result, so the same quarter of different years falls in one group unless the year is grouped
    // by as well.
    case Part::Quarter: return (d.month + 2) / 3;
    default: return d.month;
  }
}

// Half a unit is added with the sign of the product, since the division drops the fraction: 250 at
// rate 21 with 2 places is 5250, plus 50, over 100, so 53; -250 gives -53.
Int128 rated(Int128 value, std::int64_t rate, int places) {
  Int128 unit = 1;
  for (int i = 0; i < places; ++i) unit *= 10;
  const Int128 product = value * rate;
  const Int128 half = unit / 2;
  return (product + (product < 0 ? -half : half)) / unit;
}

// Expects a condition such as figures_fit accepts: for a text every operator but Ne counts as
// equality, and a value that is neither text nor integer makes std::get throw.
bool condition_holds(const data::Condition& c, const Record& record) {
  const FieldBase& f = *record.fields()[static_cast<std::size_t>(c.field)];
  if (const auto* text = std::get_if<std::string>(&c.value)) {
    const bool equal = f.get_text() == std::string_view(*text);
    return c.op == data::Condition::Op::Ne ? !equal : equal;
  }
  const std::int64_t v = f.get_int(), w = std::get<std::int64_t>(c.value);
  switch (c.op) {
    case data::Condition::Op::Eq: return v == w;
    case data::Condition::Op::Ne: return v != w;
    case data::Condition::Op::Lt: return v < w;
    case data::Condition::Op::Le: return v <= w;
    case data::Condition::Op::Gt: return v > w;
    case data::Condition::Op::Ge: return v >= w;
    default: return false;
  }
}

namespace {

std::int64_t field_value(std::span<const Record* const> tables, int table, int field) {
  return tables[static_cast<std::size_t>(table)]->fields()[static_cast<std::size_t>(field)]->get_int();
}

bool all_hold(const std::vector<data::Condition>& conditions, std::span<const Record* const> tables) {
  return std::all_of(conditions.begin(), conditions.end(), [&](const data::Condition& c) {
    return condition_holds(c, *tables[static_cast<std::size_t>(c.table)]);
  });
}

// A negative minus means there is nothing to subtract. The first value is widened before the
// subtraction, so the difference of two 64-bit values cannot overflow.
Int128 difference_of(const data::SumFigure::Difference& d, std::span<const Record* const> tables) {
  Int128 v = field_value(tables, d.table, d.plus);
  if (d.minus >= 0) v -= field_value(tables, d.table, d.minus);
  return v;
}

// The highest table a figure or group names, so that a walk looks only at those records.
int tables_named(std::span<const View::GroupField> by, std::span<const data::SumFigure> figures, const View& view) {
  int most = 0;
  const auto note = [&](int t) { most = std::max(most, t); };
  for (const View::GroupField& g : by) note(view.table_of(*g.field));
  for (const data::SumFigure& f : figures) {
    note(f.first.table);
    note(f.or_larger.table);
    note(f.rate.table);
    note(f.rate.fallback_table);
    for (const auto* list : {&f.when, &f.rate.unit_when})
      for (const data::Condition& c : *list) note(c.table);
  }
  return most;
}

// A group's value or text at each place of the fields grouped by, in their order.
using GroupKey = std::vector<std::pair<std::int64_t, std::string>>;
using Totals = std::map<GroupKey, std::vector<Int128>>;

GroupKey key_of(const data::FigureGroup& g) {
  GroupKey key;
  for (std::size_t k = 0; k < g.values.size(); ++k) key.emplace_back(g.values[k], g.texts.empty() ? std::string() : g.texts[k]);
  return key;
}

bool text_group(const View::GroupField& g) {
  return g.field->storage() == StorageClass::Text && g.part == data::GroupBy::Part::Value;
}

// Whether the figures and groups name what the store's question would take (integer fields, at
// one scale, conditions that compare): the walk refuses what the question refuses, rather than
// count something else.
bool figures_fit(std::span<const View::GroupField> by, std::span<const data::SumFigure> figures,
                 std::span<const Record* const> tables) {
  const auto field = [&](int table, int f) -> const FieldBase* {
    if (table < 0 || static_cast<std::size_t>(table) >= tables.size() || !tables[static_cast<std::size_t>(table)])
      return nullptr;
    const auto& fields = tables[static_cast<std::size_t>(table)]->fields();
    return f >= 0 && static_cast<std::size_t>(f) < fields.size() ? fields[static_cast<std::size_t>(f)] : nullptr;
  };
  const auto integer = [&](int table, int f) {
    const FieldBase* x = field(table, f);
    return x && x->storage() == StorageClass::Integer;
  };
  const auto compares = [&](const data::Condition& c) {
    const FieldBase* x = field(c.table, c.field);
    // Relies on the order of Op's values: an operator that comes after Ge is refused.
    if (!x || c.nocase || c.op > data::Condition::Op::Ge) return false;
    if (std::holds_alternative<std::string>(c.value))
      return x->storage() == StorageClass::Text && (c.op == data::Condition::Op::Eq || c.op == data::Condition::Op::Ne);
    return x->storage() == StorageClass::Integer && std::holds_alternative<std::int64_t>(c.value);
  };
  if (!std::all_of(by.begin(), by.end(),
                   [](const View::GroupField& g) { return text_group(g) || g.field->storage() == StorageClass::Integer; }))
    return false;
  // One scale holds across all figures, not just within one: the first field read sets it, and a
  // later field with 3 decimals after one with 2 refuses the whole set. Row counts stay out of it.
  int places = -1;
  for (const data::SumFigure& f : figures) {
    if (!std::all_of(f.when.begin(), f.when.end(), compares) ||
        !std::all_of(f.rate.unit_when.begin(), f.rate.unit_when.end(), compares))
      return false;
    if (f.rows) continue;
    for (const data::SumFigure::Difference* d : {&f.first, &f.or_larger}) {
      if (d == &f.or_larger && d->plus < 0) continue;
      for (const int x : {d->plus, d->minus}) {
        if (x < 0 && x == d->minus) continue;
        if (!integer(d->table, x)) return false;
        const int p = field(d->table, x)->decimals();
        if (places >= 0 && p != places) return false;
        places = p;
      }
    }
    if (f.rate.field >= 0) {
      if (!integer(f.rate.table, f.rate.field)) return false;
      // The fallback needs the decimals of the rate itself, because figure_of_row divides by the
      // rate field's scale whichever of the two it used.
      if (f.rate.fallback >= 0 && (!integer(f.rate.fallback_table, f.rate.fallback) ||
                                   field(f.rate.fallback_table, f.rate.fallback)->decimals() !=
                                       field(f.rate.table, f.rate.field)->decimals()))
        return false;
    }
  }
  return true;
}

// On failure the rows counted so far stay in the totals, so the caller must not use them.
data::Status walk_slice(View& view, std::span<const View::GroupField> by, std::span<const data::SumFigure> figures,
                        int tables, Totals& totals) {
  std::vector<const Record*> records(static_cast<std::size_t>(tables) + 1, nullptr);
  std::vector<int> group_tables;
  for (const View::GroupField& g : by) group_tables.push_back(view.table_of(*g.field));
  GroupKey key(by.size());
  bool checked = false;
  ViewWalk walk(view);
  for (data::Status st = walk.first();; st = walk.next()) {
    if (st != data::Status::Ok) return st;
    for (int i = 0; i < view.size(); ++i) {
      records[0] = &view.row(i);
      for (int t = 1; t <= tables; ++t) records[static_cast<std::size_t>(t)] = &view.joined(t, i);
      // One check on the first row is enough, as it concerns the fields and not their values; a
      // slice without rows is not checked.
      if (!checked && !figures_fit(by, figures, records)) return data::Status::StoreError;
      checked = true;
      for (std::size_t k = 0; k < by.size(); ++k) {
        const int field = by[k].field->number() - 1;
        if (text_group(by[k]))
          key[k] = {0, std::string(records[static_cast<std::size_t>(group_tables[k])]->fields()[static_cast<std::size_t>(field)]->get_text())};
        else
          key[k] = {group_value(field_value(records, group_tables[k], field), by[k].part), std::string()};
      }
      // The entry is made before anything is counted, so a group whose rows all count 0 still
      // appears.
      std::vector<Int128>& sums = totals[key];
      sums.resize(figures.size(), 0);
      for (std::size_t n = 0; n < figures.size(); ++n) sums[n] += figure_of_row(figures[n], records);
    }
    if (walk.at_end()) return data::Status::Ok;
  }
}

}  // namespace

// A difference of 70 against an or_larger of 90 takes 90; a rate of 2100 with 4 decimals then
// makes 189000, plus 5000, over 10000, so 19.
Int128 figure_of_row(const data::SumFigure& f, std::span<const Record* const> tables) {
  if (!all_hold(f.when, tables)) return 0;
  if (f.rows) return 1;
  Int128 value = difference_of(f.first, tables);
  if (f.or_larger.plus >= 0) value = std::max(value, difference_of(f.or_larger, tables));
  if (f.rate.field < 0) return value;
  const FieldBase& rate_field =
      *tables[static_cast<std::size_t>(f.rate.table)]->fields()[static_cast<std::size_t>(f.rate.field)];
  std::int64_t rate = rate_field.get_int();
  if (rate == 0 && f.rate.fallback >= 0) rate = field_value(tables, f.rate.fallback_table, f.rate.fallback);
  Int128 unit = 1;
  for (int i = 0; i < rate_field.decimals(); ++i) unit *= 10;
  // A rate of one whole unit, 100 at 2 decimals, makes rated return the value unchanged, and it
  // overrides the fallback too. The test for empty is needed because all_hold is true of an empty
  // list.
  if (!f.rate.unit_when.empty() && all_hold(f.rate.unit_when, tables)) rate = static_cast<std::int64_t>(unit);
  return rated(value, rate, rate_field.decimals());
}

data::Status grouped_figures(View& view, std::span<const View::GroupField> by, std::span<const data::SumFigure> figures,
                             std::vector<data::FigureGroup>& groups, GroupedRun& run) {
  groups.clear();
  run.cancelled = run.walked = false;
  if (by.empty() || std::any_of(by.begin(), by.end(), [&](const View::GroupField& g) {
        return g.field == nullptr || view.table_of(*g.field) < 0;
      }))
    return data::Status::StoreError;
  const int tables = tables_named(by, figures, view);
  const data::Condition first{.table = view.table_of(*by.front().field), .field = by.front().field->number() - 1};
  // Bounds 100 and 200 give three slices: below 100, 100 up to but not including 200, and 200 on.
  // Being half open, they put no row in two slices.
  const int slices = static_cast<int>(run.bounds.size()) + 1;
  Totals totals;
  std::vector<data::FigureGroup> part;
  data::Status result = data::Status::Ok;
  for (int s = 0; s < slices; ++s) {
    std::vector<data::Condition> slice;
    if (s > 0) {
      slice.push_back(first);
      slice.back().op = data::Condition::Op::Ge;
      slice.back().value = run.bounds[static_cast<std::size_t>(s - 1)];
    }
    if (s + 1 < slices) {
      slice.push_back(first);
      slice.back().op = data::Condition::Op::Lt;
      slice.back().value = run.bounds[static_cast<std::size_t>(s)];
    }
    grouped_figures_slice(view, std::move(slice));
    // A walked run no longer asks the store: StoreError is set only to lead into the walking
    // branch below.
    data::Status st = run.walked ? data::Status::StoreError : view.sum_grouped(by, figures, part);
    if (st == data::Status::Ok) {
      for (const data::FigureGroup& g : part) {
        // A bound may fall inside a group, such as halfway through a year, so its parts from
        // several slices are added up here.
        std::vector<Int128>& sums = totals[key_of(g)];
        sums.resize(figures.size(), 0);
        for (std::size_t n = 0; n < figures.size(); ++n) sums[n] += g.totals[n];
      }
    } else if (st == data::Status::StoreError) {
      // Once a slice is walked the run walks them all, so that no sum is counted twice.
      if (!run.walked) {
        run.walked = true;
        totals.clear();
        // The loop's increment brings s back to 0. Progress then counts from the first slice
        // again.
        s = -1;
        continue;
      }
      st = walk_slice(view, by, figures, tables, totals);
    }
    if (st != data::Status::Ok) {
      result = st;
      break;
    }
    // Asked after the last slice too: a false there still drops the finished sums.
    if (run.progress && !run.progress(s + 1, slices)) {
      run.cancelled = true;
      break;
    }
  }
  // Every break from the loop leads here, so a stopped or failed run does not leave the view
  // narrowed to one slice.
  grouped_figures_slice(view, {});
  if (result != data::Status::Ok || run.cancelled) return result;
  // With one text among the fields, each place gets an entry in texts, empty for numbers, so that
  // texts and values share their indexes.
  const bool texts = std::any_of(by.begin(), by.end(), text_group);
  for (const auto& [key, sums] : totals) {
    data::FigureGroup& g = groups.emplace_back();
    for (const auto& [value, text] : key) {
      g.values.push_back(value);
      if (texts) g.texts.push_back(text);
    }
    for (const Int128 v : sums) {
      // The sums may pass 64 bits on the way, but one final total that does voids the whole
      // result.
      if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min()) {
        groups.clear();
        return data::Status::StoreError;
      }
      g.totals.push_back(static_cast<std::int64_t>(v));
    }
  }
  return data::Status::Ok;
}

data::Status grouped_figures(View& view, std::span<const View::GroupField> by, std::span<const data::SumFigure> figures,
                             std::vector<data::FigureGroup>& groups) {
  // Without bounds or progress this is one slice that cannot be cancelled.
  GroupedRun run;
  return grouped_figures(view, by, figures, groups, run);
}

}  // namespace rt
