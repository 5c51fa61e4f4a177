/*
 * Gathers the numbered sales invoices of a period that charged no VAT to customers in other EU
 * countries, and brings them out as a printed listing, a sheet of invoices or a sheet per article.
 * The options window chooses the period and the output, then calls one of three entry points. Each
 * of these first reads its rows into a vector while the tables are held open, and only then shows
 * messages or output. The listing and the invoice sheet share one reader, and set the invoices
 * beside the ledger's balance for rubric 3b. The article sheet sums invoice lines instead and
 * leaves the ledger out.
 */
#include "ovtrade/statistics/icl_report.h"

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
#include "ovlogic/app_settings.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/trade_figures.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/statistics/rubric_balance.h"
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

constexpr const char* icl_title = "Intracommunautaire prestaties (ICP)";

// Date 0 stands for no date and gives an empty text. The picture is parsed once, on the first
// call, and kept.
std::string icl_date(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d06-");
  return d == 0 ? std::string() : picture.format_date(d);
}

// The blanks around the formatted number are stripped, so that the amount can stand inside a
// sentence.
std::string icl_amount(const Decimal& d, const char* picture) { return rt::stripped(rt::format(picture, d)); }

// The numbered invoices of the period to customers in other EU countries: the view's invoice
// (the primary or `invoice`), customer and country; an invoice that charged VAT is left out by
// the caller.
struct IclView {
  // Positions of the tables within the view; 0 is the view's own primary table. Customer and
  // country are what join() returned, and go to joined() to reach the row that belongs with view
  // row i.
  int invoice = 0, customer = 0, country = 0;
};

// Adds the joins and filters that both questions share. The caller sets the order beforehand and
// opens the view afterwards. With `invoice` 0 the rules apply to the primary table, otherwise to
// an invoice that was itself joined, so invoices and articles are chosen by the same rules.
IclView icl_selection(rt::View& view, int invoice, rt::DateNum from, rt::DateNum to) {
  IclView v{.invoice = invoice};
  v.customer = view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, true, invoice);
  v.country = view.join(*Access::LAND, LND.CodeKey, {"LAND"}, true, v.customer);
  // Both ends count: an invoice dated on the first or on the last day of the period is included.
  view.filter(invoice, "DATUM", Op::Ge, std::int64_t{from});
  view.filter(invoice, "DATUM", Op::Le, std::int64_t{to});
  // A draft is no supply yet.
  view.filter(invoice, "NUMMER", Op::Gt, std::int64_t{0});
  // The EU mark alone is not enough, as the own country may carry it too; the code test then keeps
  // domestic customers out.
  view.filter(v.country, "EU", Op::Ne, std::int64_t{0});
  view.filter(v.country, "CODE", Op::Ne, ovlogic::own_country(), true);
  return v;
}

// Walks an opened view page by page and hands `take` the row's index within the current page, not
// within the whole result. The callback must therefore copy what it needs at once. False means
// that reading failed, and by then `take` may already have had earlier rows.
template <class F>
bool icl_each(rt::View& view, F take) {
  constexpr int page = 1024;
  Status st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) take(i);
    // A page that is not full is the last. With 2500 rows the pages hold 1024, 1024 and 452, and
    // no further read follows; with exactly 2048 a third read is tried and finds nothing.
    if (view.size() < page) return true;
    st = view.after(view.position(view.size() - 1), page);
  }
  // Running out of records is a normal end, also when the very first read finds none. Any other
  // status is a failed read.
  return st == Status::NoRecord || st == Status::RecordNotAvailable;
}

bool without_vat(const VERKOOPFACTUUR& f) { return f.TOTAALEXCLUSIEF.value() == f.TOTAALINCLUSIEF.value(); }

// An invoice without a currency code counts as one in the administration's own currency, so its
// amounts are not treated as foreign.
bool is_foreign(std::string_view currency) {
  const std::string c = rt::stripped(currency);
  return !c.empty() && c != rt::stripped(GLO::ADMINVALUTA.get());
}

}  // namespace

// Appends one entry per invoice to `out` and then sorts the whole vector. On a failed read the
// entries found so far stay in `out`, so the caller must look at the result before using them.
bool icl_invoices(rt::DateNum from, rt::DateNum to, std::vector<IclInvoice>& out) {
  rt::View view(*Access::VERKOOPFACTUUR);
  view.order(&VKF.IDkey);
  const IclView v = icl_selection(view, 0, from, to);
  if (view.open() != Status::Ok) return false;
  const bool read = icl_each(view, [&](int i) {
    const auto& vkf = static_cast<const VERKOOPFACTUUR&>(view.row(i));
    // This test sets two fields of one row against each other, whereas the view's filters compare
    // a field with a fixed value; hence it is done here.
    if (!without_vat(vkf)) return;
    const auto& rel = static_cast<const RELATIE&>(view.joined(v.customer, i));
    const auto& lnd = static_cast<const LAND&>(view.joined(v.country, i));
    IclInvoice l{.country = rt::rtrimmed(lnd.CODE.str()),
                 .country_name = rt::rtrimmed(lnd.NAAM.str()),
                 .cbs = static_cast<std::int16_t>(lnd.CBS.value()),
                 .customer = static_cast<std::int32_t>(rel.NUMMER.value()),
                 .name = rt::rtrimmed(rel.NAAM.str()),
                 .street = rt::rtrimmed(rel.ADRES.str()),
                 .postcode = rt::stripped(rel.POSTCODE.str()),
                 .place = rt::rtrimmed(rel.PLAATS.str()),
                 .vat_number = rt::rtrimmed(rel.BTWREGNR.str()),
                 .invoice = static_cast<std::int32_t>(vkf.NUMMER.value()),
                 .date = static_cast<rt::DateNum>(vkf.DATUM.get_int()),
                 .currency = rt::rtrimmed(vkf.VALUTA.str()),
                 .rate = vkf.KOERS.value(),
                 .total = vkf.TOTAALEXCLUSIEF.value()};
    // Must come before the amount, which needs to know whether to use the rate. `total` stays in
    // the invoice's currency and `amount` is in the administration's, the one that can be added up
    // across invoices.
    l.foreign = is_foreign(l.currency);
    l.amount = ovlogic::in_admin_currency(l.total, l.rate, l.foreign);
    out.push_back(std::move(l));
  });
  view.close();
  // The listing starts a new group whenever country or customer changes, so its subtotals depend
  // on this order. With a customer's invoices scattered, that customer would get several
  // subtotals.
  std::stable_sort(out.begin(), out.end(), [](const IclInvoice& a, const IclInvoice& b) {
    const int c = rt::collate_nocase(a.country, b.country);
    if (c != 0) return c < 0;
    return std::tie(a.customer, a.invoice) < std::tie(b.customer, b.invoice);
  });
  return read;
}

// Adds up the delivered quantity and the amount per country, customer and article. Lines of 5 and
// 3 pieces of one article, on two invoices to the same customer, become one row of 8.
bool icl_articles(rt::DateNum from, rt::DateNum to, std::vector<ovtrade::EuArticle>& out) {
  rt::View view(*Access::REGEL);
  view.order(&REG.FactuurKey);
  // The invoice line is the primary table here, so the invoice is joined first and its position
  // passed on; the filters on date and number then work on the joined invoice.
  const int invoice = view.join(*Access::VERKOOPFACTUUR, VKF.IDkey, {"VERKOOPFACTUUR"}, true);
  const IclView v = icl_selection(view, invoice, from, to);
  if (view.open() != Status::Ok) return false;
  using Key = std::tuple<std::string, std::int32_t, std::string>;
  std::map<Key, ovtrade::EuArticle> sums;
  const bool read = icl_each(view, [&](int i) {
    const auto& vkf = static_cast<const VERKOOPFACTUUR&>(view.joined(invoice, i));
    if (!without_vat(vkf)) return;
    const auto& reg = static_cast<const REGEL&>(view.row(i));
    // A missing article code does not by itself drop a line. A line without a code but with an
    // amount of 25.00 is kept, and summed under an empty article for that customer.
    const std::string article = rt::rtrimmed(reg.ARTIKEL.str());
    // A text line says nothing of goods.
    if (article.empty() && reg.GELEVERD.value().sign() == 0 && reg.BEDRAG.value().sign() == 0) return;
    const auto& lnd = static_cast<const LAND&>(view.joined(v.country, i));
    const Key key{rt::rtrimmed(lnd.CODE.str()), static_cast<std::int32_t>(vkf.RELATIE.value()), article};
    // Finds the running sum for this key or makes a new one. Only a new one gets its key fields
    // and zero totals; later lines just add to it.
    auto [it, added] = sums.try_emplace(key);
    ovtrade::EuArticle& a = it->second;
    if (added) {
      a.country = std::get<0>(key);
      a.relation = std::get<1>(key);
      a.article = article;
      a.quantity = a.amount = Decimal(0);
    }
    a.quantity += reg.GELEVERD.value();
    // Each line is converted at its own invoice's rate before it is added, because one sum can
    // take in invoices with different currencies or rates.
    a.amount += ovlogic::in_admin_currency(reg.BEDRAG.value(), vkf.KOERS.value(), is_foreign(vkf.VALUTA.str()));
  });
  view.close();
  for (auto& [key, a] : sums) out.push_back(std::move(a));
  // The map delivers its rows by country code, customer and article. Sorting stably on country
  // alone puts the countries in collating order and leaves customer and article in order within
  // them.
  std::stable_sort(out.begin(), out.end(), [](const ovtrade::EuArticle& a, const ovtrade::EuArticle& b) {
    return rt::collate_nocase(a.country, b.country) < 0;
  });
  return read;
}

namespace {

// ---- What the three outputs share --------------------------------------------------------

// The ledger's 3b amount and the invoices; nullopt when there is nothing to show (the user has
// been told why).
struct IclRun {
  Decimal booked;
};

// The order of the tests matters. An empty vector says nothing after a failed read, so that is
// checked first; the ledger comes next, because the message for an empty result depends on its
// balance.
std::optional<IclRun> icl_start(rt::DateNum from, rt::DateNum to, bool has_rows, bool read) {
  if (!read) {
    ovlogic::tell({.title = "Fout", .text = "De facturen kunnen niet worden gelezen.", .icon = rt::MessageIcon::Stop});
    return std::nullopt;
  }
  // No value means that the ledger could not be read, which differs from a balance of zero.
  const auto booked = rubric_balance(from, to, "3b");
  if (!booked) {
    ovlogic::tell({.title = "Fout", .text = "Het grootboek kon niet worden gelezen.", .icon = rt::MessageIcon::Stop});
    return std::nullopt;
  }
  if (!has_rows) {
    // No invoices while 3b holds, say, 1500.00 is a difference the user must hear about. With a
    // zero balance the plain message is enough.
    if (booked->sign() != 0)
      ovlogic::tell({.title = "LET OP, geen facturen in overzicht",
                     .text = "Er hebben in de opgegeven periode wel boekingen op rubriek 3b plaatsgevonden.",
                     .icon = rt::MessageIcon::Exclamation});
    else
      ovlogic::tell({.title = "Geen items", .text = "Er zijn geen gegevens gevonden voor verwerking.",
                     .icon = rt::MessageIcon::Exclamation});
    return std::nullopt;
  }
  return IclRun{*booked};
}

// ---- The printed listing -----------------------------------------------------------------

void icl_print(rt::DateNum from, rt::DateNum to, const std::vector<IclInvoice>& lines, const Decimal& booked) {
  namespace report = rt::report;
  using report::at;
  using report::cell;
  using report::inset;
  using report::mm;
  using ui::bind;
  // The bands read through these shared objects each time they print. The loop below overwrites
  // their contents for every invoice and never replaces the objects themselves, which keeps the
  // bindings valid.
  auto current = std::make_shared<IclInvoice>();
  auto show_customer = std::make_shared<bool>(true);

  report::Report r;
  r.font.family = "Arial";
  r.font.size = 8;
  r.info = report::DocumentInfo{.title = icl_title,
                                .subject = icl_title,
                                .author = GLO::USERNAME.get(),
                                .keywords = {},
                                .creator = std::string(CON::APPLICATIE),
                                .producer = std::string(CON::APPLICATIE)};
  const int width = r.page.body_width();
  // Columns: customer, place, VAT number, invoice, date, amount.
  const int widths[] = {mm(52), mm(40), mm(30), mm(20), mm(20), mm(28)};
  // Six widths give seven edges: x[i] is the left side of column i and x[6] the right side of the
  // last. In millimetres they lie at 0, 52, 92, 122, 142, 162 and 190.
  int x[7] = {0};
  for (int i = 0; i < 6; ++i) x[i + 1] = x[i] + widths[i];
  // Administration, date, time and footer text, in that order. The bands are bound to these
  // elements before they are filled, so the vector must keep its size.
  const auto texts = std::make_shared<std::vector<std::string>>(4);
  const std::string currency = rt::rtrimmed(GLO::ADMINMUNT.get());
  r.header = report::band(
      "HEADER", 1300,
      {
          report::text(icl_title, {0, 0, 5000, 0}).named("?Titel").size(14).bold(),
          report::value(bind((*texts)[0]), "", {0, 320, 5000, 0}).named("?Administratie").size(9),
          report::value(bind((*texts)[1]), "", {width - 2200, 0, 1200, 0}).named("?Datum").size(9),
          report::value(bind((*texts)[2]), "", {width - 900, 0, 900, 0}).named("?Tijd").size(9).right(),
          report::page_number("@n~blad: ~_9", {width - 2200, 320, 2200, 0}).named("?Blad").size(9),
          report::text("Tijdvak: " + icl_date(from) + " t/m " + icl_date(to), {0, 560, 5000, 0}).named("?Tijdvak"),
          report::text("Leveringen en diensten", {0, 780, 5000, 0}).bold(),
          report::box({0, 1000, width, 260}),
          report::text("Afnemer", at(cell(x, 0), 1040)).bold(),
          report::text("Plaats", at(cell(x, 1), 1040)).bold(),
          report::text("BTW nummer", at(cell(x, 2), 1040)).bold(),
          report::text("Factuur", at(cell(x, 3), 1040)).bold(),
          report::text("Datum", at(cell(x, 4), 1040)).bold(),
          report::text("Bedrag in " + currency, at(cell(x, 5), 1040)).bold().right(),
      });
  // Gives the chosen customer field, or an empty text when the line repeats the customer of the
  // line before.
  const auto customer_text = [current, show_customer](std::string IclInvoice::*field) {
    return bind([current, show_customer, field] { return *show_customer ? (*current).*field : std::string(); },
                nullptr);
  };
  // One binding feeds the detail column and both group totals, so they add up exactly the figures
  // that are printed.
  const auto amount = bind(current->amount);
  r.bands.push_back(report::band(
      "DETAIL", 200,
      {
          report::value(customer_text(&IclInvoice::name), "", cell(x, 0)),
          report::value(customer_text(&IclInvoice::place), "", cell(x, 1)),
          report::value(customer_text(&IclInvoice::vat_number), "", cell(x, 2)),
          report::value(bind([current] { return std::to_string(current->invoice); }, nullptr), "", cell(x, 3)),
          report::value(bind([current] { return icl_date(current->date); }, nullptr), "", cell(x, 4)),
          report::value(amount, "@n-14.2", cell(x, 5)).right(),
      }));
  // Names the country above its customers. A CBS number of 0 is left blank instead of being
  // printed as zeros.
  report::Band country_header = report::band(
      "LAND", 300,
      {
          report::value(bind([current] { return current->country; }, nullptr), "", at(cell(x, 0), 60)).bold(),
          report::value(bind([current] { return current->country_name; }, nullptr), "",
                        {x[0] + mm(10), 60, x[2] - x[0] - mm(10), 0})
              .bold(),
          report::value(bind([current] { return current->cbs == 0 ? std::string() : rt::format("@n03", Decimal(current->cbs)); },
                             nullptr),
                        "", at(cell(x, 2), 60))
              .bold(),
      });
  // The sum starts again with each customer group, so it covers that customer's invoices only.
  report::Band customer_footer = report::band(
      "RELATIETOTAAL", 300,
      {
          report::line(x[5] + inset, 30, x[6] - inset, 30),
          report::text("Subtotaal", at(cell(x, 4), 60)).right().bold(),
          report::total(report::Aggregate::Sum, amount, "@n-14.2", at(cell(x, 5), 60)).right().bold().reset_on_group("RELATIE"),
      });
  // Adds the same amounts per country; it resets on the outer group and so runs on across the
  // customers within it.
  report::Band country_footer = report::band(
      "LANDTOTAAL", 360,
      {
          report::line(0, 40, width, 40),
          report::value(bind([current] { return "Totaal (" + current->country + ")"; }, nullptr), "",
                        at(cell(x, 3, 2), 80))
              .right()
              .bold(),
          report::total(report::Aggregate::Sum, amount, "@n-14.2", at(cell(x, 5), 80)).right().bold().reset_on_group("LAND"),
      });
  // The outer group comes first, with the customers nested inside it.
  r.groups.push_back(report::group("LAND", bind([current] { return current->country; }, nullptr),
                                   std::move(country_header), std::move(country_footer)));
  // The key joins country and customer, as in "BE/120", so the customer group also breaks when
  // only the country changes. Its header is empty with height 0; the group exists for its
  // subtotal.
  r.groups.push_back(report::group("RELATIE",
                                   bind([current] { return current->country + "/" + std::to_string(current->customer); },
                                        nullptr),
                                   report::band("", 0, {}), std::move(customer_footer)));
  // The loop adds up the grand total itself, and the closing band reads it through the binding
  // when it is printed.
  auto grand = std::make_shared<Decimal>(0);
  auto booked_3b = std::make_shared<Decimal>(booked);
  report::Band closing = report::band(
      "TOTAALGENERAAL", 700,
      {
          report::line(x[5] + inset, 40, x[6] - inset, 40),
          report::text("Totaal generaal", at(cell(x, 3, 2), 100)).right().bold(),
          report::value(bind(*grand), "@n-17.2", at(cell(x, 5), 100)).right().bold(),
          report::text("In deze boekingsperiode heeft u geboekt op rubriek 3b:", at(cell(x, 0, 5), 420)),
          report::value(bind(*booked_3b), "@n-13.2", at(cell(x, 5), 420)).right(),
      });
  // Keeps this band from printing along with the rows, although it stands in the same list as the
  // detail band; it appears when asked for by name at the end.
  closing.on_request();
  r.bands.push_back(std::move(closing));
  r.footer = report::band("FOOTER", 320,
                          {
                              report::line(0, 60, width, 60),
                              report::value(bind((*texts)[3]), "", {0, 120, width, 0}).size(8).right(),
                          });

  ovlogic::run_window({}, Ovtrade::settings(), [&](const ui::Call&) {
    report::PrintJob job(r, report::Output{.to = report::Destination::Preview, .settings = Ovtrade::settings()});
    if (!job.open()) return ui::Response::Cancelled;
    (*texts)[0] = Ovlogic::GETBASISID(0);
    (*texts)[1] = icl_date(rt::today());
    (*texts)[2] = rt::format("@t1", Decimal(static_cast<long long>(rt::clock_time())));
    (*texts)[3] = Ovlogic::GETPRINTSTRINGREPORTFOOTER() + "   " + rt::rtrimmed(GLO::AANGEVERNAAM.get());
    // With -1 and an empty country the first invoice counts as a new customer and shows its name.
    std::int32_t previous = -1;
    std::string previous_country;
    {
      // The enclosing block limits the progress display to the row loop, so it is gone before the
      // totals are printed and the job is finished.
      rt::ui::WorkProgress progress("Afdrukken ICP", rt::ui::WorkProgress::Cancellable{
                                                         .tip = "Afdrukken annuleren", .status = {},
                                                         .percent_suffix = "% Voltooid"});
      std::int64_t done = 0;
      for (const IclInvoice& l : lines) {
        *current = l;
        // A customer's name, place and VAT number stand on its first invoice only.
        *show_customer = l.customer != previous || l.country != previous_country;
        previous = l.customer;
        previous_country = l.country;
        *grand += l.amount;
        // The current invoice, the customer switch and the grand total must be up to date before
        // this call, as the bands fetch their values through the bindings.
        job.row();
        progress.report(++done, static_cast<std::int64_t>(lines.size()));
        // Stopping here skips the totals, so no grand total over part of the invoices is printed.
        if (progress.cancelled()) {
          job.cancel();
          return ui::Response::Cancelled;
        }
      }
    }
    // No further row comes to close the last customer and country, so their totals are called for
    // here, before the grand total goes below them.
    job.end_groups();
    job.print("TOTAALGENERAAL");
    return job.finish() == report::Outcome::Printed ? ui::Response::Completed : ui::Response::Cancelled;
  });
}

// ---- The invoice list as a sheet ---------------------------------------------------------

void icl_sheet(const std::vector<IclInvoice>& lines, const Decimal& booked) {
  using namespace Ovlogic;
  constexpr std::int32_t ole = 1;
  EXCELWERKBLAD(ole, 1, 1);
  const std::string currency = rt::rtrimmed(GLO::ADMINMUNT.get());
  const struct {
    std::string title;
    int width;
    const char* format;
  } columns[] = {{"Afnemer", 8, ""},        {"Naam", 30, "@"},       {"Adres", 30, "@"},
                 {"Postcode + Plaats", 30, "@"}, {"Land", 5, "@"},     {"BTW-nummer", 16, "@"},
                 {"Factuur", 10, ""},       {"Datum", 10, ""},       {"Bedrag in " + currency, 10, "#.##0,00"},
                 {"Valuta", 6, "@"},        {"Koers", 8, ""},        {"Bedrag in VV", 10, "#.##0,00"}};
  for (int c = 0; c < 12; ++c) EXCELKOLOM(ole, c + 1, columns[c].title, columns[c].width, columns[c].format);
  EXCELRIJVET(ole, 1);
  // Row 1 holds the headings, so the first invoice goes to row 2 and `row - 1` is the number of
  // invoices handled.
  std::int32_t row = 1;
  ui::WorkProgress progress("Exporteren naar Microsoft Excel", "");
  for (const IclInvoice& l : lines) {
    ++row;
    progress.report(row - 1, static_cast<std::int64_t>(lines.size()));
    EXCELCEL(ole, row, 1, std::to_string(l.customer));
    EXCELCEL(ole, row, 2, l.name);
    EXCELCEL(ole, row, 3, l.street);
    // Without a postcode the place stands alone, with no blank before it.
    EXCELCEL(ole, row, 4, l.postcode.empty() ? l.place : l.postcode + " " + l.place);
    EXCELCEL(ole, row, 5, l.country);
    EXCELCEL(ole, row, 6, l.vat_number);
    EXCELCEL(ole, row, 7, std::to_string(l.invoice));
    EXCELCEL(ole, row, 8, std::to_string(l.date), "D");
    EXCELCEL(ole, row, 10, l.currency);
    // Column 9 is in the administration's currency for every invoice. Only a foreign invoice also
    // shows its rate and its original total; for the others columns 11 and 12 stay empty.
    if (l.foreign) {
      EXCELCEL(ole, row, 9, l.amount.to_string(), "D2b");
      EXCELCEL(ole, row, 11, l.rate.to_string(), "D6b");
      EXCELCEL(ole, row, 12, l.total.to_string(), "D2b");
    } else {
      EXCELCEL(ole, row, 9, l.total.to_string(), "D2b");
    }
  }
  // Kept before `row` moves on to the total line, so that the sum does not include its own cell.
  // Three invoices fill rows 2 to 4, and row 5 gets =SOM(I2:I4).
  const std::int32_t last = row;
  ++row;
  EXCELCEL(ole, row, 2, "In deze boekingsperiode heeft u geboekt op rubriek 3b: " + icl_amount(booked, "@n-13.2"), "A");
  EXCELCEL(ole, row, 8, "Totaal", "A");
  EXCELCEL(ole, row, 9, Formula("=SOM(I2:I" + std::to_string(last) + ")"));
  EXCELWERKBLAD(ole, 255, row);
}

// ---- The options window ------------------------------------------------------------------

struct IclChoice {
  // A date of 0 means that the field is empty, which the check before the report refuses.
  rt::DateNum from = 0, to = 0;
  std::int32_t intrastat = 0;
};

}  // namespace

// The choices live in one shared object that the fields and the callbacks all hold, so they
// outlast this function. The period starts out as the month before the booking date.
rt::ui::PrintOptionsDecl icl_options() {
  using ui::bind;
  auto o = std::make_shared<IclChoice>();
  const ovtrade::Period p = ovtrade::previous_month(GLO::BOEKINGSDATUM.load());
  o->from = p.from;
  o->to = p.to;
  ui::PrintOptionsDecl d;
  d.procedure = "PresetICL";
  d.caption = "Intracommunautaire leveringen en diensten (ICP)";
  d.keep_position = true;
  d.options_before = {
      ui::row({ui::image("?EU", "Icons\\flag_blue.ico"),
               ui::group("", {ui::string("?Uitleg1", "Dit overzicht toont uw leveringen en diensten (prestaties) aan"),
                              ui::string("?Uitleg2", "afnemers binnen de europese unie. Deze gegevens kunt u"),
                              ui::string("?Uitleg3", "gebruiken voor uw aangifte intracommunautaire prestaties (ICP).")})}),
      ui::row({ui::prompt("Tijdvak:", "?LOC:Van:Prompt"), ui::entry("?LOC:Van", bind(o->from), "@d6-").width(60)}),
      ui::row({ui::prompt("t/m:", "?LOC:Tot:Prompt"), ui::entry("?LOC:Tot", bind(o->to), "@d6-").width(60)}),
  };
  d.options = {ui::check("?LOC:Intrastat", "Intrastat", bind(o->intrastat))};
  // Leaving the sheet output clears the tick as well as disabling the box, so a user who returns
  // to the sheet finds it unticked.
  d.on_output = [o](ui::Window& w, std::string_view output) {
    // The export per article is a sheet only.
    if (output != ui::output_sheet) o->intrastat = 0;
    w.enable(w.id_of("?LOC:Intrastat"), output == ui::output_sheet);
  };
  // Filling in a start date moves the end to the last day of that month: 15 March gives 31 March.
  // For a longer period the end date must therefore be entered after the start date.
  d.on_accepted = [o](ui::Window& w, std::string_view control, std::string_view) {
    if (control == "?LOC:Van" && o->from != 0) {
      o->to = rt::last_day_of_month(o->from);
      w.display();
    }
  };
  // Returning false holds the report back. Equal dates are accepted and give a period of one day.
  d.before_report = [o](ui::Window&, std::string_view) {
    if (o->from == 0 || o->to == 0 || o->to < o->from) {
      ovlogic::tell({.title = "Ongeldige invoer", .text = "U heeft geen geldig tijdvak opgegeven.",
                     .icon = rt::MessageIcon::Stop});
      return false;
    }
    return true;
  };
  // The output decides first and the tick second, so the article export can be reached only by way
  // of the sheet.
  d.report = [o](std::string_view output) {
    if (output != ui::output_sheet) ReportICL(o->from, o->to);
    else if (o->intrastat != 0) ExcelICLartikel(o->from, o->to);
    else ExcelICL(o->from, o->to);
  };
  return d;
}

}  // namespace ovtrade::statistics

void PresetICL() { ovlogic::run_print_options(ovtrade::statistics::icl_options(), Ovtrade::settings()); }

// The tables are held open only inside the inner block, so none is kept open by this guard while a
// message or the preview waits for the user. If opening fails, `read` stays false and the user
// gets the message about unreadable invoices.
void ReportICL(rt::DateNum from, rt::DateNum to) {
  using namespace ovtrade::statistics;
  std::vector<IclInvoice> lines;
  bool read = false;
  {
    const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::RELATIE, Access::LAND}, {.report = false, .keep_position = true});
    read = use && icl_invoices(from, to, lines);
  }
  const auto run = icl_start(from, to, !lines.empty(), read);
  if (run) icl_print(from, to, lines, run->booked);
}

// Reads and checks exactly as the printed listing does, so both show the same invoices in the same
// order for a given period.
void ExcelICL(rt::DateNum from, rt::DateNum to) {
  using namespace ovtrade::statistics;
  std::vector<IclInvoice> lines;
  bool read = false;
  {
    const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::RELATIE, Access::LAND}, {.report = false, .keep_position = true});
    read = use && icl_invoices(from, to, lines);
  }
  const auto run = icl_start(from, to, !lines.empty(), read);
  if (run) icl_sheet(lines, run->booked);
}

// Gives its own messages instead of going through icl_start, because this sheet does not show the
// 3b balance and should not fail on an unreadable ledger.
void ExcelICLartikel(rt::DateNum from, rt::DateNum to) {
  using namespace ovtrade::statistics;
  std::vector<ovtrade::EuArticle> rows;
  bool read = false;
  {
    const rt::OpenGuard use({Access::REGEL, Access::VERKOOPFACTUUR, Access::RELATIE, Access::LAND},
                            {.report = false, .keep_position = true});
    read = use && icl_articles(from, to, rows);
  }
  if (!read) {
    ovlogic::tell({.title = "Fout", .text = "Er is een fout opgetreden. De facturen kunnen niet worden gelezen.",
                   .icon = rt::MessageIcon::Stop});
    return;
  }
  if (rows.empty()) {
    ovlogic::tell({.title = "Geen items", .text = "Er zijn geen gegevens gevonden voor verwerking.",
                   .icon = rt::MessageIcon::Exclamation});
    return;
  }
  ovtrade::eu_article_sheet(rows, ovtrade::EuArticleColumns{.relation_title = "Afnemer", .country_width = 8,
                                                            .relation_width = 8});
}
