/*
 * Lists a period's trade with relations in other EU countries, either as a printed preview or as a
 * sheet, and exports received purchases summed per article. PresetICV opens the options window,
 * whose report step calls ReportICV for the listing or ExcelICVartikel for the article export.
 * ReportICV reads ledger lines through icv_lines, which sorts them by country, relation and
 * document; both the printed and the sheet layout detect their totals from changes in that order.
 * The article export reads purchase lines instead and converts their amounts to the base currency
 * itself. The kind "L" selects supplies to customers, and other values select acquisitions from
 * suppliers.
 */
#include "ovtrade/purchasing/icv_report.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/money.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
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

namespace ovtrade::purchasing {

using rt::Decimal;

namespace icv_detail {

namespace ui = rt::ui;
using rt::data::Status;
using Op = rt::data::Condition::Op;

// Trailing blanks are ignored, but a lower-case "l" does not match and so counts as acquisitions.
bool supplies(std::string_view kind) { return rt::rtrim(kind) == "L"; }

std::string title_of(std::string_view kind) {
  return supplies(kind) ? "Intracommunautaire prestaties (ICP)" : "Intracommunautaire verwerving (ICV)";
}

// A date of 0 means no date and gives an empty text. The picture is parsed once and kept for later
// calls.
std::string date_text(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d06-");
  return d == 0 ? std::string() : picture.format_date(d);
}

// Reads every row of an open view, page by page; false when the store failed.
template <class F>
bool each_row(rt::View& view, F take) {
  // A page with fewer rows than asked for is the last one. With 2500 rows the pages hold 1024,
  // 1024 and 452, and the third ends the loop.
  constexpr int page = 1024;
  Status st = view.first(page);
  while (st == Status::Ok) {
    // The index passed to take counts within the current page, so a callback has to copy what it
    // needs from the row.
    for (int i = 0; i < view.size(); ++i) take(i);
    if (view.size() < page) return true;
    // Reading resumes after the last row of the full page, so no row is taken twice. When the
    // total is an exact multiple of 1024, this call finds nothing more and the loop ends.
    st = view.after(view.position(view.size() - 1), page);
  }
  // Running out of records is the normal end, also for a view without rows; other statuses mean
  // that reading failed.
  return st == Status::NoRecord || st == Status::RecordNotAvailable;
}

// Relations in EU countries other than the own one: the view's relation (`relation`) and
// country (`country`) tables.
void foreign_eu(rt::View& view, int relation, int country) {
  // Both conditions are placed on the joined country table, so the caller has to join it before
  // calling this and open the view afterwards.
  view.filter(country, "EU", Op::Ne, std::int64_t{0});
  view.filter(country, "CODE", Op::Ne, ovlogic::own_country(), true);
  (void)relation;
}

}  // namespace icv_detail

std::vector<IcvLine> icv_lines(std::string_view kind, rt::DateNum from, rt::DateNum to) {
  using namespace icv_detail;
  std::vector<IcvLine> out;
  // Ledger line 0 of each document carries the document's total.
  rt::View view(*Access::GROOTBOEKJOURNAAL);
  view.order(&GBJ.IDkey);
  // Each join hangs on the one before: ledger line to document, document to relation, relation to
  // country. The returned numbers identify the tables in the filters and in view.joined, so this
  // order cannot be changed freely.
  const int document = view.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, {"ID"}, true);
  const int relation = view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, true, document);
  const int country = view.join(*Access::LAND, LND.CodeKey, {"LAND"}, true, relation);
  view.filter(0, "REGEL", Op::Eq, std::int64_t{0});
  view.filter(document, "DATUM", Op::Ge, std::int64_t{from});
  view.filter(document, "DATUM", Op::Le, std::int64_t{to});
  // Supplies select relations of kind "D", shown as "Afnemer" in the listings; acquisitions select
  // kind "C", shown as "Leverancier".
  view.filter(relation, "SOORT", Op::Eq, std::string(supplies(kind) ? "D" : "C"), true);
  foreign_eu(view, relation, country);
  if (view.open() != Status::Ok) return out;
  (void)each_row(view, [&](int i) {
    const auto& gbj = static_cast<const GROOTBOEKJOURNAAL&>(view.row(i));
    const auto& dbj = static_cast<const DAGBOEKJOURNAAL&>(view.joined(document, i));
    const auto& rel = static_cast<const RELATIE&>(view.joined(relation, i));
    const auto& lnd = static_cast<const LAND&>(view.joined(country, i));
    // The ledger amount is listed with its sign turned: a BEDRAG of -1500.00 becomes 1500.00.
    out.push_back(IcvLine{.country = rt::rtrimmed(lnd.CODE.str()),
                          .country_name = rt::rtrimmed(lnd.NAAM.str()),
                          .cbs = static_cast<std::int16_t>(lnd.CBS.value()),
                          .relation = static_cast<std::int32_t>(rel.NUMMER.value()),
                          .name = rt::rtrimmed(rel.NAAM.str()),
                          .place = rt::rtrimmed(rel.PLAATS.str()),
                          .vat_number = rt::rtrimmed(rel.BTWREGNR.str()),
                          .document = static_cast<std::int32_t>(dbj.STUKNUMMER.value()),
                          .invoice = static_cast<std::int32_t>(dbj.FACTUUR.value()),
                          .date = static_cast<rt::DateNum>(dbj.DATUM.get_int()),
                          .amount = -gbj.BEDRAG.value()});
  });
  view.close();
  // The view delivers rows in ledger order, while the listings start a new total whenever the
  // relation or country changes. Without this sort one relation would get several subtotals.
  std::stable_sort(out.begin(), out.end(), [](const IcvLine& a, const IcvLine& b) {
    const int c = rt::collate_nocase(a.country, b.country);
    if (c != 0) return c < 0;
    return std::tie(a.relation, a.document) < std::tie(b.relation, b.document);
  });
  return out;
}

namespace icv_detail {

// ---- The printed listing -----------------------------------------------------------------

std::string amount_text(const Decimal& d) {
  static const rt::Picture picture = *rt::Picture::parse("@n-14.2");
  return rt::rtrimmed(picture.format(d));
}

// Declares the whole report first and feeds it the lines afterwards. The bands hold bindings to
// shared values, which the loop at the end changes before it prints each row.
void print_listing(std::string_view kind, rt::DateNum from, rt::DateNum to, const std::vector<IcvLine>& lines) {
  namespace report = rt::report;
  using report::at;
  using report::cell;
  using report::inset;
  using report::mm;
  using ui::bind;
  // The bindings refer to this one object, and the amount binding to a field inside it. The loop
  // therefore assigns into the object; putting a new object in its place would leave the bindings
  // on the old one.
  auto current = std::make_shared<IcvLine>();
  // Starts at -1 so that the first line differs from it and shows its relation.
  auto previous_relation = std::make_shared<std::int32_t>(-1);
  auto show_relation = std::make_shared<bool>(true);
  const std::string title = title_of(kind);

  report::Report r;
  r.font.size = 8;
  r.info = report::DocumentInfo{.title = title,
                                .subject = "ReportICV",
                                .author = GLO::USERNAME.get(),
                                .keywords = {},
                                .creator = std::string(CON::APPLICATIE),
                                .producer = std::string(CON::APPLICATIE)};
  const int width = r.page.body_width();
  // Columns: name, place, VAT number, invoice, date, amount.
  const int widths[] = {mm(52), mm(44), mm(28), mm(20), mm(20), mm(26)};
  // Running sum of the widths gives the left edge of each column, with x[6] as the right edge of
  // the last. Here x[1] is 52 mm, x[2] is 52 + 44 = 96 mm and x[6] is 190 mm.
  int x[7] = {0};
  for (int i = 0; i < 6; ++i) x[i + 1] = x[i] + widths[i];
  // Holds the administration, date, time and footer text, in that order. The bands bind to the
  // elements now and the texts are filled in once the job is open, so the vector has to keep its
  // four elements and never grow.
  const auto texts = std::make_shared<std::vector<std::string>>(4);
  const std::string currency = rt::rtrimmed(GLO::ADMINMUNT.get());
  r.header = report::band(
      "HEADER", 1300,
      {
          report::text(title, {0, 0, 5000, 0}).named("?Titel").size(14).bold(),
          report::value(bind((*texts)[0]), "", {0, 320, 5000, 0}).named("?Administratie").size(9),
          report::value(bind((*texts)[1]), "", {width - 2200, 0, 1200, 0}).named("?Datum").size(9),
          report::value(bind((*texts)[2]), "", {width - 900, 0, 900, 0}).named("?Tijd").size(9).right(),
          report::page_number("@n~blad: ~_9", {width - 2200, 320, 2200, 0}).named("?Blad").size(9),
          report::text("Tijdvak: " + date_text(from) + " t/m " + date_text(to), {0, 560, 5000, 0}).named("?Tijdvak"),
          report::text("Leveringen en diensten", {0, 780, 5000, 0}).bold(),
          report::box({0, 1000, width, 260}),
          report::text(supplies(kind) ? "Afnemer" : "Leverancier", at(cell(x, 0), 1040)).bold(),
          report::text("Plaats", at(cell(x, 1), 1040)).bold(),
          report::text("BTW nummer", at(cell(x, 2), 1040)).bold(),
          report::text("Factuur", at(cell(x, 3), 1040)).bold(),
          report::text("Datum", at(cell(x, 4), 1040)).bold(),
          report::text("Bedrag in " + currency, at(cell(x, 5), 1040)).bold().right(),
      });
  // Builds a binding for one text field of the current line, chosen by member pointer. It is
  // evaluated at printing time, so it follows show_relation and gives an empty text on a
  // relation's later lines.
  const auto relation_text = [current, show_relation](std::string IcvLine::*field) {
    return bind([current, show_relation, field] { return *show_relation ? (*current).*field : std::string(); },
                nullptr);
  };
  const auto amount = bind(current->amount);
  r.bands.push_back(report::band(
      "DETAIL", 200,
      {
          report::value(relation_text(&IcvLine::name), "", cell(x, 0)),
          report::value(relation_text(&IcvLine::place), "", cell(x, 1)),
          report::value(relation_text(&IcvLine::vat_number), "", cell(x, 2)),
          report::value(bind([current] { return current->invoice == 0 ? std::string() : std::to_string(current->invoice); },
                             nullptr),
                        "", cell(x, 3)),
          report::value(bind([current] { return date_text(current->date); }, nullptr), "", cell(x, 4)),
          report::value(amount, "@n-14.2", cell(x, 5)).right(),
      }));
  // Printed when the RELATIE group ends. The sum restarts with that group, so each subtotal covers
  // a single relation.
  report::Band relation_footer = report::band(
      "RELATIETOTAAL", 300,
      {
          report::line(x[5] + inset, 30, x[6] - inset, 30),
          report::text("Subtotaal", at(cell(x, 4), 60)).right().bold(),
          report::total(report::Aggregate::Sum, amount, "@n-14.2", at(cell(x, 5), 60)).right().bold().reset_on_group("RELATIE"),
      });
  // Printed when the LAND group ends, with the country's code, name and CBS number. The number is
  // padded to three digits, so 4 prints as 004, and 0 prints as blank.
  report::Band country_footer = report::band(
      "LANDTOTAAL", 360,
      {
          report::line(0, 40, width, 40),
          report::value(bind([current] { return current->country; }, nullptr), "", at(cell(x, 0, 1), 80)).bold(),
          report::value(bind([current] { return current->country_name; }, nullptr), "",
                        {x[0] + mm(10), 80, x[2] - x[0] - mm(10), 0})
              .bold(),
          report::value(bind([current] { return current->cbs == 0 ? std::string() : rt::format("@n03", Decimal(current->cbs)); },
                             nullptr),
                        "", at(cell(x, 2), 80))
              .bold(),
          report::text("Totaal", at(cell(x, 4), 80)).right().bold(),
          report::total(report::Aggregate::Sum, amount, "@n-14.2", at(cell(x, 5), 80)).right().bold().reset_on_group("LAND"),
      });
  // The country group is added before the relation group and so encloses it: a change of country
  // closes the relation's subtotal first and then the country's total.
  r.groups.push_back(report::group("LAND", bind([current] { return current->country; }, nullptr), report::band("", 0, {}),
                                   std::move(country_footer)));
  // The country is part of the group value, for example "BE/1200", so a change of country also
  // ends the relation group.
  r.groups.push_back(report::group("RELATIE",
                                   bind([current] { return current->country + "/" + std::to_string(current->relation); },
                                        nullptr),
                                   report::band("", 0, {}), std::move(relation_footer)));
  // The grand total is added up by hand in the row loop and bound to its closing band.
  auto grand = std::make_shared<Decimal>(0);
  report::Band closing = report::band("TOTAALGENERAAL", 400,
                                      {
                                          report::line(x[5] + inset, 40, x[6] - inset, 40),
                                          report::text("Totaal generaal", at(cell(x, 3, 2), 100)).right().bold(),
                                          report::value(bind(*grand), "@n-14.2", at(cell(x, 5), 100)).right().bold(),
                                      });
  // Without this the band would be printed as a detail band along with the rows; now it appears
  // only when the job is asked for it by name.
  closing.on_request();
  r.bands.push_back(std::move(closing));
  r.footer = report::band("FOOTER", 320,
                          {
                              report::line(0, 60, width, 60),
                              report::value(bind((*texts)[3]), "", {0, 120, width, 0}).size(8).right(),
                          });

  // The listing goes to the preview. A job that cannot be opened ends as cancelled before any line
  // is handled.
  ovlogic::run_window({}, Ovtrade::settings(), [&](const ui::Call&) {
    report::PrintJob job(r, report::Output{.to = report::Destination::Preview, .settings = Ovtrade::settings()});
    if (!job.open()) return ui::Response::Cancelled;
    (*texts)[0] = Ovlogic::GETBASISID(0);
    (*texts)[1] = date_text(rt::today());
    (*texts)[2] = rt::format("@t1", Decimal(static_cast<long long>(rt::clock_time())));
    (*texts)[3] = Ovlogic::GETPRINTSTRINGREPORTFOOTER() + "   " + rt::rtrimmed(GLO::AANGEVERNAAM.get());
    // The shared values have to be set before job.row(), because the bands read them while that
    // row is printed.
    for (const IcvLine& l : lines) {
      *current = l;
      // A relation's name, place and VAT number stand on its first line only.
      *show_relation = l.relation != *previous_relation;
      *previous_relation = l.relation;
      *grand += l.amount;
      job.row();
    }
    // Closes the groups still open after the last line, so that the last relation's and country's
    // totals stand above the grand total.
    job.end_groups();
    job.print("TOTAALGENERAAL");
    return job.finish() == report::Outcome::Printed ? ui::Response::Completed : ui::Response::Cancelled;
  });
}

// ---- The listing's sheet -----------------------------------------------------------------

void sheet_listing(std::string_view kind, rt::DateNum from, rt::DateNum to, const std::vector<IcvLine>& lines) {
  using namespace Ovlogic;
  // Without lines no sheet is made. The code below also relies on there being at least one, since
  // it takes its first relation and country from lines.front().
  if (lines.empty()) return;
  constexpr std::int32_t ole = 1;
  EXCELWERKBLAD(ole, 1, 1);
  const struct {
    const char* title;
    int width;
    const char* format;
  } columns[] = {{"Land", 8, "@"},      {supplies(kind) ? "Afnemer" : "Leverancier", 30, "@"},
                 {"Plaats", 30, "@"},   {"BTW reg.nr.", 20, "@"},
                 {"Factuur", 14, "@"},  {"Datum", 14, ""},
                 {"Bedrag", 14, "#.##0,00"}};
  // Sheet columns count from 1 and the array from 0, hence c + 1. The title stands in row 1, the
  // headings in row 3 and the first line in row 4.
  for (int c = 0; c < 7; ++c) EXCELKOLOM(ole, c + 1, "", columns[c].width, columns[c].format);
  EXCELRIJVET(ole, 1);
  EXCELCEL(ole, 1, 1, title_of(kind) + " tijdvak " + date_text(from) + " t/m " + date_text(to), "A");
  EXCELRIJVET(ole, 3);
  for (int c = 0; c < 7; ++c) EXCELCEL(ole, 3, c + 1, columns[c].title, "A");
  std::int32_t row = 4;
  Decimal subtotal(0), total(0);
  std::int32_t relation = lines.front().relation;
  std::string country = lines.front().country;
  // Writes the subtotal at the current row, clears it for the next relation and moves down one
  // row.
  const auto relation_row = [&] {
    EXCELRIJVET(ole, row);
    EXCELCEL(ole, row, 6, "Subtotaal", "A");
    EXCELCEL(ole, row, 7, subtotal.to_string(), "D2");
    subtotal = Decimal(0);
    ++row;
  };
  // Reads the country variable by reference, so it has to run before that variable takes the next
  // country's code. Moving down two rows leaves an empty row between countries.
  const auto country_row = [&] {
    EXCELRIJVET(ole, row);
    EXCELCEL(ole, row, 6, "Totaal " + country, "A");
    EXCELCEL(ole, row, 7, total.to_string(), "D2");
    total = Decimal(0);
    row += 2;
  };
  // Worked example: BE has relation 10 with 100.00 and 50.00, then DE has relation 20 with 75.00.
  // Rows 4 and 5 hold the BE lines, row 6 the subtotal 150.00 and row 7 "Totaal BE" 150.00. Row 8
  // stays empty, row 9 holds the DE line, and rows 10 and 11 its subtotal and total.
  for (const IcvLine& l : lines) {
    // A relation number is one relation whatever its country.
    if (l.relation != relation) {
      relation_row();
      relation = l.relation;
    }
    // Checked after the relation, so that the last relation's subtotal comes above the total of
    // its country.
    if (l.country != country) {
      country_row();
      country = l.country;
    }
    EXCELCEL(ole, row, 1, l.country);
    EXCELCEL(ole, row, 2, l.name);
    EXCELCEL(ole, row, 3, l.place);
    EXCELCEL(ole, row, 4, l.vat_number);
    EXCELCEL(ole, row, 5, l.invoice == 0 ? std::string() : std::to_string(l.invoice));
    EXCELCEL(ole, row, 6, std::to_string(l.date), "D");
    EXCELCEL(ole, row, 7, l.amount.to_string(), "D2");
    subtotal += l.amount;
    total += l.amount;
    ++row;
  }
  // The loop writes totals only when a next line differs, so the last relation and country are
  // closed here. In the example above, row ends at 13.
  relation_row();
  country_row();
  EXCELWERKBLAD(ole, 255, row);
}

// ---- The export per article --------------------------------------------------------------

// The period's received purchase lines of suppliers in other EU countries, summed per
// country, supplier and article; the amounts in the administration's currency at the
// document's rate, else the currency's. The message of a currency without a rate when one
// has none: then nothing.
ovlogic::Outcome<std::vector<IcvArticle>> article_rows(rt::DateNum from, rt::DateNum to) {
  using Result = ovlogic::Outcome<std::vector<IcvArticle>>;
  // The period is tested on the purchase line's MAGAZIJNDATUM, not on the order's or invoice's
  // date, and only lines with a purchase order ID above 0 count.
  rt::View view(*Access::REGEL);
  view.order(&REG.InkoopKey);
  const int order = view.join(*Access::INKOOPORDER, IKO.IDkey, {"INKOOPID"}, true);
  const int supplier = view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, true, order);
  const int country = view.join(*Access::LAND, LND.CodeKey, {"LAND"}, true, supplier);
  view.filter(0, "INKOOPID", Op::Gt, std::int64_t{0});
  view.filter(0, "MAGAZIJNDATUM", Op::Ge, std::int64_t{from});
  view.filter(0, "MAGAZIJNDATUM", Op::Le, std::int64_t{to});
  foreign_eu(view, supplier, country);
  if (view.open() != Status::Ok) return Result::ok({});
  using Key = std::tuple<std::string, std::int32_t, std::string>;
  // The map gathers lines of the same country, supplier and article, whichever order they come
  // from. Two lines of 10 pieces for 200.00 and 5 pieces for 100.00 in base currency become one
  // row of 15 pieces and 300.00.
  std::map<Key, IcvArticle> sums;
  // Remembers the rate found for each pair of currency and document rate, so it is looked up once
  // per pair. The document rate belongs in the key because two orders in one currency can carry
  // different rates.
  std::map<std::pair<std::string, std::string>, ovlogic::CurrencyRate> rates;
  std::string refused;
  const bool read = each_row(view, [&](int i) {
    // each_row cannot be stopped from the callback, so after a refusal the remaining rows are read
    // but skipped, and the first message is kept.
    if (!refused.empty()) return;
    const auto& reg = static_cast<const REGEL&>(view.row(i));
    const auto& iko = static_cast<const INKOOPORDER&>(view.joined(order, i));
    const auto& lnd = static_cast<const LAND&>(view.joined(country, i));
    const std::string currency = rt::rtrimmed(iko.VALUTA.str());
    const std::pair<std::string, std::string> rate_key{currency, iko.KOERS.value().to_string()};
    auto rate = rates.find(rate_key);
    if (rate == rates.end()) {
      const ovlogic::Outcome<ovlogic::CurrencyRate> found = ovlogic::currency_rate(currency, iko.KOERS.value());
      if (!found) {
        refused = found.message;
        return;
      }
      rate = rates.emplace(rate_key, *found).first;
    }
    const Key key{rt::rtrimmed(lnd.CODE.str()), static_cast<std::int32_t>(iko.RELATIE.value()), rt::rtrimmed(reg.ARTIKEL.str())};
    IcvArticle& a = sums[key];
    // A fresh entry gets its key fields and zero sums before the first addition.
    if (a.article.empty() && a.relation == 0) {
      a.country = std::get<0>(key);
      a.relation = std::get<1>(key);
      a.article = std::get<2>(key);
      a.quantity = a.amount = Decimal(0);
    }
    a.quantity += reg.GELEVERD.value();
    // Converted line by line before summing, since the lines in one sum can come from orders with
    // different currencies or rates.
    a.amount += ovlogic::to_base(reg.BEDRAG.value(), rate->second);
  });
  view.close();
  // A refusal or a failed read discards the sums, so no partial totals reach the sheet.
  if (!refused.empty()) return Result::refused(refused);
  if (!read) return Result::refused("Er is een fout opgetreden bij het lezen van de inkooporders.");
  std::vector<IcvArticle> out;
  out.reserve(sums.size());
  for (auto& [key, a] : sums) out.push_back(std::move(a));
  // Countries as the country table orders its codes.
  std::stable_sort(out.begin(), out.end(),
                   [](const IcvArticle& a, const IcvArticle& b) { return rt::collate_nocase(a.country, b.country) < 0; });
  return Result::ok(std::move(out));
}

// ---- The options window ------------------------------------------------------------------

struct Options {
  rt::DateNum from = 0, to = 0;
  std::uint8_t intrastat = 0;
};

}  // namespace icv_detail

// Builds the options window for either kind. Controls and callbacks share one options object,
// which the callbacks keep alive after this function returns.
rt::ui::PrintOptionsDecl icv_options(std::string_view kind) {
  using namespace icv_detail;
  using ui::bind;
  auto o = std::make_shared<Options>();
  // The proposed period is worked out from the booking date, not from today's date.
  const Period p = previous_month(GLO::BOEKINGSDATUM.load());
  o->from = p.from;
  o->to = p.to;
  const bool acquisitions = !supplies(kind);
  ui::PrintOptionsDecl d;
  d.procedure = "PresetICV";
  d.caption = std::string("Intracommunautaire") +
              (acquisitions ? " verwerving (ICV)" : " leveringen en diensten (ICP)");
  d.keep_position = true;
  const char* const lines[3][2] = {
      {"Hiermee krijgt u een overzicht van uw verwervingen van",
       "Dit overzicht toont u leveringen en diensten (prestaties) aan"},
      {"leveranciers binnen de EU. Deze gegevens kunt u gebruiken", "afnemers binnen de EU. Deze gegevens kunt u gebruiken"},
      {"voor uw aangifte intracommunautaire verwerving.", "voor uw aangifte intracommunautaire prestaties (ICP)."},
  };
  // Picks the column of the explanation texts above: 0 for acquisitions, 1 for supplies.
  const int k = acquisitions ? 0 : 1;
  d.options_before = {
      ui::row({ui::image("?EU", "Icons\\flag_blue.ico"),
               ui::group("", {ui::string("?Uitleg1", lines[0][k]), ui::string("?Uitleg2", lines[1][k]),
                              ui::string("?Uitleg3", lines[2][k])})}),
      ui::row({ui::prompt("Tijdvak:", "?LOC:Van:Prompt"), ui::entry("?LOC:Van", bind(o->from), "@d6-").width(60)}),
      ui::row({ui::prompt("t/m:", "?LOC:Tot:Prompt"), ui::entry("?LOC:Tot", bind(o->to), "@d6-").width(60)}),
  };
  if (acquisitions) d.options = {ui::check("?LOC:Intrastat", "Intrastat", bind(o->intrastat))};
  // The Intrastat check box exists only for acquisitions, so for supplies this leaves before
  // looking up a control that was never added.
  d.on_output = [o, acquisitions](ui::Window& w, std::string_view output) {
    if (!acquisitions) return;
    // The export per article is a sheet only.
    if (output != ui::output_sheet) o->intrastat = 0;
    w.enable(w.id_of("?LOC:Intrastat"), output == ui::output_sheet);
  };
  // Entering a start date moves the end date to the last day of that month: 1-2-2024 gives
  // 29-2-2024. The end date can still be changed afterwards, and an empty start date leaves it
  // alone.
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view) {
    if (control == "?LOC:Van" && o->from != 0) {
      o->to = rt::last_day_of_month(o->from);
      w.display();
    }
  };
  // The kind is copied into a string of its own, because the callback runs later and the caller's
  // text behind the string_view may be gone by then.
  d.report = [o, kind = std::string(kind)](std::string_view output) {
    if (o->intrastat != 0) ExcelICVartikel(o->from, o->to);
    else ReportICV(kind, o->from, o->to, output);
  };
  return d;
}

}  // namespace ovtrade::purchasing

void PresetICV(std::string_view kind) {
  ovlogic::run_print_options(ovtrade::purchasing::icv_options(kind), Ovtrade::settings());
}

// Reads the lines once and passes them to one of the two layouts. An output other than the sheet
// leads to the print preview.
void ReportICV(std::string_view kind, rt::DateNum from, rt::DateNum to, std::string_view output) {
  using namespace ovtrade::purchasing;
  const std::vector<IcvLine> lines = icv_lines(kind, from, to);
  if (output == rt::ui::output_sheet) icv_detail::sheet_listing(kind, from, to, lines);
  else icv_detail::print_listing(kind, from, to, lines);
}

void ExcelICVartikel(rt::DateNum from, rt::DateNum to) {
  using namespace ovtrade::purchasing;
  const auto rows = icv_detail::article_rows(from, to);
  // On a refusal, such as a currency without a rate, the user gets the message and no sheet is
  // made.
  if (!rows) {
    ovlogic::tell({.title = "Fout", .text = rows.message, .icon = rt::MessageIcon::Stop});
    return;
  }
  ovtrade::eu_article_sheet(*rows, ovtrade::EuArticleColumns{.relation_title = "Leverancier", .country_width = 5, .relation_width = 11});
}
