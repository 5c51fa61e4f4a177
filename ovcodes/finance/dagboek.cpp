/*
 * Declares the list and the edit form of the journals and hands them to the ovlogic runners. The
 * kind letter in DGB.SOORT steers the form: it decides which account fields are open, which values
 * are cleared when the kind changes, and whether the IBAN is checked before storing. Fields and
 * callbacks share the DGB buffer, so a callback sees what the record holds at that moment.
 */
#include "ovcodes/finance/dagboek.h"

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using rt::ui::Align;
using Kind = rt::ui::FormField::Kind;

namespace {

bool has_contra_account(std::string_view kind) { return kind == "K" || kind == "B" || kind == "T"; }
// Each kind with a bank account also has a contra account: these letters are a subset of those
// above.
bool has_bank_account(std::string_view kind) { return kind == "B" || kind == "T"; }

}  // namespace

std::string dagboek_kind_text(std::string_view kind) {
  static constexpr std::pair<std::string_view, std::string_view> texts[] = {
      {"I", "Inkoop"}, {"V", "Verkoop"},   {"K", "Kas"},          {"B", "Bank"},
      {"M", "Memoriaal"}, {"O", "Balans"}, {"T", "Telebankieren"},
  };
  // Compares the whole string, so "KB" or a lower-case "k" finds nothing and gives the empty text.
  for (const auto& [letter, text] : texts)
    if (kind == letter) return std::string(text);
  return {};
}

// The contra account is required as well as enabled; the bank fields are only enabled. For kind
// "K" the contra account is asked while the IBAN, its check button and the bank account number are
// disabled; for "M" all five controls are disabled.
std::vector<std::pair<std::string, rt::ui::ControlState>> dagboek_states() {
  const std::string kind = DGB.SOORT.str();
  const bool contra = has_contra_account(kind);
  const bool bank = has_bank_account(kind);
  return {
      {"?DGB:REKENING", {.disabled = !contra, .required = contra}},
      {"?DGB:REKENINGZoek", {.disabled = !contra}},
      {"?DGB:IBAN", {.disabled = !bank}},
      {"?Check", {.disabled = !bank}},
      {"?DGB:BANKREKENING", {.disabled = !bank}},
  };
}

// Acts on the kind already in the buffer. From "B" to "K" the contra account stays and the bank
// account number goes; from "B" to "M" it is the other way round.
void dagboek_kind_chosen() {
  const std::string kind = DGB.SOORT.str();
  if (!has_contra_account(kind)) DGB.REKENING = 0;
  if (kind == "K") DGB.BANKREKENING = "";
}

rt::ui::ListDecl dagboek_browse(std::string_view) {
  const std::string account_picture = Ovlogic::SETSCHEMANUMMERSTRING();
  rt::ui::ListDecl b;
  b.procedure = "BrowseDagboek";
  b.access = Access::DAGBOEK;
  b.relate = Relate::DAGBOEK;
  b.caption = "Dagboeken";
  b.select_caption = "Selecteer een dagboek";
  b.columns = {
      {.header = "Nr.", .field = &DGB.NUMMER, .width = 20, .picture = "@n2", .align = Align::Right},
      {.header = "Naam", .field = &DGB.NAAM, .width = 120},
      {.header = "T-rek.", .field = &DGB.REKENING, .width = 36, .picture = account_picture},
      {.header = "Grootboekrekening", .field = &SCH.NAAM, .width = 120},
  };
  // Brings the ledger account whose number is in REKENING into SCH, where the last column reads
  // the account's name.
  b.joins = {{.table = Access::SCHEMA, .key = &SCH.NummerKey, .fields = {"REKENING"}}};
  b.orders = {{"Algemeen", &DGB.NummerKey}};
  b.tips = {
      .insert = "Nieuw dagboek aanmaken",
      .change = "Geselecteerde dagboek wijzigen",
      .remove = "Geselecteerde dagboek verwijderen",
      .view = "Geselecteerde dagboek raadplegen",
      .select = "Kies het geselecteerde dagboek",
      .print = "Dagboek afdrukken (F5)",
  };
  b.print_key = rt::ui::plain(rt::ui::KeyCode::F5);
  b.right = 4;
  // A journal with VERVALLEN set counts as expired; the report leaves such journals out.
  b.expired = &DGB.VERVALLEN;
  b.expired_text = "Toon vervallen dagboeken";
  b.form = UpdateDagboek;
  b.print_options = PresetDagboek;
  return b;
}

rt::ui::FormDecl dagboek_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateDagboek";
  f.access = Access::DAGBOEK;
  f.relate = Relate::DAGBOEK;
  f.captions = {"Dagboek raadplegen", "Nieuw dagboek aanmaken", "Dagboek wijzigen"};
  f.tabs = {{"Algemeen",
             {
                 rt::ui::spin({.prompt = "N&ummer:", .field = &DGB.NUMMER, .picture = "@n2b",
                               .tooltip = "Geef hier het unieke dagboeknummer op", .low = 1, .high = 99}),
                 rt::ui::entry({.prompt = "&Naam:", .field = &DGB.NAAM, .width = 30,
                                .tooltip = "Geef hier de naam van het dagboek op"}),
                 {.kind = Kind::DropList, .prompt = "Soort:", .field = &DGB.SOORT,
                  .choices = "Kas|#K|Bank|#B|Inkoop|#I|Verkoop|#V|Memoriaal|#M|Balans|#O|Telebankieren|#T",
                  .tooltip = "Selecteer het type dagboek", .history = true, .read_only_in_view = true},
                 {.kind = Kind::Lookup, .prompt = "&T-rekening:", .field = &DGB.REKENING,
                  .picture = Ovlogic::SETSCHEMANUMMERSTRING(), .tooltip = "Geef hier de standaard tegenrekening op",
                  .history = true, .read_only_in_view = true,
                  .lookup = {.key_stroke = rt::ui::plain(rt::ui::KeyCode::F6),
                             // A journal that has a contra account needs one: a blank opens the list.
                             .blank_allowed = false,
                             // Every refresh shows the name of the account the field holds now.
                             .name_text = [] { return Ovlogic::LOOKUPREKENING(static_cast<std::int32_t>(DGB.REKENING.value())); },
                             .button_tip = "Selecteer een grootboekrekening (F6)",
                             .button_icon = "Icons\\magnifier.ico"}},
                 rt::ui::entry({.prompt = "&IBAN:", .field = &DGB.IBAN, .width = 30,
                                .tooltip = "Geef hier het IBAN van de gekoppelde bankrekening op"}),
                 rt::ui::entry({.prompt = "&Bankrekening:", .field = &DGB.BANKREKENING, .width = 10,
                                .tooltip = "Geef hier uw eigen bankrekening op waaraan het dagboek is gekoppeld"}),
                 rt::ui::check({.prompt = "Dagboek is &vervallen", .field = &DGB.VERVALLEN,
                                .tooltip = "Dagboek wordt niet meer gebruikt"}),
             }}};
  // Checks the IBAN as it stands in the buffer. Pressing the button is optional, since
  // before_store does its own check.
  f.buttons = {{.name = "?Check",
                .text = "Check",
                .tooltip = "Het IBAN controleren",
                .action = [] { Ovlogic::CHECKIBAN(DGB.IBAN.str(), 0); }}};
  f.list = [] { return dagboek_browse(); };
  f.before_show = [](rt::ui::Window& w) { w.select(w.id_of("?DGB:NAAM")); };
  f.on_accepted = [](const rt::FieldBase& field) {
    if (&field == &DGB.SOORT) dagboek_kind_chosen();
  };
  // A domestic number that fails the eleven test stays as typed, with the reason beside it;
  // giro numbers ("P...") have no such test.
  f.field_rule = [](const rt::FieldBase& field) -> std::string {
    if (&field != &DGB.BANKREKENING) return {};
    const std::string number = DGB.BANKREKENING.str();
    // The order matters: front() needs a non-empty string, and a giro number has to be let through
    // before the eleven test. A result of 0 from that test means the number passed.
    if (number.empty() || number.front() == 'P' || Ovlogic::CHECK11PROEF(number) == 0) return {};
    return "Het bankrekeningnummer " + number + " voldoet niet aan de elfproef.";
  };
  // The IBAN of a bank or telebanking journal is what the bank files are made with: a wrong one
  // is not stored.
  f.before_store = []() -> rt::ui::Verdict {
    // For the other kinds the IBAN field is disabled, and a value left from an earlier kind must
    // not block storing.
    if (!has_bank_account(DGB.SOORT.str())) return rt::ui::passed();
    const ovlogic::ValueCheck iban = ovlogic::check_iban(DGB.IBAN.str());
    // The refusal carries the control's name and the text of the check, which ties the message to
    // the IBAN field.
    return iban.refused() ? rt::ui::refuse("?DGB:IBAN", iban.text) : rt::ui::passed();
  };
  // Passed as the function itself, so the states are worked out from the kind in the buffer
  // whenever they are asked, also after a change of kind.
  f.control_states = dagboek_states;
  return f;
}

}  // namespace ovcodes

void BrowseDagboek() { ovlogic::run_list(ovcodes::dagboek_browse(), Ovcodes::settings()); }

void UpdateDagboek() { ovlogic::run_form(ovcodes::dagboek_form(), Ovcodes::settings()); }
