#include "ovpick/artikel.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/article_filter.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "runtime/data/filter.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"

namespace ovpick {

namespace {

using rt::Filter;
using rt::ui::Align;
using rt::ui::ListControl;

// The header sorts of the lookups over tables of hundreds of thousands of rows, keys of the
// dictionary's (every row in them, blanks included, unlike the tables' OPT keys) so that a sorted page
// is read by keyset instead of sorting the table.
[[maybe_unused]] const std::string sort_keys[] = {
    rt::declared_sort<ARTIKEL>({"CODE"}),         rt::declared_sort<ARTIKEL>({"ZOEKCODE"}),
    rt::declared_sort<ARTIKEL>({"OMSCHRIJVING"}), rt::declared_sort<ARTIKEL>({"EAN"}),
    rt::declared_sort<ARTIKEL>({"OEM"}),
};

// A lookup's state lives as long as the declarations that refer to it, copies included.
struct Lookup {
  ArtikelSelectState state;
  Ovlogic::ExtendedDescriptionLine extended;
};

rt::ui::ListDecl declare(std::string_view argument, const std::shared_ptr<Lookup>& lookup) {
  ArtikelSelectState& loc = lookup->state;
  const std::string_view letter = artikel_letter(argument);

  rt::ui::ListDecl b;
  b.procedure = "SelectArtikel";
  b.access = Access::ARTIKEL;
  b.relate = Relate::ARTIKEL;
  b.caption = "Artikelen";
  b.select_caption = "Selecteer een artikel";
  b.select_icon = "Icons\\bricks.ico";
  b.icon = "Icons\\bricks.ico";
  // After the cross of an expired article (icon 1), the flags in the order of their icons.
  b.icons = {"Icons\\flag_blue.ico", "Icons\\flag_green.ico", "Icons\\flag_orange.ico",
             "Icons\\flag_purple.ico", "Icons\\flag_red.ico", "Icons\\flag_yellow.ico"};
  b.columns = {
      {.header = "", .value = rt::ui::bind([] { return std::string(); }, [](std::string_view) { return false; }),
       .width = 12, .resizable = false, .icon = rt::ui::bind(loc.flag_icon), .tooltip = rt::ui::bind(loc.flag_text)},
      {.header = "Code*", .field = &ART.CODE, .width = 60},
      {.header = "Zoekcode*", .field = &ART.ZOEKCODE, .width = 80},
      {.header = "Omschrijving*", .field = &ART.OMSCHRIJVING, .width = 180, .second_line = lookup->extended.binding()},
      {.header = "EAN-code*", .field = &ART.EAN, .width = 72, .picture = "@n_13b", .align = Align::Right},
      {.header = "OEM-code*", .field = &ART.OEM, .width = 60},
  };
  b.orders = {{"Algemeen", &ART.CodeKey}};
  b.print = false;
  b.hide_unoffered = true;
  b.keep_placement = false;
  b.expired = &ART.VERVALLEN;
  b.expired_text = "Vervallen";
  b.expired_tip = "Vervallen artikelen tonen";
  b.expired_value = &loc.vervallen;
  b.close_text = "Annuleren";

  // The search text is the search every article list shares (the extended search included),
  // which the kit asks beside the filter; the filter's own search is left blank.
  static constexpr std::int32_t no_brand = 0;
  static const std::string no_search;
  b.conditions = Ovlogic::SETARTIKELFILTER(loc.vervallen, loc.groep, no_brand, no_search, letter == "V" ? 1 : 0,
                                           letter == "W" ? 1 : 0);
  b.search = Ovlogic::article_text_search(loc.zoekstring);

  b.on_row = [lookup] {
    ArtikelSelectState& s = lookup->state;
    const std::int64_t flag = ART.VLAG.get_int();
    s.flag_icon = artikel_flag_icon(flag);
    s.flag_text = s.flag_icon != 0 ? GLO::TEKSTFLAG[static_cast<int>(flag)].get() : std::string();
  };

  auto refill = ListControl::After::Refill;
  b.controls = {
      {.kind = ListControl::Kind::Entry, .name = "?LOC:Zoekstring", .text = "Zoek:", .value = rt::ui::bind(loc.zoekstring),
       .picture = "@s20", .after = refill},
      {.kind = ListControl::Kind::Button, .name = "?Zoeken", .tooltip = "Zoeken", .icon = "Icons\\find.ico",
       .same_row = true, .after = refill},
      {.kind = ListControl::Kind::Button, .name = "?WisZoeken", .tooltip = "Wis zoeken", .icon = "Icons\\cross.ico",
       .same_row = true, .after = refill, .accepted = [&loc] { loc.zoekstring.clear(); },
       .enabled = [&loc] { return !loc.zoekstring.empty(); }},
      {.kind = ListControl::Kind::DropList, .name = "?LOC:Groep", .text = "Groep:", .value = rt::ui::bind(loc.groep),
       .tooltip = "Selecteer een artikelgroep", .after = refill, .choice_text = &GRP.NAAM, .choice_value = &GRP.NUMMER,
       .choice_filter = [](rt::View& v) { v.filter(Filter::where(GRP.SOORT, Filter::Op::Eq, "A")); }},
      {.kind = ListControl::Kind::Button, .name = "?WisGroep", .tooltip = "Wis groepen filter", .icon = "Icons\\cross.ico",
       .same_row = true, .after = refill, .accepted = [&loc] { loc.groep = 0; },
       .enabled = [&loc] { return loc.groep != 0; }},
      {.kind = ListControl::Kind::Check, .name = "?LOC:ToonUitgebreideOmschrijving", .text = "Uitgebreid",
       .value = rt::ui::bind(loc.uitgebreid), .tooltip = "Uitgebreide artikelomschrijving tonen",
       .after = ListControl::After::Redraw,
       .accepted = [lookup] { Ovlogic::TOONUITGEBREIDEOMSCHRIJVINGINBROWSE(lookup->extended, lookup->state.uitgebreid); }},
  };
  return b;
}

}  // namespace

std::string_view artikel_letter(std::string_view argument) {
  if (argument.empty() || argument.find_first_not_of(' ', 1) != std::string_view::npos) return {};
  if (argument.front() == 'V') return "V";
  if (argument.front() == 'W') return "W";
  return {};
}

int artikel_flag_icon(std::int64_t flag) {
  // Icons: 2 blue, 3 green, 4 orange, 5 purple, 6 red, 7 yellow.
  switch (flag) {
    case 1: return 5;
    case 2: return 2;
    case 3: return 3;
    case 4: return 7;
    case 5: return 4;
    case 6: return 6;
    default: return 0;
  }
}

rt::ui::ListDecl artikel_select(std::string_view argument) { return declare(argument, std::make_shared<Lookup>()); }

}  // namespace ovpick

void SelectArtikel(std::string_view argument) {
  auto lookup = std::make_shared<ovpick::Lookup>();
  const rt::ui::ListDecl decl = ovpick::declare(argument, lookup);
  lookup->state.uitgebreid = Ovlogic::extended_description_choice();
  Ovlogic::TOONUITGEBREIDEOMSCHRIJVINGINBROWSE(lookup->extended, lookup->state.uitgebreid);
  ovlogic::run_list(decl, Ovpick::settings());
  // The choice holds for the user's next article list.
  Ovlogic::keep_extended_description_choice(lookup->state.uitgebreid);
}
