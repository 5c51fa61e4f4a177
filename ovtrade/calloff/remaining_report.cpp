/*
 * Reports, for the contracts with status 2, how much of each line is still to be called off and
 * what that is worth, on paper or as a sheet. An options window settles the customer and the
 * output, arrange sets up the joined and filtered view, and take_line turns each row into the
 * figures kept in one shared Remaining. Columns, sheet cells and the contract bands read that
 * object and the table buffers. The rows must arrive with a contract's lines together, because its
 * total is added up line by line and starts again when the contract number changes.
 */
#include "ovtrade/calloff/remaining_report.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/call_off.h"
#include "ovlogic/money.h"
#include "ovlogic/report_customer.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/text.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::calloff {

// Printed below a contract whose lines together have nothing left to order.
const char* const contract_done =
    "Geheel afroepcontract is  uitgeleverd. Het contract kan naar de historie worden verplaatst.";

namespace remaining_detail {

namespace ui = rt::ui;
using rt::Decimal;
using Op = rt::data::Condition::Op;

// The view's contracts, after the lines (0).
constexpr int table_contract = 1;

// The figures of the row being printed, next to what is carried from one row to the next. It is
// overwritten per row, so whatever reads it must do so before the next take_line.
struct Remaining {
  // 0 stands for every customer.
  std::int32_t customer = 0;
  // Starts at -1, which no contract number is expected to be, so the first row opens a new
  // contract.
  std::int32_t last_contract = -1;
  // The remainder of the lines read so far in this contract; complete only after its last line.
  Decimal contract_rest;
  std::int64_t remaining = 0, called = 0;
  // flag is the current line's; first_flag keeps that of the contract's first line for the header.
  std::string flag, first_flag;
  // value is in the contract's currency, value_base in the administration's own, and stock_value
  // follows the article's stock price.
  Decimal value, value_base, stock_value;
  bool foreign = false, has_stock_price = false;
  // Every contract line's delivered and on order, read once for the whole report.
  std::unordered_map<std::uint16_t, ovlogic::CallOffBalance> balances;
  bool balances_read = false;
};

// An empty currency counts as the administration's own, and upper or lower case makes no
// difference.
bool foreign_contract() {
  const std::string code = rt::rtrimmed(VAC.VALUTA);
  return !code.empty() && rt::collate_nocase(code, rt::rtrimmed(GLO::ADMINVALUTA.get())) != 0;
}

// Expects the view to have filled VAR, VAC, ART and VAL for the row. The order inside matters: the
// remainder first, then the flag, then the start of a new contract, then the total and the values.
void take_line(Remaining& r) {
  const std::int32_t contract = VAC.NUMMER.value();
  // Read at the first row, so a report without rows does not read the balances, and later rows
  // search the map instead of the tables.
  if (!r.balances_read) {
    (void)ovlogic::call_off_balances(r.balances);
    r.balances_read = true;
  }
  // Starts empty, so a line without an entry in the balances is worked out from its contracted
  // quantity alone.
  ovlogic::CallOffBalance b;
  if (const auto found = r.balances.find(static_cast<std::uint16_t>(VAR.ID.value())); found != r.balances.end())
    b = found->second;
  // The contracted quantity comes from the line itself, not from the balances.
  b.contracted = Decimal(VAR.AANTAL.value());
  // Cut to whole units, not rounded: 7.8 still to order counts as 7.
  r.remaining = b.to_order().truncate(0).to_int();
  // Derived from the remainder so that the two add up to the contracted quantity. Of 100 with 7.8
  // to order, 7 remains and 93 shows as called.
  r.called = VAR.AANTAL.value() - r.remaining;
  const rt::DateNum end = static_cast<rt::DateNum>(VAC.DATUMEIND);
  // Marks a line that still has a remainder after the contract has ended. The end date itself is
  // still in time, and an end date of 0 never gives the mark.
  r.flag = r.remaining > 0 && end != 0 && end < rt::today() ? "!" : "";
  // Must come before the addition below; otherwise the first line of a contract would be added to
  // the previous contract's total.
  if (contract != r.last_contract) {
    r.last_contract = contract;
    r.contract_rest = Decimal(0);
    r.first_flag = r.flag;
  }
  r.contract_rest += Decimal(r.remaining);
  // Uses the price and price unit agreed on the contract line, not the article's present ones.
  r.value = remaining_value(Decimal(r.remaining), VAR.PRIJS.value(), VAR.EENHEIDPRIJS.value(),
                            VAR.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0);
  r.foreign = foreign_contract();
  // The rounded value times the rate, rounded to cents again: 100.00 at a rate of 0.85 gives
  // 85.00. A contract in the own currency skips the rate.
  r.value_base = r.foreign ? ovlogic::ROUND(r.value * VAL.KOERS.value(), ovlogic::cent()) : r.value;
  // Tells a missing stock price from a value of zero, so the sheet can leave the cell empty.
  r.has_stock_price = !ART.MAGAZIJNPRIJS.value().is_zero();
  // The stock value goes by the article's own price unit, which may differ from the one on the
  // contract line.
  r.stock_value = r.has_stock_price
                      ? ovlogic::line_amount({.price = ART.MAGAZIJNPRIJS.value(), .quantity = Decimal(r.remaining),
                                              .price_unit = ART.EENHEIDPRIJS.value()},
                                             ovlogic::cent())
                      : Decimal(0);
}

// The report's order, the newest contract first and each contract's lines in their order, as
// a key of the contract lines of its own: the report reads its rows a page at a time, and a
// page in an order no key gives is sorted again from all the lines left. The dictionary
// declares it with the table.
const std::string newest_contract_first = rt::declared_sort<VERKOOPAFROEPREGEL>({"-CONTACT", "POSITIE"});

// The lines of the contracts in force, the newest contract first, each in its line order.
void arrange(rt::View& view, const Remaining& r) {
  // Joined first, which gives the contract place 1. table_contract stands for that place in the
  // joins of customer and currency and in the filters, so another join put before it would
  // misdirect them.
  view.join(*Access::VERKOOPAFROEPCONTRACT, VAC.NummerKey, {"CONTACT"}, true);
  view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"}, false);
  view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false, table_contract);
  view.join(*Access::VALUTA, VAL.CodeKey, {"VALUTA"}, false, table_contract);
  // Found under the name that declared_sort answered, so the view and the declared key cannot
  // drift apart.
  view.order(Access::VERKOOPAFROEPREGEL->def().find_key(newest_contract_first));
  // Status 2 is the one shown as "Actief" in the contract list.
  view.filter(table_contract, "STATUS", Op::Eq, std::int64_t{2});
  if (r.customer != 0) view.filter(table_contract, "RELATIE", Op::Eq, std::int64_t{r.customer});
}

std::string figure(const Decimal& d) { return d.to_string(); }
// A date goes to the sheet as the field's integer, not as readable text; the cell format has to
// make a date of it.
std::string date_text(const rt::FieldBase& f) { return std::to_string(f.get_int()); }

// Puts the whole report together without reading a row. The bound columns point into the shared
// Remaining, and the callbacks' copies of the pointer keep it alive while the report runs.
ovlogic::TableReport report(std::int32_t customer) {
  using rt::report::mm;
  using ui::bind;
  auto r = std::make_shared<Remaining>();
  r->customer = customer;
  ovlogic::TableReport t;
  t.procedure = "ReportAfroepContracten";
  t.access = Access::VERKOOPAFROEPREGEL;
  t.relate = Relate::VERKOOPAFROEPREGEL;
  t.plural = "afroepcontracten";
  t.title = "Afroepcontracten";
  t.order = &VAR.ContractKey;
  t.arrange = [r](rt::View& view) { arrange(view, *r); };
  t.on_row = [r] { take_line(*r); };
  const ui::Align right = ui::Align::Right;
  const std::vector<int> widths = {26, 70, 20, 20, 20, 14};
  std::vector<int> x = {0};
  // x holds the left edge of each column and, last, the right edge of the table: in millimetres 0,
  // 26, 96, 116, 136, 156 and 170. The bands place their texts by it, so they follow a changed
  // width.
  for (int w : widths) x.push_back(x.back() + mm(w));
  t.columns = {
      {.title = "Artikel", .value = bind(VAR.ARTIKEL), .width = mm(widths[0])},
      {.title = "Omschrijving", .value = bind(VAR.OMSCHRIJVING), .width = mm(widths[1])},
      {.title = "Aantal", .value = bind(VAR.AANTAL), .picture = "@n-10", .width = mm(widths[2]), .align = right},
      {.title = "Geleverd", .value = bind(r->called), .picture = "@n-10", .width = mm(widths[3]), .align = right},
      {.title = "Restant", .value = bind(r->remaining), .picture = "@n-10", .width = mm(widths[4]), .align = right},
      {.title = "", .value = bind(VAR.EENHEID), .width = mm(widths[5])},
  };
  // Wraps a cell so that it stays empty for contracts in the own currency. r->foreign is tested
  // when the cell is written, so the answer is the current row's.
  const auto foreign_only = [r](std::function<std::string()> f) {
    return [r, f = std::move(f)] { return r->foreign ? f() : std::string(); };
  };
  // The sheet has its own columns, apart from the printed ones: it repeats customer and contract
  // on every row, so it can be sorted and filtered without the contract bands.
  t.sheet = {
      {.title = "Klant", .width = 10, .value = [] { return std::to_string(VAC.RELATIE.value()); }},
      {.title = "Naam", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(REL.NAAM); }},
      {.title = "Contract", .width = 10, .value = [] { return std::to_string(VAC.NUMMER.value()); }},
      {.title = "Referentie", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(VAC.REFERENTIE); }},
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(VAR.ARTIKEL); }},
      {.title = "Omschrijving", .width = 40, .format = "@", .value = [] { return rt::rtrimmed(VAR.OMSCHRIJVING); }},
      {.title = "Aantal", .width = 16, .value = [] { return std::to_string(VAR.AANTAL.value()); }},
      {.title = "Besteld/geleverd", .width = 16, .value = [r] { return std::to_string(r->called); }},
      {.title = "Restant", .width = 16, .value = [r] { return std::to_string(r->remaining); }},
      {.title = "Eenheid", .width = 8, .format = "@", .value = [] { return rt::rtrimmed(VAR.EENHEID); }},
      {.title = "VVP", .width = 12, .format = "#.##0,00",
       .value = [r] { return r->has_stock_price ? figure(r->stock_value) : std::string(); }, .cell_format = "D2b"},
      {.title = "Verkoop", .width = 12, .format = "#.##0,00", .value = [r] { return figure(r->value_base); },
       .cell_format = "D2b"},
      {.title = "Vreemde valuta", .width = 15, .format = "#.##0,00",
       .value = foreign_only([r] { return figure(r->value); }), .cell_format = "D2b"},
      {.title = "", .width = 1, .format = "@", .value = foreign_only([] { return rt::rtrimmed(VAL.MUNT); })},
      {.title = "Van", .width = 10, .value = [] { return date_text(VAC.DATUMSTART); }, .cell_format = "D"},
      {.title = "T/m", .width = 10, .value = [] { return date_text(VAC.DATUMEIND); }, .cell_format = "D"},
      {.title = "", .width = 1, .value = [r] { return r->flag; }},
  };
  // These point at sheet columns by number; adding or moving a column above means adjusting them.
  t.sheet_totals = {{.column = 11, .sum = true}, {.column = 12, .sum = true}};
  // Takes x by copy, since the local vector is gone by the time the pages are shaped.
  t.shape = [r, x](rt::report::Report& page) {
    using namespace rt::report;
    // Each contract under its customer, reference and period.
    Band header = band("CONTRACT", 460, {
        box({0, 30, x.back(), 400}),
        text("Klant:", at(cell(x, 0), 80)).bold(),
        value(bind(REL.NAAM), "", at(cell(x, 1), 80)).bold(),
        value(bind(REL.PLAATS), "", at(cell(x, 2, 3), 80)),
        value(bind(r->first_flag), "", at(cell(x, 5), 80)).bold(),
        value(bind(VAC.REFERENTIE), "", at(cell(x, 1), 240)),
        text("Contract:", at(cell(x, 0), 240)),
        value(bind([] {
                return std::to_string(VAC.NUMMER.value()) + " van " + rt::format("@d6-b", rt::Decimal(VAC.DATUMSTART.get_int())) +
                       " t/m " + rt::format("@d6-b", rt::Decimal(VAC.DATUMEIND.get_int()));
              }, nullptr), "", at(cell(x, 2, 4), 240)),
    });
    // Keeps a contract's heading together with what follows it, so it does not end a page alone.
    header.keep_with_next();
    // Reads the total after the contract's lines, so it must be evaluated before take_line starts
    // the next contract and resets it. With something left to order the text is empty.
    Band footer = band("CONTRACTEINDE", 260, {
        value(bind([r] { return r->contract_rest.sign() <= 0 ? std::string(contract_done) : std::string(); }, nullptr),
              "", at(cell(x, 0, 6), 60)),
    });
    // A new group starts when the contract number changes, which is right because the view's order
    // keeps a contract's lines together.
    page.groups.push_back(group("CONTRACT", bind(VAC.NUMMER), std::move(header), std::move(footer)));
  };
  return t;
}

// A cancelled pick answers false.
bool look_up_customer() {
  return ovlogic::call_window([] { SelectRelatie("D"); }, rt::ui::Request::Select) == rt::ui::Response::Completed;
}

}  // namespace remaining_detail

// Works from its arguments and reads no buffer, so it can be used for a remainder from elsewhere
// under the same rounding to cents.
rt::Decimal remaining_value(const rt::Decimal& remaining, const rt::Decimal& price, const rt::Decimal& price_unit,
                            bool multiply) {
  return ovlogic::line_amount({.price = price, .quantity = remaining, .price_unit = price_unit, .multiply = multiply},
                              ovlogic::cent());
}

// The customer choice is shared by the callbacks, so the box, the customer's number and the report
// all work on the same object.
rt::ui::PrintOptionsDecl remaining_options() {
  using namespace remaining_detail;
  auto c = std::make_shared<ovlogic::ReportCustomer>();
  rt::ui::PrintOptionsDecl d;
  d.procedure = "PresetArfroepContracten";
  d.caption = "Actuele afroepcontracten";
  d.plural = "afroepcontracten";
  d.keep_position = true;
  d.options = ovlogic::customer_option(*c, "Overzicht van slechts één klant afdrukken");
  // Opens on the output used last time, or on P when none has been stored.
  d.first_output = [] { return rt::default_ini().get("Uitvoer", "AfroepRestant", "P"); };
  d.before_show = [c](rt::ui::Window& w) { ovlogic::show_customer_option(w, *c); };
  d.on_accepted = [c](rt::ui::Window& w, std::string_view control, std::string_view) {
    ovlogic::customer_option_accepted(w, *c, control, look_up_customer);
  };
  d.report = [c](std::string_view output) {
    // A number left from an earlier pick is ignored while the box is unticked; 0 then asks for
    // every customer. The output is remembered after the report has run, so a cancelled window
    // changes nothing.
    report_remaining(c->only_one != 0 ? c->number : 0, output);
    (void)rt::default_ini().put("Uitvoer", "AfroepRestant", std::string(output));
  };
  return d;
}

// Gives the report's selection and order without printing. A local Remaining is enough, because
// arrange reads just the customer from it and does so during the call.
void remaining_view(rt::View& view, std::int32_t customer) {
  remaining_detail::Remaining r;
  r.customer = customer;
  remaining_detail::arrange(view, r);
}

void report_remaining(std::int32_t customer, std::string_view output) {
  ovlogic::run_report(remaining_detail::report(customer), output, Ovtrade::settings());
}

}  // namespace ovtrade::calloff

void PresetArfroepContracten(std::int32_t) {
  // The window always starts with every customer, whatever the caller passed.
  ovlogic::run_print_options(ovtrade::calloff::remaining_options(), Ovtrade::settings());
}

// Runs the report directly, without the options window and without storing the output as the next
// default; customer 0 reports every customer.
void ReportAfroepContracten(std::int32_t customer, std::string_view output) {
  ovtrade::calloff::report_remaining(customer, output);
}
