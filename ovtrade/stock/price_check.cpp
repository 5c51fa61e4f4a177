/*
 * Lists the articles in stock with their purchase cost, warehouse price, sales price and margin,
 * on paper or as a sheet. The options window gathers the choices and passes them to
 * ReportControleMagazijnprijs, which opens the tables, settles the currency rate and runs the
 * report. For each article the callbacks read the ART buffer and write the figures into one shared
 * PriceCheckState, from which columns and sheet take their values. Purchase cost and warehouse
 * price are in the base currency; the sales price stays in the chosen currency and is converted
 * only for the margin. The lookups work through global record buffers, so their order matters.
 */
#include "ovtrade/stock/price_check.h"

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/money.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/page.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::stock {

namespace {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// What the options window edits. one_group serves the group choice only; the report gets the group
// number that chosen_group returns.
struct PriceCheckOptions {
  PriceCheckRun run;
  std::uint8_t one_group = 0;
};

// Holds the figures of one line at a time. The columns bind to the members of f, so a new line
// must overwrite them in place in this same object.
struct PriceCheckState {
  PriceCheckRun run;
  Decimal rate{1};
  std::string sign;
  PriceCheckFigures f;
};

// The currencies by code, for the drop list that sets the run's currency.
std::vector<ui::Choice> currency_choices() {
  std::vector<ui::Choice> out;
  rt::View view(*Access::VALUTA);
  view.fields({&VAL.CODE});
  view.order(&VAL.CodeKey);
  // When the table does not open, the drop list is left without choices.
  if (view.open() != rt::data::Status::Ok) return out;
  // Reads in blocks of 256. With 600 currencies the blocks are 256, 256 and 88, and the short one
  // ends the loop; with exactly 512 a third read is needed, which brings no rows and ends it.
  for (rt::data::Status st = view.first(256); st == rt::data::Status::Ok && view.size() > 0;) {
    for (int i = 0; i < view.size(); ++i) {
      // Trimmed because the code is both the text shown and the value stored, and the run's
      // currency is trimmed as well.
      const std::string code = rt::rtrimmed(static_cast<const VALUTA&>(view.row(i)).CODE);
      out.push_back({code, code});
    }
    if (view.size() < 256) break;
    st = view.after(view.position(view.size() - 1), 256);
  }
  view.close();
  return out;
}

// The currency a supplier's prices are in: its own, else the administration's (also for a
// supplier that is not there).
std::string supplier_currency(std::int32_t supplier) {
  // Overwrites the REL buffer. A supplier with a blank currency is treated like one that is not
  // found.
  REL.clear();
  REL.NUMMER = supplier;
  if (Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok) {
    const std::string own = rt::rtrimmed(REL.VALUTA);
    if (!own.empty()) return own;
  }
  return rt::rtrimmed(GLO::ADMINVALUTA.get());
}

// One stock unit at the article's default supplier in the base currency: the net price in the
// supplier's currency brought over at its rate and spread over the order ratio, rounded once.
// No supplier, no price row or a currency that cannot be converted: 0.
Decimal purchase_per_stock_unit() {
  const auto supplier = static_cast<std::int32_t>(ART.LEVERANCIER.value());
  if (supplier == 0) return Decimal(0);
  const std::string currency = supplier_currency(supplier);
  const ovlogic::PurchasePrice price =
      ovlogic::unpack_purchase_price(Ovlogic::GETINKOOPPRIJS(supplier, rt::rtrimmed(ART.CODE), currency, 0));
  // The ratio is not part of the unpacked price but is read from the PRI buffer, so it must be
  // taken after the price lookup and before the clear.
  const std::int64_t ratio = PRI.BESTELVERHOUDING.value();
  // The next article must not inherit this one's order ratio.
  PRI.clear();
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(currency);
  // The buffer is already cleared by now, so leaving early here does not carry a ratio over to the
  // next article either.
  if (!rate) return Decimal(0);
  return ovlogic::cost_per_stock_unit(price.price, price.discount, rate->rate, ratio);
}

// The article's sales price row in the run's currency; without one its prices count as 0.
void read_sales_price(PriceCheckState& s) {
  // Asks for the article in exactly the run's currency; a price held only in another currency is
  // not converted but counts as none.
  PRV.clear();
  PRV.ARTIKEL = rt::rtrimmed(ART.CODE);
  PRV.VALUTA = s.run.currency;
  const bool found = Access::PRIJSVERKOOP->try_fetch(PRV.ArtikelKey) == rt::data::Status::Ok;
  s.f.sales = found ? Decimal(PRV.PRIJS.value()) : Decimal(0);
  s.f.advised = found ? Decimal(PRV.ADVIESPRIJS.value()) : Decimal(0);
}

// Whether the article is listed: where only the differences are asked, one whose unit cost at
// its supplier is its warehouse price is not.
bool listed() {
  // Uses the same calculation as the purchase column, so the selection and the printed cost agree.
  // An article without a supplier has cost 0: with a warehouse price of 7.50 it is listed, with 0
  // it is not.
  return purchase_per_stock_unit() != Decimal(ART.MAGAZIJNPRIJS.value());
}

// The article's line from the buffers.
void price_line(PriceCheckState& s) {
  // Starts from empty figures so that nothing of the previous article remains. The margin comes
  // last because it needs the sales and warehouse prices set before it.
  s.f = {};
  s.f.warehouse = Decimal(ART.MAGAZIJNPRIJS.value());
  s.f.purchase = purchase_per_stock_unit();
  read_sales_price(s);
  price_check_margin(s.f, s.rate);
}

// A zero becomes an empty cell in the sheet.
std::string amount(const Decimal& d) { return d.is_zero() ? std::string() : d.to_string(); }

ovlogic::TableReport report_of(const std::shared_ptr<PriceCheckState>& s) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportControleMagazijnprijs";
  t.access = Access::ARTIKEL;
  t.relate = Relate::ARTIKEL;
  t.plural = " in-, verkoop- en magazijnprijs";
  t.title = "Controle magazijnprijs (v.v.p.)";
  const std::string& sort = s->run.sort;
  // Any sort value other than Z, O or G falls back to the order by code.
  const rt::Key* key = sort == "Z"   ? &ART.ZoekKey
                       : sort == "O" ? &ART.OmschrijvingKey
                       : sort == "G" ? &ART.GroepKey
                                     : &ART.CodeKey;
  t.order = key;
  // Sorting by group adds the code as a second order, without regard to case, so that articles
  // within a group come in a fixed order. The order parts take the field number less one.
  t.arrange = [s, key](rt::View& view) {
    if (s->run.sort == "G")
      view.order(std::vector<rt::data::OrderPart>{{.field = ART.GROEP.number() - 1},
                                                  {.field = ART.CODE.number() - 1, .nocase = true}});
    else
      view.order(key);
    // Not equal to 0 lets articles with negative stock through as well. A group of 0 sets no
    // condition, so all groups are read.
    view.filter(0, "VOORRAAD", Op::Ne, std::int64_t{0});
    view.filter(0, "VERVALLEN", Op::Eq, std::int64_t{0});
    if (s->run.group != 0) view.filter(0, "GROEP", Op::Eq, std::int64_t{s->run.group});
  };
  // A row filter and not a view condition, because the cost has to be worked out from other tables
  // for each article.
  if (s->run.differences != 0) t.filter = [] { return listed(); };
  t.on_row = [s] { price_line(*s); };
  ovlogic::stock_report(t);

  const std::string base_sign = rt::rtrimmed(GLO::ADMINMUNT.get());
  const ui::Align right = ui::Align::Right;
  // The margin has no currency in its title; like the purchase cost and the warehouse price it is
  // in the base currency, whatever the sales column shows.
  t.columns = {
      {.title = "Artikel", .value = bind(ART.CODE), .picture = "@s14", .width = mm(26)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .picture = "@s40", .width = mm(62)},
      {.title = "Inkoop in " + base_sign, .value = bind(s->f.purchase), .picture = "@n12`2b", .width = mm(20),
       .align = right},
      {.title = "v.v.p. in " + base_sign, .value = bind(s->f.warehouse), .picture = "@n12`2b", .width = mm(20),
       .align = right},
      {.title = "Verkoop in " + s->sign, .value = bind(s->f.sales), .picture = "@n12`2b", .width = mm(20),
       .align = right},
      {.title = "Marge", .value = bind(s->f.margin), .picture = "@n-12`2b", .width = mm(20), .align = right},
      {.title = "in %", .value = bind(s->f.percentage), .picture = "@n-8`1~%~b", .width = mm(16), .align = right},
  };
  t.header_lines = {
      [s] {
        return "Valuta: " + s->run.currency + "   Koers: " + rt::stripped(rt::format("@n10`6b", s->rate));
      },
      [s] { return ovlogic::group_heading(s->run.group); },
  };

  // The sheet carries one figure the printed report lacks, the advised price, set apart by a
  // narrow untitled column.
  t.sheet = {
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(ART.CODE); }, .cell_format = "A"},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(ART.OMSCHRIJVING); },
       .cell_format = "A"},
      {.title = "Inkoop", .width = 10, .format = "#.##0,00", .value = [s] { return amount(s->f.purchase); },
       .cell_format = "D2b"},
      {.title = "V.V.P.", .width = 10, .format = "#.##0,00", .value = [s] { return amount(s->f.warehouse); },
       .cell_format = "D2b"},
      {.title = "Verkoop", .width = 10, .format = "#.##0,00", .value = [s] { return amount(s->f.sales); },
       .cell_format = "D2b"},
      {.title = "Marge", .width = 10, .format = "#.##0,00", .value = [s] { return amount(s->f.margin); },
       .cell_format = "D2b"},
      {.title = "in %", .width = 6, .format = "#.##0,0", .value = [s] { return amount(s->f.percentage); },
       .cell_format = "D1b"},
      {.width = 2},
      {.title = "Advies", .width = 10, .format = "#.##0,00", .value = [s] { return amount(s->f.advised); },
       .cell_format = "D2b"},
  };
  return t;
}

}  // namespace

// The percentage is taken of the sales price, not of the cost. Sales 25.00 at rate 1.1 is 27.50 in
// the base currency; with a warehouse price of 20.00 the margin is 7.50 and the percentage 27.3.
// Without a sales price the margin is the warehouse price made negative, and the percentage is set
// to 0 to avoid dividing by zero.
void price_check_margin(PriceCheckFigures& f, const Decimal& rate) {
  const Decimal sales_base = (f.sales * rate).round(2);
  f.margin = sales_base - f.warehouse;
  f.percentage = sales_base.is_zero() ? Decimal(0) : (f.margin * Decimal(100) / sales_base).round(1);
}

ovlogic::TableReport price_check_report(const PriceCheckRun& run, const Decimal& rate, const std::string& sign) {
  // On the heap and shared, because the report's callbacks still use it after this function has
  // returned.
  auto s = std::make_shared<PriceCheckState>();
  s->run = run;
  s->rate = rate;
  s->sign = sign;
  return report_of(s);
}

ui::PrintOptionsDecl price_check_options() {
  using ui::bind;
  auto o = std::make_shared<PriceCheckOptions>();
  // The window opens with the administration's own currency chosen.
  o->run.currency = rt::rtrimmed(GLO::ADMINVALUTA.get());

  ui::PrintOptionsDecl d;
  d.procedure = "PresetControleMagazijnprijs";
  d.plural = "controle magazijnprijs";
  d.caption = "Controle magazijnprijs (v.v.p.)";
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::row({ui::prompt("&Valuta:", "?Valuta:Prompt"),
               ui::drop_list("?LOC:Valuta", bind(o->run.currency), "").tip("Selecteer een valutasoort").striped().width(60)}),
      ui::check("?LOC:Verschillen", "Toon alleen verschillen", bind(o->run.differences))
          .tip("Toon alleen artikel waarvan de standaard inkoopprijs afwijkt van de magazijnprijs."),
      ui::row({ui::prompt("Sorteren op:", "?Sorteren:Prompt"),
               ui::drop_list("?LOC:Sortering", bind(o->run.sort), "Code|#C|Zoekcode|#Z|Omschrijving|#O|Groep|#G")
                   .width(80)}),
  };
  d.group = ovlogic::article_group_choice(o->one_group, o->run.group);
  d.group.before = 0;
  d.kept_output = std::string(price_check_key);
  // The drop list is declared without choices; they are read from VALUTA once the window exists,
  // so that table must be open by then.
  d.before_show = [o](ui::Window& w) { w.change(w.id_of("?LOC:Valuta")).choices = currency_choices(); };
  // Copies the group choice, since d is a local that goes out of scope; o is shared, so the values
  // read are those in the window when the report is started.
  d.report = [o, group = d.group](std::string_view output) {
    ReportControleMagazijnprijs(ui::chosen_group(group), o->run.differences, o->run.currency, o->run.sort, output);
  };
  return d;
}

}  // namespace ovtrade::stock

void PresetControleMagazijnprijs() {
  // VALUTA is needed for the drop list and GROEP for the group choice; the guard lasts until the
  // window is closed.
  const rt::OpenGuard tables({Access::GROEP, Access::VALUTA});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::stock::price_check_options(), Ovtrade::settings());
}

void ReportControleMagazijnprijs(std::int16_t group, std::uint8_t differences, std::string_view currency,
                                 std::string_view sort, std::string_view output) {
  // Must stay in place until the report has run, because suppliers, prices and rates are looked up
  // while its rows are read.
  const rt::OpenGuard tables({Access::ARTIKEL, Access::RELATIE, Access::VALUTA, Access::PRIJSINKOOP,
                              Access::PRIJSVERKOOP, Access::PRIJSAFSPRAAK, Access::GROEP});
  if (!tables) return;
  const std::string code = rt::rtrimmed(std::string(currency));
  // Settled once for the whole run. A currency without a rate stops the report with a message,
  // whereas for a supplier's currency it only makes the purchase cost of that article 0.
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(code);
  if (!rate) {
    ovlogic::tell({.title = "Fout", .text = rate.message, .icon = rt::MessageIcon::Stop});
    return;
  }
  std::string sign = rt::rtrimmed(GLO::ADMINMUNT.get());
  // The base currency already has its sign from the administration; only another currency takes
  // one from its VALUTA row.
  if (!rate->base) {
    VAL.clear();
    VAL.CODE = code;
    if (Access::VALUTA->try_fetch(VAL.CodeKey) == rt::data::Status::Ok) sign = rt::rtrimmed(VAL.MUNT);
  }
  const ovtrade::stock::PriceCheckRun run{
      .group = group, .differences = differences, .currency = code, .sort = std::string(sort)};
  ovlogic::run_report(ovtrade::stock::price_check_report(run, rate->rate, sign), output, Ovtrade::settings());
}
