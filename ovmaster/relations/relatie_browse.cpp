#include "ovmaster/relations/relatie_browse.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/discounts.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/relatie_etiketten.h"
#include "ovmaster/relations/relatie_form.h"
#include "ovmaster/relations/relatie_print.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"

namespace ovmaster {

using rt::Filter;
using rt::ui::Align;

namespace {

constexpr std::int16_t right_debtors = 45;    // and prospects
constexpr std::int16_t right_creditors = 47;
constexpr std::int16_t right_print = 52;

// The icons after the kit's cross (1): the six label tags (2 to 7), then these.
constexpr int icon_world = 8;
constexpr int icon_cart = 9;

// How a kind speaks of its relations. The debtors' wording is the window's own, which any
// other letter keeps.
struct KindWords {
  std::string caption;
  std::string icon;
  std::string word;    // "debiteur"
  std::string plural;  // "debiteuren"
  bool web_columns = false;
};

KindWords words_of(std::string_view soort) {
  if (soort == "C") return {"Crediteuren", "Icons\\user_red.ico", "crediteur", "crediteuren"};
  if (soort == "P") return {"Prospects", "Icons\\user_orange.ico", "prospect", "prospects"};
  return {"Debiteuren", "Icons\\user_green.ico", "debiteur", "debiteuren", true};
}

// What one open list keeps: its kind and group, and the computed cells of the row being filled.
// Shared by the declaration's hooks, so it lives as long as they do.
struct ListState {
  std::string soort;
  std::int16_t groep = 0;
  std::string adres, postadres;
  int world = 0, cart = 0, tag = 0;
  std::string world_tip, cart_tip, tag_tip;
  std::string blank;
};

rt::ui::ColumnDecl icon_column(ListState& state, int& icon, std::string& tip, int width) {
  return {.value = rt::ui::bind(state.blank), .width = width, .resizable = false, .icon = rt::ui::bind(icon),
          .tooltip = rt::ui::bind(tip)};
}

}  // namespace

rt::ui::ListDecl relatie_browse(std::string_view kind) {
  auto state = std::make_shared<ListState>();
  state->soort = std::string(kind.substr(0, 1));
  const KindWords w = words_of(state->soort);
  const std::int16_t maintenance = state->soort == "C" ? right_creditors : right_debtors;

  rt::ui::ListDecl b;
  b.procedure = "BrowseRelatie";
  b.access = Access::RELATIE;
  b.relate = Relate::RELATIE;
  b.caption = w.caption;
  b.icon = w.icon;
  // Opened to choose a relation it keeps its wording: the close button then answers cancelled.
  b.select_caption = w.caption;
  b.select_icon = w.icon;

  // The expired rows' cross is the kit's first column; the web-shop login and the ordering
  // portal only concern customers.
  const int web_width = w.web_columns ? 14 : 0;
  const std::string postcode = "@K#### ^^K";
  b.columns = {
      icon_column(*state, state->world, state->world_tip, web_width),
      icon_column(*state, state->cart, state->cart_tip, web_width),
      icon_column(*state, state->tag, state->tag_tip, 14),
      {.header = "Nummer*", .field = &REL.NUMMER, .width = 44, .picture = Ovlogic::SETRELATIENUMMERSTRING(),
       .align = Align::Right, .header_align = Align::Right},
      {.header = "Naam*", .field = &REL.NAAM, .width = 132, .sortable = true},
      {.header = "Zoeknaam*", .field = &REL.ZOEKNAAM, .width = 64, .sortable = true},
      {.header = "Adres", .value = rt::ui::bind(state->adres), .width = 100,
       .sort_by = {&REL.ADRES, &REL.HUISNUMMER, &REL.TOEVOEGING}},
      {.header = "Postcode", .field = &REL.POSTCODE, .width = 42, .picture = postcode, .sortable = true},
      {.header = "Plaats", .field = &REL.PLAATS, .width = 72, .sortable = true},
      {.header = "Telefoon", .field = &REL.TELEFOON, .width = 62, .sortable = true},
      {.header = "Telefax", .field = &REL.TELEFAX, .width = 62, .sortable = true},
      {.header = "Postadres", .value = rt::ui::bind(state->postadres), .width = 100,
       .sort_by = {&REL.ADRES2, &REL.HUISNUMMER2, &REL.TOEVOEGING2}},
      {.header = "Postcode", .field = &REL.POSTCODE2, .width = 42, .picture = postcode, .sortable = true},
      {.header = "Plaats", .field = &REL.PLAATS2, .width = 72, .sortable = true},
      {.header = "Land*", .field = &REL.LAND, .width = 22, .sortable = true},
      {.header = "Website", .field = &REL.WEBSITE, .width = 90, .picture = "@s80", .sortable = true},
      {.header = "Email", .field = &REL.EMAIL, .width = 100, .picture = "@s80", .sortable = true},
      {.header = "Rayon / verkoper", .field = &RAY.NAAM, .width = 80},
  };
  b.joins = {{.table = Access::RAYON, .key = &RAY.CodeKey, .fields = {"RAYON"}}};
  b.icons = ovlogic::relation_label_icons();
  b.icons.insert(b.icons.end(), {"Icons\\world.ico", "Icons\\cart.ico"});
  b.orders = {{"Algemeen", &REL.NummerKey}};
  // A list people work in all day: tall enough to see a screenful of relations at once.
  b.rows_shown = 16;

  b.tips = {.insert = "Een nieuwe " + w.word + " aanmaken",
            .change = "Geselecteerde " + w.word + " wijzigen",
            .remove = "Geselecteerde " + w.word + " verwijderen",
            .view = "Geselecteerde " + w.word + " raadplegen"};
  b.print = false;
  b.close_text = "Sluiten";
  b.expired = &REL.VERVALLEN;
  b.expired_text = "Toon vervallen " + w.plural;

  // Every button that changes relations, and the copy that follows the insert, needs the
  // maintenance right of the kind; viewing needs none.
  b.form_with = UpdateRelatie;
  b.argument = std::string(kind);
  for (rt::ui::ListButton button : {rt::ui::ListButton::Insert, rt::ui::ListButton::Change, rt::ui::ListButton::Delete})
    b.button_rights.push_back({.button = button, .right = maintenance, .shown_disabled = true});

  // A copy is a new relation of its own: what ties the source to a web shop, the ordering
  // portal, its persons and delivery addresses, its direct-debit mandate or another
  // administration's numbering stays with the source.
  b.actions = {
      {.name = "?Kopieren", .text = "Kopiëren", .icon = "Icons\\page_white_copy.ico",
       .tooltip = "Geselecteerde " + w.word + " kopiëren", .menu_text = "Kopiëren", .copies_row = true,
       .copy_leaves = {&REL.AFLEVERADRES, &REL.CONTACTPERSOON, &REL.CONTACTFACTUUR, &REL.CONTACTPAKBON,
                       &REL.CONTACTWEB, &REL.CONTACTINKOOP, &REL.CONTACTAANMANING, &REL.GLN,
                       &REL.PRESTASHOPRELATIENUMMER, &REL.ONLINE, &REL.ONLINEVORIG, &REL.INCASSOMANDAAT,
                       &REL.INCASSOMANDAATDATUM, &REL.INCASSOSOORT, &REL.KLANTNUMMER}},
      // The list of the kind, in its chosen group; the address label of the selected relation.
      {.name = "?AfdrukkenLijst", .text = "Afdrukken", .icon = "Icons\\print.ico",
       .tooltip = "Lijst afdrukken of exporteren (F5)",
       .action = [state] { PresetRelatie(state->soort, state->groep); }, .needs_rows = true,
       .menu_text = "Afdrukken", .allowed = [] { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_print) == 0; },
       .loads_row = true},
      {.name = "?Label", .text = "Label", .icon = "Icons\\vcard.ico",
       .tooltip = "Adreslabel van geselecteerde " + w.word + " afdrukken",
       .action = [state] { PresetRelatieEtiket(state->soort); }, .needs_rows = true, .menu_text = "Label",
       .loads_row = true},
  };

  // The kind, the group when one is chosen, and for a user held to his own orders and invoices
  // the debtors and prospects of his region only. Expired rows stay out through the kit's
  // check box.
  b.conditions = Filter::all({
      // Without case, as the declared sorts hold the kind, so that a sorted page is read by keyset.
      Filter::where(REL.SOORT, Filter::Op::Eq, [state] { return Filter::Value(state->soort); }, true),
      Filter::where(REL.GROEP, Filter::Op::Eq, [state] { return Filter::Value(std::int64_t{state->groep}); })
          .only_if([state] { return state->groep != 0; }),
      Filter::where(REL.RAYON, Filter::Op::Eq, [] { return Filter::Value(ovlogic::own_region()); }).only_if([state] {
        return (state->soort == "D" || state->soort == "P") && GLO::ALLEENEIGENORDERSFACTUREN.load() != 0;
      }),
  });

  // The kind's groups; "Toon vervallen ..." shares their line.
  b.controls = {
      {.kind = rt::ui::ListControl::Kind::DropList, .name = "?LOC:Groep", .value = rt::ui::bind(state->groep),
       .tooltip = "Toon " + w.plural + " uit één groep", .after = rt::ui::ListControl::After::Refill,
       .choice_text = &GRP.NAAM, .choice_value = &GRP.NUMMER,
       .choice_filter =
           [state](rt::View& v) {
             v.filter(Filter::where(GRP.SOORT, Filter::Op::Eq, [state] { return Filter::Value(state->soort); }));
           },
       .width = 120},
  };

  b.on_row = [state] {
    state->adres = rt::fit_string(
        Ovlogic::FORMATADRESREGEL(REL.ADRES.str(), REL.HUISNUMMER.value(), REL.TOEVOEGING.str()), 50);
    state->postadres = rt::fit_string(
        Ovlogic::FORMATADRESREGEL(REL.ADRES2.str(), REL.HUISNUMMER2.value(), REL.TOEVOEGING2.str()), 50);
    const bool web = REL.CONTACTWEB.value() != 0;
    state->world = web ? icon_world : 0;
    state->world_tip = web ? "Weblogin actief" : "";
    const bool online = REL.ONLINE.value() != 0;
    state->cart = online ? icon_cart : 0;
    state->cart_tip = online ? "B2B login actief" : "";
    const int label = static_cast<int>(REL.LABEL.value());
    state->tag = ovlogic::relation_label_icon(label) != 0 ? 1 + ovlogic::relation_label_icon(label) : 0;
    state->tag_tip = ovlogic::relation_label_text(label);
  };
  return b;
}

}  // namespace ovmaster

void BrowseRelatie(std::string_view kind) {
  ovlogic::run_list(ovmaster::relatie_browse(kind), Ovmaster::settings());
}
