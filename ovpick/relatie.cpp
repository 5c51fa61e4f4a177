#include "ovpick/relatie.h"

#include <algorithm>
#include <memory>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/discounts.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "ovpick/relatie_wizard.h"
#include "runtime/data/filter.h"
#include "runtime/data/table.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovpick {

using rt::Filter;
using rt::ui::Align;

namespace {

// The header sorts over a table of hundreds of thousands of relations, keys of the dictionary's so that
// a sorted page is read by keyset instead of sorting the table; each leads with the kind, which
// the lookup fixes.
[[maybe_unused]] const std::string sort_keys[] = {
    rt::declared_sort<RELATIE>({"SOORT", "NAAM"}),     rt::declared_sort<RELATIE>({"SOORT", "ZOEKNAAM"}),
    rt::declared_sort<RELATIE>({"SOORT", "POSTCODE"}), rt::declared_sort<RELATIE>({"SOORT", "PLAATS"}),
    rt::declared_sort<RELATIE>({"SOORT", "TELEFOON"}), rt::declared_sort<RELATIE>({"SOORT", "TELEFAX"}),
    rt::declared_sort<RELATIE>({"SOORT", "LAND"}),
};

constexpr std::int16_t right_new_debtor = 45;
constexpr std::int16_t right_new_creditor = 47;

// What one open lookup keeps: the kind and group the list shows, and the computed cells of
// the row being filled. Shared by the declaration's hooks, so it lives as long as they do.
struct SelectState {
  std::string soort;
  std::int16_t groep = 0;
  std::string adres;
  int tag = 0;
  std::string tag_text;
  std::string blank;
};

std::string caption_of(std::string_view soort) {
  if (soort == "D") return "Selecteer een debiteur";
  if (soort == "C") return "Selecteer een crediteur";
  if (soort == "P") return "Selecteer een prospect";
  return "Selecteer een debiteur of crediteur";
}

}  // namespace

RelationKind relation_kind_of(std::string_view kind) {
  const std::string letter(kind.substr(0, 1));
  if (letter == "K" || letter == "k")
    return {"D", "Selecteer een klant", "Vervallen klanten weergeven", right_new_debtor};
  if (letter == "L" || letter == "l")
    return {"C", "Selecteer een leverancier", "Vervallen leveranciers weergeven", right_new_creditor};
  if (letter == "D") return {"D", caption_of("D"), "Vervallen debiteuren weergeven", right_new_debtor};
  if (letter == "C") return {"C", caption_of("C"), "Vervallen crediteuren weergeven", right_new_creditor};
  if (letter == "P") return {"P", caption_of("P"), "Vervallen prospects weergeven", right_new_debtor};
  // "B", and any other letter as it was passed: the relations of exactly that kind.
  return {letter, caption_of(letter), "Vervallen debiteuren of crediteuren weergeven", 0};
}

std::string_view relation_kind(std::string_view kind) {
  const std::string_view letter = kind.substr(0, 1);
  if (letter == "K" || letter == "k") return "D";
  if (letter == "L" || letter == "l") return "C";
  return letter;
}

std::string_view relation_icon(std::string_view soort) {
  if (soort == "C") return "Icons\\user_red.ico";
  if (soort == "P") return "Icons\\user_orange.ico";
  return "Icons\\user_green.ico";
}

rt::ui::ListDecl relatie_select(std::string_view kind) {
  const RelationKind k = relation_kind_of(kind);
  auto state = std::make_shared<SelectState>();
  state->soort = k.soort;

  rt::ui::ListDecl b;
  b.procedure = "SelectRelatie";
  b.access = Access::RELATIE;
  b.relate = Relate::RELATIE;
  b.caption = k.caption;
  b.select_caption = k.caption;
  b.select_icon = std::string(relation_icon(k.soort));
  b.columns = {
      {.header = "", .value = rt::ui::bind(state->blank), .width = 12, .colours = true, .resizable = false,
       .icon = rt::ui::bind(state->tag), .tooltip = rt::ui::bind(state->tag_text)},
      {.header = "Nummer*", .field = &REL.NUMMER, .width = 40, .picture = Ovlogic::SETRELATIENUMMERSTRING(),
       .align = Align::Right, .header_align = Align::Right},
      {.header = "Naam*", .field = &REL.NAAM, .width = 114, .sortable = true},
      {.header = "Zoeknaam*", .field = &REL.ZOEKNAAM, .width = 64, .sortable = true},
      {.header = "Adres", .value = rt::ui::bind(state->adres), .width = 92},
      {.header = "Postcode", .field = &REL.POSTCODE, .width = 42, .picture = "@K#### ^^K", .sortable = true},
      {.header = "Plaats", .field = &REL.PLAATS, .width = 72, .sortable = true},
      {.header = "Telefoon", .field = &REL.TELEFOON, .width = 62, .sortable = true},
      {.header = "Telefax", .field = &REL.TELEFAX, .width = 62, .sortable = true},
      {.header = "Land*", .field = &REL.LAND, .width = 20, .sortable = true},
  };
  // After the kit's cross (1), the labels' tags.
  b.icons = ovlogic::relation_label_icons();
  b.orders = {{"Algemeen", &REL.NummerKey}};
  b.tips = {.select = "Kies de geselecteerde relatie"};
  b.print = false;
  b.hide_unoffered = true;
  b.expired = &REL.VERVALLEN;
  b.expired_text = "Vervallen";
  b.expired_tip = k.expired_tip;

  // "Nieuw" enters a relation of the listed kind through the wizard; the list then shows it.
  // A lookup of several kinds at once cannot say which kind: no wizard, "Nieuw" disabled.
  b.form_with = k.right != 0 ? UpdateRelatieWizard : nullptr;
  b.argument = k.soort;
  b.insert_text = "Nieuw";
  b.insert_icon = "Icons\\wizard.ico";
  b.view_button = false;
  if (k.right == 0) b.insert_disabled = true;
  else b.button_rights = {{.button = rt::ui::ListButton::Insert, .right = k.right, .shown_disabled = true}};

  // A group shows its relations whatever their kind (the group choice offers the kind's
  // groups only); without one, the kind's, where "B" is every relation but the prospects. A
  // user who sees only his own orders and invoices sees only the debtors and prospects of the
  // region his code names.
  const auto by_group = [state] { return state->groep != 0; };
  b.conditions = Filter::all({
      Filter::where(REL.GROEP, Filter::Op::Eq, [state] { return Filter::Value(std::int64_t{state->groep}); })
          .only_if(by_group),
      Filter::where(REL.SOORT, Filter::Op::Ne, "P").only_if([state] { return state->groep == 0 && state->soort == "B"; }),
      // Without case, as the declared sort by name holds the kind, so that the sort pages by
      // keyset; a letter passed in lower case is then still that letter only.
      Filter::where(REL.SOORT, Filter::Op::Eq, [state] { return Filter::Value(state->soort); }, true)
          .only_if([state] { return state->groep == 0 && state->soort != "B"; }),
      Filter::where(REL.SOORT, Filter::Op::Eq, [state] { return Filter::Value(state->soort); }).only_if([state] {
        return state->groep == 0 && std::ranges::any_of(state->soort, [](char c) { return c >= 'a' && c <= 'z'; });
      }),
      Filter::where(REL.RAYON, Filter::Op::Eq, [] { return Filter::Value(ovlogic::own_region()); }).only_if([state] {
        return (state->soort == "D" || state->soort == "P") && GLO::ALLEENEIGENORDERSFACTUREN.load() != 0;
      }),
  });

  // The group and kind choices share a line with "Vervallen".
  const auto refill = rt::ui::ListControl::After::Refill;
  b.controls = {
      {.kind = rt::ui::ListControl::Kind::DropList, .name = "?LOC:Groep", .value = rt::ui::bind(state->groep),
       .tooltip = "Selecteer een groep", .after = refill,
       .enabled = [state] { return state->soort != "B"; },
       .choice_text = &GRP.NAAM, .choice_value = &GRP.NUMMER,
       .choice_filter =
           [state](rt::View& v) {
             v.filter(Filter::where(GRP.SOORT, Filter::Op::Eq, [state] { return Filter::Value(state->soort); }));
           },
       .width = 120},
      // Only a lookup of both kinds offers the choice; "Vervallen" and "Nieuw" keep what the
      // kind passed gave them.
      {.kind = rt::ui::ListControl::Kind::DropList, .name = "?LOC:Soort", .value = rt::ui::bind(state->soort),
       .same_row = true, .after = refill,
       .choices = "Debiteuren|#D|Crediteuren|#C|Debiteuren en Crediteuren|#B", .width = 110,
       .hidden = k.soort != "B",
       .changed =
           [state](rt::ui::Window& w) {
             state->groep = 0;
             w.set_caption(caption_of(state->soort));
             w.set_icon(std::string(relation_icon(state->soort)));
           }},
  };

  b.on_row = [state] {
    state->adres = Ovlogic::FORMATADRESREGEL(REL.ADRES.str(), REL.HUISNUMMER.value(), REL.TOEVOEGING.str());
    const int label = static_cast<int>(REL.LABEL.value());
    state->tag = ovlogic::relation_label_icon(label) != 0 ? 1 + ovlogic::relation_label_icon(label) : 0;
    state->tag_text = ovlogic::relation_label_text(label);
  };
  return b;
}

}  // namespace ovpick

void SelectRelatie(std::string_view kind) { ovlogic::run_list(ovpick::relatie_select(kind), Ovpick::settings()); }
