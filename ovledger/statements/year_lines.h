#pragma once
// The one way the statements ask the store about a year's ledger lines: summed per group in one
// question over the year's part of the year-and-account key, never line by line. The balance
// sheet, the profit and loss, the column balance, the period overview, the annual accounts and
// the audit file each ask it with their own groups and figures.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/data/driver.h"

namespace rt {
class FieldBase;
}

namespace ovledger::statements {

// The periods from and to of a ledger year, both counted.
struct PeriodRange {
  std::uint8_t from = 0;
  std::uint8_t to = 0;
};

// The lines of `year` (only those of the periods `from` to `to` when given) summed per group of
// the line fields `by`, one total per figure. The caller has the journal's lines open. False when
// the store could not answer.
bool year_line_sums(std::int16_t year, std::optional<PeriodRange> periods, std::span<const rt::FieldBase* const> by,
                    std::span<const rt::data::SumFigure> figures, std::vector<rt::data::FigureGroup>& groups);

// The places of the lines' amount, at which the figures over it come back scaled.
int line_amount_places();

}  // namespace ovledger::statements
