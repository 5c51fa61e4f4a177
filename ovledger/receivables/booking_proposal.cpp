/*
 * Builds and runs the form in which a user edits one booking proposal held in the shared BKV
 * record buffer. When the form opens, the two radio choices are derived from the fields already
 * filled in; after that a choice clears the fields of the option not chosen and decides which
 * controls are enabled. A relation number typed by hand is checked against the relation table
 * through the REL buffer, and an unknown one leads to the selection list. Before storing, the
 * record must have something to recognise an entry by and something to book it on.
 */
#include "ovledger/receivables/booking_proposal.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovledger/ovledger.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/lookups.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/kit/form.h"

namespace ovledger::receivables {

using Kind = rt::ui::FormField::Kind;
using rt::ui::ControlState;

namespace {

// What the form keeps beside the record: how an entry is recognised ('I' IBAN, 'K' reference)
// and what it is booked on ('R' relation, 'G' ledger account); blank until chosen.
struct Options {
  // These are not stored in the record: on_open works them out from BKV, the radios change them,
  // and apply and control_states read them.
  std::string input, output;
};

// Each option clears what the other choice would have used, so that a proposal never holds both.
void apply(const Options& o) {
  // A blank choice differs from both letters, so it clears both sides. With input "K" and output
  // "G", the IBAN and the relation are emptied while the reference, the account and the VAT code
  // stay.
  if (o.input != "I") BKV.IBAN = "";
  if (o.input != "K") BKV.KENMERK = "";
  if (o.output != "R") BKV.RELATIE = 0;
  if (o.output != "G") {
    // The VAT code belongs to the ledger account and goes with it; a proposal on a relation holds
    // neither.
    BKV.REKENING = 0;
    BKV.BTWCODE = 0;
  }
}

// Looks the number up by key in the relation table. The REL buffer is overwritten, so anything a
// caller still needs from it must be copied first. A table that cannot be opened gives false, the
// same answer as a number that is not there.
bool relation_exists(std::int32_t number) {
  const rt::OpenGuard open(*Access::RELATIE, {.report = false, .keep_position = true});
  if (!open) return false;
  // The buffer is emptied before the key is set, so that no values of an earlier relation remain
  // beside the number being looked up.
  REL.clear();
  REL.NUMMER = number;
  return Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok;
}

// The relation list of `kind` ('D', 'C', 'B') in select mode; a choice becomes the proposal's.
bool choose_relation(const char* kind) {
  // The chosen relation comes back in the REL buffer, not in the response. On any response other
  // than Completed, BKV.RELATIE keeps the value it had.
  const rt::ui::Response r = ovlogic::call_window([kind] { SelectRelatie(kind); }, rt::ui::Request::Select);
  if (r != rt::ui::Response::Completed) return false;
  BKV.RELATIE = REL.NUMMER.value();
  return true;
}

}  // namespace

// The declaration works directly on the global BKV fields, so the record to edit must be in that
// buffer when the form runs. The callbacks run after this function has returned, which is why they
// hold the options through a shared pointer and not by reference.
rt::ui::FormDecl booking_proposal_form() {
  auto options = std::make_shared<Options>();
  rt::ui::FormDecl f;
  f.procedure = "UpdateBoekingsvoorstel";
  f.access = Access::BOEKINGSVOORSTEL;
  f.relate = Relate::BOEKINGSVOORSTEL;
  f.captions = {"Raadplegen boekingsvoorstelregel", "Toevoegen nieuwe boekingsvoorstelregel",
                "Wijzigen boekingsvoorstelregel"};
  // Fetched once while the form is being built, and used as the picture of the account field
  // below.
  const std::string accounts = Ovlogic::SETSCHEMANUMMERSTRING();
  f.tabs = {{"Algemeen",
             {
                 {.kind = Kind::Radio, .prompt = "Herken import op:", .choices = "IBAN:|#I|Kenmerk:|#K",
                  .name = "?LOC:INPUT", .value = rt::ui::bind(options->input),
                  .accepted = [options] { apply(*options); }},
                 rt::ui::entry({.prompt = "IBAN:", .field = &BKV.IBAN, .width = 30,
                                .tooltip = "Geef hier het internationaal banknummer op"}),
                 rt::ui::entry({.prompt = "Kenmerk:", .field = &BKV.KENMERK, .width = 30,
                                .tooltip = "Kenmerk t.b.v. non-sepa opdrachten"}),
                 {.kind = Kind::Radio, .prompt = "Output", .choices = "Debiteur/crediteur:|#R|Rekening:|#G",
                  .name = "?LOC:OUTPUT", .value = rt::ui::bind(options->output),
                  .accepted = [options] { apply(*options); }},
                 {.kind = Kind::Entry, .prompt = "Debiteur/crediteur:", .field = &BKV.RELATIE, .width = 8,
                  .picture = "@n_8b", .tooltip = "Voer hier het nummer van de debiteur of crediteur in",
                  .history = true, .read_only_in_view = true,
                  .after_text = [] { return Ovlogic::LOOKUPRELATIE(static_cast<std::int32_t>(BKV.RELATIE.value())); }},
                 {.kind = Kind::Button, .prompt = "Debiteur", .tooltip = "Selecteer een debiteur",
                  .name = "?SelecteerDebiteur", .accepted = [] { choose_relation("D"); }, .same_line = true},
                 {.kind = Kind::Button, .prompt = "Crediteur", .tooltip = "Selecteer een crediteur",
                  .name = "?SelecteerCrediteur", .accepted = [] { choose_relation("C"); }, .same_line = true},
                 {.kind = Kind::Lookup, .prompt = "Rekening:", .field = &BKV.REKENING, .width = 8, .picture = accounts,
                  .tooltip = "Grootboekrekening", .history = true, .read_only_in_view = true,
                  .lookup = {.name_text = [] { return Ovlogic::LOOKUPREKENING(static_cast<std::int32_t>(BKV.REKENING.value())); },
                             .button_tip = "Selecteer een grootboekrekening"}},
                 {.kind = Kind::Lookup, .prompt = "BTW-code:", .field = &BKV.BTWCODE, .width = 3, .picture = "@n2b",
                  .tooltip = "Geef hier een geldige BTW-code op", .history = true, .read_only_in_view = true,
                  .lookup = {.argument = "I", .button_tip = "Selecteer een BTW-code"}},
             }}};
  f.buttons = {{.name = "?Check",
                .text = "Check",
                .tooltip = "Controleer IBAN",
                .action = [] { Ovlogic::CHECKIBAN(BKV.IBAN.str(), 0); }}};
  // Where a record has both fields of a pair, the IBAN goes before the reference and the account
  // before the relation, and apply then clears the other. A record with account 1300 and relation
  // 25 opens as "G" with the relation set to 0. An empty record gets two blank choices.
  f.on_open = [options] {
    options->input = !BKV.IBAN.str().empty() ? "I" : !BKV.KENMERK.str().empty() ? "K" : "";
    options->output = BKV.REKENING.value() != 0 ? "G" : BKV.RELATIE.value() != 0 ? "R" : "";
    apply(*options);
  };
  // Worked out from the options at each call, so the controls follow the radios without any state
  // of their own. While a choice is blank, both of its groups are disabled and the user has to
  // pick one first. The names must match the controls declared in the tab, including the search
  // buttons ending in "Zoek".
  f.control_states = [options]() -> std::vector<std::pair<std::string, ControlState>> {
    const bool iban = options->input == "I", reference = options->input == "K";
    const bool relation = options->output == "R", account = options->output == "G";
    return {{"?BKV:IBAN", {.disabled = !iban}},
            {"?Check", {.disabled = !iban}},
            {"?BKV:KENMERK", {.disabled = !reference}},
            {"?BKV:RELATIE", {.disabled = !relation}},
            {"?SelecteerDebiteur", {.disabled = !relation}},
            {"?SelecteerCrediteur", {.disabled = !relation}},
            {"?BKV:REKENING", {.disabled = !account}},
            {"?BKV:REKENINGZoek", {.disabled = !account}},
            {"?BKV:BTWCODE", {.disabled = !account}},
            {"?BKV:BTWCODEZoek", {.disabled = !account}}};
  };
  // The import looks the IBAN up exactly: it is kept in the one form the statements give.
  f.on_accepted = [](const rt::FieldBase& field) {
    // Fields are told apart by address, since the same callback serves the whole form.
    if (&field == &BKV.IBAN) BKV.IBAN = ovlogic::iban_normal(BKV.IBAN.str());
  };
  // A relation that does not exist opens the list of all relations; without a choice the
  // number is not taken.
  f.field_rule = [](const rt::FieldBase& field) -> std::string {
    // An empty string means the field is accepted. Zero passes here because the relation is
    // optional as long as an account is given; before_store checks that one of the two is present.
    if (&field != &BKV.RELATIE) return {};
    const auto number = static_cast<std::int32_t>(BKV.RELATIE.value());
    if (number == 0 || relation_exists(number)) return {};
    // A choice has already replaced the unknown number in BKV.RELATIE, so the field can be
    // accepted as it now stands.
    return choose_relation("B") ? std::string() : std::string(rt::ui::refused_quietly);
  };
  // The last check on the record as a whole, which the rules per field cannot make. It looks at
  // the BKV fields and not at the radios, so choosing "IBAN" without typing one is refused as
  // well.
  f.before_store = [] () -> rt::ui::Verdict {
    // Shows the message and names the control that the refusal concerns; here that is the radio of
    // the missing half.
    const auto refuse = [](const char* control, const char* text) {
      ovlogic::tell({.title = "Ongeldige invoer", .text = text, .icon = rt::MessageIcon::Stop});
      return rt::ui::refuse(control);
    };
    if (BKV.IBAN.str().empty() && BKV.KENMERK.str().empty())
      return refuse("?LOC:INPUT", "U bent verplicht een IBAN of kenmerk op te geven.");
    // The VAT code is not asked for: an account without one passes.
    if (BKV.RELATIE.value() == 0 && BKV.REKENING.value() == 0)
      return refuse("?LOC:OUTPUT", "U bent verplicht een debiteur, crediteur of grootboekrekening op te geven.");
    return rt::ui::passed();
  };
  return f;
}

}  // namespace ovledger::receivables

void UpdateBoekingsvoorstel() {
  // The form is built anew for each call, so the choices of an earlier proposal do not carry over.
  ovlogic::run_form(ovledger::receivables::booking_proposal_form(), Ovledger::settings());
}
