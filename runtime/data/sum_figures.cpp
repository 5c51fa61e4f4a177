// Sums of a figure worked out per row (the larger of two differences of fields, on the rows
// that meet a condition), asked of the store in one statement instead of reading every row.

#include <algorithm>

#include "runtime/data/statements.h"

namespace rt::data {

namespace {

bool figure_field(const TableDef& def, int field) {
  return field >= 0 && static_cast<std::size_t>(field) < def.fields.size() &&
         def.fields[static_cast<std::size_t>(field)].storage == StorageClass::Integer;
}

bool comparison(Condition::Op op) {
  switch (op) {
    case Condition::Op::Eq:
    case Condition::Op::Ne:
    case Condition::Op::Lt:
    case Condition::Op::Le:
    case Condition::Op::Gt:
    case Condition::Op::Ge: return true;
    default: return false;
  }
}

const char* comparison_sql(Condition::Op op) {
  switch (op) {
    case Condition::Op::Eq: return " = ";
    case Condition::Op::Ne: return " <> ";
    case Condition::Op::Lt: return " < ";
    case Condition::Op::Le: return " <= ";
    case Condition::Op::Gt: return " > ";
    default: return " >= ";
  }
}

}  // namespace

Status TableStatements::sum_figures_read(const ReadSpec& asked, std::span<const SumFigure> figures, ReadSpec& spec,
                                         std::string& error, std::span<const int> by) const {
  if (!asked.joins.empty() || asked.from != nullptr || figures.empty()) {
    error = "Optellen kan alleen getallen van de tabel zelf, vanaf het begin";
    return Status::StoreError;
  }
  for (const SumFigure& f : figures) {
    const bool second = f.or_larger.plus >= 0;
    const bool fields = f.rows ? f.first.plus < 0 && f.first.minus < 0 && !second
                               : figure_field(def_, f.first.plus) && (f.first.minus < 0 || figure_field(def_, f.first.minus)) &&
                        (!second || figure_field(def_, f.or_larger.plus)) &&
                        (!second || f.or_larger.minus < 0 || figure_field(def_, f.or_larger.minus));
    const bool conditions = std::all_of(f.when.begin(), f.when.end(), [&](const Condition& c) {
      return c.table == 0 && figure_field(def_, c.field) && comparison(c.op) &&
             std::holds_alternative<std::int64_t>(c.value);
    });
    if (!fields || !conditions) {
      error = "Optellen kan alleen verschillen van getallen van de tabel zelf, onder vergelijkingen met een getal";
      return Status::StoreError;
    }
  }
  if (!std::all_of(by.begin(), by.end(), [&](int field) { return figure_field(def_, field); })) {
    error = "Groeperen kan alleen op getallen van de tabel zelf";
    return Status::StoreError;
  }
  spec = asked;
  // Only the fields the figures name: a key that carries them answers from its index alone.
  std::vector<int>& out = spec.fields;
  out.clear();
  for (const SumFigure& f : figures) {
    for (const int field : {f.first.plus, f.first.minus, f.or_larger.plus, f.or_larger.minus})
      if (field >= 0) out.push_back(field);
    for (const Condition& c : f.when) out.push_back(c.field);
  }
  out.insert(out.end(), by.begin(), by.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return Status::Ok;
}

std::string TableStatements::sum_figures_sql(const ReadSpec& spec, const ReadPlan& plan,
                                             std::span<const SumFigure> figures, ParamTypes& types,
                                             std::span<const int> by) const {
  std::string rows = read_sql(spec, plan, {}, 0, types);
  // A sum over every row asks neither the read's order nor its limit, and without them the
  // store folds the read into the sum: with them SQLite hands the rows over one at a time from
  // a subquery of their own, and PostgreSQL sorts them first where it does not read them
  // through the key. The limit stays a parameter, bound and not asked.
  if (const std::size_t order = rows.rfind(" ORDER BY "); order != std::string::npos) rows.resize(order);
  const auto column = [&](int field) { return "s." + sql_name(def_.fields[static_cast<std::size_t>(field)].name); };
  const auto difference = [&](const SumFigure::Difference& d) {
    return d.minus < 0 ? column(d.plus) : "(" + column(d.plus) + " - " + column(d.minus) + ")";
  };
  std::string sql = "SELECT ";
  std::string groups;
  for (const int field : by) {
    if (!groups.empty()) groups += ", ";
    groups += column(field);
  }
  if (!groups.empty()) sql += groups + ", ";
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const SumFigure& f = figures[i];
    std::string value = f.rows ? std::string("1") : difference(f.first);
    if (!f.rows && f.or_larger.plus >= 0) value = dialect_.larger + "(" + value + ", " + difference(f.or_larger) + ")";
    if (!f.when.empty()) {
      std::string test;
      for (const Condition& c : f.when) {
        if (!test.empty()) test += " AND ";
        test += column(c.field) + comparison_sql(c.op);
        types.push_back(ParamType::Integer);
        param(test, static_cast<int>(types.size()));
      }
      value = "CASE WHEN " + test + " THEN " + value + " ELSE 0 END";
    }
    if (i > 0) sql += ", ";
    sql += "CAST(COALESCE(SUM(" + value + "), 0) AS BIGINT)";
  }
  sql += " FROM (" + rows + ") AS s";
  if (!groups.empty()) sql += " GROUP BY " + groups + " ORDER BY " + groups;
  return sql;
}

void TableStatements::add_figures_shape(std::span<const SumFigure> figures, std::string& shape,
                                        std::span<const int> by) {
  shape += "|figures";
  for (const int field : by) (shape += " by ") += std::to_string(field);
  for (const SumFigure& f : figures) {
    if (f.rows) shape += " rows";
    for (const int field : {f.first.plus, f.first.minus, f.or_larger.plus, f.or_larger.minus})
      (shape += ' ') += std::to_string(field);
    for (const Condition& c : f.when)
      (((shape += " when ") += std::to_string(c.field)) += ':') += std::to_string(static_cast<int>(c.op));
    shape += ';';
  }
}

void TableStatements::bind_sum_figures(std::span<const SumFigure> figures, ValueSink& out) {
  for (const SumFigure& f : figures)
    for (const Condition& c : f.when) out.integer(std::get<std::int64_t>(c.value));
}

}  // namespace rt::data
