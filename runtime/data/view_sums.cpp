#include <span>
#include <vector>

#include "runtime/data/view.h"

namespace rt {

namespace {

// A difference of 1.50 and 2 is only a sum of their stored integers at one scale.
bool one_scale(const TableDef& def, std::span<const data::SumFigure> figures) {
  int places = -1;
  for (const data::SumFigure& f : figures)
    for (const int field : {f.first.plus, f.first.minus, f.or_larger.plus, f.or_larger.minus}) {
      if (field < 0) continue;
      if (static_cast<std::size_t>(field) >= def.fields.size()) return false;
      const int d = def.fields[static_cast<std::size_t>(field)].decimals;
      if (places >= 0 && d != places) return false;
      places = d;
    }
  return true;
}

}  // namespace

data::Status View::sum_grouped(std::span<const FieldBase* const> by, std::span<const data::SumFigure> figures,
                               std::vector<data::FigureGroup>& groups) {
  groups.clear();
  if (!joins_.empty() || predicate_ || !groups_.empty() || sifts_patterns() || through_)
    return data::Status::StoreError;
  if (!one_scale(table_def(0), figures)) return data::Status::StoreError;
  std::vector<int> fields;
  for (const FieldBase* f : by) {
    if (f == nullptr || table_of(*f) != 0) return data::Status::StoreError;
    fields.push_back(f->number() - 1);
  }
  data::TableStore* store = primary_.table_store();
  if (!store) return data::Status::NotOpen;
  data::ReadSpec spec;
  if (data::Status st = base_spec(spec); st != data::Status::Ok) return st;
  spec.key = key_;
  spec.order = order_;
  return store->sum_figures_grouped(spec, fields, figures, groups);
}

data::Status View::sum_figures(std::span<const data::SumFigure> figures, std::vector<std::int64_t>& scaled) {
  scaled.assign(figures.size(), 0);
  if (!joins_.empty() || predicate_ || !groups_.empty() || sifts_patterns() || through_)
    return data::Status::StoreError;
  if (!one_scale(table_def(0), figures)) return data::Status::StoreError;
  data::TableStore* store = primary_.table_store();
  if (!store) return data::Status::NotOpen;
  data::ReadSpec spec;
  if (data::Status st = base_spec(spec); st != data::Status::Ok) return st;
  spec.key = key_;
  spec.order = order_;
  return store->sum_figures(spec, figures, scaled);
}

}  // namespace rt
