// The statements as sheets: a row per account with lines (also one that nets to zero), then
// the totals as formulas of the sheet, so that a figure changed by hand totals again. No
// subtotals. Each runs on a thread of its own, started by the options window.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/account_run.h"
#include "ovledger/statements/statements.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/ui/kit/call.h"
#include "runtime/ui/process_manager.h"

namespace ovledger::statements {

namespace statement_sheet {

using Ovlogic::EXCELCEL;
using Ovlogic::Formula;
using rt::Decimal;

// Each export has its thread, and so a workbook of its own under the one number.
constexpr std::int32_t ole = 1;
// Dutch notation, a point between thousands and a comma before the decimals: 1234.5 shows as
// 1.234,50. The formulas below are Dutch too (SOM, ALS, semicolons between arguments).
constexpr const char* amounts = "#.##0,00";

// Text without leading digits gives 0, and whatever follows the digits is ignored. The text is
// taken as a string first because atoi needs a terminating null, which a string_view does not
// promise.
int number_of(std::string_view text) { return std::atoi(rt::stripped(text).c_str()); }

std::string row_text(int row) { return std::to_string(row); }

// An amount cell, empty at zero.
void amount_cell(int row, int column, const Decimal& v) { EXCELCEL(ole, row, column, v.to_string(), "D2b"); }

// For 2025, 1 and 12: "2025 periode 1 t/m 12".
std::string period_text(int year, int from, int to) {
  return std::to_string(year) + " periode " + std::to_string(from) + " t/m " + std::to_string(to);
}

// Row 1 holds title, administration and period; the column headings start in row 3. The column
// order here must match the one account_row and total_rows write to, as nothing else ties them
// together.
void headings(Statement s, const std::string& period) {
  using Ovlogic::EXCELKOLOMRIJ;
  const std::string admin = rt::rtrimmed(GLO::ADMINNAME.get());
  EXCELKOLOMRIJ(ole, 3, 1, "Rekening", 9, "@");
  EXCELKOLOMRIJ(ole, 3, 2, "Naam", 28, "@");
  switch (s) {
    case Statement::ProfitLoss:
      EXCELCEL(ole, 1, 1, "Verlies- & Winstrekening", "A");
      EXCELCEL(ole, 1, 2, admin, "A");
      EXCELCEL(ole, 1, 3, period, "A");
      EXCELKOLOMRIJ(ole, 3, 3, "Debet", 15, amounts);
      EXCELKOLOMRIJ(ole, 3, 4, "Credit", 15, amounts);
      break;
    case Statement::Balance:
      EXCELCEL(ole, 1, 1, "Balans", "A");
      EXCELCEL(ole, 1, 2, admin, "A");
      EXCELCEL(ole, 1, 3, period, "A");
      EXCELKOLOMRIJ(ole, 3, 3, "Openingsbalans", 15, amounts);
      EXCELKOLOMRIJ(ole, 3, 4, "Debet", 15, amounts);
      EXCELKOLOMRIJ(ole, 3, 5, "Credit", 15, amounts);
      break;
    case Statement::Columns:
      EXCELCEL(ole, 1, 1, "Kolommenbalans", "A");
      EXCELCEL(ole, 1, 3, admin, "A");
      EXCELCEL(ole, 1, 7, period, "A");
      EXCELKOLOMRIJ(ole, 3, 3, "Openingsbalans", 15, amounts);
      EXCELKOLOMRIJ(ole, 3, 4, "Saldibalans", 15, amounts);
      EXCELKOLOMRIJ(ole, 3, 5, "Verlies- & Winst", 15, amounts);
      // Columns 5 and 6 form a pair, as do 7 and 8: the pair's caption stands in row 3 above its
      // first column, and Debet and Credit stand below it in row 4.
      EXCELKOLOMRIJ(ole, 4, 6, "Credit", 15, amounts);
      EXCELKOLOMRIJ(ole, 3, 7, "Balans", 15, amounts);
      EXCELKOLOMRIJ(ole, 4, 8, "Credit", 15, amounts);
      EXCELCEL(ole, 4, 5, "Debet", "A");
      EXCELCEL(ole, 4, 7, "Debet", "A");
      break;
  }
  Ovlogic::EXCELRIJVET(ole, 1);
}

void account_row(Statement s, int row, const AccountFigures& a) {
  EXCELCEL(ole, row, 1, std::to_string(a.number), "D0");
  EXCELCEL(ole, row, 2, a.name, "A");
  const Decimal zero(0);
  // The balance is split by its sign and the credit side is shown as a positive figure: -250 gives
  // debit 0 and credit 250. At most one of the two is filled, and neither at a zero balance.
  const Decimal debit = a.balance > zero ? a.balance : zero;
  const Decimal credit = a.balance < zero ? -a.balance : zero;
  switch (s) {
    case Statement::ProfitLoss:
      amount_cell(row, 3, debit);
      amount_cell(row, 4, credit);
      break;
    case Statement::Balance:
      amount_cell(row, 3, a.opening);
      amount_cell(row, 4, debit);
      amount_cell(row, 5, credit);
      break;
    case Statement::Columns: {
      amount_cell(row, 3, a.opening);
      // This column keeps the sign, unlike the debit and credit pairs to its right.
      amount_cell(row, 4, a.balance);
      // Kind 'B' goes to the balance sheet pair (7 and 8), any other kind to the profit and loss
      // pair (5 and 6). A 'B' account at -250 so gets 250 in column 8.
      const int first = a.kind == 'B' ? 7 : 5;
      amount_cell(row, first, debit);
      amount_cell(row, first + 1, credit);
      break;
    }
  }
}

// The totals under the last account row `last`, the accounts starting at row `first`.
void total_rows(Statement s, int first, int last) {
  const int total = last + 1, result = last + 2;
  // Column 3 becomes 'C', so accounts in rows 4 to 9 give "=SOM(C4:C9)" in row 10. The single
  // letter limits this to columns 1 to 26.
  const auto sum = [&](int column) {
    const std::string c(1, static_cast<char>('A' + column - 1));
    EXCELCEL(ole, total, column, Formula("=SOM(" + c + row_text(first) + ":" + c + row_text(last) + ")"));
  };
  // Subtracts two cells of the total row, named by their column letters: with totals in row 10,
  // 'D' and 'C' put "=SOM(D10-C10)" in row 11.
  const auto difference = [&](int column, char plus, char minus) {
    EXCELCEL(ole, result, column,
             Formula("=SOM(" + std::string(1, plus) + row_text(total) + "-" + std::string(1, minus) + row_text(total) + ")"));
  };
  // The text follows the sign of the result cell in column `of`, so it changes with a figure
  // altered by hand. A result of exactly zero reads "Saldo verlies".
  const auto label = [&](int column, char of) {
    EXCELCEL(ole, result, column,
             Formula("=ALS(" + std::string(1, of) + row_text(result) + ">0;\"Saldo winst\";\"Saldo verlies\")"));
  };
  EXCELCEL(ole, total, 1, "Totaal", "A");
  Ovlogic::EXCELRIJVET(ole, total);
  switch (s) {
    case Statement::ProfitLoss:
      sum(3);
      sum(4);
      // Credit less debit, so that a profit comes out positive, as the label's test for above zero
      // expects.
      difference(4, 'D', 'C');
      label(3, 'D');
      break;
    case Statement::Balance:
      for (int c = 3; c <= 5; ++c) sum(c);
      break;
    case Statement::Columns:
      // The opening and signed balance columns, 3 and 4, get no total.
      for (int c = 5; c <= 8; ++c) sum(c);
      difference(6, 'F', 'E');
      label(5, 'F');
      // Debit less credit here, the reverse of column 6: when the balances of all the accounts
      // listed add up to zero, both results show the same amount.
      difference(8, 'G', 'H');
      EXCELCEL(ole, result, 7, "Verschil", "A");
      break;
  }
}

// The accounts are read in full before the workbook is begun, so a run that ends during the
// reading leaves no sheet behind.
void export_statement(Statement s, std::string_view year_text, std::string_view from_text, std::string_view to_text) {
  const auto year = static_cast<std::int16_t>(number_of(year_text));
  const auto from = static_cast<std::uint8_t>(number_of(from_text));
  const auto to = static_cast<std::uint8_t>(number_of(to_text));
  ovlogic::run_window({Relate::GROOTBOEKJOURNAAL, Access::SCHEMA}, Ovledger::settings(), [&](const rt::ui::Call&) {
    const std::optional<std::vector<AccountFigures>> accounts =
        statement_accounts(s, year, from, to, "Exporteren naar Microsoft Excel");
    if (!accounts) return rt::ui::Response::Cancelled;
    // Nothing read: no workbook.
    if (accounts->empty()) return rt::ui::Response::Completed;
    // The column balance has a second heading row, so its accounts start at row 6, with row 5 left
    // blank; the others start right below row 3.
    const int first = s == Statement::Columns ? 6 : 4;
    // One above the first account, because the loop raises it before writing. After the loop it is
    // the last row written, which total_rows needs.
    int row = first - 1;
    bool cancelled = false;
    {
      rt::ui::WorkProgress progress("Exporteren naar Microsoft Excel",
                                    rt::ui::WorkProgress::Cancellable{.tip = "Bewerking afbreken", .status = {},
                                                                      .percent_suffix = " Voltooid"});
      Ovlogic::EXCELWERKBLAD(ole, 1);
      headings(s, period_text(year, from, to));
      if (s == Statement::Columns) Ovlogic::EXCELRIJVET(ole, 4);
      const auto count = static_cast<std::int64_t>(accounts->size());
      std::int64_t done = 0;
      for (const AccountFigures& a : *accounts) {
        account_row(s, ++row, a);
        // Counted before the cancel check, which is skipped after the last account: of three
        // accounts, only the first two are followed by it. A sheet that is complete is therefore
        // never reported as broken off.
        progress.report(++done, count);
        // The account at hand is written before the run stops: the rows so far get their totals.
        if (done < count && progress.cancelled()) {
          cancelled = true;
          break;
        }
      }
      // Also reached after a cancel. At least one account has been written by now, so the summed
      // range is never empty.
      total_rows(s, first, row);
    }
    // Told only after the block above has ended, and the progress window's object with it.
    if (cancelled)
      ovlogic::tell({.title = "Exporteren naar Microsoft Excel",
                     .text = "Het exporteren is afgebroken; het werkblad is niet volledig.",
                     .icon = rt::MessageIcon::Exclamation});
    Ovlogic::EXCELWERKBLAD(ole, 255);
    return cancelled ? rt::ui::Response::Cancelled : rt::ui::Response::Completed;
  });
}

}  // namespace statement_sheet

}  // namespace ovledger::statements

// The three entry points differ only in the statement they pass; the numbers stay text until
// export_statement converts them.
void ExcelBalans(std::string_view year, std::string_view from, std::string_view to) {
  ovledger::statements::statement_sheet::export_statement(ovledger::statements::Statement::Balance, year, from, to);
}

void ExcelVerliesWinst(std::string_view year, std::string_view from, std::string_view to) {
  ovledger::statements::statement_sheet::export_statement(ovledger::statements::Statement::ProfitLoss, year, from, to);
}

void ExcelKolommenbalans(std::string_view year, std::string_view from, std::string_view to) {
  ovledger::statements::statement_sheet::export_statement(ovledger::statements::Statement::Columns, year, from, to);
}
