/*
 * Shows the economic stock of articles in a list and opens the options window of its printed form.
 * The list, its filter and its controls share one EconomicState: a control writes a choice into it
 * and refills the list, the filter reads the choice, and on_row turns each row's figures into the
 * texts the columns show. The index box decides whether figures come from the stored index or from
 * the lines; with the index on, the user is reminded when a warehouse is due for a check.
 */
#include "ovtrade/stock/economic_stock.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/article_filter.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/arguments.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::stock {

namespace {

using Ctl = rt::ui::ListControl::Kind;
using Then = rt::ui::ListControl::After;

constexpr std::int16_t right_sales = 250, right_purchases = 301, right_print = 402;

constexpr std::string_view sales_lines = ovlogic::procedures::BrowseVerkoopOrderArtikelen;
constexpr std::string_view purchase_lines = ovlogic::procedures::BrowseInkoopOrderArtikelen;
constexpr std::string_view options_window = ovlogic::procedures::PresetVoorraadEconomisch;
constexpr std::string_view index_run = ovlogic::procedures::ProcessVoorraadIndexeren;

// Kept in a shared_ptr by economic_stock_browse, because the columns and controls bind to these
// fields and the callbacks use them after that function has returned.
struct EconomicState {
  std::int16_t group = 0;
  // The list has no brand choice; the filter reads every value it is given as it filters, so
  // this one too must live as long as the list.
  std::int32_t brand = 0;
  std::string search;
  std::uint8_t index = 0;
  std::uint8_t expired = 0;
  // Texts of the row that on_row handled last, which need not be the selected one.
  std::string stock, sold, available, ordered, economic;
  std::int64_t icon = 0;
  std::string tip;
};

// A non-zero answer means the right is withheld, so the buttons negate this to be allowed.
bool refused(std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; }

// The figures of the article, every warehouse: the stored index rows (back orders left out)
// or computed from the lines.
ovlogic::StockFigures figures_of(const std::string& article, bool indexed) {
  if (indexed) {
    // An article without index rows gets default figures; there is no falling back on the lines.
    ovlogic::StockFigures f = ovlogic::stock_from_index(article, 0).value_or(ovlogic::StockFigures{});
    f.back_orders = rt::Decimal(0);
    return f;
  }
  return Ovlogic::GETVOORRAADNEW(0, article, 0, 0);
}

// The figures of the selected row, read again: the row the list computed last need not be it.
ovlogic::StockFigures selected_figures(const EconomicState& b) { return figures_of(rt::rtrimmed(ART.CODE), b.index != 0); }

}  // namespace

// Asks once for all warehouses together. With warehouses 1, 2 and 3 and a check due for 2 and 3,
// the question comes at 2: Yes goes on to 2 and 3 without asking again, No ends the function with
// nothing run. When none is due there is no question.
void remind_economic_index() {
  std::vector<std::uint8_t> warehouses;
  {
    // The block ends the guard before the question and the checks, so it does not hold MAGAZIJN
    // meanwhile; that is why the numbers are gathered first.
    const rt::OpenGuard use(*Access::MAGAZIJN, {.report = false, .keep_position = true});
    if (!use) return;
    // From the cleared key the loop reads the warehouses in number order and stops at the first
    // status other than Ok.
    MAG.clear();
    Access::MAGAZIJN->set(&MAG.NummerKey);
    while (Access::MAGAZIJN->try_next() == rt::data::Status::Ok)
      warehouses.push_back(static_cast<std::uint8_t>(MAG.NUMMER.value()));
  }
  // Read once, so each warehouse is measured against the same date even when the question stands
  // open past midnight.
  const rt::DateNum today = rt::today();
  bool asked = false;
  for (const std::uint8_t warehouse : warehouses) {
    if (!ovlogic::index_check_due(warehouse, today)) continue;
    if (!asked) {
      asked = true;
      const std::string days = std::to_string(GLO::REMINDERVOORRAADINDEXDAGEN.load());
      if (!ovlogic::ask({.title = "Index controle gewenst",
                         .text = "Het is langer dan " + days +
                                 " dagen geleden dat de voorraad index is gecontroleerd.|Wilt u deze nu uitvoeren?",
                         .icon = rt::MessageIcon::Exclamation,
                         .buttons = rt::MessageButtons::YesNo,
                         .default_answer = rt::MessageAnswer::No}))
        return;
    }
    if (ovbase::has_procedure(index_run)) ovbase::call_procedure(index_run, {"", std::to_string(warehouse), "1"});
  }
}

rt::ui::ListDecl economic_stock_browse() {
  auto b = std::make_shared<EconomicState>();
  // Only the starting value: the index box changes b->index, and nothing here writes it back to
  // the user's setting.
  b->index = ovlogic::user_flag("VoorraadIndex");

  rt::ui::ListDecl l;
  l.procedure = "BrowseVoorraadEconomisch";
  l.access = Access::ARTIKEL;
  l.relate = Relate::ARTIKEL;
  l.caption = "Economische voorraad";
  l.select_caption = "Economische voorraad";
  l.icons = {"~Icons\\cross.ico"};
  l.expired = &ART.VERVALLEN;
  l.expired_text = "Vervallen";
  l.expired_tip = "Vervallen artikelen weergeven";
  l.expired_value = &b->expired;
  const auto right = rt::ui::Align::Right;
  // text is bound by reference: on_row rewrites the string and the column shows the new content.
  // The string must therefore live in EconomicState and not in this function.
  const auto figure = [right](const char* header, std::string& text) {
    return rt::ui::ColumnDecl{.header = header, .value = rt::ui::bind(text), .width = 50, .picture = "@s11",
                              .align = right, .header_align = right};
  };
  l.columns = {
      {.header = "", .value = rt::ui::bind(b->tip), .width = 14, .colours = true, .icon = rt::ui::bind(b->icon),
       .tooltip = rt::ui::bind(b->tip)},
      {.header = "Code", .field = &ART.CODE, .width = 60},
      {.header = "Zoekcode", .field = &ART.ZOEKCODE, .width = 70},
      {.header = "Omschrijving", .field = &ART.OMSCHRIJVING, .width = 140},
      figure("Voorraad", b->stock),
      figure("Verkopen", b->sold),
      figure("Beschikbaar", b->available),
      figure("Inkopen", b->ordered),
      figure("Economisch", b->economic),
      {.header = "", .field = &ART.EENHEID, .width = 20},
      {.header = "EAN-code", .field = &ART.EAN, .width = 60, .picture = "@n_13b"},
      {.header = "OEM-code", .field = &ART.OEM, .width = 60},
  };
  l.orders = {{.tab = "Algemeen", .key = &ART.CodeKey}};
  l.conditions = Ovlogic::SETARTIKELFILTER(b->expired, b->group, b->brand, b->search, 1);
  l.search = Ovlogic::article_text_search(b->search);
  l.print = false;
  l.adds_and_removes = false;
  l.view_button = false;
  l.close_text = "Sluiten";

  // Runs for each row, and without the index each run works the figures out from the lines; this
  // is where the index box saves time.
  l.on_row = [b] {
    const ovlogic::StockFigures f = figures_of(rt::rtrimmed(ART.CODE), b->index != 0);
    b->stock = Ovlogic::DECIMAALNAARSTRING(f.technical);
    b->sold = Ovlogic::DECIMAALNAARSTRING(f.sold);
    b->available = Ovlogic::DECIMAALNAARSTRING(f.available());
    b->ordered = Ovlogic::DECIMAALNAARSTRING(f.on_order);
    // By the formula in the options window, 10 in stock, 4 sold and 6 on order make 12.
    b->economic = Ovlogic::DECIMAALNAARSTRING(f.economic());
    const bool expired = ART.VERVALLEN.value() != 0;
    b->icon = expired ? 1 : 0;
    b->tip = expired ? "Vervallen" : "";
  };

  // A row opens nothing of its own: its order lines are behind the buttons.
  l.form_call = [](rt::ui::Request, rt::ui::ListHandle&) { return rt::ui::Response::Cancelled; };
  // The print button hands on the list's group as text, which economic_stock_options turns back
  // into a number. All three buttons are allowed only when the user has the right and the
  // procedure is present.
  l.actions = {
      {.name = "?Verkopen", .text = "Verkopen", .tooltip = "Toon verkooporders",
       .action = [b] {
         // b->sold may belong to another row, so the figures are read again for the selected one;
         // with nothing sold the button does nothing.
         if (selected_figures(*b).sold.is_zero()) return;
         ovbase::start_procedure(sales_lines, {rt::rtrimmed(ART.CODE)});
       },
       .needs_rows = true, .menu_text = "Verkopen",
       .allowed = [] { return !refused(right_sales) && ovbase::has_procedure(sales_lines); }, .loads_row = true},
      {.name = "?Inkopen", .text = "Inkopen", .tooltip = "Toon inkooporders",
       .action = [b] {
         if (selected_figures(*b).on_order.is_zero()) return;
         ovbase::start_procedure(purchase_lines, {rt::rtrimmed(ART.CODE)});
       },
       .needs_rows = true, .menu_text = "Inkopen",
       .allowed = [] { return !refused(right_purchases) && ovbase::has_procedure(purchase_lines); },
       .loads_row = true},
      {.name = "?VoorraadAfdrukken", .text = "Afdrukken", .tooltip = "Economische voorraad afdrukken of exporteren (F5)",
       .action = [b] { ovbase::call_procedure(options_window, {std::to_string(b->group)}); },
       .menu_text = "Afdrukken",
       .allowed = [] { return !refused(right_print) && ovbase::has_procedure(options_window); },
       .key = rt::ui::plain(rt::ui::KeyCode::F5)},
  };

  // Then::Refill makes the list read again with the state the control has just changed. Wis
  // empties the search text first and is disabled while there is none.
  l.controls = {
      {.kind = Ctl::Entry, .name = "?LOC:Zoekstring", .text = "Zoek:", .value = rt::ui::bind(b->search),
       .picture = "@s20", .after = Then::Refill, .on_enter = [](rt::ui::ListHandle&) { return true; }},
      {.kind = Ctl::Button, .name = "?Zoeken", .text = "Zoeken", .same_row = true, .after = Then::Refill},
      {.kind = Ctl::Button, .name = "?WisZoeken", .text = "Wis", .tooltip = "Wis zoek gegeven (toon alles)",
       .same_row = true, .after = Then::Refill, .accepted = [b] { b->search.clear(); },
       .enabled = [b] { return !b->search.empty(); }},
      {.kind = Ctl::DropList, .name = "?LOC:Groep", .text = "Groep:", .value = rt::ui::bind(b->group),
       .tooltip = "Selecteer een artikelgroep", .after = Then::Refill, .choice_text = &GRP.NAAM,
       .choice_value = &GRP.NUMMER,
       .choice_filter =
           [](rt::View& v) {
             // Clearing first leaves one condition however often the filter is applied: only
             // groups of SOORT A are offered.
             v.clear_filter();
             v.filter(0, "SOORT", rt::data::Condition::Op::Eq, std::string("A"));
           }},
      {.kind = Ctl::Check, .name = "?LOC:Index", .text = "Geïndexeerd weergeven", .value = rt::ui::bind(b->index),
       .tooltip = "U kunt de snelheid aanzienlijk verhogen door de voorraad geïndexeerd weer te geven",
       .after = Then::Refill,
       .accepted =
           [b] {
             // Only switching the index on can bring up the reminder; switching it off asks
             // nothing.
             if (b->index != 0) remind_economic_index();
           }},
  };
  // When the user's setting opens the list with the index on, the box has not been clicked, so the
  // reminder has to come from here.
  l.before_show = [b](rt::ui::Window&) {
    if (b->index != 0) remind_economic_index();
  };
  return l;
}

rt::ui::PrintOptionsDecl economic_stock_options(std::string_view group) {
  namespace ui = rt::ui;
  struct Options {
    std::uint8_t one_group = 0;
    std::int16_t group = 0;
  };
  auto o = std::make_shared<Options>();
  // 32767 is the largest value an int16_t holds, so the cast keeps the number.
  o->group = static_cast<std::int16_t>(ui::number_argument(group, 0, 32767));
  // Called with 12 the window opens on one group, number 12; with 0 it opens on all groups.
  o->one_group = o->group != 0 ? 1 : 0;

  ui::PrintOptionsDecl d;
  d.procedure = "PresetVoorraadEconomisch";
  d.keep_position = true;
  d.caption = "Afdrukken economische voorraadlijst";
  d.output_prompt = "&Uitvoer naar:";
  d.options_before = {
      ui::prompt("De economische voorraad toont u de voorraad waarover u het"),
      ui::prompt("financiële risico loopt."),
      ui::prompt("Economische voorraad = technische voorraad - verkocht + besteld"),
  };
  d.group = ovlogic::article_group_choice(o->one_group, o->group);
  d.group.before = 3;
  d.kept_output = "VoorraadEconomisch";
  // The lambda captures o without naming it in its body: choice works on the fields of o, which
  // must outlive this function.
  d.report = [o, choice = d.group](std::string_view output) { ReportVoorraadEconomisch(ui::chosen_group(choice), output); };
  return d;
}

}  // namespace ovtrade::stock

void BrowseVoorraadEconomisch() {
  // The figures come from REGEL or VOORRAAD and the reminder reads MAGAZIJN; the guard spans the
  // whole run of the list.
  const rt::OpenGuard use({Access::REGEL, Access::VOORRAAD, Access::MAGAZIJN});
  ovlogic::run_list(ovtrade::stock::economic_stock_browse(), Ovtrade::settings());
}

void PresetVoorraadEconomisch(std::string_view group) {
  const rt::OpenGuard tables({*Access::GROEP}, {.report = false});
  ovlogic::run_print_options(ovtrade::stock::economic_stock_options(group), Ovtrade::settings());
}
