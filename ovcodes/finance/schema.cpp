/*
 * Builds the list and the form of the chart of accounts as declarations and runs them through the
 * shared window runners. The list is opened for one kind of account or for all, and the form uses
 * it without a kind as its own list. The form's callbacks share one state object, which ties the
 * account number to the kind and the foreign currency box to the currency field. That state is
 * filled in when the record opens and when the window is about to show, and the later events rely
 * on it.
 */
#include "ovcodes/finance/schema.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;
using Op = rt::Filter::Op;

// Looks at the first character without trimming. An empty text is treated like a leading space and
// both give "B"; "4000" gives "V" and "8000" gives "W".
std::string account_kind_of(std::string_view shown_number) {
  const char first = shown_number.empty() ? ' ' : shown_number.front();
  switch (first) {
    case '4': case '5': case '7': case '9': return "V";
    case '6': case '8': return "W";
    default: return "B";
  }
}

std::string account_kind_text(std::string_view kind) {
  if (kind == "B") return "Balans";
  if (kind == "V") return "Verlies";
  if (kind == "W") return "Winst";
  return std::string(kind);
}

rt::ui::ListDecl schema_browse(std::string_view kind_argument) {
  // Held by shared pointer because both the row callback, which writes it, and the column binding,
  // which reads it, live on in the returned declaration after this function has ended.
  auto kind_text = std::make_shared<std::string>();
  // Copied into a string of its own, so the declaration does not depend on the caller's text.
  const std::string kind(kind_argument);

  rt::ui::ListDecl b;
  b.procedure = "BrowseSchema";
  b.access = Access::SCHEMA;
  b.relate = Relate::SCHEMA;
  b.caption = "Rekeningschema";
  b.select_caption = "Selecteer een grootboekrekening";
  b.columns = {
      {.header = "Nr.", .field = &SCH.NUMMER, .width = 30, .picture = Ovlogic::SETSCHEMANUMMERSTRING(),
       .header_align = Align::Center},
      {.header = "Naam", .field = &SCH.NAAM, .width = 140, .sortable = true},
      // The text of the kind, sorted by the letter.
      {.header = "Soort", .value = rt::ui::bind([kind_text] { return *kind_text; }, nullptr), .width = 40,
       .sort_by = {&SCH.SOORT}},
      {.header = "OB", .field = &SCH.OB, .width = 20},
      // The heading's name, from the joined heading.
      {.header = "Rubriek", .value = rt::ui::bind(RUB.NAAM), .width = 140},
  };
  // Fetches the heading by the account's RUBRIEK; without this join the heading column, bound to
  // RUB.NAAM, would not follow the row.
  b.joins = {{.table = Access::RUBRIEK, .key = &RUB.NummerKey, .fields = {"RUBRIEK"}}};
  b.orders = {{"Algemeen", &SCH.NummerKey}};
  b.tips = {
      .insert = "Nieuwe grootboekrekening aanmaken",
      .change = "Geselecteerde grootboekrekening wijzigen",
      .remove = "Geselecteerde grootboekrekening verwijderen",
      .view = "Geselecteerde grootboekrekening raadplegen",
      .select = "Kies de geselecteerde grootboekrekening",
      .print = "Rekeningschema afdrukken (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 2;
  b.expired = &SCH.VERVALLEN;
  b.expired_text = "Toon vervallen grootboekrekeningen";
  // The kind the caller asked for, as a condition the store answers.
  if (!kind.empty()) b.conditions = rt::Filter::where(SCH.SOORT, Op::Eq, kind);
  // Turns the letter in the buffer into its text for each row. Sorting uses SCH.SOORT itself and
  // does not depend on this text.
  b.on_row = [kind_text] { *kind_text = account_kind_text(SCH.SOORT.str()); };
  b.form = UpdateSchema;
  b.print_options = PresetSchema;
  return b;
}

namespace {

// What the form's rules keep between its events.
struct SchemaFormState {
  // Null until before_show has run, so the accepted handlers test it before they redraw.
  rt::ui::Window* window = nullptr;
  std::int32_t last_number = 0;     // the number the kind was last taken from
  std::uint8_t foreign = 0;         // LOC:VreemdeValuta
  // Taken once when the form is declared, so the entry and the rule that derives the kind read the
  // number in the same format.
  std::string number_picture;
};

constexpr std::string_view foreign_check = "?LOC:VreemdeValuta";
constexpr std::string_view currency_combo = "?SCH:VALUTA";

// The currency prompt and list follow the check box: usable only while it is ticked, and then
// only while the box itself is.
void follow_foreign_check(const SchemaFormState& s) {
  rt::ui::Window& w = *s.window;
  const rt::ui::ControlId check = w.id_of(foreign_check);
  // Both conditions are needed: a ticked box that is still locked leaves the currency closed, and
  // so does an unlocked box without a tick.
  const bool on = s.foreign != 0 && w.control(check).enabled;
  w.enable(w.id_of(currency_combo), on);
  // This name exists only after before_show has given it to the prompt, so this function may not
  // be called earlier.
  w.enable(w.id_of("?ValutaPrompt"), on);
}

}  // namespace

// The lambdas each hold the shared state, which therefore lives as long as the declaration. The
// runner must call on_open and before_show ahead of the user's events, as these set the starting
// number, the check box and the window.
rt::ui::FormDecl schema_form() {
  auto s = std::make_shared<SchemaFormState>();
  s->number_picture = Ovlogic::SETSCHEMANUMMERSTRING();

  rt::ui::FormDecl f;
  f.procedure = "UpdateSchema";
  f.access = Access::SCHEMA;
  f.relate = Relate::SCHEMA;
  f.captions = {"Grootboekrekening raadplegen", "Nieuwe grootboekrekening aanmaken", "Grootboekrekening wijzigen"};
  f.tabs = {{"&Algemeen",
             {
                 {.kind = Kind::Entry, .prompt = "N&ummer:", .field = &SCH.NUMMER, .picture = s->number_picture,
                  .tooltip = "Geef hier het unieke nummer van de grootboekrekening op", .history = true,
                  .read_only_in_view = true,
                  .accepted =
                      [s] {
                        // A new number makes the kind; the user may change the kind after.
                        if (SCH.NUMMER.value() == s->last_number) return;
                        // Remembering the number protects a kind chosen by hand. If 4000 has made
                        // the kind "V" and the user picks "W", accepting 4000 again returns early
                        // and "W" stays; only a different number derives the kind anew.
                        s->last_number = SCH.NUMMER.value();
                        const auto picture = rt::Picture::parse(s->number_picture);
                        // The kind depends on the leading zeros the picture adds: 999 in four
                        // digits reads "0999" and gives "B", where the bare digits would start
                        // with 9 and give "V". The bare digits serve only when the picture does
                        // not parse.
                        const std::string shown =
                            picture ? picture->format(rt::Decimal(SCH.NUMMER.value())) : std::to_string(SCH.NUMMER.value());
                        SCH.SOORT = account_kind_of(shown);
                        // The kind was changed in the buffer only; this brings the new value to
                        // its drop list.
                        if (s->window != nullptr) s->window->display();
                      }},
                 rt::ui::entry({.prompt = "&Naam:", .field = &SCH.NAAM, .width = 30,
                                .tooltip = "Geef hier de naam van de grootboekrekening op"}),
                 {.kind = Kind::DropList, .prompt = "&Soort:", .field = &SCH.SOORT,
                  .choices = "Balans|#B|Verlies|#V|Winst|#W",
                  .tooltip = "Bepaal of het een balans-, verlies- of winstrekening is", .history = true,
                  .read_only_in_view = true},
                 {.kind = Kind::Lookup, .prompt = "Rubriek:", .field = &SCH.RUBRIEK, .width = 4, .picture = "@n4b",
                  .tooltip = "Plaats de grootboekrekening in een rubriek", .history = true,
                  .read_only_in_view = true},
                 {.kind = Kind::Lookup, .prompt = "R&eferentie gb.sch.:", .field = &SCH.RGS, .width = 13,
                  .tooltip = "Koppel de grootboekrekening aan het Referentie Grootboekschema", .history = true,
                  .read_only_in_view = true},
                 {.kind = Kind::DropList, .prompt = "&Omzetbelasting:", .field = &SCH.OB,
                  .choices = "|1a|1b|1c|1d|1e|2a|3a|3b|3c|4a|4b|5b|5d|5e|5f",
                  .tooltip = "Geef hier aan formulier omzetbelasting", .history = true, .read_only_in_view = true},
                 rt::ui::check({.prompt = "&Uitvoer verdichten", .field = &SCH.VERDICHTEN,
                                .tooltip = "Op een verdichte grootboekkaart worden alleen de periode totalen afgedrukt"}),
                 rt::ui::check({.prompt = "Grootboekrekening is &vervallen", .field = &SCH.VERVALLEN,
                                .tooltip = "Grootboekrekening wordt niet meer gebruikt"}),
                 {.kind = Kind::Check, .prompt = "Rekening in vreemde valuta bijhouden (Control+U)",
                  .name = std::string(foreign_check), .value = rt::ui::bind(s->foreign),
                  .accepted =
                      [s] {
                        // An empty currency is how the record says that the account is not kept in
                        // a foreign one, so clearing the tick must clear the field as well.
                        // Ticking the box sets no currency by itself.
                        if (s->foreign == 0) SCH.VALUTA = "";
                        if (s->window != nullptr) {
                          s->window->display();
                          follow_foreign_check(*s);
                        }
                      }},
                 {.kind = Kind::DropCombo, .prompt = "&Valuta:", .field = &SCH.VALUTA, .width = 3, .picture = "@s3",
                  .tooltip = "Selecteer een valutasoort", .history = true, .read_only_in_view = true,
                  .choice_text = &VAL.CODE, .choice_value = &VAL.CODE,
                  .choice_filter =
                      [](rt::View& view) {
                        // Every currency but the administration's own, by code.
                        view.order(&VAL.CodeKey);
                        // The administration's own currency is left out because choosing it would
                        // not make the account a foreign currency account.
                        view.filter(rt::Filter::where(VAL.CODE, Op::Ne, GLO::ADMINVALUTA.get()));
                      }},
             }}};
  f.on_open = [s] {
    // Starting from the stored number means that accepting an existing account's number unchanged
    // does not overwrite its kind.
    s->last_number = SCH.NUMMER.value();
    // The tick is not stored in the record; it is derived from whether a currency is filled in.
    s->foreign = SCH.VALUTA.str().empty() ? 0 : 1;
    if (s->foreign == 0) SCH.VALUTA = "";
  };
  f.before_show = [s](rt::ui::Window& w) {
    s->window = &w;
    // The lookup buttons say what they look up.
    for (const auto& [field, tip] : {std::pair{"?SCH:RUBRIEKZoek", "Selecteer een rubriek"},
                                     std::pair{"?SCH:RGSZoek", "Selecteer een code uit het Referentie Grootboekschema"}}) {
      const rt::ui::ControlId id = w.id_of(field);
      w.set_tooltip(id, tip);
      rt::ui::Control& button = w.change(id);
      button.icon = "Icons\\magnifier.ico";
      button.text.clear();
    }
    // The currency prompt is named so that it can follow the check box.
    const rt::ui::ControlId combo = w.id_of(currency_combo);
    // Goes back from the combo to the nearest prompt before it and stops there, which is the
    // combo's own as long as its prompt is created just ahead of it. Ids below 1 are not tried.
    for (rt::ui::ControlId before = combo - 1; before >= 1; --before)
      if (w.control(before).kind == rt::ui::ControlKind::Prompt) {
        w.change(before).name = "?ValutaPrompt";
        break;
      }
    // The box starts locked for every account, also for one that already has a currency. The
    // prompt can be disabled by name only now that the loop above has named it.
    w.disable(w.id_of(foreign_check));
    w.disable(combo);
    w.disable(w.id_of("?ValutaPrompt"));
  };
  // Ctrl+U: only then may a currency be set or removed.
  f.hot_keys = {{rt::ui::ctrl(rt::ui::letter('U')), [s] {
                   rt::ui::Window& w = *s->window;
                   const rt::ui::ControlId check = w.id_of(foreign_check);
                   // Toggles the lock and nothing else: the tick and the stored currency stay as
                   // they are. Pressing the key again closes the box, and the call below closes
                   // the currency with it.
                   w.enable(check, !w.control(check).enabled);
                   follow_foreign_check(*s);
                 }}};
  // Declared without a kind, so this list holds accounts of every kind.
  f.list = [] { return schema_browse(); };
  return f;
}

}  // namespace ovcodes

// The kind only narrows the list; whether it runs as maintenance or as lookup comes from the
// request that was set beforehand.
void BrowseSchema(std::string_view kind) { ovlogic::run_list(ovcodes::schema_browse(kind), Ovcodes::settings()); }

void UpdateSchema() { ovlogic::run_form(ovcodes::schema_form(), Ovcodes::settings()); }
