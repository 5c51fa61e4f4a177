/*
 * Turns a view's sums into one read by the table store, either one result per figure or one per
 * group. Each entry point first empties or zeroes its output, refuses views and figures it cannot
 * sum with StoreError, and then builds a ReadSpec from the view's base, key and order. The grouped
 * form may reach joined tables; the ungrouped form and the overload that takes plain fields keep
 * to table 0. The arithmetic itself is left to the store, so the check on decimal places has to
 * come before the call.
 */
#include <functional>
#include <span>
#include <vector>

#include "runtime/data/view.h"

namespace rt {

namespace {

// A difference of 1.50 and 2 is only a sum of their stored integers at one scale; so are the
// values a rate multiplies, rounded to their own places. A rate and its fallback share theirs.
bool one_scale(const std::function<const TableDef*(int)>& def, std::span<const data::SumFigure> figures) {
  // Gives a field's decimals, or -2 when the table or the field index does not exist.
  const auto places_of = [&](int table, int field) {
    const TableDef* d = def(table);
    if (!d || field < 0 || static_cast<std::size_t>(field) >= d->fields.size()) return -2;
    return d->fields[static_cast<std::size_t>(field)].decimals;
  };
  // -1 means no field has been seen yet; the first one sets the places for the rest, across all
  // figures and not just within one.
  int places = -1;
  for (const data::SumFigure& f : figures) {
    for (const data::SumFigure::Difference* d : {&f.first, &f.or_larger})
      for (const int field : {d->plus, d->minus}) {
        // A negative index marks an absent side of the difference, which has no scale to compare.
        if (field < 0) continue;
        const int p = places_of(d->table, field);
        // With 2 decimals 1.50 is stored as 150, with 0 decimals 2 is stored as 2; 150 - 2 would
        // mean nothing, so the whole request is refused.
        if (p == -2 || (places >= 0 && p != places)) return false;
        places = p;
      }
    if (f.rate.field >= 0 && f.rate.fallback >= 0 &&
        places_of(f.rate.table, f.rate.field) != places_of(f.rate.fallback_table, f.rate.fallback))
      return false;
  }
  return true;
}

}  // namespace

data::Status View::sum_grouped(std::span<const GroupField> by, std::span<const data::SumFigure> figures,
                               std::vector<data::FigureGroup>& groups) {
  groups.clear();
  if (predicate_ || !groups_.empty() || sifts_patterns() || through_) return data::Status::StoreError;
  const auto def = [&](int table) -> const TableDef* {
    // Table 0 is the view's own and the joins follow from 1, hence <=: with two joins, 0, 1 and 2
    // are valid.
    return table >= 0 && static_cast<std::size_t>(table) <= joins_.size() ? &table_def(table) : nullptr;
  };
  if (!one_scale(def, figures)) return data::Status::StoreError;
  std::vector<data::GroupBy> fields;
  for (const GroupField& g : by) {
    const int table = g.field ? table_of(*g.field) : -1;
    if (table < 0) return data::Status::StoreError;
    // A text is grouped by as its text.
    const bool text = g.field->storage() == StorageClass::Text && g.part == data::GroupBy::Part::Value;
    // Field numbers count from 1 and the store's indexes from 0, so field number 3 becomes index
    // 2.
    fields.push_back({.table = table, .field = g.field->number() - 1, .part = text ? data::GroupBy::Part::Text : g.part});
  }
  data::TableStore* store = primary_.table_store();
  if (!store) return data::Status::NotOpen;
  data::ReadSpec spec;
  if (data::Status st = base_spec(spec); st != data::Status::Ok) return st;
  spec.key = key_;
  spec.order = order_;
  return store->sum_figures_grouped(spec, std::span<const data::GroupBy>(fields), figures, groups);
}

data::Status View::sum_grouped(std::span<const FieldBase* const> by, std::span<const data::SumFigure> figures,
                               std::vector<data::FigureGroup>& groups) {
  groups.clear();
  std::vector<GroupField> fields;
  for (const FieldBase* f : by) {
    // One null field or one field outside table 0 refuses the whole request, before the store is
    // touched.
    if (f == nullptr || table_of(*f) != 0) return data::Status::StoreError;
    fields.push_back({.field = f});
  }
  return sum_grouped(std::span<const GroupField>(fields), figures, groups);
}

data::Status View::sum_figures(std::span<const data::SumFigure> figures, std::vector<std::int64_t>& scaled) {
  // One zero per figure, set before the checks, so a refused call leaves no sums of an earlier one
  // behind.
  scaled.assign(figures.size(), 0);
  if (!joins_.empty() || predicate_ || !groups_.empty() || sifts_patterns() || through_)
    return data::Status::StoreError;
  if (!one_scale([&](int table) { return table == 0 ? &table_def(0) : nullptr; }, figures))
    return data::Status::StoreError;
  data::TableStore* store = primary_.table_store();
  if (!store) return data::Status::NotOpen;
  data::ReadSpec spec;
  if (data::Status st = base_spec(spec); st != data::Status::Ok) return st;
  spec.key = key_;
  spec.order = order_;
  return store->sum_figures(spec, figures, scaled);
}

}  // namespace rt
