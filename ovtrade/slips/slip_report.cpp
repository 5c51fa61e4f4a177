/*
 * Prints or exports a list of packing slips for a period, and shows the options window that
 * gathers its limits. The window's callbacks work on shared customer, shipping and period objects,
 * and its print step hands their values to ReportPakbonnen as plain arguments. That function looks
 * up the names for the heading, then runs a table report whose view is filtered by slip_arrange
 * and whose rows pass through delivery_place before their cells are read. The cells come from the
 * VKP, REL and VZW buffers, so the lookups that reuse those buffers have to be done before the
 * report runs.
 */
#include "ovtrade/slips/slip_report.h"

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/trade/verzendwijze.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/report_customer.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovtrade/invoicing/to_invoice_report.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::slips {

namespace slip_report_detail {

namespace ui = rt::ui;
using Op = rt::data::Condition::Op;

// The view's tables after the slips (0).
constexpr int table_customer = 2;

// A date of 0 stands for no date and gives an empty text instead of a formatted day zero.
std::string slip_day(rt::DateNum d) { return d == 0 ? std::string() : rt::format_date("@d6-", d); }

// The limits and the names are filled once before the report runs; postcode is rewritten for every
// slip. A customer or shipping method of 0 means no limit.
struct SlipSelection {
  rt::DateNum from = 0, to = 0;
  std::int32_t customer = 0;
  std::uint8_t shipping = 0, own_only = 0;
  std::string customer_name, shipping_name;
  std::string postcode;  // country, "-", postcode, as the line shows them
};

// A slip delivered to another address shows that address's postcode and country; one whose
// address is gone shows neither.
void delivery_place(SlipSelection& s) {
  // With delivery address 0 the postcode and country of the customer, already in REL from the
  // view, are kept as they are.
  if (VKP.AFLEVERADRES.value() != 0) {
    AFL.clear();
    AFL.RELATIE = VKP.RELATIE.value();
    AFL.NUMMER = VKP.AFLEVERADRES.value();
    const bool found = Access::AFLEVERADRES->try_fetch(AFL.RelatieKey) == rt::data::Status::Ok;
    // The address overwrites REL's own fields because the sheet's Land and Postcode columns read
    // them from there, while the page reads the joined text. Writing just s.postcode would leave
    // the sheet showing the customer's own place.
    REL.POSTCODE = found ? std::string(AFL.POSTCODE.get_text()) : std::string();
    REL.LAND = found ? std::string(AFL.LAND.get_text()) : std::string();
  }
  // Country NL with postcode 1234AB gives "NL-1234AB"; with both empty the dash is dropped too, so
  // that the column stays blank.
  const std::string country = rt::rtrimmed(REL.LAND), postcode = rt::rtrimmed(REL.POSTCODE);
  s.postcode = country.empty() && postcode.empty() ? std::string() : country + "-" + postcode;
}

// Sets the joins, fields, order and limits of the report's view; it runs through the report's
// arrange hook, before any row is read.
void slip_arrange(rt::View& view, const SlipSelection& s) {
  // The order of the joins is also the numbering of the tables: the slips are 0, the shipping
  // methods 1 and the customers 2. The territory filter below counts on table_customer being 2, so
  // a join put in between or swapped must change that constant as well.
  view.join(*Access::VERZENDWIJZE, VZW.NummerKey, {"VERZENDWIJZE"}, false);
  view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"}, false);
  // What the page and the sheet print of a slip, its shipping method and its customer, and the
  // delivery address the line looks up: a slip reads no more, the customer's wide record least
  // of all.
  view.fields({&VKP.NUMMER, &VKP.DATUM, &VKP.RELATIE, &VKP.AFLEVERADRES, &VKP.PAKKETNUMMER, &VKP.GEWICHT, &VKP.COLLI,
               &VKP.VOLUME, &VZW.OMSCHRIJVING, &REL.NAAM, &REL.LAND, &REL.POSTCODE});
  view.order(&VKP.NummerKey);
  // Both ends count: a period of 1 to 28 February includes the slips of the 1st and of the 28th.
  view.filter(0, "DATUM", Op::Ge, std::int64_t{s.from});
  view.filter(0, "DATUM", Op::Le, std::int64_t{s.to});
  if (s.shipping != 0) view.filter(0, "VERZENDWIJZE", Op::Eq, std::int64_t{s.shipping});
  if (s.customer != 0) view.filter(0, "RELATIE", Op::Eq, std::int64_t{s.customer});
  // The customer's territory is the user's own, whatever the slip itself records.
  if (s.own_only != 0) view.filter(table_customer, "RAYON", Op::Eq, ovlogic::own_region(), true);
}

// 0 becomes an empty cell without its unit; 12 with " kg" becomes "12 kg".
std::string blank_zero(std::int64_t n, const char* after = "") {
  return n == 0 ? std::string() : std::to_string(n) + after;
}

// Builds the report around one shared selection. The postcode column is bound to a member of that
// selection, and the callbacks stored in the report hold the pointer that keeps it alive.
ovlogic::TableReport slip_list_report(const std::shared_ptr<SlipSelection>& s) {
  using rt::report::mm;
  using ui::bind;
  ovlogic::TableReport t;
  t.procedure = "ReportPakbonnen";
  t.access = Access::VERKOOPPAKBON;
  t.relate = Relate::VERKOOPPAKBON;
  t.plural = "pakbonnen";
  t.title = "Pakbonnen";
  t.order = &VKP.NummerKey;
  t.arrange = [s](rt::View& view) { slip_arrange(view, *s); };
  // Runs for a row before its cells are taken, as both the postcode column and the sheet's place
  // columns depend on what it leaves behind.
  t.on_row = [s] { delivery_place(*s); };
  const ui::Align right = ui::Align::Right;
  t.columns = {
      {.title = "Pakbon", .value = bind(VKP.NUMMER), .picture = "@n_8", .width = mm(16), .align = right},
      {.title = "Datum", .value = bind(VKP.DATUM), .picture = "@d6-b", .width = mm(20), .align = right},
      {.title = "Klant", .value = bind(REL.NAAM), .width = mm(58)},
      {.title = "Postcode", .value = bind(s->postcode), .width = mm(24)},
      {.title = "Zending / pakketnr.", .value = bind(VKP.PAKKETNUMMER), .width = mm(38)},
      {.title = "Gewicht", .value = bind([] { return blank_zero(VKP.GEWICHT.value(), " kg"); }, nullptr), .width = mm(18),
       .align = right},
      {.title = "Colli", .value = bind([] { return blank_zero(VKP.COLLI.value()); }, nullptr), .width = mm(12), .align = right},
  };
  // The sheet has country and postcode in columns of their own and adds the shipping method and
  // the volume, which the page leaves out. Format "@" is the spreadsheet's text format, so that a
  // parcel number with leading zeros keeps them.
  t.sheet = {
      {.title = "Pakbon", .width = 10, .value = [] { return std::to_string(VKP.NUMMER.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return slip_day(VKP.DATUM); }},
      {.title = "Klant", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(REL.NAAM); }},
      {.title = "Land", .width = 5, .format = "@", .value = [] { return rt::rtrimmed(REL.LAND); }},
      {.title = "Postcode", .width = 10, .format = "@", .value = [] { return rt::rtrimmed(REL.POSTCODE); }},
      {.title = "Verzendwijze", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(VZW.OMSCHRIJVING); }},
      {.title = "Zending/pakket", .width = 30, .format = "@", .value = [] { return rt::rtrimmed(VKP.PAKKETNUMMER); }},
      {.title = "Colli", .width = 12, .value = [] { return blank_zero(VKP.COLLI.value()); }},
      {.title = "Gewicht", .width = 12, .format = "@", .value = [] { return blank_zero(VKP.GEWICHT.value(), " kg"); }},
      {.title = "Volume", .width = 12, .value = [] {
         return VKP.VOLUME.value().is_zero() ? std::string() : VKP.VOLUME.value().to_string() + " m3";
       }},
  };
  // A line for a limit that is not set comes back empty: with customer 0 there is no "Klant:"
  // text.
  t.header_lines = {
      [s] { return "Tijdvak: " + slip_day(s->from) + " t/m: " + slip_day(s->to); },
      [s] { return s->shipping != 0 ? "Verzendwijze: " + s->shipping_name : std::string(); },
      [s] { return s->customer != 0 ? "Klant: " + std::to_string(s->customer) + " " + s->customer_name : std::string(); },
  };
  return t;
}

// Reports through found whether the number exists, apart from the name, since a method with a
// blank description would otherwise look like an unknown one. Number 0 and a table that does not
// open both give an empty name and found false. The lookup replaces what was in VZW's buffer.
std::string shipping_name_of(std::uint8_t number, bool& found) {
  found = false;
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::VERZENDWIJZE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  VZW.clear();
  VZW.NUMMER = number;
  if (Access::VERZENDWIJZE->try_fetch(VZW.NummerKey) != rt::data::Status::Ok) return {};
  found = true;
  return rt::rtrimmed(VZW.OMSCHRIJVING);
}

// Gives an empty name for customer 0, an unknown customer or a table that does not open. It
// replaces what was in REL's buffer.
std::string customer_name_of(std::int32_t number) {
  if (number == 0) return {};
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return {};
  REL.clear();
  REL.NUMMER = number;
  return Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok ? rt::rtrimmed(REL.NAAM) : std::string();
}

// The shipping method option: its check, number, lookup and name.
struct ShippingOption {
  std::uint8_t only_one = 0;
  std::uint8_t number = 0;
  std::string name;
};

// Brings the window in line with the option: clearing the check box sets the number back to 0,
// which in turn empties the name and disables the prompt, entry and button. The number must be
// reset before the name is looked up, or the old name would stay.
void show_shipping(ui::Window& w, ShippingOption& o) {
  if (o.only_one == 0) o.number = 0;
  bool found = false;
  o.name = shipping_name_of(o.number, found);
  for (const char* n : {"?Verzendwijze:Prompt", "?LOC:Verzendwijze", "?Button:Verzendwijze"}) w.enable(w.id_of(n), o.only_one != 0);
  w.display();
}

// The current number goes into VZW before the window opens, and the choice is read back from the
// same buffer. Without a choice the option keeps its number and the result is false.
bool look_up_shipping(ShippingOption& o) {
  VZW.clear();
  VZW.NUMMER = o.number;
  if (ovlogic::call_window([] { BrowseVerzendwijze(); }, ui::Request::Select) != ui::Response::Completed) return false;
  o.number = static_cast<std::uint8_t>(VZW.NUMMER.value());
  return true;
}

}  // namespace slip_report_detail

// The arguments are only the starting values: a customer or shipping method other than 0 starts
// with its box ticked. The callbacks share ownership of the option objects, to whose members the
// controls are bound.
rt::ui::PrintOptionsDecl slip_report_options(std::int32_t customer, std::uint8_t shipping, std::uint8_t own_only) {
  using namespace slip_report_detail;
  using ui::bind;
  auto c = std::make_shared<ovlogic::ReportCustomer>();
  c->number = customer;
  c->only_one = customer != 0 ? 1 : 0;
  auto v = std::make_shared<ShippingOption>();
  v->number = shipping;
  v->only_one = shipping != 0 ? 1 : 0;
  // The month before the booking date's.
  auto period = std::make_shared<std::pair<rt::DateNum, rt::DateNum>>();
  // With a booking date of 15 March, 1 March less one day is the last day of February, and the
  // first day of that month gives 1 February.
  period->second = rt::first_day_of_month(GLO::BOEKINGSDATUM.load()) - 1;
  period->first = rt::first_day_of_month(period->second);

  ui::PrintOptionsDecl d;
  d.procedure = "PresetPakbonnen";
  d.plural = "pakbonnen";
  d.caption = "Pakbonlijst";
  d.keep_position = true;
  d.options_before = {ui::row({ui::prompt("Tijdvak:"), ui::entry("?LOC:Van", bind(period->first), "@d6-").width(60),
                               ui::prompt("t/m:"), ui::entry("?LOC:Tot", bind(period->second), "@d6-").width(60)})};
  d.options = ovlogic::customer_option(*c, "Pakbonnen van slechts één klant tonen");
  d.options.push_back(ui::check("?LOC:VerzendwijzeFilter", "Toon slechts één verzendwijze", bind(v->only_one)));
  d.options.push_back(ui::row({ui::prompt("Verzendwijze:", "?Verzendwijze:Prompt"),
                               ui::entry("?LOC:Verzendwijze", bind(v->number), "@n3b").width(40),
                               ui::button("?Button:Verzendwijze", "").icon("Icons\\magnifier.ico").tip("Selecteer een verzendwijze"),
                               ui::string("?VZW:Omschrijving", bind(v->name), "@s40")}));
  d.before_show = [c, v](ui::Window& w) {
    ovlogic::show_customer_option(w, *c);
    show_shipping(w, *v);
  };
  d.on_accepted = [c, v, period](ui::Window& w, std::string_view control, std::string_view) {
    // A new start date moves the end along to the last day of its month: 10 April gives 30 April.
    // Another end can still be entered afterwards.
    if (control == "?LOC:Van") period->second = rt::last_day_of_month(period->first);
    if (ovlogic::customer_option_accepted(w, *c, control, invoicing::look_up_debtor)) return;
    if (control == "?Button:Verzendwijze") look_up_shipping(*v);
    if (control == "?LOC:Verzendwijze") {
      bool found = false;
      (void)shipping_name_of(v->number, found);
      // An unknown number opens the list of methods, and a choice there replaces it. Without a
      // choice the focus returns to the entry; number 0 passes without a lookup.
      if (v->number != 0 && !found && !look_up_shipping(*v)) {
        show_shipping(w, *v);
        w.select(w.id_of("?LOC:Verzendwijze"));
        return;
      }
    }
    show_shipping(w, *v);
  };
  d.report = [c, v, period, own_only](std::string_view output) {
    // A limit counts only while its box is ticked, otherwise 0 is passed. The own_only given by
    // the caller goes along unchanged, as the window has no control for it.
    ReportPakbonnen(period->first, period->second, c->only_one != 0 ? c->number : 0, v->only_one != 0 ? v->number : 0,
                    output, own_only);
  };
  return d;
}

}  // namespace ovtrade::slips

// Without both tables open no window is shown, because its lookups read customers and shipping
// methods.
void PresetPakbonnen(std::int32_t customer, std::uint8_t shipping, std::uint8_t own_only) {
  const rt::OpenGuard tables({Access::RELATIE, Access::VERZENDWIJZE});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::slips::slip_report_options(customer, shipping, own_only), Ovtrade::settings());
}

void ReportPakbonnen(rt::DateNum from, rt::DateNum to, std::int32_t customer, std::uint8_t shipping,
                     std::string_view output, std::uint8_t own_only) {
  using namespace ovtrade::slips::slip_report_detail;
  // The report's hooks share this selection, so it is filled completely before they are set up.
  auto s = std::make_shared<SlipSelection>();
  s->from = from;
  s->to = to;
  s->customer = customer;
  s->shipping = shipping;
  s->own_only = own_only;
  s->customer_name = customer_name_of(customer);
  bool found = false;
  s->shipping_name = shipping_name_of(shipping, found);
  // The delivery addresses are not joined in the view but fetched per slip by delivery_place, so
  // their table is held open until the report has finished.
  const rt::OpenGuard tables({Access::AFLEVERADRES});
  ovlogic::run_report(slip_list_report(s), output, Ovtrade::settings());
}
