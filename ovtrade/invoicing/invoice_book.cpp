/*
 * Prints the invoice book, or writes it to a sheet. The options window passes its period and
 * optional customer to report_invoice_book, which creates one shared Book per run. arrange turns
 * the Book's settings into filters on the view. take_invoice then runs on each row: it fills the
 * row fields that the columns and cells read, and adds to the running totals and VAT entries. The
 * closing bands print those totals, so they are right only after the last row. Much of the data
 * passes through the global record buffers (VKF, REL, VAL), which must still hold the current row
 * when take_invoice and the cells read them.
 */
#include "ovtrade/invoicing/invoice_book.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/party.h"
#include "ovlogic/report_customer.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/invoicing/invoice_list_sorts.h"
#include "ovtrade/invoicing/to_invoice_report.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::invoicing {

namespace invoice_book_detail {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// The sheet gets the plain decimal text and leaves the layout to the cell's format; the printed
// VAT columns go through amount_text instead.
std::string figure(const Decimal& d) { return d.to_string(); }

// What the report keeps while it reads.
struct Book {
  // Both days belong to the period: arrange filters with Ge and Le.
  rt::DateNum from = 0, to = 0;
  // 0 means all customers; arrange then sets no filter on RELATIE.
  std::int32_t customer = 0;
  // The relation whose rows also show the name at the delivery address; 0 switches that off.
  std::int32_t one_time_debtor = 0;
  // From here to foreign_amount the fields hold one row and are overwritten by take_invoice for
  // the next.
  bool foreign = false;
  std::string name, sign;
  Decimal exclusive, vat, inclusive, foreign_amount;
  // Running sums over the rows read so far, in the administration's currency; they are not reset
  // within a run.
  Decimal total_exclusive, total_vat, total_inclusive;
  // In the order in which the entries were first met; vat_lines sorts a copy for print.
  std::vector<VatEntry> entries;
};

// A blank currency counts as the administration's own. The comparison ignores case and trailing
// blanks, so a code that differs only in those is not converted.
bool foreign_invoice() {
  const std::string_view code = rt::rtrim(VKF.VALUTA.str());
  return !code.empty() && rt::collate_nocase(code, rt::rtrimmed(GLO::ADMINVALUTA.get())) != 0;
}

// At the invoice's own rate, never the currency's rate of today.
Decimal at_invoice_rate(const Decimal& amount) {
  // The rate record is built by hand from the invoice's own code and KOERS, so the currency table
  // is not consulted here. base can be fixed at false because callers come here only once the
  // invoice is known to be foreign.
  return ovlogic::to_base(amount, ovlogic::CurrencyRate{.code = rt::rtrimmed(VKF.VALUTA), .rate = VKF.KOERS.value(),
                                                        .rounding = Decimal(0), .base = false});
}

// Finds the address by relation and number together, from the current invoice, and gives an empty
// string when there is no such record. It overwrites the AFL buffer.
std::string delivery_name() {
  AFL.clear();
  AFL.RELATIE = VKF.RELATIE.value();
  AFL.NUMMER = VKF.AFLEVERADRES.value();
  const bool found = Access::AFLEVERADRES->try_fetch(AFL.RelatieKey) == rt::data::Status::Ok;
  return found ? std::string(rt::rtrim(AFL.NAAM.str())) : std::string();
}

// Adds the current invoice's VAT rows to the breakdown. It starts at the first key of this invoice
// and stops at the first row of another invoice or at a failed read. take_invoice must have set
// b.foreign before the call.
void read_vat(Book& b) {
  rt::FileManager& file = *Access::VERKOOPFACTUURBTW;
  const std::int32_t id = VKF.ID.value();
  VKB.clear();
  VKB.FACTUUR = id;
  file.set_from(VKB.FactuurKey);
  while (file.try_next() == rt::data::Status::Ok && VKB.FACTUUR.value() == id) {
    VatEntry e{.code = static_cast<std::uint8_t>(VKB.BTWCODE.value()), .percentage = VKB.PERCENTAGE.value(),
               .turnover = VKB.BEDRAG.value(), .vat = VKB.BEDRAGBTW.value()};
    // Converted before merging, so an entry that collects both home and foreign invoices holds one
    // currency throughout.
    if (b.foreign) {
      e.turnover = at_invoice_rate(e.turnover);
      e.vat = at_invoice_rate(e.vat);
    }
    add_vat(b.entries, e);
  }
}

// Works out one row and adds it to the totals. The foreign flag comes first, as both the amounts
// and read_vat depend on it.
void take_invoice(Book& b) {
  b.foreign = foreign_invoice();
  if (b.foreign) {
    b.exclusive = at_invoice_rate(VKF.TOTAALEXCLUSIEF.value());
    b.inclusive = at_invoice_rate(VKF.TOTAALINCLUSIEF.value());
    b.foreign_amount = VKF.TOTAALINCLUSIEF.value();
    b.sign = rt::rtrimmed(VAL.MUNT);
  } else {
    b.exclusive = VKF.TOTAALEXCLUSIEF.value();
    b.inclusive = VKF.TOTAALINCLUSIEF.value();
    // Reset explicitly because the Book outlives the row: otherwise a home invoice after a foreign
    // one would still show the earlier amount and sign.
    b.foreign_amount = Decimal(0);
    b.sign.clear();
  }
  b.name = std::string(rt::rtrim(REL.NAAM.str()));
  if (b.one_time_debtor != 0 && VKF.RELATIE.value() == b.one_time_debtor) b.name += " (" + delivery_name() + ")";
  // Taken as the difference of the two amounts already in base currency, so the row always adds
  // up: 121.00 including and 100.00 excluding give 21.00. The VAT rows feed only the breakdown,
  // not this figure.
  b.vat = b.inclusive - b.exclusive;
  b.total_exclusive += b.exclusive;
  b.total_vat += b.vat;
  b.total_inclusive += b.inclusive;
  read_vat(b);
}

// The numbered invoices of the period as a range on the date's key, in the order of their
// numbers within a day.
void arrange(rt::View& view, const Book& b) {
  // The joins bring in the records behind VAL.MUNT, REL.NAAM and REL.BTWREGNR, which take_invoice
  // and the sheet cells read from the buffers.
  view.join(*Access::VALUTA, VAL.CodeKey, {"VALUTA"});
  view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
  view.join(*Access::BETALINGSCONDITIE, BTC.CodeKey, {"BETALINGSCONDITIE"});
  view.order(Access::VERKOOPFACTUUR->def().find_key(invoice_book_sort()));
  view.filter(0, "DATUM", Op::Ge, std::int64_t{b.from});
  view.filter(0, "DATUM", Op::Le, std::int64_t{b.to});
  // An invoice that has no number yet holds 0, as a fresh copy does, and stays out of the book.
  view.filter(0, "NUMMER", Op::Gt, std::int64_t{0});
  if (b.customer != 0) view.filter(0, "RELATIE", Op::Eq, std::int64_t{b.customer});
}

// The VAT breakdown's column, one line per entry, sorted by code and percentage.
std::string vat_lines(const Book& b, const std::function<std::string(const VatEntry&)>& cell) {
  // A copy, because the Book is const here. Every column of the breakdown sorts by the same rule,
  // so the entries come in the same order in each. add_vat keeps the pairs of code and percentage
  // unique, which leaves no ties to be ordered at random.
  std::vector<VatEntry> sorted = b.entries;
  std::sort(sorted.begin(), sorted.end(), [](const VatEntry& l, const VatEntry& r) {
    // Code 1 at 19% comes before code 1 at 21%, and both come before code 2 at 9%.
    return l.code != r.code ? l.code < r.code : l.percentage < r.percentage;
  });
  std::string out;
  for (const VatEntry& e : sorted) {
    if (!out.empty()) out += '\n';
    out += cell(e);
  }
  return out;
}

// Looks the code up when the band is printed, through the BTW buffer; an unknown code gives an
// empty string.
std::string vat_description(std::uint8_t code) {
  BTW.clear();
  BTW.CODE = code;
  return Access::BTWCODE->try_fetch(BTW.CodeKey) == rt::data::Status::Ok ? std::string(rt::rtrim(BTW.OMSCHRIJVING.str()))
                                                                         : std::string();
}

// The picture pads its text to a fixed width. The blanks are cut off here because the field that
// shows the lines does the right alignment itself. The picture is parsed once and kept for later
// calls.
std::string amount_text(const Decimal& d) {
  static const rt::Picture picture = *rt::Picture::parse("@n-14`2");
  const std::string text = picture.format(d);
  return std::string(rt::rtrim(text)).substr(std::min(text.find_first_not_of(' '), text.size()));
}

// As amount_text, with a narrower picture; the caller adds the percent sign.
std::string percentage_text(const Decimal& d) {
  static const rt::Picture picture = *rt::Picture::parse("@n-7`2");
  const std::string text = picture.format(d);
  return std::string(rt::rtrim(text)).substr(std::min(text.find_first_not_of(' '), text.size()));
}

// Describes the report without reading any data. The columns bind to the Book's own fields, so
// take_invoice must write into this same object for each row. The callbacks hold a share of it
// because they run after this function has returned.
ovlogic::TableReport report(const std::shared_ptr<Book>& book) {
  using rt::report::mm;
  using ui::bind;
  std::shared_ptr<Book> r = book;
  ovlogic::TableReport t;
  t.procedure = "ReportVerkoopFacturen";
  t.access = Access::VERKOOPFACTUUR;
  t.relate = Relate::VERKOOPFACTUUR;
  t.plural = "facturenboek";
  t.title = "Facturenboek";
  t.order = &VKF.DatumKey;
  t.arrange = [r](rt::View& view) { arrange(view, *r); };
  t.on_row = [r] { take_invoice(*r); };
  t.header_lines = {[r] {
    static const rt::Picture picture = *rt::Picture::parse("@d06-");
    return "Tijdvak: " + picture.format_date(r->from) + " t/m " + picture.format_date(r->to);
  }};
  const ui::Align right = ui::Align::Right;
  // Column widths in millimetres, 180 together. x holds the ten column edges: x[4] is the left
  // edge of the turnover excluding VAT and x[7] the right edge of the turnover including VAT, so
  // the rules of the closing bands span the three amount columns. A column added or moved shifts
  // those indexes and the cell numbers in the bands.
  const std::vector<int> widths = {14, 19, 15, 40, 22, 18, 27, 4, 21};
  std::vector<int> x = {0};
  for (int w : widths) x.push_back(x.back() + mm(w));
  t.columns = {
      {.title = "Factuur", .value = bind(VKF.NUMMER), .picture = "@n_8", .width = mm(widths[0])},
      {.title = "Datum", .value = bind(VKF.DATUM), .picture = "@d06-b", .width = mm(widths[1])},
      {.title = "Debiteur", .value = bind(VKF.RELATIE), .picture = "@n_8", .width = mm(widths[2])},
      {.title = "Naam", .value = bind(r->name), .width = mm(widths[3])},
      {.title = "Omzet ex.BTW", .value = bind(r->exclusive), .picture = "@n-14`2", .width = mm(widths[4]), .align = right},
      {.title = "BTW", .value = bind(r->vat), .picture = "@n-12`2b", .width = mm(widths[5]), .align = right},
      {.title = "Omzet incl.BTW", .value = bind(r->inclusive), .picture = "@n-14`2", .width = mm(widths[6]), .align = right},
      {.title = "", .value = bind(r->sign), .width = mm(widths[7]), .align = right},
      {.title = "Vreemde valuta", .value = bind(r->foreign_amount), .picture = "@n-14`2b", .width = mm(widths[8]),
       .align = right},
  };
  // Wraps a cell so that it stays empty for an invoice in the administration's currency, instead
  // of showing a zero or a rate.
  const auto foreign_only = [r](std::function<std::string()> f) {
    return [r, f = std::move(f)] { return r->foreign ? f() : std::string(); };
  };
  t.sheet = {
      {.title = "Factuur", .width = 10, .format = "@", .value = [] { return std::to_string(VKF.NUMMER.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return std::to_string(static_cast<rt::DateNum>(VKF.DATUM)); }, .cell_format = "D"},
      {.title = "Debiteur", .width = 10, .value = [] { return std::to_string(VKF.RELATIE.value()); }},
      {.title = "Naam", .width = 40, .format = "@", .value = [r] { return r->name; }},
      {.title = "", .width = 2, .value = [] { return rt::rtrimmed(GLO::ADMINMUNT.get()); }},
      {.title = "Omzet ex.BTW", .width = 15, .format = "#.##0,00", .value = [r] { return figure(r->exclusive); },
       .cell_format = "D2"},
      {.title = "BTW", .width = 13, .format = "#.##0,00", .value = [r] { return figure(r->vat); }, .cell_format = "D2b"},
      {.title = "Omzet incl.BTW", .width = 15, .format = "#.##0,00", .value = [r] { return figure(r->inclusive); },
       .cell_format = "D2"},
      {.title = "", .width = 2, .value = foreign_only([r] { return r->sign; })},
      {.title = "Vreemde valuta", .width = 15, .format = "#.##0,00",
       .value = foreign_only([r] { return figure(r->foreign_amount); }), .cell_format = "D2"},
      {.title = "Koers", .width = 10, .format = "#.##0,000000",
       .value = foreign_only([] { return figure(VKF.KOERS.value()); }), .cell_format = "D6b"},
      {.title = "BTW nummer", .width = 15, .format = "@", .value = [] { return rt::rtrimmed(REL.BTWREGNR); }},
  };
  // Columns count from 1: 4 is Naam, 5 the currency sign, and 6 to 8 the three amounts in base
  // currency. The foreign amounts in column 10 get no sum, as they can be in different currencies.
  // A column inserted before the eighth means renumbering here.
  t.sheet_totals = {{.column = 4, .text = [] { return std::string("Totaal"); }},
                    {.column = 5, .text = [] { return rt::rtrimmed(GLO::ADMINMUNT.get()); }},
                    {.column = 6, .sum = true},
                    {.column = 7, .sum = true},
                    {.column = 8, .sum = true}};
  t.shape = [r, x](rt::report::Report& page) {
    using namespace rt::report;
    // Nine columns of figures across a portrait page.
    page.font.size = 9;
    const auto base_sign = [] { return rt::rtrimmed(GLO::ADMINMUNT.get()); };
    // The period's totals, then the VAT breakdown with its totals where it has more than
    // one entry.
    Band totals = band("TOTAAL", 200, {
        line(x[4], 30, x[7], 30),
        value(bind(r->total_exclusive), "@n-14`2", at(cell(x, 4), 60)).right().bold(),
        value(bind(r->total_vat), "@n-12`2b", at(cell(x, 5), 60)).right().bold(),
        value(bind(r->total_inclusive), "@n-14`2", at(cell(x, 6), 60)).right().bold(),
        value(bind(base_sign, nullptr), "", at(cell(x, 7), 60)).right().bold(),
    });
    // Makes one text value out of a whole VAT column: f gives the text of one entry and vat_lines
    // stacks them. It is evaluated when the band prints, after the rows have been read.
    const auto column = [r](std::function<std::string(const VatEntry&)> f) {
      return bind([r, f = std::move(f)] { return vat_lines(*r, f); }, nullptr);
    };
    Band spec = band("BTWSPECIFICATIE", 420, {
        text("BTW specificatie", at(cell(x, 0, 2), 60)).bold(),
        text("Percentage", at(cell(x, 3), 60)).right().bold(),
        text("Exclusief BTW", at(cell(x, 4), 60)).right().bold(),
        text("BTW", at(cell(x, 5), 60)).right().bold(),
        text("Inclusief BTW", at(cell(x, 6), 60)).right().bold(),
        value(column([](const VatEntry& e) { return std::to_string(e.code); }), "", at(cell(x, 0), 240)).wrapping(),
        value(column([](const VatEntry& e) { return vat_description(e.code); }), "", at(cell(x, 1, 2), 240)).wrapping(),
        value(column([](const VatEntry& e) { return percentage_text(e.percentage) + "%"; }), "", at(cell(x, 3), 240))
            .right()
            .wrapping(),
        value(column([](const VatEntry& e) { return amount_text(e.turnover); }), "", at(cell(x, 4), 240)).right().wrapping(),
        value(column([](const VatEntry& e) { return amount_text(e.vat); }), "", at(cell(x, 5), 240)).right().wrapping(),
        value(column([](const VatEntry& e) { return amount_text(e.turnover + e.vat); }), "", at(cell(x, 6), 240))
            .right()
            .wrapping(),
    });
    // 0 sums the turnover, 1 the VAT, and any other value both together. Entries of 100.00 with
    // 21.00 and 50.00 with 4.50 give 150.00, 25.50 and 175.50.
    const auto sum = [r](int which) {
      return bind(
          [r, which] {
            Decimal total(0);
            for (const VatEntry& e : r->entries)
              total += which == 0 ? e.turnover : which == 1 ? e.vat : e.turnover + e.vat;
            return amount_text(total);
          },
          nullptr);
    };
    Band vat_totals = band("BTWTOTAAL", 200, {
        line(x[4], 30, x[7], 30),
        value(bind(base_sign, nullptr), "", at(cell(x, 3), 60)).right().bold(),
        value(sum(0), "", at(cell(x, 4), 60)).right().bold(),
        value(sum(1), "", at(cell(x, 5), 60)).right().bold(),
        value(sum(2), "", at(cell(x, 6), 60)).right().bold(),
    });
    // With a single entry the totals would only repeat the line above them.
    vat_totals.only_when([r] { return r->entries.size() > 1; });
    // The closing bands are the footers of groups over the whole run, printed in this order.
    const auto whole = [] { return bind([] { return std::string("1"); }, nullptr); };
    // The group key is the constant "1", so no row ever changes it and the footers wait until the
    // run has ended. The header bands are empty.
    page.groups.push_back(group("BTWTOTAAL", whole(), band("", 0, {}), std::move(vat_totals)));
    page.groups.push_back(group("BTW", whole(), band("", 0, {}), std::move(spec)));
    page.groups.push_back(group("ALLES", whole(), band("", 0, {}), std::move(totals)));
  };
  return t;
}

// The period as the options window holds it, shared by the entry fields and the callbacks.
struct Period {
  rt::DateNum from = 0, to = 0;
};

}  // namespace invoice_book_detail

// Both code and percentage must match exactly, so a code whose rate changed within the period gets
// two entries. Turnover 100.00 with VAT 21.00 and then 50.00 with 10.50, both code 1 at 21%,
// become one entry of 150.00 and 31.50.
void add_vat(std::vector<VatEntry>& entries, const VatEntry& e) {
  for (VatEntry& have : entries)
    if (have.code == e.code && have.percentage == e.percentage) {
      have.turnover += e.turnover;
      have.vat += e.vat;
      return;
    }
  entries.push_back(e);
}

// Steps back one day from the first of the month, which also handles short months and the turn of
// the year: 31 March goes to 1 March, then the last of February, then 1 February; a day in January
// ends at 1 December.
rt::DateNum first_of_previous_month(rt::DateNum booking) {
  return rt::first_day_of_month(rt::first_day_of_month(booking) - 1);
}

rt::DateNum last_of_month(rt::DateNum day) { return rt::last_day_of_month(day); }

rt::ui::PrintOptionsDecl invoice_book_options() {
  using namespace invoice_book_detail;
  // c and p are shared pointers because the window's callbacks outlive this function; each
  // callback keeps what it uses alive.
  auto c = std::make_shared<ovlogic::ReportCustomer>();
  auto p = std::make_shared<Period>();
  p->from = first_of_previous_month(GLO::BOEKINGSDATUM.load());
  p->to = last_of_month(p->from);
  rt::ui::PrintOptionsDecl d;
  d.procedure = "PresetVerkoopFacturen";
  d.plural = "facturenboek";
  d.caption = "Facturenboek afdrukken";
  d.keep_position = true;
  d.options_before = {rt::ui::row({rt::ui::prompt("Tijdvak:"),
                                   rt::ui::entry("?LOC:Van", rt::ui::bind(p->from), "@d06-").width(60),
                                   rt::ui::prompt("t/m:"),
                                   rt::ui::entry("?LOC:Tot", rt::ui::bind(p->to), "@d06-").width(60)})};
  d.options = ovlogic::customer_option(*c, "Facturen van slechts één klant afdrukken");
  d.before_show = [c](rt::ui::Window& w) { ovlogic::show_customer_option(w, *c); };
  // Only a changed start moves the end, so an end entered afterwards stands until the start
  // changes again. A start of 10 April sets the end to 30 April; an emptied start leaves it alone.
  d.on_accepted = [c, p](rt::ui::Window& w, std::string_view control, std::string_view) {
    // A new start of the period takes the rest of its month.
    if (control == "?LOC:Van" && p->from != 0) p->to = last_of_month(p->from);
    ovlogic::customer_option_accepted(w, *c, control, look_up_debtor);
  };
  // The customer number counts only while the option is on. A number left in the field with the
  // option off is passed as 0, for all customers.
  d.report = [c, p](std::string_view output) {
    report_invoice_book(p->from, p->to, c->only_one != 0 ? c->number : 0, output);
  };
  return d;
}

// Makes a fresh Book for each run, so totals and VAT entries start empty.
void report_invoice_book(rt::DateNum from, rt::DateNum to, std::int32_t customer, std::string_view output) {
  using namespace invoice_book_detail;
  auto b = std::make_shared<Book>();
  b->from = from;
  b->to = to;
  b->customer = customer;
  b->one_time_debtor = static_cast<std::int32_t>(ovlogic::passing_relation(GLO::ADMIN.load()));
  // These tables are not part of the view but are read row by row or in the closing bands, so the
  // guard has to live until run_report returns. If they cannot be opened, nothing is printed.
  const rt::OpenGuard tables({Access::BTWCODE, Access::VERKOOPFACTUURBTW, Access::AFLEVERADRES});
  if (!tables) return;
  ovlogic::run_report(report(b), output, Ovtrade::settings());
}

}  // namespace ovtrade::invoicing

void PresetVerkoopFacturen() {
  ovlogic::run_print_options(ovtrade::invoicing::invoice_book_options(), Ovtrade::settings());
}

// Runs the report directly, without the options window; a customer of 0 takes all customers.
void ReportVerkoopFacturen(rt::DateNum from, rt::DateNum to, std::int32_t customer, std::string_view output) {
  ovtrade::invoicing::report_invoice_book(from, to, customer, output);
}
