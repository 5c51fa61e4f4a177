/*
 * Reads the sales invoice lines of a period, sums their cost and revenue per invoice and gives the
 * margins as a previewed report or a spreadsheet. The options window fills one shared choice,
 * checks it and passes it to the report procedure, which reads the lines, groups them and picks
 * the output. Grouping leans on the sort done by the reader, because it compares neighbouring
 * lines only. The grouped invoices point into the vector of lines, so that vector must stay alive
 * and unchanged until the output is done. Customer and territory names are looked up through the
 * shared record buffers, which the lookups put back afterwards.
 */
#include "ovtrade/statistics/added_value.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/trade/rayon.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/trade_figures.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/eu_listing.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/statistics/invoice_rate.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::statistics {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;
using Op = rt::data::Condition::Op;

constexpr const char* added_value_title = "Toegevoegde waarde";

// A zero date gives an empty string instead of a formatted one. The picture is parsed once, on the
// first call, and kept for later calls.
std::string av_date(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d06-");
  return d == 0 ? std::string() : picture.format_date(d);
}

// Formats to a fixed width and strips the padding, since the report controls do their own
// alignment. The blank test looks at the unrounded amount: exactly 0 is left out when asked for,
// 0.004 is still printed.
std::string av_amount(const Decimal& d, bool blank_zero = false) {
  if (blank_zero && d.sign() == 0) return {};
  return rt::stripped(rt::format("@n-14.2", d));
}

std::string av_percent(const Decimal& d) { return rt::stripped(rt::format("@n-7.1", d)) + " %"; }

}  // namespace

// Appends one entry to `out` for each invoice line found, then sorts the whole vector. A nonzero
// customer wins over the territory, and with neither the period is the only filter. On false `out`
// may hold part of the lines, so the caller must not use it.
bool added_value_lines(rt::DateNum from, rt::DateNum to, std::int32_t customer, std::string_view territory,
                       std::vector<AddedValueLine>& out) {
  rt::View view(*Access::REGEL);
  view.order(&REG.FactuurKey);
  const int invoice = view.join(*Access::VERKOOPFACTUUR, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
  // The relation hangs on the joined invoice, not on the line, so the name belongs to the customer
  // the invoice was made out to.
  const int relation = view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, invoice);
  // Both bounds are inclusive: a period of 1 to 31 March takes in invoices dated on either of
  // those days.
  view.filter(invoice, "DATUM", Op::Ge, std::int64_t{from});
  view.filter(invoice, "DATUM", Op::Le, std::int64_t{to});
  // One customer's invoices; else one territory's.
  if (customer != 0) view.filter(invoice, "RELATIE", Op::Eq, std::int64_t{customer});
  else if (!rt::stripped(territory).empty()) view.filter(invoice, "RAYON", Op::Eq, rt::stripped(territory), true);
  if (view.open() != Status::Ok) return false;
  InvoiceRates rates;
  constexpr int page = 1024;
  Status st = view.first(page);
  // Reads in pages, continuing after the last row of the page before. With 2500 lines the pages
  // hold 1024, 1024 and 452 rows, and the short one ends the loop. With exactly 2048 the second
  // page is full, so a third fetch is needed to find the end.
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& reg = static_cast<const REGEL&>(view.row(i));
      const auto& vkf = static_cast<const VERKOOPFACTUUR&>(view.joined(invoice, i));
      const auto& rel = static_cast<const RELATIE&>(view.joined(relation, i));
      // Values are copied out of the row buffers, so the entries stay valid after the view moves
      // on or closes. Revenue is converted with the currency and rate of the invoice; cost is
      // taken as stored on the line, without conversion.
      out.push_back(AddedValueLine{.id = static_cast<std::int32_t>(vkf.ID.value()),
                                   .invoice = static_cast<std::int32_t>(vkf.NUMMER.value()),
                                   .date = static_cast<rt::DateNum>(vkf.DATUM.get_int()),
                                   .customer = static_cast<std::int32_t>(vkf.RELATIE.value()),
                                   .name = rt::rtrimmed(rel.NAAM.str()),
                                   .payment_condition = static_cast<std::uint8_t>(vkf.BETALINGSCONDITIE.value()),
                                   .article = rt::rtrimmed(reg.ARTIKEL.str()),
                                   .description = rt::rtrimmed(reg.OMSCHRIJVING.str()),
                                   .revenue = ovlogic::at_invoice_rate(reg.BEDRAG.value(),
                                                                       rates.of(vkf.VALUTA.str(), vkf.KOERS.value())),
                                   .cost = reg.MAGAZIJNPRIJS.value()});
    }
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  // Sorting on number and then ID puts the lines of an invoice next to each other, which the
  // grouping needs. The ID keeps two invoices with the same number from mixing, and the stable
  // sort keeps the lines of one invoice in the order they were read.
  std::stable_sort(out.begin(), out.end(), [](const AddedValueLine& a, const AddedValueLine& b) {
    return std::tie(a.invoice, a.id) < std::tie(b.invoice, b.id);
  });
  // Running out of rows is a normal end, reached with Ok after a short page or with one of the two
  // no-record statuses after a full one. Another status means the read broke off.
  return st == Status::Ok || st == Status::NoRecord || st == Status::RecordNotAvailable;
}

// Makes one total per run of lines with the same invoice ID, so `lines` must already be sorted.
// The results keep a pointer to the first line of their run and become invalid if the vector is
// changed or destroyed.
std::vector<AddedValueInvoice> added_value_invoices(const std::vector<AddedValueLine>& lines) {
  std::vector<AddedValueInvoice> out;
  for (const AddedValueLine& l : lines) {
    // The ID decides where an invoice begins, not its number. The empty test comes first because
    // `back()` may not be called on an empty vector.
    if (out.empty() || out.back().first->id != l.id)
      out.push_back(AddedValueInvoice{.first = &l, .cost = Decimal(0), .revenue = Decimal(0)});
    out.back().cost += l.cost;
    out.back().revenue += l.revenue;
  }
  // Margins wait until the sums are complete. Lines with revenue 100 and 50 and cost 60 and 45
  // give revenue 150, cost 105 and margin 45; the percentage is then worked out from 45 and 150,
  // not averaged over the lines.
  for (AddedValueInvoice& i : out) {
    i.margin = i.revenue - i.cost;
    i.percentage = ovlogic::margin_percentage(i.margin, i.revenue);
  }
  return out;
}

namespace {

// ---- The printed report ------------------------------------------------------------------

struct AvPrinted {
  // The values the report controls read at the moment a band is printed. The print loop must fill
  // them before it asks for the band, because the controls hold no copies of their own.
  AddedValueLine line;
  AddedValueInvoice invoice;
  // Worked out for the current line just before its band is printed; the short list leaves them
  // unused.
  Decimal line_margin, line_percentage;
  Decimal cost, revenue, margin, percentage;  // the totals
  bool rule = true;
};

// Builds the layout first and prints afterwards inside the window call. `lines` and `invoices`
// must be in the same order, as the detail loop walks through both side by side. The short list
// prints one row per invoice, the long one a heading, its lines and a subtotal.
void av_print(rt::DateNum from, rt::DateNum to, bool short_list, const std::string& customer_line,
              const std::string& territory_line, const std::vector<AddedValueLine>& lines,
              const std::vector<AddedValueInvoice>& invoices) {
  namespace report = rt::report;
  using report::at;
  using report::cell;
  using report::mm;
  using ui::bind;
  // Shared with the getters in the bands, so it lives as long as any control that reads it.
  auto p = std::make_shared<AvPrinted>();
  report::Report r;
  r.font.family = "Arial";
  r.font.size = 8;
  r.info = report::DocumentInfo{.title = added_value_title,
                                .subject = added_value_title,
                                .author = GLO::USERNAME.get(),
                                .keywords = {},
                                .creator = std::string(CON::APPLICATIE),
                                .producer = std::string(CON::APPLICATIE)};
  const int width = r.page.body_width();
  // Columns: invoice (article), date (description), customer, cost, revenue, margin, percentage.
  const int widths[] = {mm(22), mm(22), mm(58), mm(22), mm(22), mm(22), mm(16)};
  // Left edges of the seven columns as a running sum, with the right edge of the last one as
  // eighth value. In millimetres, x[3] is 22 + 22 + 58 = 102, where the amounts begin, and x[7] is
  // 184, where the rules end.
  int x[8] = {0};
  for (int i = 0; i < 7; ++i) x[i + 1] = x[i] + widths[i];
  // Texts for the header and footer that are filled in only once the print job is open. The
  // controls are bound to these four elements, so the vector must not be resized.
  const auto texts = std::make_shared<std::vector<std::string>>(4);
  const int filters = (customer_line.empty() ? 0 : 1) + (territory_line.empty() ? 0 : 1);
  // Makes room for the filter lines above the column titles: the title box starts at 800 without a
  // filter and at 1020 with one. The step of 220 must match the one used below to place those
  // lines.
  const int heading = 800 + filters * 220;
  std::vector<report::Control> header = {
      report::text(added_value_title, {0, 0, 5000, 0}).named("?Titel").size(14).bold(),
      report::value(bind((*texts)[0]), "", {0, 320, 5000, 0}).named("?Administratie").size(9),
      report::value(bind((*texts)[1]), "", {width - 2200, 0, 1200, 0}).named("?Datum").size(9),
      report::value(bind((*texts)[2]), "", {width - 900, 0, 900, 0}).named("?Tijd").size(9).right(),
      report::page_number("@n~blad: ~_9", {width - 2200, 320, 2200, 0}).named("?Blad").size(9),
      report::text("Tijdvak: " + av_date(from) + " t/m " + av_date(to), {0, 560, 5000, 0}).named("?Tijdvak"),
  };
  int y = 780;
  for (const std::string& line : {customer_line, territory_line}) {
    if (line.empty()) continue;
    header.push_back(report::text(line, {0, y, 5000, 0}));
    y += 220;
  }
  header.push_back(report::box({0, heading, width, 260}));
  const char* titles[] = {"Factuur", "Datum", "Klant", "Kostprijs", "Opbrengst", "Marge", "in %"};
  for (int c = 0; c < 7; ++c) {
    report::Control t = report::text(titles[c], at(cell(x, c), heading + 40)).bold();
    if (c >= 3) t.right();
    header.push_back(std::move(t));
  }
  r.header = report::band("HEADER", heading + 320, std::move(header));
  // Wraps a getter so that the amount is fetched and formatted when the control is read, not now,
  // while the shared values are still empty.
  const auto money = [](std::function<Decimal()> get, bool blank_zero) {
    return bind([get, blank_zero] { return av_amount(get(), blank_zero); }, nullptr);
  };
  const auto percent = [](std::function<Decimal()> get) { return bind([get] { return av_percent(get()); }, nullptr); };
  report::Band invoice_header = report::band(
      "FACTUUR", 220,
      {
          report::value(bind([p] { return std::to_string(p->line.invoice); }, nullptr), "", cell(x, 0)).bold(),
          report::value(bind([p] { return av_date(p->line.date); }, nullptr), "", cell(x, 1)).bold(),
          report::value(bind([p] { return p->line.name; }, nullptr), "", cell(x, 2)).bold(),
      });
  // This band appears only when the print loop asks for it by name, so the name given here and the
  // one passed to `print` must stay the same. The same goes for the other bands marked this way.
  invoice_header.on_request();
  report::Band line_band = report::band(
      "REGEL", 200,
      {
          report::value(bind([p] { return p->line.article; }, nullptr), "", cell(x, 0)),
          report::value(bind([p] { return p->line.description; }, nullptr), "", {x[1], 0, x[3] - x[1], 0}),
          report::value(money([p] { return p->line.cost; }, true), "", cell(x, 3)).right(),
          report::value(money([p] { return p->line.revenue; }, true), "", cell(x, 4)).right(),
          report::value(money([p] { return p->line_margin; }, false), "", cell(x, 5)).right(),
          report::value(percent([p] { return p->line_percentage; }), "", cell(x, 6)).right(),
      });
  line_band.on_request();
  std::vector<report::Control> footer;
  // The short list prints no invoice heading, so its total row has to carry the number, date and
  // customer itself. In the long list the heading has already shown them and a label is enough.
  if (short_list) {
    footer = {report::value(bind([p] { return std::to_string(p->line.invoice); }, nullptr), "", cell(x, 0)),
              report::value(bind([p] { return av_date(p->line.date); }, nullptr), "", cell(x, 1)),
              report::value(bind([p] { return p->line.name; }, nullptr), "", cell(x, 2))};
  } else {
    footer = {report::text("Subtotaal", at(cell(x, 2), 10)).right().bold()};
  }
  const int top = short_list ? 0 : 10;
  // Only a zero cost is left blank here; revenue and margin are printed even when they are zero.
  footer.push_back(report::value(money([p] { return p->invoice.cost; }, true), "", at(cell(x, 3), top)).right());
  footer.push_back(report::value(money([p] { return p->invoice.revenue; }, false), "", at(cell(x, 4), top)).right());
  footer.push_back(report::value(money([p] { return p->invoice.margin; }, false), "", at(cell(x, 5), top)).right());
  footer.push_back(report::value(percent([p] { return p->invoice.percentage; }), "", at(cell(x, 6), top)).right());
  report::Band invoice_footer = report::band("FACTUURTOTAAL", short_list ? 200 : 300, std::move(footer));
  invoice_footer.on_request();
  report::Band rule = report::band("STREEP", 40, {report::line(x[3], 20, x[7], 20)});
  rule.on_request();
  const std::string currency = rt::rtrimmed(GLO::ADMINMUNT.get());
  report::Band total = report::band(
      "TOTAAL", 420,
      {
          report::line(x[3], 40, x[7], 40),
          report::text("Totaal", at(cell(x, 0), 100)).bold(),
          report::text(currency, at(cell(x, 2), 100)).bold().right(),
          report::value(money([p] { return p->cost; }, false), "", at(cell(x, 3), 100)).right().bold(),
          report::value(money([p] { return p->revenue; }, false), "", at(cell(x, 4), 100)).right().bold(),
          report::value(money([p] { return p->margin; }, false), "", at(cell(x, 5), 100)).right().bold(),
          report::value(percent([p] { return p->percentage; }), "", at(cell(x, 6), 100)).right().bold(),
          report::line(x[3], 340, x[7], 340),
      });
  total.on_request();
  r.bands.push_back(std::move(invoice_header));
  r.bands.push_back(std::move(line_band));
  r.bands.push_back(std::move(rule));
  r.bands.push_back(std::move(invoice_footer));
  r.bands.push_back(std::move(total));
  r.footer = report::band("FOOTER", 320,
                          {
                              report::line(0, 60, width, 60),
                              report::value(bind((*texts)[3]), "", {0, 120, width, 0}).size(8).right(),
                          });

  // The layout is complete at this point. The lambda captures by reference, which works because it
  // is run before this function returns.
  ovlogic::run_window({}, Ovtrade::settings(), [&](const ui::Call&) {
    report::PrintJob job(r, report::Output{.to = report::Destination::Preview, .settings = Ovtrade::settings()});
    // If the job does not open nothing is printed, and the header texts are not even gathered.
    if (!job.open()) return ui::Response::Cancelled;
    (*texts)[0] = Ovlogic::GETBASISID(0);
    (*texts)[1] = av_date(rt::today());
    (*texts)[2] = rt::format("@t1", Decimal(static_cast<long long>(rt::clock_time())));
    (*texts)[3] = Ovlogic::GETPRINTSTRINGREPORTFOOTER() + "   " + rt::rtrimmed(GLO::AANGEVERNAAM.get());
    p->cost = p->revenue = Decimal(0);
    {
      ui::WorkProgress progress(std::string("Afdrukken ") + added_value_title,
                                ui::WorkProgress::Cancellable{.tip = "Afdrukken annuleren", .status = {},
                                                              .percent_suffix = "% Voltooid"});
      // Position in `lines`, carried over from one invoice to the next. If the first invoice has
      // three lines and the second two, it stands at 3 after the first and at 5 after the second.
      // The short list never moves it.
      std::size_t at_line = 0;
      for (std::size_t n = 0; n < invoices.size(); ++n) {
        const AddedValueInvoice& inv = invoices[n];
        p->invoice = inv;
        // The heading, and in the short list the total row, take number, date and customer from
        // the first line of the invoice.
        p->line = *inv.first;
        if (!short_list) {
          job.print("FACTUUR");
          while (at_line < lines.size() && lines[at_line].id == inv.first->id) {
            p->line = lines[at_line++];
            p->line_margin = p->line.revenue - p->line.cost;
            p->line_percentage = ovlogic::margin_percentage(p->line_margin, p->line.revenue);
            job.print("REGEL");
          }
          p->line = *inv.first;
          // The rule above an invoice's subtotal, not after the last.
          if (n + 1 < invoices.size()) job.print("STREEP");
        }
        job.print("FACTUURTOTAAL");
        // The grand totals grow only after the invoice has been printed, and are added up from the
        // invoice totals, so they come out the same for the short and the long list.
        p->cost += inv.cost;
        p->revenue += inv.revenue;
        progress.report(static_cast<std::int64_t>(n + 1), static_cast<std::int64_t>(invoices.size()));
        // Cancelling is checked once per invoice, after its total. It drops the job and leaves
        // before the grand total is printed.
        if (progress.cancelled()) {
          job.cancel();
          return ui::Response::Cancelled;
        }
      }
    }
    // Derived from the summed cost and revenue, like the invoice margins. This must come before
    // the total band is requested, since its controls read these fields.
    p->margin = p->revenue - p->cost;
    p->percentage = ovlogic::margin_percentage(p->margin, p->revenue);
    job.print("TOTAAL");
    return job.finish() == report::Outcome::Printed ? ui::Response::Completed : ui::Response::Cancelled;
  });
}

// ---- The sheet ---------------------------------------------------------------------------

std::map<std::uint8_t, std::string> av_conditions(const std::vector<AddedValueInvoice>& invoices) {
  // Looks up each payment condition code once, however many invoices share it. A code that is not
  // found, or a table that does not open, gives an empty description, so every code in `invoices`
  // has an entry and `at` in the sheet cannot throw.
  std::map<std::uint8_t, std::string> out;
  const rt::OpenGuard use(*Access::BETALINGSCONDITIE, {.report = false, .keep_position = true});
  for (const AddedValueInvoice& i : invoices) {
    const std::uint8_t code = i.first->payment_condition;
    if (out.contains(code)) continue;
    BTC.clear();
    BTC.CODE = code;
    out[code] = use && Access::BETALINGSCONDITIE->try_fetch(BTC.CodeKey) == Status::Ok ? rt::rtrimmed(BTC.OMSCHRIJVING.str())
                                                                                       : std::string();
  }
  return out;
}

// Writes one row per invoice and a total row; the separate invoice lines do not reach the sheet.
void av_sheet(const std::vector<AddedValueInvoice>& invoices) {
  using namespace Ovlogic;
  constexpr std::int32_t ole = 1;
  const std::map<std::uint8_t, std::string> conditions = av_conditions(invoices);
  EXCELWERKBLAD(ole, 1, 1);
  const struct {
    const char* title;
    int width;
    const char* format;
  } columns[] = {{"Factuur", 12, ""},          {"Datum", 12, ""},           {"Klant", 12, ""},
                 {"Naam", 40, "@"},            {"Kostprijs", 12, "#.##0,00"}, {"Opbrengst", 12, "#.##0,00"},
                 {"Marge", 12, "#.##0,00"},    {"in %", 8, "#.##0,0"},      {"", 4, ""},
                 {"Betalingsconditie", 40, "@"}};
  // Sheet columns count from 1 and the array from 0, hence the + 1. The loop bound of 10 must
  // follow the number of entries above. Column 9 is a narrow empty one that gets no cells, so the
  // payment condition lands in column 10.
  for (int c = 0; c < 10; ++c) EXCELKOLOM(ole, c + 1, columns[c].title, columns[c].width, columns[c].format);
  EXCELRIJVET(ole, 1);
  // Row 1 holds the column titles. With three invoices the data fills rows 2 to 4 and the total
  // goes into row 5; the progress count is therefore the row minus one.
  std::int32_t row = 1;
  Decimal cost(0), revenue(0);
  ui::WorkProgress progress(std::string("Exporteren ") + added_value_title, "");
  for (const AddedValueInvoice& i : invoices) {
    ++row;
    EXCELCEL(ole, row, 1, std::to_string(i.first->invoice));
    EXCELCEL(ole, row, 2, std::to_string(i.first->date), "D");
    EXCELCEL(ole, row, 3, std::to_string(i.first->customer));
    EXCELCEL(ole, row, 4, i.first->name);
    EXCELCEL(ole, row, 5, i.cost.to_string(), "D2b");
    EXCELCEL(ole, row, 6, i.revenue.to_string(), "D2b");
    EXCELCEL(ole, row, 7, i.margin.to_string(), "D2b");
    EXCELCEL(ole, row, 8, i.percentage.to_string(), "D1");
    EXCELCEL(ole, row, 10, conditions.at(i.first->payment_condition), "A");
    cost += i.cost;
    revenue += i.revenue;
    progress.report(row - 1, static_cast<std::int64_t>(invoices.size()));
  }
  ++row;
  // Taken from the totals rather than by adding up the margins, so the last row follows the same
  // sum as the rows above it.
  const Decimal margin = revenue - cost;
  EXCELRIJVET(ole, row);
  EXCELCEL(ole, row, 4, "Totaal", "A");
  EXCELCEL(ole, row, 5, cost.to_string(), "D2b");
  EXCELCEL(ole, row, 6, revenue.to_string(), "D2b");
  EXCELCEL(ole, row, 7, margin.to_string(), "D2");
  EXCELCEL(ole, row, 8, ovlogic::margin_percentage(margin, revenue).to_string(), "D1");
  EXCELWERKBLAD(ole, 255, row);
}

// ---- The options window ------------------------------------------------------------------

struct AvChoice {
  // What the options window edits. Customer 0 and an empty territory mean that none has been
  // chosen; the names are only shown beside the fields and do not take part in the selection.
  rt::DateNum from = 0, to = 0;
  std::uint8_t short_list = 1, customer_on = 0, territory_on = 0;
  std::int32_t customer = 0;
  std::string territory, customer_name, territory_name;
};

// Returns the name, or the one-character string "\x01" when the number is not found or the table
// does not open. That marker keeps a missing relation apart from one whose name is empty.
std::string av_customer_name(std::int32_t number) {
  const rt::OpenGuard use(*Access::RELATIE, {.report = false, .keep_position = true});
  // The lookup uses the shared REL buffer, so its contents are saved first and copied back after
  // the name has been taken out. Without this a caller would lose the record it had there.
  const std::unique_ptr<rt::Record> keep = REL.clone();
  REL.clear();
  REL.NUMMER = number;
  std::string name;
  const bool found = use && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok;
  if (found) name = rt::rtrimmed(REL.NAAM.str());
  REL.copy_from(*keep);
  return found ? name : std::string("\x01");
}

// Works like the customer lookup, with the RAY buffer and the same "\x01" marker for a code that
// is not found.
std::string av_territory_name(std::string_view code) {
  const rt::OpenGuard use(*Access::RAYON, {.report = false, .keep_position = true});
  const std::unique_ptr<rt::Record> keep = RAY.clone();
  RAY.clear();
  RAY.CODE = rt::stripped(code);
  std::string name;
  const bool found = use && Access::RAYON->try_fetch(RAY.CodeKey) == Status::Ok;
  if (found) name = rt::rtrimmed(RAY.NAAM.str());
  RAY.copy_from(*keep);
  return found ? name : std::string("\x01");
}

// A number or code that names nothing opens its lookup: the chosen row fills it, a cancel
// keeps the focus on the field.
bool av_choose_customer(ui::Window& w, AvChoice& v, bool always) {
  // With `always` set, as for the magnifier button, the lookup opens at once. Otherwise 0 is
  // accepted with an empty name and a known number only refreshes the name; the lookup opens just
  // for an unknown number.
  if (!always) {
    if (v.customer == 0) {
      v.customer_name.clear();
      return true;
    }
    const std::string name = av_customer_name(v.customer);
    if (name != "\x01") {
      v.customer_name = name;
      return true;
    }
  }
  if (ovlogic::call_window([] { SelectRelatie("K"); }, ui::Request::Select) != ui::Response::Completed) {
    w.select(w.id_of("?LOC:Relatie"));
    return false;
  }
  // The chosen row is handed over in the REL buffer, so it has to be read straight after the
  // lookup, before anything else uses that buffer.
  v.customer = static_cast<std::int32_t>(REL.NUMMER.value());
  v.customer_name = rt::rtrimmed(REL.NAAM.str());
  return true;
}

// Follows the same steps as the customer choice, with a code that is empty after stripping in the
// place of 0.
bool av_choose_territory(ui::Window& w, AvChoice& v, bool always) {
  if (!always) {
    if (rt::stripped(v.territory).empty()) {
      v.territory_name.clear();
      return true;
    }
    const std::string name = av_territory_name(v.territory);
    if (name != "\x01") {
      v.territory_name = name;
      return true;
    }
  }
  if (ovlogic::call_window([] { BrowseRayon(); }, ui::Request::Select) != ui::Response::Completed) {
    w.select(w.id_of("?LOC:Rayon"));
    return false;
  }
  // The choice arrives in the RAY buffer and must be taken from it before another lookup changes
  // it.
  v.territory = rt::stripped(RAY.CODE.str());
  v.territory_name = rt::rtrimmed(RAY.NAAM.str());
  return true;
}

}  // namespace

// Declares the options window and the callbacks behind it; nothing is read or printed until the
// window runs the declaration. The period starts out as the month before the booking date.
rt::ui::PrintOptionsDecl added_value_options() {
  using ui::bind;
  // The callbacks keep this alive by holding the shared pointer, while the controls are bound
  // directly to its fields. It therefore has to be one shared object, not a copy per callback.
  auto o = std::make_shared<AvChoice>();
  const ovtrade::Period p = ovtrade::previous_month(GLO::BOEKINGSDATUM.load());
  o->from = p.from;
  o->to = p.to;
  ui::PrintOptionsDecl d;
  d.procedure = "PresetToegevoegdeWaarde";
  d.caption = added_value_title;
  d.keep_position = true;
  d.options_before = {
      ui::row({ui::image("?Info", "Icons\\information.ico"),
               ui::group("", {ui::string("?Uitleg1", "Met dit overzicht van de toegevoegde waarde per factuur. De kostprijs"),
                              ui::string("?Uitleg2", "wordt bepaald aan de hand van de magazijnprijs (v.v.p.).")})}),
      ui::row({ui::prompt("Tijdvak:", "?LOC:Van:Prompt"), ui::entry("?LOC:Van", bind(o->from), "@d6-").width(60)}),
      ui::row({ui::prompt("t/m:", "?LOC:Tot:Prompt"), ui::entry("?LOC:Tot", bind(o->to), "@d6-").width(60)}),
      ui::check("?LOC:FilterRelatie", "Slechts één klant afdrukken", bind(o->customer_on)),
      ui::row({ui::prompt("&Klant:", "?LOC:Relatie:Prompt"),
               ui::entry("?LOC:Relatie", bind(o->customer), "@n_8").width(50).tip("Geef hier het klantnummer op"),
               ui::button("?BUTTON:Relatie", "").icon("Icons\\magnifier.ico").tip("Selecteer een klant"),
               ui::string("?LOC:RelatieNaam", bind(o->customer_name), "@s40")}),
      ui::check("?LOC:FilterRayon", "Slechts één rayon of verkoper afdrukken", bind(o->territory_on)),
      ui::row({ui::prompt("&Rayon/verkoper:", "?LOC:Rayon:Prompt"),
               ui::entry("?LOC:Rayon", bind(o->territory), "@s2").width(30).tip("Geef hier de rayon of verkoper op"),
               ui::button("?BUTTON:Rayon", "").icon("Icons\\magnifier.ico").tip("Selecteer een rayon of verkoper"),
               ui::string("?LOC:RayonNaam", bind(o->territory_name), "@s40")}),
  };
  d.options = {ui::check("?LOC:Verkort", "Verkorte lijst afdrukken", bind(o->short_list))};
  // Ties each check box to the controls that belong to it. Clearing empties the value together
  // with the name shown beside it, so an old name cannot stay next to an empty field.
  d.exclusive_filters = {
      {.on = &o->customer_on,
       .check = "?LOC:FilterRelatie",
       .with = {"?LOC:Relatie", "?LOC:Relatie:Prompt", "?BUTTON:Relatie"},
       .clear = [o] {
         o->customer = 0;
         o->customer_name.clear();
       }},
      {.on = &o->territory_on,
       .check = "?LOC:FilterRayon",
       .with = {"?LOC:Rayon", "?LOC:Rayon:Prompt", "?BUTTON:Rayon"},
       .clear = [o] {
         o->territory.clear();
         o->territory_name.clear();
       }},
  };
  // The sheet has rows per invoice only, so choosing that output forces the short list.
  d.forced_options = {{.output = std::string(ui::output_sheet), .value = &o->short_list, .control = "?LOC:Verkort"}};
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view) {
    // Accepting a start date moves the end date to the last day of its month, replacing what was
    // there: 10 March gives 31 March. An emptied start date leaves the end date as it is.
    if (control == "?LOC:Van" && o->from != 0) o->to = rt::last_day_of_month(o->from);
    else if (control == "?LOC:Relatie") (void)av_choose_customer(w, *o, false);
    else if (control == "?BUTTON:Relatie") (void)av_choose_customer(w, *o, true);
    else if (control == "?LOC:Rayon") (void)av_choose_territory(w, *o, false);
    else if (control == "?BUTTON:Rayon") (void)av_choose_territory(w, *o, true);
  };
  // Returning false keeps the report from starting. The period is judged first, and a start equal
  // to the end is valid, giving a report of one day.
  d.before_report = [o](ui::Window& w, std::string_view) {
    if (o->from == 0 || o->to == 0 || o->to < o->from) {
      ovlogic::tell({.title = "Ongeldige invoer", .text = "U heeft geen geldig tijdvak opgegeven.",
                     .icon = rt::MessageIcon::Stop});
      return false;
    }
    // The filters that are switched on are checked once more, which can open the lookup again;
    // cancelling it stops the report.
    if (o->customer_on != 0 && !av_choose_customer(w, *o, false)) return false;
    if (o->territory_on != 0 && !av_choose_territory(w, *o, false)) return false;
    return true;
  };
  // A filter that is switched off is passed as 0 or an empty string, which the report procedure
  // reads as no filter, whatever the field still holds.
  d.report = [o](std::string_view output) {
    ReportToegevoegdeWaarde(o->from, o->to, o->short_list, o->customer_on != 0 ? o->customer : 0,
                            o->territory_on != 0 ? o->territory : std::string(), output);
  };
  return d;
}

}  // namespace ovtrade::statistics

void PresetToegevoegdeWaarde() {
  ovlogic::run_print_options(ovtrade::statistics::added_value_options(), Ovtrade::settings());
}

// Reads, groups and outputs in one go, and can be called without the options window. The sheet is
// written only for the sheet output; any other value leads to the print preview.
void ReportToegevoegdeWaarde(rt::DateNum from, rt::DateNum to, std::uint8_t short_list, std::int32_t customer,
                             std::string_view territory, std::string_view output) {
  using namespace ovtrade::statistics;
  // Declared at this level because the grouped invoices point into it; it must outlive both the
  // sheet and the print.
  std::vector<AddedValueLine> lines;
  bool read = false;
  {
    // The tables are held open only for the reading. The block ends before a message or preview
    // appears, and the name lookups further on open their tables for themselves.
    const rt::OpenGuard use({Access::REGEL, Access::VERKOOPFACTUUR, Access::RELATIE}, {.report = false, .keep_position = true});
    // Blanks the territory when a customer is given, in line with the heading below, which names
    // just one of the two. A table that does not open counts as a failed read.
    read = use && added_value_lines(from, to, customer, customer != 0 ? std::string_view() : territory, lines);
  }
  if (!read) {
    ovlogic::tell({.title = "Fout", .text = "De facturen kunnen niet worden gelezen.", .icon = rt::MessageIcon::Stop});
    return;
  }
  // An empty result gets its own message, apart from a failed read. It also means that the output
  // routines start with at least one invoice.
  if (lines.empty()) {
    ovlogic::tell({.title = "Geen items", .text = "Er zijn geen gegevens gevonden voor verwerking.",
                   .icon = rt::MessageIcon::Exclamation});
    return;
  }
  const std::vector<AddedValueInvoice> invoices = added_value_invoices(lines);
  if (output == rt::ui::output_sheet) {
    av_sheet(invoices);
    return;
  }
  // At most one of these is filled, and an empty one takes no room in the report header.
  std::string customer_line, territory_line;
  if (customer != 0) {
    const std::string name = av_customer_name(customer);
    // The "\x01" marker must not be printed, so an unknown customer shows its number alone: 1203
    // gives "Klant: 1203 ", and the trailing space is trimmed when the line is handed to the
    // print.
    customer_line = "Klant: " + std::to_string(customer) + " " + (name == "\x01" ? std::string() : name);
  } else if (!rt::stripped(territory).empty()) {
    const std::string name = av_territory_name(territory);
    territory_line = "Rayon/verkoper: " + rt::stripped(territory) + " " + (name == "\x01" ? std::string() : name);
  }
  av_print(from, to, short_list != 0, rt::rtrimmed(customer_line), rt::rtrimmed(territory_line), lines, invoices);
}
