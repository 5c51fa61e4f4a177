/*
 * Reports the turnover excluding VAT and shipping from the sales invoices of a period, grouped per
 * country or per territory, as a printed preview or as a sheet. Both variants share one path and
 * differ by an Area value. An options window collects the choices and calls a report procedure,
 * which turns its arguments into a TaRun; ta_report then reads the invoices into memory and hands
 * them to the printer or the sheet writer. area_invoices sorts its result, and the printing
 * depends on that order, because it closes a group as soon as the code or the customer changes.
 */
#include "ovtrade/statistics/turnover_area.h"

#include <algorithm>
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
#include "ovlogic/report_texts.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/trade_figures.h"
#include "ovlogic/windows.h"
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

// A nonzero answer from GETBEVOEGDHEID for this right means that the user is held to the own
// territory.
constexpr std::int16_t right_all_territories = 216;

// A zero date stands for no date and gives empty text. The picture is static, so it is parsed once
// and then reused.
std::string ta_date(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d06-");
  return d == 0 ? std::string() : picture.format_date(d);
}

// Names the printed report and the progress windows. The territory's options window has a caption
// of its own, with a slash, so the two texts are not interchangeable.
const char* area_title(Area area) { return area == Area::Country ? "Omzet landen" : "Omzet rayon of verkoper"; }

}  // namespace

// Multiplies before dividing and rounds once, at the end: 975.00 * 2.5 / 100 = 24.375 becomes
// 24.38. It is applied per invoice, so subtotals add up rounded amounts and agree with the lines
// of the sheet.
rt::Decimal commission_of(const rt::Decimal& turnover, const rt::Decimal& percentage) {
  return (turnover * percentage / Decimal(100)).round(2);
}

// Appends to out without clearing it and then sorts the whole vector, so callers pass an empty
// one. On false the vector may hold part of the invoices and must not be reported. A blank code
// means no restriction.
bool area_invoices(Area area, rt::DateNum from, rt::DateNum to, std::string_view code, std::vector<AreaInvoice>& out) {
  const bool by_country = area == Area::Country;
  const std::string wanted = rt::stripped(code);
  rt::View view(*Access::VERKOOPFACTUUR);
  view.order(&VKF.IDkey);
  // Per country the customer is required, since the country is found through it. Per territory the
  // join is optional, so an invoice is not lost for want of a customer row.
  const int customer = view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, by_country);
  // LAND hangs on the joined customer and is required, which drops customers without a country.
  // RAYON hangs on the invoice itself and is optional, which keeps invoices without a territory
  // under an empty code.
  const int place = by_country ? view.join(*Access::LAND, LND.CodeKey, {"LAND"}, true, customer)
                               : view.join(*Access::RAYON, RAY.CodeKey, {"RAYON"}, false);
  // Both bounds belong to the period: an invoice dated on the last day counts.
  view.filter(0, "DATUM", Op::Ge, std::int64_t{from});
  view.filter(0, "DATUM", Op::Le, std::int64_t{to});
  // The country is tested on the joined LAND row, the territory on the invoice's own field. The
  // last argument lets "pk" find PK.
  if (!wanted.empty()) {
    if (by_country) view.filter(place, "CODE", Op::Eq, wanted, true);
    else view.filter(0, "RAYON", Op::Eq, wanted, true);
  }
  if (view.open() != Status::Ok) return false;
  const std::string admin_currency = rt::stripped(GLO::ADMINVALUTA.get());
  // One object serves the whole read. It supplies the rate to use, so that an invoice not yet
  // posted, with rate 0, is counted at the rate of its currency.
  InvoiceRates rates;
  constexpr int page = 1024;
  Status st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& vkf = static_cast<const VERKOOPFACTUUR&>(view.row(i));
      const auto& rel = static_cast<const RELATIE&>(view.joined(customer, i));
      // The texts are copied out of the view's buffers, so the list stays usable after the next
      // page is read and the view is closed.
      AreaInvoice a{.customer = static_cast<std::int32_t>(vkf.RELATIE.value()),
                    .name = rt::rtrimmed(rel.NAAM.str()),
                    .place = rt::rtrimmed(rel.PLAATS.str()),
                    .invoice = static_cast<std::int32_t>(vkf.NUMMER.value()),
                    .date = static_cast<rt::DateNum>(vkf.DATUM.get_int())};
      const ovlogic::InvoiceTurnoverRow row{.total_excluding = vkf.TOTAALEXCLUSIEF.value(),
                                            .shipping = vkf.VERZENDKOSTEN.value(),
                                            .rate = rates.of(vkf.VALUTA.str(), vkf.KOERS.value())};
      // Per country the currency says whether the invoice is foreign, per territory its rate.
      const std::string currency = rt::stripped(vkf.VALUTA.str());
      // An empty currency counts as the home currency. An invoice of 100.00 in the home currency
      // at rate 1.5 is therefore 100.00 per country and 150.00 per territory.
      const bool foreign = by_country ? !currency.empty() && currency != admin_currency : row.rate != Decimal(1);
      // A home invoice is simply the total less shipping. A foreign one is converted as well:
      // (1000.00 - 25.00) * 1.2 = 1170.00.
      a.turnover = foreign ? ovlogic::invoice_turnover(row) : row.total_excluding - row.shipping;
      if (by_country) {
        const auto& lnd = static_cast<const LAND&>(view.joined(place, i));
        a.code = rt::rtrimmed(lnd.CODE.str());
        a.area_name = rt::rtrimmed(lnd.NAAM.str());
      } else {
        const auto& ray = static_cast<const RAYON&>(view.joined(place, i));
        // The code comes from the invoice and not from the joined row, so it is kept even when no
        // RAYON row matches; name and percentage then come from a row that was not found.
        a.code = rt::stripped(vkf.RAYON.str());
        a.area_name = rt::rtrimmed(ray.NAAM.str());
        a.percentage = ray.PROVISIE.value();
        a.commission = commission_of(a.turnover, a.percentage);
      }
      out.push_back(std::move(a));
    }
    // A page that is not full is the last one, which saves a read. With exactly 1024 invoices the
    // next read finds nothing and ends the loop by its status.
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  // Orders by code without regard to case, then by customer and invoice number. An empty code
  // comes first. ta_print needs the invoices of one customer within a code to be neighbours.
  std::stable_sort(out.begin(), out.end(), [](const AreaInvoice& a, const AreaInvoice& b) {
    const int c = rt::collate_nocase(a.code, b.code);
    if (c != 0) return c < 0;
    return std::tie(a.customer, a.invoice) < std::tie(b.customer, b.invoice);
  });
  // Ok is left by a short last page, the other two by running out of records. A different status
  // means that the read broke off, and the list is then not complete.
  return st == Status::Ok || st == Status::NoRecord || st == Status::RecordNotAvailable;
}

namespace {

// ---- The printed report ------------------------------------------------------------------

struct TaRun {
  // The country report leaves commission at false. The print layout relies on this, because
  // percentage and place share a column.
  Area area = Area::Country;
  bool totals_only = false, one_code = false, commission = false;
};

// The bands do not hold amounts themselves: their controls read this one object at the moment a
// band is printed. It must therefore be filled before each job.print call.
struct TaPrinted {
  AreaInvoice group;  // the code's and the customer's texts
  Decimal turnover, commission;  // of the band being printed
};

std::string ta_amount(const Decimal& d) { return rt::stripped(rt::format("@n-15.2", d)); }
// A zero commission prints as nothing, unlike a zero turnover, which prints as an amount.
std::string ta_commission(const Decimal& d) { return d.sign() == 0 ? std::string() : rt::stripped(rt::format("@n-11.2", d)); }
// The percent sign is added only to a nonzero value: 2.5 becomes "2,50 %", and 0 leaves the cell
// empty instead of a lone sign.
std::string ta_percent(const Decimal& d) { return d.sign() == 0 ? std::string() : rt::stripped(rt::format("@n-6.2", d)) + " %"; }

// First describes the bands, with controls bound to shared values, and then runs the job that
// fills those values and prints band by band. The invoices must be in the order that area_invoices
// gives them.
void ta_print(const TaRun& run, rt::DateNum from, rt::DateNum to, const std::vector<AreaInvoice>& invoices) {
  namespace report = rt::report;
  using report::at;
  using report::cell;
  using report::mm;
  using ui::bind;
  const bool by_country = run.area == Area::Country;
  // Shared ownership, because the bindings below each keep a copy of the pointer and read through
  // it while printing.
  auto p = std::make_shared<TaPrinted>();
  report::Report r;
  r.font.family = "Arial";
  r.font.size = 8;
  const std::string title = area_title(run.area);
  r.info = report::DocumentInfo{.title = title,
                                .subject = by_country ? "ReportOmzetLand" : "ReportOmzetRayon",
                                .author = GLO::USERNAME.get(),
                                .keywords = {},
                                .creator = std::string(CON::APPLICATIE),
                                .producer = std::string(CON::APPLICATIE)};
  const int width = r.page.body_width();
  // Columns: code or customer, name, place or percentage, turnover, commission.
  const int widths[] = {mm(20), mm(62), mm(44), mm(30), mm(26)};
  // Left edges as running sums of the widths: 0, 20, 82, 126, 156 and 182 mm. The sixth is the
  // right edge of the last column, needed to end the lines there.
  int x[6] = {0};
  for (int i = 0; i < 5; ++i) x[i + 1] = x[i] + widths[i];
  // Four texts: administration, date, time and footer. The controls are bound to the elements
  // themselves, so the vector must keep its size; the values are filled in after the job has
  // opened.
  const auto texts = std::make_shared<std::vector<std::string>>(4);
  std::vector<report::Control> header = {
      report::text(title, {0, 0, 5000, 0}).named("?Titel").size(14).bold(),
      report::value(bind((*texts)[0]), "", {0, 320, 5000, 0}).named("?Administratie").size(9),
      report::value(bind((*texts)[1]), "", {width - 2200, 0, 1200, 0}).named("?Datum").size(9),
      report::value(bind((*texts)[2]), "", {width - 900, 0, 900, 0}).named("?Tijd").size(9).right(),
      report::page_number("@n~blad: ~_9", {width - 2200, 320, 2200, 0}).named("?Blad").size(9),
      report::text("Tijdvak: " + ta_date(from) + " t/m " + ta_date(to), {0, 560, 5000, 0}).named("?Tijdvak"),
      report::box({0, 800, width, 260}),
      report::text(by_country ? "Land" : "Rayon / verkoper", at(by_country ? cell(x, 0) : cell(x, 0, 2), 840)).bold(),
      report::text("Verkopen ex.BTW", at(cell(x, 3), 840)).bold().right(),
  };
  // The territory's heading stands over its code and name; the country's over its code alone.
  if (by_country && !run.totals_only) {
    header.push_back(report::text("Klant", at(cell(x, 1), 840)).bold());
    header.push_back(report::text("Plaats", at(cell(x, 2), 840)).bold());
  }
  // The percentage takes column 2, where the country report prints the place. The two cannot meet,
  // as only the territory report sets commission.
  if (run.commission) {
    header.push_back(report::text("Provisie in %", at(cell(x, 2), 840)).bold().right());
    header.push_back(report::text("Provisie", at(cell(x, 4), 840)).bold().right());
  }
  r.header = report::band("HEADER", 1120, std::move(header));
  // Takes a pointer to a member, so one helper serves the code, the area name, the customer's name
  // and the place. The text is fetched from the current group at print time, not when the band is
  // built.
  const auto text_of = [p](std::string AreaInvoice::*field) {
    return bind([p, field] { return p->group.*field; }, nullptr);
  };
  const auto money = bind([p] { return ta_amount(p->turnover); }, nullptr);
  const auto commission = bind([p] { return ta_commission(p->commission); }, nullptr);
  const auto percent = bind([p] { return ta_percent(p->group.percentage); }, nullptr);
  // Subtotals and totals stand out in bold only where they follow detail lines of several codes.
  // With totals only or a single code they are printed plain.
  const bool bold = !run.totals_only && !run.one_code;

  std::vector<report::Control> group_header = {report::value(text_of(&AreaInvoice::code), "", cell(x, 0)).bold(),
                                               report::value(text_of(&AreaInvoice::area_name), "", cell(x, 1)).bold()};
  if (run.commission) group_header.push_back(report::value(percent, "", cell(x, 2)).bold().right());
  report::Band code_header = report::band("GROEP", 240, std::move(group_header));
  // The bands on request appear only when the loop below asks for them by name, so a changed band
  // name must be changed in both places.
  code_header.on_request();
  std::vector<report::Control> customer_line = {
      report::value(bind([p] { return std::to_string(p->group.customer); }, nullptr), "", cell(x, 0)),
      report::value(text_of(&AreaInvoice::name), "", cell(x, 1)),
      report::value(money, "", cell(x, 3)).right()};
  if (by_country) customer_line.push_back(report::value(text_of(&AreaInvoice::place), "", cell(x, 2)));
  if (run.commission) customer_line.push_back(report::value(commission, "", cell(x, 4)).right());
  report::Band customer_band = report::band("KLANT", 200, std::move(customer_line));
  customer_band.on_request();
  // The line runs under the turnover alone, or on to the right edge of the commission column when
  // that is printed.
  std::vector<report::Control> footer = {report::line(x[3], 20, x[run.commission ? 5 : 4], 20)};
  // With totals only the group's heading band is not printed, so this band itself must carry the
  // code, the name and the percentage. Otherwise the word Subtotaal is enough.
  if (run.totals_only) {
    footer.push_back(report::value(text_of(&AreaInvoice::code), "", at(cell(x, 0), 40)));
    footer.push_back(report::value(text_of(&AreaInvoice::area_name), "", at(cell(x, 1), 40)));
    if (run.commission) footer.push_back(report::value(percent, "", at(cell(x, 2), 40)).right());
  } else {
    footer.push_back(report::text("Subtotaal", at(cell(x, 2), 40)).right().bold());
  }
  report::Control sub = report::value(money, "", at(cell(x, 3), 40)).right();
  if (bold) sub.bold();
  footer.push_back(std::move(sub));
  if (run.commission) {
    report::Control c = report::value(commission, "", at(cell(x, 4), 40)).right();
    if (bold) c.bold();
    footer.push_back(std::move(c));
  }
  report::Band code_footer = report::band("GROEPTOTAAL", 320, std::move(footer));
  code_footer.on_request();
  const std::string currency = rt::rtrimmed(GLO::ADMINMUNT.get());
  std::vector<report::Control> closing = {report::line(x[3], 40, x[4], 40),
                                          report::text(currency, at(cell(x, 2), 100)).right()};
  report::Control grand = report::value(money, "", at(cell(x, 3), 100)).right();
  if (bold) grand.bold();
  closing.push_back(std::move(grand));
  if (run.commission) {
    closing.push_back(report::line(x[4], 40, x[5], 40));
    report::Control c = report::value(commission, "", at(cell(x, 4), 100)).right();
    if (bold) c.bold();
    closing.push_back(std::move(c));
  }
  report::Band closing_band = report::band("TOTAAL", 360, std::move(closing));
  closing_band.on_request();
  r.bands.push_back(std::move(code_header));
  r.bands.push_back(std::move(customer_band));
  r.bands.push_back(std::move(code_footer));
  r.bands.push_back(std::move(closing_band));
  r.footer = report::band("FOOTER", 320,
                          {
                              report::line(0, 60, width, 60),
                              report::value(bind((*texts)[3]), "", {0, 120, width, 0}).size(8).right(),
                          });

  ovlogic::run_window({}, Ovtrade::settings(), [&](const ui::Call&) {
    report::PrintJob job(r, report::Output{.to = report::Destination::Preview, .settings = Ovtrade::settings()});
    if (!job.open()) return ui::Response::Cancelled;
    (*texts)[0] = Ovlogic::GETBASISID(0);
    (*texts)[1] = ta_date(rt::today());
    (*texts)[2] = rt::format("@t1", Decimal(static_cast<long long>(rt::clock_time())));
    (*texts)[3] = Ovlogic::GETPRINTSTRINGREPORTFOOTER() + "   " + rt::rtrimmed(GLO::AANGEVERNAAM.get());
    Decimal grand_turnover(0), grand_commission(0);
    ui::WorkProgress progress("Afdrukken " + title, ui::WorkProgress::Cancellable{.tip = "Afdrukken annuleren",
                                                                                   .status = {},
                                                                                   .percent_suffix = "% Voltooid"});
    // No increment here: the innermost loop advances the index, and the three loops share it. Each
    // inner loop repeats the bounds test because the list can end in the middle of a customer.
    for (std::size_t i = 0; i < invoices.size();) {
      // One code.
      const std::string code = invoices[i].code;
      Decimal code_turnover(0), code_commission(0);
      // The first invoice of the code supplies the texts for the heading band, so it is set before
      // that band is printed.
      p->group = invoices[i];
      if (!run.totals_only) job.print("GROEP");
      while (i < invoices.size() && invoices[i].code == code) {
        // One customer of it.
        const std::int32_t customer = invoices[i].customer;
        p->group = invoices[i];
        // The sums restart per customer. The same two fields later hold the subtotal and the grand
        // total, which is why the code's own sums are kept in local variables.
        p->turnover = p->commission = Decimal(0);
        while (i < invoices.size() && invoices[i].code == code && invoices[i].customer == customer) {
          p->turnover += invoices[i].turnover;
          p->commission += invoices[i].commission;
          ++i;
        }
        code_turnover += p->turnover;
        code_commission += p->commission;
        if (!run.totals_only) job.print("KLANT");
        // Counts invoices handled, not customers printed, so the progress reaches the full size at
        // the last customer.
        progress.report(static_cast<std::int64_t>(i), static_cast<std::int64_t>(invoices.size()));
        if (progress.cancelled()) {
          job.cancel();
          return ui::Response::Cancelled;
        }
      }
      // Puts the code's sums where the bindings look for them. This may only happen after the last
      // customer line of the code has been printed.
      p->turnover = code_turnover;
      p->commission = code_commission;
      // For one country the subtotal would repeat the grand total, so it is left out. For one
      // territory it is still printed.
      if (!run.one_code || !by_country) job.print("GROEPTOTAAL");
      grand_turnover += code_turnover;
      grand_commission += code_commission;
    }
    p->turnover = grand_turnover;
    p->commission = grand_commission;
    // Printed outside the loop, so an empty period still gives a report, with a total of zero.
    job.print("TOTAAL");
    return job.finish() == report::Outcome::Printed ? ui::Response::Completed : ui::Response::Cancelled;
  });
}

// ---- The sheet ---------------------------------------------------------------------------

void ta_sheet(Area area, const std::vector<AreaInvoice>& invoices) {
  using namespace Ovlogic;
  // Leaves before the first sheet call, so an empty selection produces no sheet at all.
  if (invoices.empty()) return;
  constexpr std::int32_t ole = 1;
  const bool by_country = area == Area::Country;
  EXCELWERKBLAD(ole, 1, 1);
  // The formulas below name columns H and J by letter. Whoever inserts a column before them must
  // change those letters too.
  EXCELKOLOM(ole, 1, "Code", 6, "@");
  EXCELKOLOM(ole, 2, by_country ? "Land" : "Rayon of verkoper", by_country ? 28 : 30, "@");
  EXCELKOLOM(ole, 3, "Klant", 10);
  EXCELKOLOM(ole, 4, "Naam", 30, "@");
  EXCELKOLOM(ole, 5, "Plaats", 30, "@");
  EXCELKOLOM(ole, 6, "Factuur", 10);
  EXCELKOLOM(ole, 7, "Datum", 10);
  EXCELKOLOM(ole, 8, "Omzet ex.BTW", 13, "#.##0,00");
  if (!by_country) {
    EXCELKOLOM(ole, 9, "Procent", 8);
    EXCELKOLOM(ole, 10, "Provisie", 13, "#.##0,00");
  }
  EXCELRIJVET(ole, 1);
  // Row 1 holds the headings; the row number goes up before writing, so the first invoice lands in
  // row 2.
  std::int32_t row = 1;
  ui::WorkProgress progress(std::string("Exporteren ") + area_title(area), "");
  for (const AreaInvoice& a : invoices) {
    ++row;
    EXCELCEL(ole, row, 1, a.code, "A");
    EXCELCEL(ole, row, 2, a.area_name, "A");
    EXCELCEL(ole, row, 3, std::to_string(a.customer));
    EXCELCEL(ole, row, 4, a.name, "A");
    EXCELCEL(ole, row, 5, a.place, "A");
    EXCELCEL(ole, row, 6, std::to_string(a.invoice));
    EXCELCEL(ole, row, 7, std::to_string(a.date), "D");
    EXCELCEL(ole, row, 8, a.turnover.to_string(), "D2b");
    if (!by_country) {
      EXCELCEL(ole, row, 9, a.percentage.to_string(), "D2b");
      EXCELCEL(ole, row, 10, a.commission.to_string(), "D2b");
    }
    progress.report(row - 1, static_cast<std::int64_t>(invoices.size()));
  }
  // Remembered before moving on to the total row, so the formulas stop above it. With five
  // invoices last is 6 and the total stands in row 7 as the sum of H2 to H6.
  const std::int32_t last = row;
  ++row;
  const std::string currency = rt::rtrimmed(GLO::ADMINMUNT.get());
  // Per country the label and currency share the date column. Per territory they take columns 6
  // and 7, and the commission gets a sum as well.
  if (by_country) {
    EXCELCEL(ole, row, 7, "Totaal " + currency, "A");
  } else {
    EXCELCEL(ole, row, 6, "Totaal", "A");
    EXCELCEL(ole, row, 7, currency, "A");
    EXCELCEL(ole, row, 10, Formula("=SOM(J2:J" + std::to_string(last) + ")"));
  }
  EXCELCEL(ole, row, 8, Formula("=SOM(H2:H" + std::to_string(last) + ")"));
  EXCELWERKBLAD(ole, 255, row);
}

// An unreadable file ends in a message and no output. An empty list is no error: the sheet writer
// then does nothing, while the printer still shows its total.
void ta_report(const TaRun& run, rt::DateNum from, rt::DateNum to, std::string_view code, std::string_view output) {
  std::vector<AreaInvoice> invoices;
  bool read = false;
  {
    // The guard lives in this inner block, so the four files are in use only while reading and not
    // as long as the preview stays open.
    const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::RELATIE, Access::LAND, Access::RAYON},
                            {.report = false, .keep_position = true});
    // The invoices are read only when the guard succeeded; otherwise read stays false and leads to
    // the message below.
    read = use && area_invoices(run.area, from, to, code, invoices);
  }
  if (!read) {
    ovlogic::tell({.title = "Fout", .text = "De facturen kunnen niet worden gelezen.", .icon = rt::MessageIcon::Stop});
    return;
  }
  // Any output other than the sheet is printed to the preview.
  if (output == ui::output_sheet) ta_sheet(run.area, invoices);
  else ta_print(run, from, to, invoices);
}

// ---- The options windows -----------------------------------------------------------------

struct TaChoice {
  // One object of these choices is shared by the window's controls and its callbacks, so a
  // callback sees what the user has just entered.
  rt::DateNum from = 0, to = 0;
  std::uint8_t totals_only = 0, one_country = 0, commission = 0;
  std::string code;
  bool own_territory_only = false;  // without right 216
  std::string user;
};

// Builds the list in code order as shown text and value in turn, for example
// "Duitsland|#DE|Nederland|#NL". If the file cannot be opened the list is empty and the window
// still appears.
std::string ta_choices(Area area) {
  std::string out;
  rt::FileManager& file = area == Area::Country ? *Access::LAND : *Access::RAYON;
  const rt::OpenGuard open(file, rt::OpenGuard::Options{.report = false});
  if (!open) return out;
  rt::View view(file);
  view.order(area == Area::Country ? &LND.CodeKey : &RAY.CodeKey);
  if (view.open() != Status::Ok) return out;
  Status st = view.first(512);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      std::string code, name;
      if (area == Area::Country) {
        const auto& l = static_cast<const LAND&>(view.row(i));
        code = rt::rtrimmed(l.CODE.str());
        name = rt::rtrimmed(l.NAAM.str());
      } else {
        const auto& t = static_cast<const RAYON&>(view.row(i));
        code = rt::rtrimmed(t.CODE.str());
        name = rt::rtrimmed(t.NAAM.str());
      }
      // Both characters have a meaning in the list text, so in a name they are replaced by a
      // space; otherwise one name would split into two entries.
      for (char& c : name)
        if (c == '|' || c == '#') c = ' ';
      if (!out.empty()) out += '|';
      // A row without a name shows its code, so that it can still be chosen.
      out += (name.empty() ? code : name) + "|#" + code;
    }
    if (view.size() < 512) break;
    st = view.after(view.position(view.size() - 1), 512);
  }
  view.close();
  return out;
}

}  // namespace

rt::ui::PrintOptionsDecl turnover_area_options(Area area) {
  using ui::bind;
  const bool by_country = area == Area::Country;
  // The callbacks hold copies of this pointer. That keeps the choices alive for the controls and
  // for the plain addresses handed to the filters and forced options below.
  auto o = std::make_shared<TaChoice>();
  const rt::DateNum booking = GLO::BOEKINGSDATUM.load();
  // The period proposed runs from 1 January of the booking year to the booking date: for 15 April
  // 2026 it starts at 1 January 2026.
  o->from = rt::make_date(rt::year_of(booking), 1, 1);
  o->to = booking;
  ui::PrintOptionsDecl d;
  d.procedure = by_country ? "PresetOmzetLand" : "PresetOmzetRayon";
  d.caption = by_country ? "Omzet landen" : "Omzet rayon / verkoper";
  d.keep_position = true;
  d.options_before = {
      ui::row({ui::prompt("Tijdvak:", "?LOC:Van:Prompt"), ui::entry("?LOC:Van", bind(o->from), "@d6-").width(60)}),
      ui::row({ui::prompt("t/m:", "?LOC:Tot:Prompt"), ui::entry("?LOC:Tot", bind(o->to), "@d6-").width(60)}),
  };
  if (by_country) {
    d.options_before.push_back(ui::check("?LOC:FilterLand", "Slechts één land afdrukken", bind(o->one_country)));
    d.options_before.push_back(
        ui::row({ui::prompt("&Land:", "?LOC:Land:Prompt"),
                 ui::drop_list("?LOC:Land", bind(o->code), ta_choices(area)).width(140).tip("Selecteer een land")}));
  } else {
    o->user = rt::stripped(GLO::USER.get());
    o->own_territory_only = Ovlogic::GETBEVOEGDHEID(o->user, right_all_territories) != 0;
    // The territory is filled in as the first two characters of the user code. For a longer code
    // such as JAN this gives JA, which the check against the full user code then refuses.
    if (o->own_territory_only) o->code = o->user.substr(0, std::min<std::size_t>(2, o->user.size()));
    d.options_before.push_back(ui::row(
        {ui::prompt("&Rayon/verkoper:", "?LOC:Rayon:Prompt"),
         ui::drop_combo("?LOC:Rayon", bind(o->code), ta_choices(area)).width(160).tip("Selecteer een rayon of verkoper")}));
    d.options_before.push_back(ui::check("?LOC:Provisie", "Provisie vermelden", bind(o->commission)));
    // Choosing the sheet switches the commission on and locks its box, in line with
    // ReportOmzetRayon, which includes it for the sheet anyway.
    d.forced_options = {{.output = std::string(ui::output_sheet), .value = &o->commission, .control = "?LOC:Provisie"}};
  }
  d.options = {ui::check("?LOC:Totaal", "Alleen totalen afdrukken", bind(o->totals_only))};
  // While one of the two checks is on, the other is disabled. Switching the country filter off
  // also clears the chosen code. The territory window has no such pair: totals only may go with
  // one territory there.
  if (by_country)
    d.exclusive_filters = {{.on = &o->totals_only, .check = "?LOC:Totaal"},
                           {.on = &o->one_country,
                            .check = "?LOC:FilterLand",
                            .with = {"?LOC:Land", "?LOC:Land:Prompt"},
                            .clear = [o] { o->code.clear(); }}};
  d.on_output = [o, by_country](ui::Window& w, std::string_view output) {
    // The sheet lists every invoice.
    const bool sheet = output == ui::output_sheet;
    if (sheet) o->totals_only = 0;
    // The country filter is tested here again, because returning from the sheet to print must not
    // reopen totals only while one country is selected.
    w.enable(w.id_of("?LOC:Totaal"), !sheet && !(by_country && o->one_country != 0));
  };
  d.before_show = [o, by_country](ui::Window& w) {
    if (by_country || !o->own_territory_only) return;
    // A user without the right reports on the territory of the own user code only.
    w.enable(w.id_of("?LOC:Rayon"), false);
    w.enable(w.id_of("?LOC:Rayon:Prompt"), false);
    // The comparison is with the whole user code, so OK opens only when that code is itself the
    // territory filled in.
    w.enable(w.id_of("?OK"), rt::stripped(o->code) == o->user);
  };
  // Returning false holds the report back. A period of one day is accepted, since only an end
  // before the start is refused.
  d.before_report = [o, by_country](ui::Window&, std::string_view) {
    if (o->from == 0 || o->to == 0 || o->to < o->from) {
      ovlogic::tell({.title = "Ongeldige invoer", .text = "U heeft geen geldig tijdvak opgegeven.",
                     .icon = rt::MessageIcon::Stop});
      return false;
    }
    // Repeats the rule behind the disabled OK button at the moment of reporting, so the
    // restriction does not hang on the state of the controls alone.
    if (!by_country && o->own_territory_only && rt::stripped(o->code) != o->user) return false;
    return true;
  };
  // The country is passed on only while its check is on; an empty text makes the report cover all
  // countries. The territory needs no check, as an empty choice already means the same.
  d.report = [o, by_country](std::string_view output) {
    if (by_country)
      ReportOmzetLand(o->from, o->to, o->totals_only, o->one_country != 0 ? o->code : std::string(), output);
    else
      ReportOmzetRayon(o->from, o->to, o->commission, o->totals_only, o->code, output);
  };
  return d;
}

}  // namespace ovtrade::statistics

void PresetOmzetLand() {
  using namespace ovtrade::statistics;
  ovlogic::run_print_options(turnover_area_options(Area::Country), Ovtrade::settings());
}

void PresetOmzetRayon() {
  using namespace ovtrade::statistics;
  ovlogic::run_print_options(turnover_area_options(Area::Territory), Ovtrade::settings());
}

void ReportOmzetLand(rt::DateNum from, rt::DateNum to, std::uint8_t totals_only, std::string_view country,
                     std::string_view output) {
  using namespace ovtrade::statistics;
  // A code of blanks counts as none, just as in area_invoices, so the layout and the selection
  // agree on whether one country was asked for.
  const TaRun run{.area = Area::Country, .totals_only = totals_only != 0, .one_code = !rt::stripped(country).empty()};
  ta_report(run, from, to, country, output);
}

void ReportOmzetRayon(rt::DateNum from, rt::DateNum to, std::uint8_t commission, std::uint8_t totals_only,
                      std::string_view territory, std::string_view output) {
  using namespace ovtrade::statistics;
  // The sheet has its commission columns whatever the caller asked, so the flag is raised for that
  // output too.
  const TaRun run{.area = Area::Territory,
                  .totals_only = totals_only != 0,
                  .one_code = !rt::stripped(territory).empty(),
                  .commission = commission != 0 || output == rt::ui::output_sheet};
  ta_report(run, from, to, territory, output);
}
