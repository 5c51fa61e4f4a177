// Sums of a figure worked out per row (the larger of two differences of fields, on the rows
// that meet a condition, at a rate), asked of the store in one statement instead of reading
// every row, per group of the rows where asked.

#include <algorithm>
#include <limits>

#include "runtime/data/statements.h"

namespace rt::data {

namespace {

// Table numbers count the read's own table as 0 and the joined tables from 1, so table 2 is
// joins[1]. A number outside that range gives null, which figure_field and text_field turn into a
// refusal.
const TableDef* table_def(const TableDef& own, const ReadSpec& spec, int table) {
  if (table == 0) return &own;
  if (table < 0 || static_cast<std::size_t>(table) > spec.joins.size()) return nullptr;
  return &spec.joins[static_cast<std::size_t>(table - 1)].store->def();
}

// True when the number is an index into the table's fields and the field is stored as an integer.
// Decimal figures qualify too, as whole numbers of their smallest unit.
bool figure_field(const TableDef* def, int field) {
  return def && field >= 0 && static_cast<std::size_t>(field) < def->fields.size() &&
         def->fields[static_cast<std::size_t>(field)].storage == StorageClass::Integer;
}

// Only the six plain comparisons can be written by comparison_sql; sum_figures_read refuses a
// condition with another operator before a statement is made.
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

// The default stands for Ge, so an operator must have passed comparison first; any other one would
// silently be written as ">=".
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

bool text_field(const TableDef* def, int field) {
  return def && field >= 0 && static_cast<std::size_t>(field) < def->fields.size() &&
         def->fields[static_cast<std::size_t>(field)].storage == StorageClass::Text;
}

// The unit of a number with that many decimals: 2 places give 100, 0 places give 1. The result
// fits 64 bits up to 18 places.
std::int64_t power_of_ten(int places) {
  std::int64_t p = 1;
  for (int i = 0; i < places; ++i) p *= 10;
  return p;
}

}  // namespace

// Checks that the store can work out what is asked and then fills spec with a copy of the read,
// narrowed to the fields the statement needs. Spec is written only after the checks have passed,
// so a refused request leaves it as it was and puts the reason in error.
Status TableStatements::sum_figures_read(const ReadSpec& asked, std::span<const SumFigure> figures, ReadSpec& spec,
                                         std::string& error, std::span<const GroupBy> by) const {
  // One sum covers the whole read, so a start position makes no sense here, nor does an order that
  // runs through a joined table. An empty list of figures would leave nothing to select.
  if (asked.from != nullptr || asked.through.join != 0 || figures.empty()) {
    error = "Optellen kan alleen vanaf het begin, niet via de volgorde van een gekoppelde tabel";
    return Status::StoreError;
  }
  const auto def = [&](int table) { return table_def(def_, asked, table); };
  // A number field is compared with a number by any of the six operators. A text field takes only
  // equal or not equal, because an ordering of texts could differ from one store to another.
  // Comparison without regard to case is refused for both.
  const auto condition_ok = [&](const Condition& c) {
    if (!comparison(c.op) || c.nocase) return false;
    if (figure_field(def(c.table), c.field)) return std::holds_alternative<std::int64_t>(c.value);
    return text_field(def(c.table), c.field) && std::holds_alternative<std::string>(c.value) &&
           (c.op == Condition::Op::Eq || c.op == Condition::Op::Ne);
  };
  // Each figure is a row count or a difference, optionally the larger of two, optionally times a
  // rate. A negative field number means that the part is absent.
  for (const SumFigure& f : figures) {
    const bool second = f.or_larger.plus >= 0;
    const auto difference_ok = [&](const SumFigure::Difference& d) {
      return figure_field(def(d.table), d.plus) && (d.minus < 0 || figure_field(def(d.table), d.minus));
    };
    // A figure that counts rows has to be bare: naming a field, a second difference or a rate
    // along with it is refused rather than ignored.
    const bool fields = f.rows ? f.first.plus < 0 && f.first.minus < 0 && !second && f.rate.field < 0
                               : difference_ok(f.first) && (!second || difference_ok(f.or_larger));
    // The rate and its fallback must be number fields, and the conditions that set the rate to one
    // unit meet the same demands as those of the figure itself.
    const bool rate = f.rate.field < 0 ||
                      (figure_field(def(f.rate.table), f.rate.field) &&
                       (f.rate.fallback < 0 || figure_field(def(f.rate.fallback_table), f.rate.fallback)) &&
                       std::all_of(f.rate.unit_when.begin(), f.rate.unit_when.end(), condition_ok));
    if (!fields || !rate || !std::all_of(f.when.begin(), f.when.end(), condition_ok)) {
      error = "Optellen kan alleen verschillen van getallen, onder vergelijkingen met een getal of een tekst";
      return Status::StoreError;
    }
  }
  for (const GroupBy& g : by) {
    const bool text = g.part == GroupBy::Part::Text;
    // Grouping by text needs a text field, the other parts a number field. Year, month and quarter
    // also need a dialect that can take a date apart; without its date_part function they are
    // refused here, before sum_figures_sql would call it.
    if (text ? !text_field(def(g.table), g.field)
             : !figure_field(def(g.table), g.field) || (g.part != GroupBy::Part::Value && !dialect_.date_part)) {
      error = "Groeperen kan alleen op getallen of op delen van een datum";
      return Status::StoreError;
    }
  }
  spec = asked;
  // Only the fields the figures name: a key that carries them answers from its index alone.
  std::vector<std::vector<int>> wanted(asked.joins.size() + 1);
  // Absent parts carry a negative field number and add nothing to the list.
  const auto want = [&](int table, int field) {
    if (field >= 0) wanted[static_cast<std::size_t>(table)].push_back(field);
  };
  for (const SumFigure& f : figures) {
    for (const SumFigure::Difference* d : {&f.first, &f.or_larger}) {
      want(d->table, d->plus);
      want(d->table, d->minus);
    }
    want(f.rate.table, f.rate.field);
    if (f.rate.field >= 0) want(f.rate.fallback_table, f.rate.fallback);
    for (const Condition& c : f.when) want(c.table, c.field);
    for (const Condition& c : f.rate.unit_when) want(c.table, c.field);
  }
  for (const GroupBy& g : by) want(g.table, g.field);
  for (std::size_t j = 0; j < spec.joins.size(); ++j) {
    Join& join = spec.joins[j];
    // A joined table the figures do not name is still read for its link, so that an inner
    // join leaves out what it leaves out.
    std::vector<int>& fields = wanted[j + 1];
    fields.insert(fields.end(), join.right_fields.begin(), join.right_fields.end());
  }
  // Sorting and removing duplicates makes the field lists independent of the order in which the
  // figures name them: 7, 3, 7 becomes 3, 7.
  for (std::size_t t = 0; t < wanted.size(); ++t) {
    std::vector<int>& out = wanted[t];
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (t == 0)
      spec.fields = out;
    else
      spec.joins[t - 1].fields = out;
  }
  return Status::Ok;
}

// Writes one SELECT around the read as a subquery s. Its columns are the groups in the order of
// by, then one sum per figure, and last the number of rows left out because a product would not
// fit 64 bits. The parameter types are appended in the order in which the conditions are written,
// which bind_sum_figures has to follow.
std::string TableStatements::sum_figures_sql(const ReadSpec& spec, const ReadPlan& plan,
                                             std::span<const TableStatements* const> joined,
                                             std::span<const SumFigure> figures, ParamTypes& types,
                                             std::span<const GroupBy> by) const {
  // The outer SELECT refers to the subquery's columns by names such as t0_ or t1_ followed by the
  // field name, so that fields of the same name in two tables stay apart. The flag asks read_sql
  // for such names and is put back at once for ordinary reads.
  named_columns_ = true;
  std::string rows = read_sql(spec, plan, joined, 0, types);
  named_columns_ = false;
  // A sum over every row asks neither the read's order nor its limit, and without them the
  // store folds the read into the sum: with them SQLite hands the rows over one at a time from
  // a subquery of their own, and PostgreSQL sorts them first where it does not read them
  // through the key. The limit stays a parameter, bound and not asked.
  if (const std::size_t order = rows.rfind(" ORDER BY "); order != std::string::npos) rows.resize(order);
  const auto field_def = [&](int table, int field) -> const FieldDef& {
    return def_of(def_, joined, table).fields[static_cast<std::size_t>(field)];
  };
  // A joined table's field is 0 (blank) where its join found no record, as the cleared buffer
  // of a read holds it.
  const auto column = [&](int table, int field) {
    const FieldDef& f = field_def(table, field);
    const std::string name = "s." + sql_name("t" + std::to_string(table) + "_" + f.name);
    if (table == 0) return name;
    return "COALESCE(" + name + (f.storage == StorageClass::Text ? ", '')" : ", 0)");
  };
  const auto difference = [&](const SumFigure::Difference& d) {
    return d.minus < 0 ? column(d.table, d.plus)
                       : "(" + column(d.table, d.plus) + " - " + column(d.table, d.minus) + ")";
  };
  // Joins the conditions with AND and gives an empty string for an empty list, which the callers
  // take as no test at all. A parameter's number is its one-based position in types, counted on
  // from those of the inner read.
  const auto test_of = [&](const std::vector<Condition>& conditions) {
    std::string test;
    for (const Condition& c : conditions) {
      if (!test.empty()) test += " AND ";
      const bool text = std::holds_alternative<std::string>(c.value);
      // Text gets the dialect's binary_text suffix both here and when grouping, so that the two
      // agree on which texts are equal.
      test += column(c.table, c.field) + (text ? dialect_.binary_text : std::string()) + comparison_sql(c.op);
      types.push_back(text ? ParamType::Text : ParamType::Integer);
      param(test, static_cast<int>(types.size()));
    }
    return test;
  };
  std::string sql = "SELECT ";
  for (const GroupBy& g : by) {
    const std::string value = column(g.table, g.field);
    switch (g.part) {
      case GroupBy::Part::Value: sql += value; break;
      case GroupBy::Part::Text: sql += value + dialect_.binary_text; break;
      // A blank date is stored as 0 and must not go through the date function; it falls into group
      // 0 instead.
      case GroupBy::Part::Year: sql += "CASE WHEN " + value + " > 0 THEN " + dialect_.date_part(value, 'Y') + " ELSE 0 END"; break;
      case GroupBy::Part::Month:
        sql += "CASE WHEN " + value + " > 0 THEN " + dialect_.date_part(value, 'M') + " ELSE 0 END";
        break;
      case GroupBy::Part::Quarter:
        // Whole division turns months into quarters: month 3 gives 5 / 3 = 1, month 4 gives 6 / 3
        // = 2 and month 12 gives 14 / 3 = 4.
        sql += "CASE WHEN " + value + " > 0 THEN (" + dialect_.date_part(value, 'M') + " + 2) / 3 ELSE 0 END";
        break;
    }
    sql += ", ";
  }
  std::string overflow;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const SumFigure& f = figures[i];
    // Counting rows is summing ones; the figure's condition below turns the one into 0 for rows
    // that do not count.
    std::string value = f.rows ? std::string("1") : difference(f.first);
    if (!f.rows && f.or_larger.plus >= 0) value = dialect_.larger + "(" + value + ", " + difference(f.or_larger) + ")";
    const std::string test = test_of(f.when);
    if (f.rate.field >= 0) {
      const int places = field_def(f.rate.table, f.rate.field).decimals;
      // With 2 decimals unit is 100 and half is 50; with none they are 1 and 0, and the division
      // below changes nothing.
      const std::int64_t unit = power_of_ten(places), half = unit / 2;
      std::string rate = column(f.rate.table, f.rate.field);
      // The fallback applies to a rate of 0, which includes a rate from a joined table whose join
      // found no record.
      if (f.rate.fallback >= 0)
        rate = "CASE WHEN " + rate + " = 0 THEN " + column(f.rate.fallback_table, f.rate.fallback) + " ELSE " + rate + " END";
      // Placed outermost, so that it wins over the fallback. A rate equal to unit leaves the value
      // unchanged: 7 * 100 + 50, divided by 100, is 7 again.
      if (!f.rate.unit_when.empty())
        rate = "CASE WHEN " + test_of(f.rate.unit_when) + " THEN " + std::to_string(unit) + " ELSE " + rate + " END";
      rate = "(" + rate + ")";
      value = "(" + value + ")";
      // Whether the product with its half unit passes 64 bits: asked before it is worked out,
      // so that neither store fails on it or turns it into a real. A rate of 0 divides by 1
      // (the server need not test the operands of an AND in their order).
      const std::string past = "(abs(" + value + ") > " + std::to_string((std::numeric_limits<std::int64_t>::max() - half)) +
                               " / " + dialect_.larger + "(abs(" + rate + "), 1))";
      const std::string product = value + " * " + rate;
      // Rounds to the nearest whole, halves away from zero, given that whole division drops the
      // fraction. With 2 decimals 5 * 150 = 750 becomes 800 / 100 = 8, and -750 becomes -800 / 100
      // = -8. A product that would not fit adds 0 here and is counted in the last column.
      value = "CASE WHEN " + past + " THEN 0 ELSE (" + product + " + CASE WHEN " + product + " < 0 THEN -" +
              std::to_string(half) + " ELSE " + std::to_string(half) + " END) / " + std::to_string(unit) + " END";
      if (!overflow.empty()) overflow += " OR ";
      // Rows outside the figure's condition add 0 in any case, so they must not be reported as
      // overflowing.
      overflow += test.empty() ? past : "(" + test + " AND " + past + ")";
    }
    if (!test.empty()) value = "CASE WHEN " + test + " THEN " + value + " ELSE 0 END";
    if (i > 0) sql += ", ";
    // COALESCE makes the sum over no rows 0 instead of null. The cast is needed because PostgreSQL
    // gives the sum of a BIGINT column as NUMERIC.
    sql += "CAST(COALESCE(SUM(" + value + "), 0) AS BIGINT)";
  }
  // Without a rate no product is worked out, and a constant 0 keeps the number of columns the
  // same. A row counts once even if several figures overflow on it.
  sql += ", " + (overflow.empty() ? std::string("CAST(0 AS BIGINT)") : "CAST(COALESCE(SUM(CASE WHEN " + overflow + " THEN 1 ELSE 0 END), 0) AS BIGINT)");
  sql += " FROM (" + rows + ") AS s";
  if (!by.empty()) {
    std::string groups;
    // Groups and order are given by column position, so two groups yield "GROUP BY 1, 2 ORDER BY
    // 1, 2". That holds because the groups are the first columns of the SELECT.
    for (std::size_t i = 1; i <= by.size(); ++i) {
      if (!groups.empty()) groups += ", ";
      groups += std::to_string(i);
    }
    sql += " GROUP BY " + groups + " ORDER BY " + groups;
  }
  return sql;
}

// Adds to shape what decides the text that sum_figures_sql writes: tables, fields, operators,
// group parts and the type of each condition's value. The values themselves stay out because they
// are bound, so the same question with another number has the same shape. Anything new that alters
// the statement must be added here too.
void TableStatements::add_figures_shape(std::span<const SumFigure> figures, std::string& shape,
                                        std::span<const GroupBy> by) {
  shape += "|figures";
  for (const GroupBy& g : by)
    (((((shape += " by ") += std::to_string(g.table)) += '.') += std::to_string(g.field)) += ':') +=
        std::to_string(static_cast<int>(g.part));
  const auto conditions = [&](const char* word, const std::vector<Condition>& list) {
    for (const Condition& c : list)
      ((((((shape += word) += std::to_string(c.table)) += '.') += std::to_string(c.field)) += ':') +=
           std::to_string(static_cast<int>(c.op))) += std::holds_alternative<std::string>(c.value) ? 't' : 'i';
  };
  for (const SumFigure& f : figures) {
    if (f.rows) shape += " rows";
    // Absent parts are written as well, so positions keep their meaning: field 5 of table 0
    // without a second difference gives " 0 5 -1 0 -1 -1".
    for (const SumFigure::Difference* d : {&f.first, &f.or_larger})
      for (const int field : {d->table, d->plus, d->minus}) (shape += ' ') += std::to_string(field);
    conditions(" when ", f.when);
    if (f.rate.field >= 0) {
      for (const int field : {f.rate.table, f.rate.field, f.rate.fallback_table, f.rate.fallback})
        (shape += " rate ") += std::to_string(field);
      conditions(" unit ", f.rate.unit_when);
    }
    shape += ';';
  }
}

// Hands over the condition values in the order in which sum_figures_sql numbered them: per figure
// first its own conditions, then those of its rate. The values of the inner read come before
// these.
void TableStatements::bind_sum_figures(std::span<const SumFigure> figures, ValueSink& out) {
  const auto bind = [&](const std::vector<Condition>& list) {
    for (const Condition& c : list) {
      if (const auto* text = std::get_if<std::string>(&c.value))
        out.text(*text, false);
      else
        out.integer(std::get<std::int64_t>(c.value));
    }
  };
  for (const SumFigure& f : figures) {
    bind(f.when);
    // Without a rate its conditions were never written into the statement, so binding them would
    // shift the values that follow.
    if (f.rate.field >= 0) bind(f.rate.unit_when);
  }
}

}  // namespace rt::data
