/*
 * Declares the list and the edit form of the VAT codes as data and hands them to the ovlogic
 * runners. The fields bind to the shared BTW record buffer. When the user accepts one of four
 * fields, btw_rule_values corrects the dependent values; btw_rule_states derives from the same
 * buffer which controls are disabled, hidden or required. Both need the same vat_amount flag,
 * which btw_form reads once and passes to each.
 */
#include "ovcodes/finance/btw.h"

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "runtime/data/filter.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using rt::ui::ControlState;
using Kind = rt::ui::FormField::Kind;

// The comparison is exact: "K" gives "I" and "D" gives "V", but a lower-case "i" or an unknown
// letter gives an empty string, which btw_browse takes as no filter.
std::string btw_kind_offered(std::string_view kind) {
  if (kind == "I" || kind == "C" || kind == "K" || kind == "B") return "I";
  if (kind == "V" || kind == "D") return "V";
  return {};
}

// Works in a fixed order: account, reverse charge, fictitious VAT, then the values that hang on
// reverse charge. Later steps read the flags as earlier ones left them. With a blank percentage
// and both flags set on a purchase code, fictitious VAT stays and reverse charge goes.
void btw_rule_values(bool vat_amount) {
  const bool percentage = !BTW.PERCENTAGE.is_blank();
  const bool purchase = BTW.SOORT.str() == "I";
  if (!percentage) BTW.REKENING = 0;
  // Reverse charge only on a 0 % code without fictitious VAT.
  if (percentage || BTW.FICTIEF.value() != 0) BTW.VERLEGD = 0;
  // Fictitious VAT is VAT on imports: never on a sales code.
  if (vat_amount) {
    // On the VAT amount a percentage does not rule out fictitious VAT: a purchase code at 21 keeps
    // the flag.
    if (!purchase) BTW.FICTIEF = 0;
    if (BTW.FICTIEF.value() == 0) BTW.FICTIEFREKENINGAFDRACHT = 0;
  } else {
    // On the base amount, fictitious VAT needs a purchase code with a blank percentage and no
    // reverse charge; filling in 21 therefore clears the flag here and both accounts below.
    if (!purchase || percentage || BTW.VERLEGD.value() != 0) BTW.FICTIEF = 0;
    if (BTW.FICTIEF.value() == 0) {
      BTW.FICTIEFREKENINGAFDRACHT = 0;
      BTW.FICTIEFREKENINGVORDERING = 0;
    }
  }
  if (BTW.VERLEGD.value() != 0) {
    // Zero counts as not filled in: 0 becomes 30, while 25 stays 25. The same holds for the text
    // below, so a wording the user typed survives later runs of these rules.
    if (BTW.VERLEGDPERCENTAGE.value() == 0) BTW.VERLEGDPERCENTAGE = 30;
    if (BTW.VERLEGDOMSCHRIJVING.is_blank()) BTW.VERLEGDOMSCHRIJVING.set_text(btw_reverse_charge_text);
  } else {
    // Turning reverse charge off drops both values, so turning it on again starts from 30 and the
    // standard text.
    BTW.VERLEGDPERCENTAGE = 0;
    BTW.VERLEGDOMSCHRIJVING.set_text("");
  }
}

// Reads the buffer and changes nothing. Its conditions mirror those of btw_rule_values: a rule
// changed in one must change in the other, or a control could stay open for a value that the next
// accepted field clears.
std::vector<std::pair<std::string, ControlState>> btw_rule_states(bool vat_amount) {
  const bool percentage = !BTW.PERCENTAGE.is_blank();
  const bool purchase = BTW.SOORT.str() == "I";
  const bool fictitious = BTW.FICTIEF.value() != 0;
  const bool reverse = BTW.VERLEGD.value() != 0;
  // The payable account is asked in both settings, the closing account only on the base amount.
  const bool closing = fictitious && !vat_amount;
  // A purchase code with a blank percentage and the fictitious flag set shows both fictitious VAT
  // accounts as required on the base amount, but only the payable one on the VAT amount. Required
  // and visible share one condition, so a hidden account is never demanded.
  return {
      {"?BTW:REKENING", {.disabled = !percentage, .required = percentage}},
      {"?BTW:REKENINGZoek", {.hidden = !percentage}},
      {"?BTW:ONBELAST", {.disabled = true}},
      {"?BTW:VERLEGD", {.disabled = percentage || fictitious}},
      {"?BTW:FICTIEF", {.disabled = vat_amount ? !purchase : !purchase || percentage || reverse}},
      {"?BTW:FICTIEFREKENINGAFDRACHT", {.hidden = !fictitious, .required = fictitious}},
      {"?BTW:FICTIEFREKENINGAFDRACHTZoek", {.hidden = !fictitious}},
      {"?BTW:FICTIEFREKENINGVORDERING", {.hidden = !closing, .required = closing}},
      {"?BTW:FICTIEFREKENINGVORDERINGZoek", {.hidden = !closing}},
      {"?BTW:VERLEGDPERCENTAGE", {.hidden = !reverse}},
      {"?BTW:VERLEGDOMSCHRIJVING", {.hidden = !reverse}},
  };
}

namespace {

// The kind's text in the list and the report.
std::string kind_text() { return BTW.SOORT.str() == "V" ? "Verkoop" : "Inkoop"; }

// An account field with its lookup into the chart of accounts, its name beside it.
rt::ui::FormField account_field(std::string prompt, rt::Long& field, std::string tooltip, bool blank_allowed) {
  rt::ui::FormField f{.kind = Kind::Lookup,
                      .prompt = std::move(prompt),
                      .field = &field,
                      .picture = Ovlogic::SETSCHEMANUMMERSTRING(),
                      .tooltip = std::move(tooltip),
                      .history = true,
                      .read_only_in_view = true,
                      .lookup = {.blank_allowed = blank_allowed,
                                 .button_tip = "Selecteer een grootboekrekening",
                                 .button_icon = "Icons\\magnifier.ico"}};
  // Four accounts share the chart's buffer: each shows its own name.
  f.lookup.name_text = [&field] { return Ovlogic::LOOKUPREKENING(static_cast<std::int32_t>(field.value())); };
  return f;
}

}  // namespace

rt::ui::ListDecl btw_browse(std::string_view kind) {
  rt::ui::ListDecl b;
  b.procedure = "BrowseBtw";
  b.access = Access::BTWCODE;
  b.relate = Relate::BTWCODE;
  b.caption = "BTW-codes";
  b.select_caption = "Selecteer een BTW-code";
  b.columns = {
      {.header = "Code", .field = &BTW.CODE, .width = 30, .picture = "@n2", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Omschrijving", .field = &BTW.OMSCHRIJVING, .width = 120},
      {.header = "%", .field = &BTW.PERCENTAGE, .width = 30, .picture = "@n5`2", .align = Align::Right,
       .header_align = Align::Center},
      {.header = "Soort", .value = rt::ui::bind(kind_text, nullptr), .width = 32},
  };
  b.orders = {{"Algemeen", &BTW.CodeKey}};
  b.tips = {
      .insert = "Een nieuwe BTW-code aanmaken",
      .change = "Geselecteerde BTW-code wijzigen",
      .remove = "Geselecteerde BTW-code verwijderen",
      .view = "Geselecteerde BTW-code raadplegen",
      .select = "Kies de geselecteerde BTW-code",
      .print = "BTW-codes afdrukken of exporteren (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 6;
  // Purchase or sales codes only, as the caller's kind says; the condition is asked anew each
  // time the list applies its filter.
  const std::string offered = btw_kind_offered(kind);
  // The lambda holds its own copy of the string because the declaration outlives this call. For
  // kind "C" the list shows records with SOORT "I"; for an empty kind the condition is switched
  // off instead of matching an empty SOORT.
  b.conditions = rt::Filter::where(BTW.SOORT, rt::Filter::Op::Eq, offered).only_if([offered] { return !offered.empty(); });
  b.keep_placement = false;
  b.form = UpdateBtw;
  b.print_options = PresetBtw;
  b.reread_after_print = true;
  return b;
}

rt::ui::FormDecl btw_form() {
  // Read once per opening: a change of the setting counts from the next.
  const bool vat_amount = Ovlogic::basis_setting("FictieveBTW") == "B";
  rt::ui::FormDecl f;
  f.procedure = "UpdateBtw";
  f.access = Access::BTWCODE;
  f.relate = Relate::BTWCODE;
  f.captions = {"BTW-code raadplegen", "Nieuwe BTW-code aanmaken", "BTW-code wijzigen"};
  // The control names that btw_rule_states returns have to match the controls made from these
  // fields, so a field renamed or removed here needs the same change there. The discount account
  // is the only lookup here that accepts a blank.
  f.tabs = {{"Algemeen",
             {
                 rt::ui::spin({.prompt = "Code:", .field = &BTW.CODE, .picture = "@n2",
                               .tooltip = "Geef hier de unieke BTW-code op", .low = 1, .high = 99}),
                 rt::ui::entry({.prompt = "Omschrijving:", .field = &BTW.OMSCHRIJVING, .width = 30,
                                .tooltip = "Geef hier een korte omschrijving op"}),
                 {.kind = Kind::DropList, .prompt = "Soort:", .field = &BTW.SOORT, .choices = "Inkoop|#I|Verkoop|#V",
                  .tooltip = "Selecteer de BTW soort", .history = true, .read_only_in_view = true},
                 // An entry: a spin box steps whole numbers, and rates such as 5,5 % have decimals.
                 rt::ui::entry({.prompt = "Percentage:", .field = &BTW.PERCENTAGE, .width = 7, .picture = "@n6`2~%~",
                                .tooltip = "Geef hier het BTW percentage op"}),
                 account_field("BTW-rekening:", BTW.REKENING, "Geef hier BTW grootboekrekening op", false),
                 account_field("Korting-rekening:", BTW.REKENINGKORTING,
                               "Geef hier de order-/factuur kortingen grootboekrekening op", true),
                 rt::ui::check({.prompt = "Onbelast", .field = &BTW.ONBELAST,
                                .tooltip = "Geef aan als op het product of dienst geen BTW van toepassing is"}),
                 rt::ui::check({.prompt = "Verlegd", .field = &BTW.VERLEGD,
                                .tooltip = "Geef aan als de verleggingsregeling van toepassing is"}),
                 rt::ui::check({.prompt = "Fictief", .field = &BTW.FICTIEF,
                                .tooltip = "Fictief BTW percentage t.b.v. invoer"}),
                 rt::ui::spin({.prompt = "Verhouding:", .field = &BTW.VERLEGDPERCENTAGE, .picture = "@n4~%~",
                               .tooltip = "Geef hier het percentage aan wat naar de G-rekening dient worden overgemaakt",
                               .low = 0, .high = 100}),
                 {.kind = Kind::Memo, .prompt = "Omschrijving:", .field = &BTW.VERLEGDOMSCHRIJVING,
                  .tooltip = "Geef hier de tekst die op de factuur dient te worden afgedrukt", .history = true,
                  .lines = 3},
                 account_field(vat_amount ? "Fictieve afdracht:" : "Afdracht rekening:", BTW.FICTIEFREKENINGAFDRACHT,
                               "Geef hier de fictieve afdracht rekening op t.b.v. rubriek 4a of 4b", false),
                 account_field("Sluit rekening:", BTW.FICTIEFREKENINGVORDERING,
                               "Geef hier de sluit rekening op t.b.v. fictieve BTW boeking", false),
             }}};
  f.saved_key = rt::ui::saved_key(B2B::SAVEBTW, BTW.CODE);
  f.list = [] { return btw_browse(); };
  // A new record starts as a sales code, for which the fictitious flag is disabled until the kind
  // changes to "I".
  f.prime = [] { BTW.SOORT = "V"; };
  f.before_show = [](rt::ui::Window& w) { w.select(w.id_of("?BTW:OMSCHRIJVING")); };
  f.on_accepted = [vat_amount](const rt::FieldBase& field) {
    // Fields are told apart by address, not by value. These four drive the rules; a rule that
    // hangs on another field needs it added here, or its effect waits until one of these is
    // accepted.
    if (&field == &BTW.SOORT || &field == &BTW.PERCENTAGE || &field == &BTW.VERLEGD || &field == &BTW.FICTIEF)
      btw_rule_values(vat_amount);
  };
  f.control_states = [vat_amount] { return btw_rule_states(vat_amount); };
  return f;
}

}  // namespace ovcodes

void BrowseBtw(std::string_view kind) { ovlogic::run_list(ovcodes::btw_browse(kind), Ovcodes::settings()); }

// The declaration is built per call, which is what makes the setting be read again at each
// opening.
void UpdateBtw() { ovlogic::run_form(ovcodes::btw_form(), Ovcodes::settings()); }
