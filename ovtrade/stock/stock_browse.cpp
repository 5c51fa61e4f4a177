/*
 * Shows the articles with their stock and location in one warehouse, and starts the stock work
 * from there. technical_stock_browse declares the list; its closures share one BrowseState, which
 * the controls change and the row step fills. For each row the location comes from the VOORRAAD
 * record, and the stock from that same record or from a fresh calculation, as the index box says.
 * The buttons pass the article and warehouse on to other procedures by name, and changing a row
 * runs the mutation form. BrowseVoorraad opens the tables and runs the list.
 */
#include "ovtrade/stock/stock_browse.h"

#include <array>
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
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/stock/mutation_form.h"
#include "runtime/core/date.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"

namespace ovtrade::stock {

namespace browse_parts {

using Ctl = rt::ui::ListControl::Kind;
using Then = rt::ui::ListControl::After;

// Numbers for refused(), which the buttons and the mutation form ask before they do anything.
constexpr std::int16_t right_print = 402, right_import = 403, right_change = 414;

// The windows of the stock work that the list opens by name; their buttons stay off while
// their procedure is not there.
constexpr std::string_view import_window = ovlogic::procedures::ImportVoorraad;
constexpr std::string_view card_window = ovlogic::procedures::BrowseArtikelkaart;
constexpr std::string_view stock_list_window = ovlogic::procedures::PresetVoorraad;
constexpr std::string_view index_run = ovlogic::procedures::ProcessVoorraadIndexeren;

// What the browse keeps while it runs: its filter's variables and the row's computed columns.
struct BrowseState {
  // The drop list changes this, and the row step and the buttons read it at the moment they run,
  // so they follow the warehouse chosen last.
  std::uint8_t warehouse = 0;
  std::int16_t group = 0;
  std::int32_t brand = 0;
  std::string search;
  // Not 0: the stock shown is the stored VRD.AANTAL. 0: it is calculated for each row.
  std::uint8_t index = 0;
  std::uint8_t expired = 0;
  // These and the flag fields below belong to the row being filled. The columns are bound to them,
  // so on_row must set each one for every row, or the previous row's value would show.
  std::string location, stock, sub_locations;
  std::int64_t flag_icon = 0;
  std::string flag_tip;
};

// A code field's text without the blanks that fill it out.
std::string code_of(const rt::FieldBase& field) {
  // For "AB  " the last non-blank is at 1 and the text is cut from 2. For a text of blanks only,
  // the search gives npos, which plus 1 wraps to 0, so the result is empty.
  std::string text(field.get_text());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A non-zero answer means the user does not have the right.
bool refused(std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; }

// The flag's number to its place in the icon list: purple, blue, green, yellow, orange, red.
std::int64_t flag_icon_of(std::int64_t flag) {
  // Places count from 1 in the list's `icons`, where the cross is 1, blue 2, green 3, orange 4,
  // purple 5, red 6 and yellow 7. Flag 1 gives 5, purple; flag 4 gives 7, yellow. Reordering
  // `icons` means changing this table too. Any other flag gives 0.
  static constexpr std::array<std::int64_t, 6> icons{5, 2, 3, 7, 4, 6};
  return flag >= 1 && flag <= 6 ? icons[static_cast<std::size_t>(flag - 1)] : 0;
}

// Asks to rebuild the warehouse's index when it was checked too long ago, while the list shows
// the index.
void remind_index(const BrowseState& b) {
  // Without the index on screen its age does not matter, so nothing is asked.
  if (b.index == 0 || !ovlogic::index_check_due(b.warehouse, rt::today())) return;
  const std::string days = std::to_string(GLO::REMINDERVOORRAADINDEXDAGEN.load());
  if (!ovlogic::ask({.title = "Index controle gewenst",
                     .text = "Het is langer dan " + days +
                             " dagen geleden dat de voorraad index in gecontroleerd.|Wilt u deze nu uitvoeren?",
                     .icon = rt::MessageIcon::Exclamation,
                     .buttons = rt::MessageButtons::YesNo,
                     .default_answer = rt::MessageAnswer::No}))
    return;
  // Arguments travel as text, hence the conversion of the warehouse number.
  if (ovbase::has_procedure(index_run)) ovbase::call_procedure(index_run, {"", std::to_string(b.warehouse), "1"});
}

}  // namespace browse_parts

rt::ui::ListDecl technical_stock_browse() {
  using namespace browse_parts;
  using rt::data::Status;
  // Held by the closures below, so it lives on after this function returns and as long as the
  // declaration does.
  auto b = std::make_shared<BrowseState>();
  // Only the starting choice: another warehouse picked in the list stays in `b` and is not written
  // back to GLO::MAGAZIJN.
  b->warehouse = GLO::MAGAZIJN.load();
  // The user's last choice, stored again when the box is clicked.
  b->index = ovlogic::user_flag("VoorraadIndex");

  rt::ui::ListDecl l;
  l.procedure = "BrowseVoorraad";
  l.access = Access::ARTIKEL;
  l.relate = Relate::ARTIKEL;
  l.caption = "Technische voorraad";
  l.select_caption = "Technische voorraad";
  // The order is fixed by flag_icon_of, which returns places in this list.
  l.icons = {"~Icons\\cross.ico",       "~Icons\\flag_blue.ico",   "~Icons\\flag_green.ico",
             "~Icons\\flag_orange.ico", "~Icons\\flag_purple.ico", "~Icons\\flag_red.ico",
             "~Icons\\flag_yellow.ico"};
  l.expired = &ART.VERVALLEN;
  l.expired_text = "Vervallen";
  l.expired_tip = "Vervallen artikelen weergeven";
  l.expired_value = &b->expired;
  // Decides the width of the last column once, when the list is declared: 1020, or 0 without sub
  // locations. The row step asks the setting again before it looks them up.
  const bool sub_locations = GLO::VOORRAADSUBLOCATIES.load() != 0;
  l.columns = {
      {.header = "", .value = rt::ui::bind(b->flag_tip), .width = 14, .colours = true,
       .icon = rt::ui::bind(b->flag_icon), .tooltip = rt::ui::bind(b->flag_tip)},
      {.header = "Code", .field = &ART.CODE, .width = 60},
      {.header = "Zoekcode", .field = &ART.ZOEKCODE, .width = 70},
      {.header = "Omschrijving", .field = &ART.OMSCHRIJVING, .width = 140},
      {.header = "Locatie", .value = rt::ui::bind(b->location), .width = 50, .picture = "@s12"},
      {.header = "Voorraad", .value = rt::ui::bind(b->stock), .width = 50, .picture = "@s11",
       .align = rt::ui::Align::Right, .header_align = rt::ui::Align::Right},
      {.header = "", .field = &ART.EENHEID, .width = 20},
      {.header = "EAN-code", .field = &ART.EAN, .width = 60, .picture = "@n_13b"},
      {.header = "OEM-code", .field = &ART.OEM, .width = 60},
      {.header = "Alternatieve locaties", .value = rt::ui::bind(b->sub_locations), .width = sub_locations ? 1020 : 0,
       .picture = "@s255"},
  };
  l.orders = {{.tab = "Algemeen", .key = &ART.CodeKey}};
  // The fields that decide which articles are listed. The warehouse is not among them: it changes
  // the location and stock of a row but not which rows there are.
  l.conditions = Ovlogic::SETARTIKELFILTER(b->expired, b->group, b->brand, b->search);
  l.search = Ovlogic::article_text_search(b->search);
  l.print = false;
  l.adds_and_removes = false;
  l.view_button = false;
  l.close_text = "Sluiten";

  // Works on the article in the ART buffer and runs for each row, so whatever is added here is
  // paid for per row shown.
  l.on_row = [b] {
    const std::string article = code_of(ART.CODE);
    {
      rt::FileManager& stock = *Access::VOORRAAD;
      const rt::OpenGuard use(stock, {.report = false, .keep_position = true});
      // Empties the buffer before the key is filled in, so nothing of an earlier article stays
      // behind in it.
      VRD.clear();
      VRD.ARTIKEL = article;
      VRD.MAGAZIJN = b->warehouse;
      // After a failed open or fetch the buffer still holds the key just filled in. Clearing it
      // gives an empty location, and a stock of 0 when the index is shown.
      if (!use || stock.try_fetch(VRD.ArtikelKey) != Status::Ok) VRD.clear();
    }
    b->location = std::string(VRD.LOCATIE.str());
    // The stored quantity costs no more than the fetch above but is as old as the index; the other
    // branch works the stock out again. The location comes from the VRD record in both cases.
    const rt::Decimal stock = b->index != 0 ? VRD.AANTAL.value()
                                            : Ovlogic::GETVOORRAADNEW(b->warehouse, article, 0, 1).technical;
    b->stock = Ovlogic::DECIMAALNAARSTRING(stock);
    b->sub_locations = GLO::VOORRAADSUBLOCATIES.load() != 0 ? Ovlogic::GETVOORRAADSUBLOCATIES(article, b->warehouse)
                                                            : std::string();
    const auto flag = static_cast<std::int64_t>(ART.VLAG.value());
    b->flag_icon = flag_icon_of(flag);
    // Tests the same range as flag_icon_of, so a flag outside 1 to 6 has neither icon nor text and
    // TEKSTFLAG is not read outside those places.
    b->flag_tip = flag >= 1 && flag <= 6 ? std::string(GLO::TEKSTFLAG[static_cast<int>(flag)].get()) : std::string();
  };

  // Wijzigen, a double click and Enter on a row: the mutation form for that article here.
  l.form_call = [b](rt::ui::Request, rt::ui::ListHandle& list) {
    // Tested here as well as on the button, because a double click and Enter come here without it.
    if (refused(right_change)) return rt::ui::Response::Cancelled;
    // The form takes its request from this shared setting, so it must be set before the call. The
    // list's own request is ignored: this is always a change.
    ovlogic::set_request(rt::ui::Request::Change);
    UpdateVoorraad(code_of(ART.CODE), b->warehouse);
    // Read straight after the form and before the refill, so that it is this form's answer.
    const rt::ui::Response answer = ovlogic::last_response();
    // The form answers Cancelled also after a stored mutation: the rows are read again anyway.
    list.refill();
    return answer;
  };
  l.button_rights = {{.button = rt::ui::ListButton::Change, .right = right_change, .shown_disabled = true}};
  l.tips.change = "Voorraad mutatie doorvoeren";
  // Each `allowed` asks whether the procedure exists; importing and printing also ask for a right,
  // the article card does not.
  l.actions = {
      {.name = "?Importeren", .text = "Importeren", .tooltip = "Voorraadmutaties importeren",
       .action = [b] { ovbase::call_procedure(import_window, {std::to_string(b->warehouse)}); },
       .menu_text = "Importeren",
       .allowed = [] { return !refused(right_import) && ovbase::has_procedure(import_window); }},
      {.name = "?Artikelkaart", .text = "Artikelkaart", .tooltip = "Toon voorraadmutaties van geselecteerde artikel",
       .action = [b] {
         // The article first and then the warehouse; the print button below begins with the
         // warehouse.
         ovbase::call_procedure(card_window, {code_of(ART.CODE), std::to_string(b->warehouse)});
       },
       .needs_rows = true, .menu_text = "Artikelkaart",
       .allowed = [] { return ovbase::has_procedure(card_window); }, .loads_row = true},
      {.name = "?VoorraadAfdrukken", .text = "Afdrukken", .tooltip = "Technische voorraad afdrukken of exporteren (F5)",
       .action = [b] {
         // Of the list's filter only the group goes along; the search text and the brand do not.
         ovbase::call_procedure(stock_list_window, {std::to_string(b->warehouse), "", std::to_string(b->group)});
       },
       .needs_rows = true, .menu_text = "Afdrukken",
       .allowed = [] { return !refused(right_print) && ovbase::has_procedure(stock_list_window); },
       .key = rt::ui::plain(rt::ui::KeyCode::F5)},
  };

  // The controls are bound to the fields of `b` and refill the list after a change, which runs the
  // conditions and the row step with the new values. The button that clears the search works only
  // while there is a search text.
  l.controls = {
      {.kind = Ctl::Entry, .name = "?LOC:Zoekstring", .text = "Zoek:", .value = rt::ui::bind(b->search),
       .picture = "@s20", .after = Then::Refill,
       // Enter searches; it never opens the mutation form of the row that happens to be selected.
       .on_enter = [](rt::ui::ListHandle&) { return true; }},
      {.kind = Ctl::Button, .name = "?Zoeken", .text = "Zoeken", .same_row = true, .after = Then::Refill},
      {.kind = Ctl::Button, .name = "?WisZoeken", .text = "Wis", .tooltip = "Wis zoek gegeven (toon alles)",
       .same_row = true, .after = Then::Refill, .accepted = [b] { b->search.clear(); },
       .enabled = [b] { return !b->search.empty(); }},
      {.kind = Ctl::DropList, .name = "?LOC:Magazijn", .text = "Magazijn:", .value = rt::ui::bind(b->warehouse),
       .tooltip = "Selecteer een magazijn", .after = Then::Refill, .choice_text = &MAG.NAAM,
       .choice_value = &MAG.NUMMER},
      {.kind = Ctl::DropList, .name = "?LOC:Groep", .text = "Groep:", .value = rt::ui::bind(b->group),
       .tooltip = "Selecteer een artikelgroep", .same_row = true, .after = Then::Refill, .choice_text = &GRP.NAAM,
       .choice_value = &GRP.NUMMER,
       .choice_filter =
           [](rt::View& v) {
             // Starts from an empty filter, so that only the condition on SOORT holds for the
             // groups offered.
             v.clear_filter();
             v.filter(0, "SOORT", rt::data::Condition::Op::Eq, std::string("A"));
           }},
      {.kind = Ctl::Check, .name = "?LOC:Index", .text = "Geïndexeerd weergeven", .value = rt::ui::bind(b->index),
       .tooltip = "U kunt de snelheid aanzien verhogen door de voorraad geïndexeerd weer te geven",
       .after = Then::Refill,
       .accepted =
           [b] {
             // Stored on both ticking and unticking. After unticking, remind_index returns at once
             // because the index is 0.
             ovlogic::keep_user_flag("VoorraadIndex", b->index);
             remind_index(*b);
           }},
  };
  // Asks on opening too, since the box may already be ticked from the user's stored choice.
  l.before_show = [b](rt::ui::Window&) { remind_index(*b); };
  return l;
}

}  // namespace ovtrade::stock

void BrowseVoorraad() {
  // The stock of a row is read from the lines, its location from the index, for every row shown.
  const rt::OpenGuard use({Access::REGEL, Access::VOORRAAD, Access::VOORRAADSUB});
  // The guard above lasts until the list closes, so the guard on_row takes for each row finds
  // VOORRAAD already in use.
  ovlogic::run_list(ovtrade::stock::technical_stock_browse(), Ovtrade::settings());
}
