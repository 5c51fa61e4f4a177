#pragma once
// The balances list of the debtors or the creditors of a fiscal year and a range of periods:
// per relation of the kind with lines in them its debit, its credit and its balance, with the
// totals; printed through the preview or written into a sheet. The sums come from the store,
// per relation, in one question.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "ovlogic/table_report.h"
#include "runtime/core/decimal.h"

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovledger::statements {

// A relation's lines added up: the debit amounts, the credit amounts (as positive numbers; a
// line of zero counts as credit and adds nothing) and their balance.
struct RelationSums {
  rt::Decimal debit, credit, balance;
};

// The sums per relation of the year's lines of periods `from` to `to`, every relation met
// (also one whose lines add up to zero), relation 0 left out. Nullopt when the journal could
// not be read (the user has been told).
std::optional<std::map<std::int32_t, RelationSums>> relation_sums(std::int16_t year, std::uint8_t from,
                                                                  std::uint8_t to);

// The list of `kind` over those sums, to the preview or (`to_sheet`) to a sheet, as
// ReportSaldilijst and ExcelSaldilijst run it; nullopt when the journal could not be read.
std::optional<ovlogic::TableReport> balances_list_report(std::string_view kind, std::int16_t year, std::uint8_t from,
                                                         std::uint8_t to, bool to_sheet);

// The options window as declared, for the walk over the declared windows: "D" the debtors,
// any other kind the creditors.
rt::ui::PrintOptionsDecl balances_list_options(std::string_view kind);

}  // namespace ovledger::statements

// "Saldilijst" of the debtors ("D") or the creditors ("C").
void PresetSaldilijst(std::string_view kind);
// The list of `kind` to the preview, and to a sheet.
void ReportSaldilijst(std::string_view kind, std::int16_t year, std::uint8_t from, std::uint8_t to);
void ExcelSaldilijst(std::string_view kind, std::int16_t year, std::uint8_t from, std::uint8_t to);
