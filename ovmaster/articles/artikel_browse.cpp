#include "ovmaster/articles/artikel_browse.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/trade/groep.h"
#include "ovlogic/article_filter.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_dupliceren.h"
#include "ovmaster/articles/artikel_form.h"
#include "ovmaster/articles/artikel_report.h"
#include "ovmaster/ovmaster.h"
#include "ovpick/artikel.h"
#include "ovpick/artikel_wizard.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"

namespace ovmaster {

using rt::Filter;
using rt::ui::Align;
using rt::ui::ListButton;
using rt::ui::ListControl;

namespace {

// Inserting, changing and deleting articles, copying included.
constexpr std::int16_t right_change = 43;
// The labels of the selected article, a window of the sales library, found by name.
constexpr std::string_view label_procedure = ovlogic::procedures::PresetArtikelEtiket;

// The articles of one group in code order, a key of the dictionary's, so that a narrow group among a
// million articles is read from its own part of the index instead of being sifted from them all.
[[maybe_unused]] const std::string group_order = rt::declared_sort<ARTIKEL>({"GROEP", "CODE"});

// After the kit's cross of an expired article (icon 1): the six flags in the order the article
// lookup numbers them (ovpick::artikel_flag_icon), then these.
constexpr int icon_world = 8;
constexpr int icon_cart = 9;

// What one open list keeps: its variables and the computed cells of the row being filled.
struct ListState {
  std::string zoekstring;
  std::int16_t groep = 0;
  std::uint8_t vervallen = 0;
  std::uint8_t uitgebreid = 0;
  Ovlogic::ExtendedDescriptionLine extended;
  int world = 0, cart = 0, flag = 0;
  std::string flag_tip, blank;
};

// A flag's column: its icon, and a header sort that lists the flagged articles first, each part
// in code order; clicked again, the others first in descending code order.
rt::ui::ColumnDecl icon_column(ListState& state, int& icon, std::string* tip, rt::FieldBase* sorted_flag) {
  rt::ui::ColumnDecl c{.value = rt::ui::bind(state.blank), .width = 14, .resizable = false, .icon = rt::ui::bind(icon)};
  if (tip != nullptr) c.tooltip = rt::ui::bind(*tip);
  if (sorted_flag != nullptr) {
    c.sort_by = {sorted_flag, &ART.CODE};
    c.sort_reversed = {sorted_flag};
  }
  return c;
}

bool may_change() { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_change) == 0; }

rt::ui::ListDecl declare(const std::shared_ptr<ListState>& state, const ArtikelBrowseWindows& windows) {
  ListState& loc = *state;
  rt::ui::ListDecl b;
  b.procedure = "BrowseArtikel";
  b.access = Access::ARTIKEL;
  b.relate = Relate::ARTIKEL;
  b.caption = "Artikelen";
  b.icon = "Icons\\bricks.ico";
  b.select_caption = "Artikelen";
  b.select_icon = "Icons\\bricks.ico";
  b.icons = {"Icons\\flag_blue.ico",   "Icons\\flag_green.ico", "Icons\\flag_orange.ico", "Icons\\flag_purple.ico",
             "Icons\\flag_red.ico",    "Icons\\flag_yellow.ico", "Icons\\world.ico",      "Icons\\cart.ico"};
  // The expired cross is the kit's column before these: no width while expired articles stay out.
  b.columns = {
      icon_column(loc, loc.world, nullptr, &ART.WEB),
      icon_column(loc, loc.cart, nullptr, &ART.ONLINE),
      icon_column(loc, loc.flag, &loc.flag_tip, nullptr),
      {.header = "Code*", .field = &ART.CODE, .width = 60, .sortable = true},
      {.header = "Zoekcode*", .field = &ART.ZOEKCODE, .width = 60, .sortable = true},
      {.header = "Omschrijving*", .field = &ART.OMSCHRIJVING, .width = 166, .sortable = true,
       .second_line = loc.extended.binding()},
      {.header = "Eenheid", .field = &ART.EENHEID, .width = 37, .sortable = true},
      {.header = "Groep", .field = &GRP.NAAM, .width = 120},
      // Wide enough for the 13 digits of an EAN.
      {.header = "EAN-code*", .field = &ART.EAN, .width = 72, .picture = "@n_13b", .align = Align::Right,
       .sortable = true},
      {.header = "OEM-code*", .field = &ART.OEM, .width = 60, .sortable = true},
  };
  b.joins = {{.table = Access::GROEP, .key = &GRP.NummerKey, .fields = {"GROEP"}}};
  b.orders = {{"Algemeen", &ART.CodeKey}};
  b.rows_shown = 16;

  b.tips = {.insert = "Nieuw artikel aanmaken",
            .change = "Geselecteerde artikel wijzigen",
            .remove = "Geselecteerde artikel verwijderen",
            .view = "Geselecteerde artikel raadplegen"};
  b.print = false;
  // Closed with its button the list answers completed, opened for a choice cancelled.
  b.close_text = "Sluiten";
  b.expired = &ART.VERVALLEN;
  b.expired_text = "Vervallen";
  b.expired_tip = "Vervallen artikelen weergeven";
  b.expired_value = &loc.vervallen;
  b.form = windows.form;
  for (ListButton button : {ListButton::Insert, ListButton::Change, ListButton::Delete})
    b.button_rights.push_back({.button = button, .right = right_change, .shown_disabled = true});

  // The filter every article list shares, without its search, which the kit asks beside it
  // (the extended search of the workstation included).
  static constexpr std::int32_t no_brand = 0;
  static const std::string no_search;
  b.conditions = Ovlogic::SETARTIKELFILTER(loc.vervallen, loc.groep, no_brand, no_search);
  b.search = Ovlogic::article_text_search(loc.zoekstring);

  b.actions = {
      // A new article as a copy of the selected one, in the duplication window.
      {.name = "?Kopieren", .text = "Kopiëren", .icon = "Icons\\page_white_copy.ico",
       .tooltip = "Geselecteerde artikel kopiëren",
       .action = [copy = windows.copy] { ovlogic::call_window(copy, rt::ui::Request::Insert); }, .needs_rows = true,
       .menu_text = "Kopiëren", .allowed = may_change, .loads_row = true},
      {.name = "?Wizard", .text = "Nieuw", .icon = "Icons\\wizard.ico", .tooltip = "Nieuw artikel aanmaken (wizard)",
       .action = [wizard = windows.wizard] { ovlogic::call_window(wizard, rt::ui::Request::Insert); }, .needs_rows = true,
       .menu_text = "Nieuw", .allowed = may_change},
      // The list, or the sheet, of the articles of the chosen group; afterwards the rows are
      // read again.
      {.name = "?AfdrukkenLijst", .text = "Afdrukken", .icon = "Icons\\print.ico",
       .tooltip = "Afdrukken of exporteren (F5)", .action = [state] { PresetArtikel(state->groep); },
       .needs_rows = true, .menu_text = "Afdrukken"},
      {.name = "?Label", .text = "Label", .icon = "Icons\\tag_blue.ico",
       .tooltip = "Artikel etiket(ten) van geselecteerde afdrukken",
       .action = [] {
         (void)ovbase::call_procedure(label_procedure, {rt::rtrimmed(ART.CODE.str())});
       },
       .needs_rows = true, .menu_text = "Label",
       .allowed = [] { return ovbase::has_procedure(label_procedure); }, .loads_row = true},
  };

  const auto refill = ListControl::After::Refill;
  constexpr int icon_button = 20;  // a button that shows only its icon
  b.controls = {
      {.kind = ListControl::Kind::Entry, .name = "?LOC:Zoekstring", .text = "Zoek:",
       .value = rt::ui::bind(loc.zoekstring), .picture = "@s20", .tooltip = "Zoek in artikel omschrijving",
       .after = refill},
      {.kind = ListControl::Kind::Button, .name = "?BUTTON:Zoek", .tooltip = "Zoeken", .icon = "Icons\\find.ico",
       .same_row = true, .after = refill, .width = icon_button},
      {.kind = ListControl::Kind::Button, .name = "?BUTTON:Wis", .tooltip = "Wis zoeken", .icon = "Icons\\cross.ico",
       .same_row = true, .after = refill, .accepted = [state] { state->zoekstring.clear(); },
       .enabled = [state] { return !state->zoekstring.empty(); }, .width = icon_button},
      {.kind = ListControl::Kind::DropList, .name = "?LOC:Groepnaam", .text = "Groep:", .value = rt::ui::bind(loc.groep),
       .tooltip = "Toon artikelen uit één groep", .same_row = true, .after = refill, .choice_text = &GRP.NAAM,
       .choice_value = &GRP.NUMMER,
       .choice_filter = [](rt::View& v) { v.filter(Filter::where(GRP.SOORT, Filter::Op::Eq, "A")); }, .width = 120},
      {.kind = ListControl::Kind::Button, .name = "?BUTTON:Groep", .tooltip = "Selecteer een artikelgroep",
       .icon = "Icons\\magnifier.ico", .same_row = true, .after = refill,
       .accepted =
           [state] {
             const auto chosen = ovlogic::call_window([] { BrowseGroep("A"); }, rt::ui::Request::Select);
             if (chosen == rt::ui::Response::Completed) state->groep = static_cast<std::int16_t>(GRP.NUMMER.value());
           },
       .width = icon_button},
      {.kind = ListControl::Kind::Button, .name = "?BUTTON:Wis:Groep", .tooltip = "Wis groepen filter",
       .icon = "Icons\\cross.ico", .same_row = true, .after = refill, .accepted = [state] { state->groep = 0; },
       .enabled = [state] { return state->groep != 0; }, .width = icon_button},
      {.kind = ListControl::Kind::Check, .name = "?LOC:ToonUitgebreideOmschrijving",
       .text = "Uitgebreide omschrijving tonen", .value = rt::ui::bind(loc.uitgebreid),
       .after = ListControl::After::Redraw,
       .accepted = [state] { Ovlogic::TOONUITGEBREIDEOMSCHRIJVINGINBROWSE(state->extended, state->uitgebreid); }},
  };

  b.on_row = [state] {
    ListState& s = *state;
    s.world = ART.WEB.value() != 0 ? icon_world : 0;
    s.cart = ART.ONLINE.value() != 0 ? icon_cart : 0;
    const std::int64_t flag = ART.VLAG.get_int();
    s.flag = ovpick::artikel_flag_icon(flag);
    s.flag_tip = s.flag != 0 ? GLO::TEKSTFLAG[static_cast<int>(flag)].get() : std::string();
  };
  return b;
}

ArtikelBrowseWindows own_windows() {
  return {.form = UpdateArtikel, .copy = UpdateArtikelDupliceren, .wizard = UpdateArtikelWizard};
}

}  // namespace

rt::ui::ListDecl artikel_browse(std::string_view) { return artikel_browse_with(own_windows()); }

rt::ui::ListDecl artikel_browse_with(const ArtikelBrowseWindows& windows) {
  return declare(std::make_shared<ListState>(), windows);
}

void run_artikel_browse(const ArtikelBrowseWindows& windows) {
  auto state = std::make_shared<ListState>();
  const rt::ui::ListDecl decl = declare(state, windows);
  state->uitgebreid = Ovlogic::extended_description_choice();
  Ovlogic::TOONUITGEBREIDEOMSCHRIJVINGINBROWSE(state->extended, state->uitgebreid);
  ovlogic::run_list(decl, Ovmaster::settings());
  // The choice holds for the user's next article list.
  Ovlogic::keep_extended_description_choice(state->uitgebreid);
}

}  // namespace ovmaster

void BrowseArtikel() { ovmaster::run_artikel_browse(ovmaster::own_windows()); }
