/*
 * Moves one booked ledger line to another account. UpdateGrootboekJournaalCorrectie turns away
 * requests to add or delete and runs the form for the rest. The form remembers the account when it
 * opens and compares it again before storing; a changed account must lie in an open period and
 * pass correction_refusal, which looks up currencies, relation groups and journals. The line
 * itself is edited in the global GBJ buffer, which the callbacks read directly.
 */
#include "ovledger/ledger/correction.h"

#include <memory>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovledger/ovledger.h"
#include "ovlogic/checks.h"
#include "ovlogic/lookups.h"
#include "ovlogic/periods.h"
#include "ovlogic/windows.h"
#include "runtime/core/errors.h"
#include "runtime/data/open_guard.h"

namespace ovledger {

namespace {

using rt::data::Status;

// Gives empty text when the account can't be read, so a number that doesn't exist is refused
// against an account that has a currency.
std::string account_currency(std::int32_t account) {
  rt::FileManager& schema = *Access::SCHEMA;
  const rt::OpenGuard use(schema, {.report = false, .keep_position = true});
  SCH.clear();
  SCH.NUMMER = account;
  if (!use || schema.try_fetch(SCH.NummerKey) != Status::Ok) return {};
  return std::string(SCH.VALUTA.str());
}

// Whether a group of debtors or creditors keeps its relations' items on `account`, or a
// journal books its counter-bookings there.
bool booked_by_itself(std::int32_t account) {
  {
    rt::FileManager& groups = *Access::GROEP;
    const rt::OpenGuard use(groups, {.report = false, .keep_position = true});
    GRP.clear();
    GRP.REKENING = account;
    // Starts at the first group with this account and reads on in key order until the account
    // changes. With groups on 1300, 1300 and 1600, a search for 1300 looks at two and stops at the
    // third.
    groups.set_from(GRP.RekeningKey);
    while (use && groups.try_next() == Status::Ok && GRP.REKENING.value() == account) {
      // A group of another kind doesn't settle the matter, so the loop goes on to the next group
      // on the same account.
      const std::string kind(GRP.SOORT.str());
      if (kind == "D" || kind == "C") return true;
    }
  }
  rt::FileManager& journals = *Access::DAGBOEK;
  const rt::OpenGuard use(journals, {.report = false, .keep_position = true});
  DGB.clear();
  DGB.REKENING = account;
  return use && journals.try_fetch(DGB.RekeningKey) == Status::Ok;
}

// What the form keeps while it runs: the line's account and its currency when it opened.
struct Opened {
  // Serves to see whether the account was changed and as the old account whose currency the new
  // one must share.
  std::int32_t account = 0;
};

}  // namespace

// Returns the Dutch reason for refusing, or empty text when the change is allowed. An unchanged
// account passes before any lookup, so a line already on a group's or journal's account isn't
// refused for staying there.
std::string correction_refusal(std::int32_t old_account, std::int32_t new_account) {
  if (new_account == old_account) return {};
  if (account_currency(new_account) != account_currency(old_account))
    return "De door u gekozen grootboekrekening is in een afwijkende valuta.";
  if (booked_by_itself(new_account)) return "U kunt niet direct boeken op deze grootboekrekening.";
  return {};
}

rt::ui::FormDecl correction_form() {
  // Shared between on_open, which fills it, and before_store, which reads it; both run after this
  // function has returned, so a local variable wouldn't do.
  auto opened = std::make_shared<Opened>();
  rt::ui::FormDecl f;
  f.procedure = "UpdateGrootboekJournaalCorrectie";
  f.access = Access::GROOTBOEKJOURNAAL;
  f.relate = Relate::GROOTBOEKJOURNAAL;
  f.captions = {"Boekingsregel wijzigen", "Boekingsregel wijzigen", "Correctie journaalregel"};
  using Kind = rt::ui::FormField::Kind;
  f.tabs = {{"&1) General",
             {
                 {.kind = Kind::Lookup, .prompt = "&Rekening:", .field = &GBJ.REKENING, .picture = "@n_6b",
                  .tooltip = "Geef hier een geldige grootboekrekening op", .history = true,
                  .read_only_in_view = true,
                  .lookup = {.name_text = [] { return Ovlogic::LOOKUPREKENING(static_cast<std::int32_t>(GBJ.REKENING.value())); },
                             .button_tip = "Selecteer een grootboekrekening",
                             .button_icon = "Icons\\magnifier.ico"}},
             }}};
  f.on_open = [opened] {
    opened->account = static_cast<std::int32_t>(GBJ.REKENING.value());
    // This only tells the user why; control_states does the actual disabling of the field.
    if (GBJ.RELATIE.value() != 0)
      ovlogic::tell({.title = "Ovrim", .text = "U kunt geen aan sub gekoppelde grootboekrekening wijzigen."});
  };
  // A line of a relation's subledger keeps its account: its open item is booked there.
  f.control_states = []() -> std::vector<std::pair<std::string, rt::ui::ControlState>> {
    if (GBJ.RELATIE.value() == 0) return {};
    // The search button is disabled along with the field, since it offers a second way to choose
    // an account.
    return {{"?GBJ:REKENING", {.disabled = true}}, {"?GBJ:REKENINGZoek", {.disabled = true}}};
  };
  f.before_store = [opened]() -> rt::ui::Verdict {
    const auto account = static_cast<std::int32_t>(GBJ.REKENING.value());
    // Without a change there is nothing to check, so storing an untouched line passes even in a
    // closed period.
    if (account == opened->account) return rt::ui::passed();
    // A booked period that is closed stays as it was booked, its lines' accounts included.
    if (Ovlogic::CHECKBOEKINGSPERIODE(static_cast<std::int16_t>(GBJ.BOEKJAAR.value()),
                                      static_cast<std::uint8_t>(GBJ.PERIODE.value())) != 0) {
      ovlogic::tell({.title = "Boekingsperiode gesloten!", .text = "U kunt niet boeken in de opgegeven periode.",
                     .icon = rt::MessageIcon::Stop});
      // The text is empty because the message has already been shown; the refusal only points at
      // the field.
      return rt::ui::refuse("?GBJ:REKENING", "");
    }
    const std::string why = correction_refusal(opened->account, account);
    if (why.empty()) return rt::ui::passed();
    Ovlogic::FOUTIEVEINVOER(why);
    return rt::ui::refuse("?GBJ:REKENING", "");
  };
  return f;
}

}  // namespace ovledger

void UpdateGrootboekJournaalCorrectie() {
  // Only an existing line's account is corrected: no line is added or removed here.
  if (GLOBALREQUEST == 1 || GLOBALREQUEST == 3) {
    if (rt::ErrorObject* errors = Ovledger::errors()) errors->throw_message(GLOBALREQUEST == 1 ? 25 : 14);
    // The request is reset and the response set to cancelled, so the caller doesn't take the
    // refused request for a completed one.
    GLOBALREQUEST = 0;
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  ovlogic::run_form(ovledger::correction_form(), Ovledger::settings());
}
