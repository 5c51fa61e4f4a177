/*
 * Sums a year's ledger lines in the store through the shared GBJ buffer, whose current line is
 * lost on each call.
 */
#include "ovledger/statements/year_lines.h"

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "runtime/data/view.h"

namespace ovledger::statements {

bool year_line_sums(std::int16_t year, std::optional<PeriodRange> periods, std::span<const rt::FieldBase* const> by,
                    std::span<const rt::data::SumFigure> figures, std::vector<rt::data::FigureGroup>& groups) {
  rt::View view(*Access::GROOTBOEKJOURNAAL);
  view.order(&GBJ.BoekjaarRekeningKey);
  GBJ.clear();
  GBJ.BOEKJAAR = year;
  // Limits the view to the key's first field as GBJ holds it, so the year must be set before this.
  view.range(1);
  if (periods) {
    view.filter(0, "PERIODE", rt::data::Condition::Op::Ge, std::int64_t{periods->from});
    view.filter(0, "PERIODE", rt::data::Condition::Op::Le, std::int64_t{periods->to});
  }
  groups.clear();
  return view.sum_grouped(by, figures, groups) == rt::data::Status::Ok;
}

int line_amount_places() {
  // Field numbers count from 1, the array from 0: field 1 is fields[0].
  return Access::GROOTBOEKJOURNAAL->table_store()->def().fields[static_cast<std::size_t>(GBJ.BEDRAG.number() - 1)].decimals;
}

}  // namespace ovledger::statements
