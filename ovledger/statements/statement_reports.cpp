// The printed statements: the balance sheet and the profit-and-loss account (one layout, the
// latter without the opening column) and the column balance, each a line per account that
// prints, subtotals per group, and the totals with the result at the end.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovledger/ledger/reports_common.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/account_run.h"
#include "ovledger/statements/statements.h"
#include "ovlogic/lookups.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/kit/call.h"
#include "runtime/ui/process_manager.h"

namespace ovledger::statements {

namespace printed_statement {

namespace report = rt::report;
using report::mm;
using rt::Decimal;

// The amounts as the statements print them, two decimals after a comma: unsigned (the
// absolute value) and blank at zero; or signed with a leading minus, at zero blank or, where
// the figure's group showed a nonzero running opening, 0,00.
std::string unsigned_amount(const Decimal& v) { return reports::shown(v.abs(), "@n13`2b"); }
// The flag matters at zero only. Account lines leave it off and stay blank; subtotals and totals
// pass opening_shown for the opening, and plain true for the balance of the column balance, which
// therefore prints 0,00.
std::string signed_amount(const Decimal& v, bool zero_shown = false) {
  return reports::shown(v, zero_shown ? "@n-14`2" : "@n-14`2b");
}

// What the report's controls read while it prints. They capture the shared pointer and look the
// values up at the moment a band prints, so print_statement can build the report once and then
// move `line` along.
struct Printed {
  Statement statement = Statement::Balance;
  std::string title, progress;
  std::int16_t year = 0;
  std::uint8_t from = 0, to = 12;
  std::string picture;
  // Holds the lines that `line` points into, so it must stay unchanged while the bands print.
  StatementResult result;
  const StatementLine* line = nullptr;  // the line the band prints
  std::string id, date, time, footer, company;
};

using Text = std::function<std::string()>;

// x and width are in millimetres, but y goes in as it is, in the report's own units, like the band
// heights. The text is right-aligned, so amounts end at x + width: 112 and 28 put the right edge
// at 140 mm.
report::Control shown_at(Text show, int x, int width, int y = 0) {
  return report::expression(std::move(show), "", {mm(x), y, mm(width), 0}).right();
}

// The page header, the same on each statement but for its captions.
report::Band page_header(const std::shared_ptr<Printed>& p, int width, std::vector<report::Control> captions,
                         int captions_y) {
  // The title is copied into a fixed text here, so it must be filled in before the report is
  // built. The other values of `p` are expressions and are read when the header prints.
  std::vector<report::Control> c = {
      report::text(p->title, {0, 0, mm(120), 0}).named("?Titel").size(14).bold(),
      report::expression([p] { return p->id; }, "", {0, 300, mm(130), 0}).named("?Administratie").size(9),
      report::expression([p] { return p->date; }, "", {width - mm(50), 0, mm(22), 0}).named("?Datum").size(9),
      report::expression([p] { return p->time; }, "", {width - mm(20), 0, mm(20), 0}).named("?Tijd").size(9).right(),
      report::page_number("@n~blad: ~_9", {width - mm(50), 300, mm(50), 0}).named("?Blad").size(9),
      report::text("Periode:", {0, 560, mm(18), 0}).bold(),
      report::expression([p] { return rt::format("@n02", Decimal(static_cast<long long>(p->from))); }, "", {mm(18), 560, mm(8), 0}).bold(),
      report::text("t/m", {mm(27), 560, mm(8), 0}).bold(),
      report::expression([p] { return rt::format("@n02", Decimal(static_cast<long long>(p->to))); }, "", {mm(35), 560, mm(8), 0}).bold(),
  };
  for (report::Control& caption : captions) c.push_back(std::move(caption));
  // The rule closes the header under the captions, and the band is 60 units higher than the rule's
  // place: 1160 makes a header of 1220, 1400 one of 1460.
  c.push_back(report::line(0, captions_y, width, captions_y));
  return report::band("HEADER", captions_y + 60, std::move(c));
}

// The two texts share the width, each with half of it: the footer text from the left edge, the
// company against the right one.
report::Band page_footer(const std::shared_ptr<Printed>& p, int width) {
  return report::band("FOOTER", 360,
                      {
                          report::line(0, 40, width, 40),
                          report::expression([p] { return p->footer; }, "", {0, 100, width / 2, 0}).size(8),
                          report::expression([p] { return p->company; }, "", {width / 2, 100, width / 2, 0})
                              .size(8)
                              .right(),
                      });
}

report::Control caption(const char* text, int x, int y, int width = 40) {
  return report::text(text, {mm(x), y, mm(width), 0}).bold().size(9);
}

// The balance sheet and the profit and loss: opening (the balance sheet's), debit, credit.
report::Report sides_report(const std::shared_ptr<Printed>& p) {
  report::Report r;
  const int width = r.page.body_width();
  // The one switch between the two statements: it adds the opening column to the header, the
  // account line, the subtotal and the totals. The places of the other columns do not depend on
  // it.
  const bool sheet = p->statement == Statement::Balance;
  std::vector<report::Control> captions = {caption("Rekening", 1, 900), caption("Debet", 127, 900),
                                           caption("Credit", 157, 900)};
  if (sheet) captions.push_back(caption("Openingsbalans", 81, 900));
  r.header = page_header(p, width, std::move(captions), 1160);
  // Puts off reading the line until the control is printed. While the report is being built
  // `p->line` is still null, so a field taken from it here would go through a null pointer.
  const auto at = [p](auto field) { return [p, field] { return field(*p->line); }; };
  std::vector<report::Control> account = {
      report::expression([p] { return reports::shown(Decimal(static_cast<long long>(p->line->number)), p->picture); }, "",
                         {mm(1), 0, mm(14), 0}),
      report::expression([p] { return p->line->name; }, "", {mm(16), 0, mm(64), 0}),
      shown_at(at([](const StatementLine& l) { return unsigned_amount(l.debit); }), 112, 28),
      shown_at(at([](const StatementLine& l) { return unsigned_amount(l.credit); }), 142, 28),
  };
  // A subtotal is a StatementLine like an account, with its own sums in the same fields; it shows
  // the group where the account line shows its number.
  std::vector<report::Control> subtotal = {
      report::expression([p] { return p->line->group; }, "", {mm(1), 0, mm(14), 0}).bold(),
      report::text("Subtotaal", {mm(16), 0, mm(40), 0}).bold(),
      shown_at(at([](const StatementLine& l) { return unsigned_amount(l.debit); }), 112, 28).bold(),
      shown_at(at([](const StatementLine& l) { return unsigned_amount(l.credit); }), 142, 28).bold(),
  };
  // The totals read `p->result` and not `p->line`: by then the line is still the last one printed,
  // or null when there were no lines at all. The difference prints without its sign, so the label
  // next to it has to tell which way it went.
  std::vector<report::Control> totals = {
      report::line(mm(112), 40, width, 40),
      shown_at([p] { return unsigned_amount(p->result.totals.debit); }, 112, 28, 100).bold(),
      shown_at([p] { return unsigned_amount(p->result.totals.credit); }, 142, 28, 100).bold(),
      report::line(mm(112), 360, width, 360),
      report::expression([p] { return p->result.label; }, "", {mm(112), 420, mm(28), 0}).bold(),
      shown_at([p] { return unsigned_amount(p->result.difference); }, 142, 28, 420).bold(),
      report::line(mm(112), 680, width, 680),
      report::line(mm(112), 700, width, 700),
  };
  // The opening is signed, unlike debit and credit, which have a column for each side. It ends at
  // 110 mm on each band: 82 + 28 on the lines, 80 + 30 on the totals, so the figures stay under
  // each other.
  if (sheet) {
    account.push_back(shown_at(at([](const StatementLine& l) { return signed_amount(l.opening); }), 82, 28));
    subtotal.push_back(shown_at(at([](const StatementLine& l) {
                                  return signed_amount(l.opening, l.opening_shown);
                                }),
                                82, 28)
                           .bold());
    totals.push_back(report::line(mm(80), 40, mm(110), 40));
    totals.push_back(shown_at([p] {
                       const StatementLine& t = p->result.totals;
                       return signed_amount(t.opening, t.opening_shown);
                     },
                              80, 30, 100)
                         .bold());
    totals.push_back(report::line(mm(80), 360, mm(110), 360));
  }
  // On request means that print_statement prints these bands by name, so the names here and in its
  // print calls must stay the same. The column balance uses the same three, which lets one loop
  // serve both layouts.
  r.bands.push_back(report::band("REKENING", 230, std::move(account)).on_request());
  r.bands.push_back(report::band("SUBTOTAAL", 330, std::move(subtotal)).on_request());
  r.bands.push_back(report::band("TOTAAL", 760, std::move(totals)).on_request());
  r.footer = page_footer(p, width);
  return r;
}

// The column balance: opening, balance, and the balance again in the pair of its kind.
report::Report columns_report(const std::shared_ptr<Printed>& p) {
  report::Report r;
  // A body of 170 mm.
  r.page.left = r.page.right = mm(20);
  // Read after the margins are set, because the width follows from them; the rules and the
  // right-hand header texts are placed by it.
  const int width = r.page.body_width();
  // The order counts: the first five are the upper row at 900, the other eight the lower row at
  // 1140. The loop below tells the rows apart by index 5, so a heading added to the upper row
  // moves that boundary.
  std::vector<report::Control> captions = {
      caption("Rekening", 1, 900),   caption("Openingsbalans", 56, 900), caption("Saldibalans", 80, 900),
      caption("Verlies- & winstrekening", 102, 900, 46), caption("Balans", 149, 900),
      caption("Nummer", 1, 1140),    caption("Naam", 12, 1140),           caption("Saldo", 66, 1140, 12),
      caption("Saldo", 86, 1140, 12), caption("Debet", 106, 1140, 12),    caption("Credit", 124, 1140, 12),
      caption("Debet", 142, 1140, 12), caption("Credit", 160, 1140, 10)};
  // The second row names the columns below the first row's headings, in a plain letter.
  for (std::size_t i = 0; i < captions.size(); ++i) {
    // Replaces the size 9 that caption() gives: 8 for the upper row, 7 for the lower.
    captions[i].size(i >= 5 ? 7 : 8);
    if (i >= 5) captions[i].bold(false);
  }
  r.header = page_header(p, width, std::move(captions), 1400);
  const auto at = [p](auto field) { return [p, field] { return field(*p->line); }; };
  // The four amounts on the right, the same for account lines and subtotals but for the bold
  // letter. Each is 18 mm wide and starts where the one before ends, at 96, 114, 132 and 150, so a
  // wider column would run into its neighbour.
  const auto four = [&](std::vector<report::Control>& c, bool bold) {
    c.push_back(shown_at(at([](const StatementLine& l) { return unsigned_amount(l.pl_debit); }), 96, 18).bold(bold));
    c.push_back(shown_at(at([](const StatementLine& l) { return unsigned_amount(l.pl_credit); }), 114, 18).bold(bold));
    c.push_back(shown_at(at([](const StatementLine& l) { return unsigned_amount(l.bs_debit); }), 132, 18).bold(bold));
    c.push_back(shown_at(at([](const StatementLine& l) { return unsigned_amount(l.bs_credit); }), 150, 18).bold(bold));
  };
  std::vector<report::Control> account = {
      report::expression([p] { return reports::shown(Decimal(static_cast<long long>(p->line->number)), p->picture); }, "",
                         {mm(1), 0, mm(10), 0}),
      report::expression([p] { return p->line->name; }, "", {mm(12), 0, mm(44), 0}),
      shown_at(at([](const StatementLine& l) { return signed_amount(l.opening); }), 56, 18),
      shown_at(at([](const StatementLine& l) { return signed_amount(l.balance); }), 76, 18),
  };
  four(account, false);
  std::vector<report::Control> subtotal = {
      report::expression([p] { return p->line->group; }, "", {mm(1), 0, mm(10), 0}).bold(),
      report::text("Subtotaal", {mm(12), 0, mm(30), 0}).bold(),
      shown_at(at([](const StatementLine& l) { return signed_amount(l.opening, l.opening_shown); }),
               56, 18)
          .bold(),
      shown_at(at([](const StatementLine& l) { return signed_amount(l.balance, true); }), 76, 18).bold(),
  };
  four(subtotal, true);
  // Written out and not through `four`, which reads the current line; these figures come from the
  // result. The places are the same, so the totals stand under their columns. The lower row has
  // two differences: one in the profit-and-loss credit column at 114, one in the balance credit
  // column at 150.
  std::vector<report::Control> totals = {
      report::line(mm(56), 40, width, 40),
      shown_at([p] {
        const StatementLine& t = p->result.totals;
        return signed_amount(t.opening, t.opening_shown);
      },
               56, 18, 100)
          .bold(),
      shown_at([p] { return signed_amount(p->result.totals.balance, true); }, 76, 18, 100).bold(),
      shown_at([p] { return unsigned_amount(p->result.totals.pl_debit); }, 96, 18, 100).bold(),
      shown_at([p] { return unsigned_amount(p->result.totals.pl_credit); }, 114, 18, 100).bold(),
      shown_at([p] { return unsigned_amount(p->result.totals.bs_debit); }, 132, 18, 100).bold(),
      shown_at([p] { return unsigned_amount(p->result.totals.bs_credit); }, 150, 18, 100).bold(),
      report::line(mm(56), 360, width, 360),
      // The label fills the profit-and-loss debit column, empty on this line: "Saldo verlies:"
      // needs all of it.
      report::expression([p] { return p->result.label; }, "", {mm(96), 420, mm(18), 0}).size(7),
      shown_at([p] { return unsigned_amount(p->result.difference); }, 114, 18, 420).bold(),
      shown_at([p] { return unsigned_amount(p->result.balance_difference); }, 150, 18, 420).bold(),
      report::line(mm(96), 680, width, 680),
      report::line(mm(96), 700, width, 700),
  };
  r.bands.push_back(report::band("REKENING", 230, std::move(account)).on_request());
  r.bands.push_back(report::band("SUBTOTAAL", 330, std::move(subtotal)).on_request());
  r.bands.push_back(report::band("TOTAAL", 760, std::move(totals)).on_request());
  r.footer = page_footer(p, width);
  // The column balance's figures are many to a line: a smaller letter throughout.
  r.font.size = 8;
  return r;
}

// Gathers the figures, works them into lines and totals, builds the layout and prints it line by
// line to the preview. Cancelled comes back when the accounts could not be had, the job did not
// open or the user stopped it; Completed only after the totals are printed and the job is
// finished.
rt::ui::Response print_statement(Statement statement, std::int16_t year, std::uint8_t from, std::uint8_t to,
                                 std::uint8_t level) {
  auto p = std::make_shared<Printed>();
  p->statement = statement;
  p->year = year;
  p->from = from;
  p->to = to;
  // Sets the title before anything uses it: it goes to the reading of the accounts, into the page
  // header and into the document's properties.
  switch (statement) {
    case Statement::Balance:
      p->title = "Balans";
      p->progress = "Balans afdrukken";
      break;
    case Statement::ProfitLoss:
      p->title = "Verlies- & winstrekening";
      p->progress = "Verlies & winst afdrukken";
      break;
    case Statement::Columns:
      p->title = "Kolommenbalans";
      p->progress = "Kolommenbalans afdrukken";
      break;
  }
  // Needed before account_run, which takes it along with the figures; the account numbers on the
  // lines are printed with the same picture.
  p->picture = Ovlogic::SETSCHEMANUMMERSTRING();
  // No value ends the run here. An empty list is something else and goes on.
  const std::optional<std::vector<AccountFigures>> accounts = statement_accounts(statement, year, from, to, p->title);
  if (!accounts) return rt::ui::Response::Cancelled;
  p->result = account_run(statement, *accounts, level, p->picture);
  p->id = Ovlogic::GETBASISID(year);
  // Date and time are taken once, so the pages of one print carry the same moment however long it
  // runs.
  p->date = rt::format("@d6-", Decimal(static_cast<long long>(rt::today())));
  p->time = rt::format("@t1", Decimal(static_cast<long long>(rt::clock_time())));
  p->footer = Ovlogic::GETPRINTSTRINGREPORTFOOTER();
  p->company = rt::rtrimmed(GLO::ADMINNAME.get());

  // Built only now because the layouts look at the statement and copy the title; the expressions
  // in them could have waited until printing.
  report::Report r = statement == Statement::Columns ? columns_report(p) : sides_report(p);
  r.info = report::DocumentInfo{.title = p->title,
                                .subject = p->title,
                                .author = GLO::USERNAME.get(),
                                .keywords = {},
                                .creator = std::string(CON::APPLICATIE),
                                .producer = std::string(CON::APPLICATIE)};
  report::PrintJob job(r, report::Output{.to = report::Destination::Preview, .settings = Ovledger::settings()});
  // Opened before the progress window is made, so a job that does not open leaves without showing
  // one.
  if (!job.open()) return rt::ui::Response::Cancelled;
  {
    // Lives in a block of its own, so the progress window is gone before the job is finished.
    rt::ui::WorkProgress progress(p->progress, rt::ui::WorkProgress::Cancellable{.tip = "Afdrukken annuleren",
                                                                                 .status = {},
                                                                                 .percent_suffix = " Voltooid"});
    const auto count = static_cast<std::int64_t>(p->result.lines.size());
    std::int64_t done = 0;
    // By reference, since the address of the element is kept in `p->line`; with a copy it would
    // point at the loop variable instead of the stored line.
    for (const StatementLine& l : p->result.lines) {
      // Looked at before each line. Stopping drops the job, so neither the totals nor finish()
      // follow.
      if (progress.cancelled()) {
        job.cancel();
        return rt::ui::Response::Cancelled;
      }
      // Must come before the print call, as the band's controls read the line while they print.
      p->line = &l;
      job.print(l.subtotal ? "SUBTOTAAL" : "REKENING");
      // Counts subtotals as well as accounts: with 40 lines it runs from 1 of 40 to 40 of 40. The
      // totals band is not counted.
      progress.report(++done, count);
    }
    job.print("TOTAAL");
  }
  job.finish();
  return rt::ui::Response::Completed;
}

// The three public reports meet here. The lambda refers to this function's own parameters, so it
// may not be kept beyond the call. The response is not passed on: callers cannot tell a cancelled
// print from a completed one.
void run_printed(Statement statement, std::int16_t year, std::uint8_t from, std::uint8_t to, std::uint8_t level) {
  ovlogic::run_window({Relate::GROOTBOEKJOURNAAL, Access::SCHEMA}, Ovledger::settings(),
                      [&](const rt::ui::Call&) { return print_statement(statement, year, from, to, level); });
}

}  // namespace printed_statement

}  // namespace ovledger::statements

void ReportBalans(std::int16_t year, std::uint8_t from, std::uint8_t to, std::uint8_t level) {
  ovledger::statements::printed_statement::run_printed(ovledger::statements::Statement::Balance, year, from, to, level);
}

// Prints with the balance sheet's layout; the statement value is what leaves out the opening
// column and picks the title.
void ReportVerliesWinst(std::int16_t year, std::uint8_t from, std::uint8_t to, std::uint8_t level) {
  ovledger::statements::printed_statement::run_printed(ovledger::statements::Statement::ProfitLoss, year, from, to, level);
}

void ReportKolommenbalans(std::int16_t year, std::uint8_t from, std::uint8_t to, std::uint8_t level,
                          std::string_view output) {
  // The options window calls it with the printer; the column balance has no other output.
  (void)output;
  // This statement value is the one that leads to the layout with the many columns.
  ovledger::statements::printed_statement::run_printed(ovledger::statements::Statement::Columns, year, from, to, level);
}
