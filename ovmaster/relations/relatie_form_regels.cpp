/*
 * Holds the rules of the relation form: what is filled in on opening, which fields depend on each
 * other, what may be saved or deleted, and what a save takes along. The functions share the
 * thread's REL buffer and a RelatieFormState, whose number_at_open keeps the number under which
 * the persons and the document folder are still found. open fills that state first, and show needs
 * the window. While the user types, accepted repairs dependent fields, and control_states and
 * field_rule derive locks and refusals from the same data. For a save, before_store cleans the
 * buffer and picks the web login, on_save writes it, and rename_documents moves the folder
 * afterwards.
 */
#include "ovmaster/relations/relatie_form_regels.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/documents.h"
#include "ovlogic/party.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/ini.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/window.h"

namespace ovmaster::regels {

namespace {

using rt::ui::ControlState;

// Answers 0 without a window or a match, so callers test the id before they use it; a layout that
// lacks the control then simply skips the step.
rt::ui::ControlId find(const RelatieFormState& s, std::string_view name) {
  return s.window != nullptr ? s.window->find(name) : 0;
}

// The prompt that leads a control's row, or 0.
rt::ui::ControlId prompt_of(const rt::ui::Window& w, rt::ui::ControlId id) {
  // A prompt is recognised by its place: the control numbered directly before this one, under the
  // same parent. An id of 0 or 1 has nothing before it to look at.
  if (id <= 1) return 0;
  const rt::ui::Control& before = w.control(id - 1);
  return before.kind == rt::ui::ControlKind::Prompt && before.parent == w.control(id).parent ? before.id : 0;
}

// The state has no window until the form is about to show, so rules that run earlier, from open,
// change the buffer without drawing.
void display(const RelatieFormState& s) {
  if (s.window != nullptr) s.window->display();
}

std::string setting(std::string_view key) { return Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key); }

// Whether another relation already has `number`: read through a view, so that the form's
// buffer and the row the change writes over stay as they are.
bool number_taken(std::int32_t number) {
  // One row is enough to know the number is in use. If the view can't be opened the number counts
  // as free here.
  rt::View v(*Access::RELATIE);
  v.order(&REL.NummerKey);
  v.filter(rt::Filter::where(REL.NUMMER, rt::Filter::Op::Eq, std::int64_t{number}));
  if (v.open() != rt::data::Status::Ok) return false;
  v.first(1);
  const bool taken = v.size() > 0;
  v.close();
  return taken;
}

// The person with that number, in the PERSOON buffer; false when there is none.
bool fetch_person(std::int32_t number) {
  // The answer comes through the shared PER buffer: callers read PER.RELATIE and PER.EMAIL right
  // after it, and a later fetch overwrites them.
  const rt::OpenGuard open(*Access::PERSOON, {.report = false});
  if (!open) return false;
  PER.NUMMER = number;
  return Access::PERSOON->try_fetch(PER.NummerKey) == rt::data::Status::Ok;
}

// Starts from the administration's own currency and replaces it only when the relation's code is
// found, so a blank or unknown code, or a table that can't be opened, leaves the administration's
// value in munt.
void follow_currency(RelatieFormState& s) {
  s.munt = GLO::ADMINMUNT.get();
  if (REL.VALUTA.is_blank()) return;
  const rt::OpenGuard open(*Access::VALUTA, {.report = false});
  if (!open) return;
  VAL.CODE = REL.VALUTA.str();
  if (Access::VALUTA->try_fetch(VAL.CodeKey) == rt::data::Status::Ok) s.munt = VAL.MUNT.str();
}

// A payment condition the relation's kind may not use is refused, and the field cleared.
void check_condition(const RelatieFormState& s) {
  // The kind is read from the record, not from the state. "C" is checked as purchase and "D" as
  // sales; a prospect's condition is left unchecked.
  const std::string kind = REL.SOORT.str();
  if (kind != "D" && kind != "C") return;
  const ovlogic::Outcome<bool> checked = ovlogic::check_payment_condition(
      REL.BETALINGSCONDITIE.value(), kind == "C" ? ovlogic::TradeSide::Purchase : ovlogic::TradeSide::Sales);
  if (checked) return;
  Ovlogic::FOUTIEVEINVOER(checked.message);
  // The condition goes back to 0 and its looked-up record is emptied with it, so that the form
  // doesn't go on showing the description of the refused one.
  REL.BETALINGSCONDITIE = 0;
  BTC.clear();
  if (const rt::ui::ControlId id = find(s, "?REL:BETALINGSCONDITIE")) s.window->select(id);
}

// The ledger account must exist and may not be a VAT code's account.
void check_account(const RelatieFormState& s) {
  // Two lookups in a row. An account missing from SCHEMA is set to 0 without a message; one that
  // exists is then sought among the VAT codes by account, and a hit there is the refusal. Account
  // 0 means none was chosen and passes.
  const std::int64_t account = REL.REKENING.value();
  if (account == 0) return;
  {
    // The inner block closes SCHEMA before BTWCODE is opened, while the fetched row stays in SCH:
    // the message below takes the account's name from it, which is why SCH is cleared only after
    // the message.
    const rt::OpenGuard open(*Access::SCHEMA, {.report = false});
    SCH.NUMMER = account;
    if (!open || Access::SCHEMA->try_fetch(SCH.NummerKey) != rt::data::Status::Ok) {
      REL.REKENING = 0;
      return;
    }
  }
  const rt::OpenGuard open(*Access::BTWCODE, {.report = false});
  if (!open) return;
  BTW.REKENING = account;
  if (Access::BTWCODE->try_fetch(BTW.RekeningKey) != rt::data::Status::Ok) return;
  Ovlogic::FOUTIEVEINVOER("De grootboekrekening(" + std::to_string(account) + " " +
                          std::string(rt::rtrim(SCH.NAAM.str())) +
                          ") is een btw rekening, kies een andere grootboekrekening.");
  REL.REKENING = 0;
  SCH.clear();
  if (const rt::ui::ControlId id = find(s, "?REL:REKENING")) s.window->select(id);
}

// A postcode of only zeros is no postcode: the save stores it blank.
bool zero_postcode(std::string_view code) {
  // Four zeros followed by nothing but blanks count: "0000" and "0000  " do, "0000AB" and "000"
  // don't.
  return code.starts_with("0000") && rt::rtrim(code.substr(4)).empty();
}

}  // namespace

// Keeps the discount and the scale mutually exclusive: "K" leaves REL.KORTING and clears
// REL.STAFFEL, "S" does the reverse, and a blank choice clears both. Call it after each change of
// afspraak.
void apply_agreement(RelatieFormState& s) {
  if (s.afspraak != "K") REL.KORTING = rt::Decimal(0);
  if (s.afspraak != "S") REL.STAFFEL = 0;
  display(s);
}

// The check boxes that others depend on: what they switch off is cleared.
void follow_checks(RelatieFormState& s) {
  if (REL.EMAILAANMANING.value() == 0) REL.BETAALVERZOEKAANMANING = 0;
  if (REL.EMAILFACTUUR.value() == 0) {
    REL.KOPIEFACTUURDIGITAAL = 0;
    REL.BETAALVERZOEKFACTUUR = 0;
  }
  if (s.tnv != "1") {
    REL.NAAMREKENINGHOUDER.clear();
    REL.PLAATSREKENINGHOUDER.clear();
  }
  if (REL.EMAIL.is_blank()) REL.EMAILUITSLUITING = 0;
  display(s);
}

// Runs once the record is read or primed and before the user can edit it. The number and web
// contact are noted first, because later rules compare the buffer with these values to see what
// has changed.
void open(RelatieFormState& s) {
  s.number_at_open = static_cast<std::int32_t>(REL.NUMMER.value());
  s.web_contact_at_open = static_cast<std::int32_t>(REL.CONTACTWEB.value());
  s.tnv = REL.NAAMREKENINGHOUDER.is_blank() ? "0" : "1";
  if (REL.LAND.is_blank()) REL.LAND = ovlogic::own_country();
  // A relation without a web contact is passed on as -1, not 0.
  GLO::SAVEWEBRELATIE = s.web_contact_at_open != 0 ? s.web_contact_at_open : -1;
  B2B::SAVERELATIE = s.number_at_open;

  if (s.kind == "D") {
    // The setting holds a relation number. With 0 or a blank setting no debtor is the one-off one,
    // even if the buffer's own number is still 0.
    const std::int64_t one_off = ovlogic::setting_integer(setting("EenmaligeDebiteur"), 0, INT32_MAX);
    s.one_off = one_off != 0 && one_off == REL.NUMMER.value();
  }
  if (s.one_off) {
    REL.AFLEVERADRES = 0;
    REL.CONTACTPERSOON = 0;
  }
  // The choice isn't read from a field of its own but derived from the amounts. The scale is
  // tested last and so wins: a record with discount 5 and scale 3 opens as "S", and
  // apply_agreement then sets the discount to 0.
  s.afspraak.clear();
  if (REL.KORTING.value() != rt::Decimal(0)) s.afspraak = "K";
  if (REL.STAFFEL.value() != 0) s.afspraak = "S";
  apply_agreement(s);
  s.no_order_discount = ovlogic::setting_integer(setting("GeenOrderFactuurKorting"), 0, 255) == 1;
  if (s.no_order_discount) REL.KORTINGORDERFACTUUR = 0;

  // A user who sees only his own orders and invoices keeps his debtors and prospects in his
  // own region.
  s.region_locked = false;
  if (s.kind != "C" && ovlogic::held_to_own_region()) {
    const std::string own = ovlogic::own_region();
    // A blank region is filled with the user's own, provided that code exists in the region table.
    // A region already filled in is kept, even when it is another one.
    if (REL.RAYON.is_blank() && !rt::rtrim(own).empty()) {
      const rt::OpenGuard guard(*Access::RAYON, {.report = false});
      RAY.CODE = own;
      if (guard && Access::RAYON->try_fetch(RAY.CodeKey) == rt::data::Status::Ok) REL.RAYON = own;
    }
    // The lock follows the outcome, not the attempt: if the region is still blank, because the
    // user has none or its code is unknown, the field stays open for input.
    s.region_locked = !REL.RAYON.is_blank();
  }

  // Without a preferences file the defaults of the state stand: filter "A" and sort column 1.
  const std::string file = CON::VOORKEUREN.get();
  if (!file.empty()) {
    const rt::IniFile ini{std::filesystem::path(file)};
    const std::string read = ovlogic::read_user_setting(ini, GLO::USER.get(), "CrmFilter");
    const std::string filter(rt::rtrim(read));
    // An unknown or blank filter falls back to "A", and below a sort column of 0 becomes 1, so the
    // list on the tab gets a usable pair whatever the file holds.
    s.crm_filter = filter == "P" || filter == "W" || filter == "X" ? filter : "A";
    s.crm_sort = static_cast<std::int32_t>(
        ovlogic::setting_integer(ovlogic::read_user_setting(ini, GLO::USER.get(), "CrmSorteer"), 0, INT32_MAX));
    if (s.crm_sort == 0) s.crm_sort = 1;
  }
  // These come last because they read what was settled above: tnv decides whether the account
  // holder's name is kept.
  follow_checks(s);
  follow_currency(s);
}

// Adjusts texts and selection on the built window. The controls are looked up by name and skipped
// when the layout of this kind doesn't have them.
void show(RelatieFormState& s) {
  if (s.window == nullptr) return;
  rt::ui::Window& w = *s.window;
  if (s.kind == "D") {
    if (const rt::ui::ControlId id = find(s, "?REL:ID")) {
      w.set_tooltip(id, "Voer hier het UBN in");
      if (const rt::ui::ControlId p = prompt_of(w, id)) w.set_text(p, "UBN:");
    }
  }
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    // The five selection boxes take their captions from the settings "Selectie_1" to "Selectie_5";
    // a blank setting leaves the caption that was declared.
    const std::string read = setting("Selectie_" + n);
    const std::string caption(rt::rtrim(read));
    if (const rt::ui::ControlId id = find(s, "?REL:SELECTIE_" + n); id && !caption.empty()) w.set_text(id, caption);
  }
  if (const rt::ui::ControlId discount = find(s, "?REL:KORTING")) Ovlogic::WIJZIGINVOERKORTING(w, discount);
  if (s.one_off)
    if (const rt::ui::ControlId t = find(s, "?TabAfleveradressen")) w.set_text(t, "Adressen");
  // A new relation starts at its name; a stored one with no field selected.
  if (s.request == rt::ui::Request::Insert)
    if (const rt::ui::ControlId name = find(s, "?REL:NAAM")) w.select(name);
  // A stored condition can be refused as soon as the form opens. This comes after the selection of
  // the name, so that a refused condition ends up as the selected field.
  check_condition(s);
}

// Fields are recognised by address, so the caller must pass the buffer's own field and not a copy.
// The search name is proposed only while it is blank, so one that was typed or stored survives a
// change of name.
void accepted(RelatieFormState& s, const rt::FieldBase& field) {
  if (&field == &REL.NAAM) {
    if (REL.ZOEKNAAM.is_blank()) REL.ZOEKNAAM = relatie_zoeknaam(REL.NAAM.str());
  } else if (&field == &REL.BETALINGSCONDITIE) {
    check_condition(s);
  } else if (&field == &REL.REKENING) {
    check_account(s);
  } else if (&field == &REL.VALUTA) {
    follow_currency(s);
  } else if (&field == &REL.EMAIL || &field == &REL.EMAILAANMANING || &field == &REL.EMAILFACTUUR) {
    follow_checks(s);
  }
  display(s);
}

// Works out the states afresh from the buffer and the form state and changes neither. A new
// dependency between fields needs its lock here and, if switching off must also empty the field,
// its clearing in follow_checks or apply_agreement.
States control_states(const RelatieFormState& s) {
  States out;
  out.push_back({"?REL:NUMMER", {.disabled = !s.number_open}});
  if (s.view) {
    out.push_back({"?REL:NUMMERTekst", {.hidden = true}});
    out.push_back({"?REL:REKENINGZoek", {.hidden = true}});
  }
  // The lists of these tabs hang on the number the relation had.
  if (REL.NUMMER.value() != s.number_at_open)
    for (const char* t : {"?TabContactpersonen", "?TabAfleveradressen", "?TabPrijzen", "?TabAfspraken"})
      out.push_back({t, {.disabled = true, .why = "Het relatienummer is gewijzigd: sla de relatie eerst op."}});
  if (s.one_off) out.push_back({"?TabContactpersonen", {.hidden = true}});
  const bool no_email = REL.EMAIL.is_blank();
  out.push_back({"?REL:EMAILUITSLUITING", {.disabled = no_email}});
  out.push_back({"?InkoopPerEmail", {.disabled = no_email}});
  out.push_back({"?REL:BETAALVERZOEKAANMANING", {.disabled = REL.EMAILAANMANING.value() == 0}});
  const bool no_invoice_mail = REL.EMAILFACTUUR.value() == 0;
  out.push_back({"?REL:KOPIEFACTUURDIGITAAL", {.disabled = no_invoice_mail}});
  out.push_back({"?REL:BETAALVERZOEKFACTUUR", {.disabled = no_invoice_mail}});
  out.push_back({"?REL:NAAMREKENINGHOUDER", {.disabled = s.tnv != "1"}});
  out.push_back({"?REL:PLAATSREKENINGHOUDER", {.disabled = s.tnv != "1"}});
  out.push_back({"?REL:KORTINGORDERFACTUUR", {.disabled = s.no_order_discount}});
  out.push_back({"?REL:RAYON", {.disabled = s.region_locked}});
  out.push_back({"?REL:RAYONZoek", {.disabled = s.region_locked}});
  out.push_back({"?REL:KORTING", {.disabled = s.afspraak != "K"}});
  out.push_back({"?REL:STAFFEL", {.disabled = s.afspraak != "S"}});
  // A relation whose persons still order online stays online.
  out.push_back({"?REL:ONLINE", {.disabled = REL.ONLINE.value() != 0 && s.online_persons != 0}});
  out.push_back({"?REL:PRESTASHOPRELATIENUMMER", {.hidden = !s.webshop_number_shown}});
  // A relation without a name cannot be found in its list nor addressed.
  out.push_back({"?REL:NAAM", {.required = true}});
  return out;
}

// Returns the refusal text, or blank when the field is accepted. The general rule for relation
// fields goes first; only the number has further rules here.
std::string field_rule(const RelatieFormState& s, const rt::FieldBase& field) {
  if (std::string refusal = ovlogic::relation_field_refusal(field); !refusal.empty()) return refusal;
  if (&field != &REL.NUMMER) return {};
  const std::int64_t number = REL.NUMMER.value();
  if (number <= 0) return "Geef een relatienummer groter dan 0 op.";
  // The number at opening isn't looked up, since a stored relation would find itself. Opened as
  // 1200, typing 1300 is looked up, and typing 1200 again is not.
  if (number != s.number_at_open && number_taken(static_cast<std::int32_t>(number)))
    return "Relatienummer " + std::to_string(number) + " is al in gebruik.";
  return {};
}

// Runs before the record is written. Only the number can refuse the save; other wrong values are
// corrected or cleared in the buffer and the save goes on.
rt::ui::Verdict before_store(RelatieFormState& s) {
  // A number refused on the form and locked again with Ctrl+W is not stored either.
  if (std::string refusal = field_rule(s, REL.NUMMER); !refusal.empty())
    return rt::ui::refuse(s.number_open ? "?REL:NUMMER" : "", std::move(refusal));
  // A postcode of only zeros is no postcode.
  for (rt::FieldBase* postcode : {static_cast<rt::FieldBase*>(&REL.POSTCODE), static_cast<rt::FieldBase*>(&REL.POSTCODE2)})
    if (zero_postcode(postcode->get_text())) postcode->clear();
  // The second postcode takes precedence for sorting, and the order matters: a POSTCODE2 of "0000"
  // has just been cleared, so with POSTCODE "1234AB" the sort value becomes "1234AB" and not the
  // zeros.
  REL.POSTCODESORTEER = REL.POSTCODE2.is_blank() ? REL.POSTCODE.str() : REL.POSTCODE2.str();
  // Without a mandate date there is no mandate for the collection type to belong to.
  if (REL.INCASSOMANDAATDATUM.get_int() == 0) REL.INCASSOSOORT.clear();

  // Every contact names a person of this relation, or none. Persons hang on the number the
  // relation had until the save renumbers them with it.
  for (rt::FieldBase* contact : {static_cast<rt::FieldBase*>(&REL.CONTACTPERSOON), static_cast<rt::FieldBase*>(&REL.CONTACTFACTUUR),
                                 static_cast<rt::FieldBase*>(&REL.CONTACTPAKBON), static_cast<rt::FieldBase*>(&REL.CONTACTINKOOP),
                                 static_cast<rt::FieldBase*>(&REL.CONTACTAANMANING)}) {
    const std::int64_t person = contact->get_int();
    if (person == 0) continue;
    // A person who isn't found, or who belongs to another relation, is taken out of the contact
    // field without a message.
    if (!fetch_person(static_cast<std::int32_t>(person)) || PER.RELATIE.value() != s.number_at_open) contact->set_int(0);
  }

  // The web contact logs in with its e-mail address, which no other person may use as login.
  s.login_person = 0;
  // The rolled-back save put the buffer back as it was: the refused web contact goes again.
  if (s.login_refused != 0 && REL.CONTACTWEB.value() == s.login_refused) REL.CONTACTWEB = 0;
  if (const std::int64_t web = REL.CONTACTWEB.value(); web != 0) {
    // A web contact must exist, belong to this relation and have an e-mail address. If the login
    // already equals that address, neither branch does anything and on_save has nothing to write.
    if (!fetch_person(static_cast<std::int32_t>(web)) || PER.RELATIE.value() != s.number_at_open || PER.EMAIL.is_blank()) {
      REL.CONTACTWEB = 0;
    } else if (PER.EMAILLOGIN.str() != PER.EMAIL.str()) {
      // PER holds the web contact now and serves as the key of the next lookup, so the address is
      // copied out first.
      const std::string email = PER.EMAIL.str();
      const rt::OpenGuard open(*Access::PERSOON, {.report = false});
      PER.EMAILLOGIN = email;
      // The lookup by login may find the web contact itself; only a hit with a different person
      // number means the address is taken.
      const bool taken = open && Access::PERSOON->try_fetch(PER.LOGINKEY) == rt::data::Status::Ok &&
                         PER.NUMMER.value() != web;
      if (taken) {
        REL.CONTACTWEB = 0;
        ovlogic::tell(
            {.title = "Uniek e-mailadres vereist",
             .text =
                 "Het e-mailadres van de contactpersoon is niet uniek en kan niet dienen als login voor de webshop.",
             .icon = rt::MessageIcon::Stop});
      } else {
        // The person is only noted here. The login is written in on_save, so that it succeeds or
        // fails together with the relation.
        s.login_person = static_cast<std::int32_t>(web);
      }
    }
  }
  display(s);
  return rt::ui::passed();
}

// Does the work that must belong to the same save as the relation; false makes the save fail. It
// relies on login_person as before_store has just set it.
bool on_save(RelatieFormState& s) {
  if (s.login_person != 0) {
    const rt::OpenGuard open(*Access::PERSOON, {.report = false});
    // Starting from an error makes a table that can't be opened follow the same path as a failed
    // fetch or update.
    rt::data::Status status = rt::data::Status::StoreError;
    if (open) {
      // The person is fetched again by number, because the uniqueness lookup in before_store has
      // used the PER buffer since.
      PER.NUMMER = s.login_person;
      status = Access::PERSOON->try_fetch(PER.NummerKey);
      if (status == rt::data::Status::Ok) {
        PER.EMAILLOGIN = PER.EMAIL.str();
        status = Access::PERSOON->try_update();
      }
    }
    if (status != rt::data::Status::Ok) {
      // Nothing of the save is kept; the next "OK" stores the relation without web login.
      s.login_refused = s.login_person;
      s.login_person = 0;
      // The store itself can still report the address as in use after the lookup in before_store
      // found it free, so this case gets the same message as there.
      if (status == rt::data::Status::DuplicateKey)
        ovlogic::tell(
            {.title = "Uniek e-mailadres vereist",
             .text =
                 "Het e-mailadres van de contactpersoon is niet uniek en kan niet dienen als login voor de webshop.",
             .icon = rt::MessageIcon::Stop});
      else
        ovlogic::tell({.title = "Fout",
                       .text = "Er is een fout opgetreden de contactpersoon, weblogin is niet mogelijk.",
                       .icon = rt::MessageIcon::Stop});
      display(s);
      return false;
    }
  }
  // A renumbered relation takes its document folder along (UpdateRelatie renames it once the
  // save is kept): a folder of the new number already there stops the save.
  if (s.request == rt::ui::Request::Change && REL.NUMMER.value() != s.number_at_open) {
    const std::string from = Ovlogic::GETDOCUMENTPATH(s.number_at_open, 0);
    const std::string to = Ovlogic::GETDOCUMENTPATH(static_cast<std::int32_t>(REL.NUMMER.value()), 0);
    // With an error code, exists reports a path it can't examine as absent instead of throwing. If
    // the old folder is absent there is nothing to move, and a folder under the new number doesn't
    // stop the save.
    std::error_code ec;
    if (!from.empty() && !to.empty() && from != to && std::filesystem::exists(from, ec) &&
        std::filesystem::exists(to, ec)) {
      ovlogic::tell({.title = "Fout",
                     .text = "De documentenmap " + to + " bestaat al. Het relatienummer is niet gewijzigd.",
                     .icon = rt::MessageIcon::Stop});
      return false;
    }
  }
  return true;
}

// The warning comes only on unlocking. The flag changes together with the control, because
// control_states derives the same lock from number_open. Locking again keeps a number already
// typed, which before_store still checks.
void toggle_number(RelatieFormState& s) {
  if (s.view || s.window == nullptr) return;
  rt::ui::Window& w = *s.window;
  const rt::ui::ControlId number = find(s, "?REL:NUMMER");
  if (number == 0) return;
  if (!s.number_open) {
    ovlogic::tell({.title = "Belangrijk",
                   .text = "Let op! Indien u uw documenten in een klanten gerelateerde map opbergt,|"
                           "dient u deze map op schijf handmatig aan te passen (hernoemen).",
                   .icon = rt::MessageIcon::Exclamation});
  }
  s.number_open = !s.number_open;
  w.enable(number, s.number_open);
  if (const rt::ui::ControlId p = prompt_of(w, number)) w.enable(p, s.number_open);
  if (s.number_open) w.select(number);
}

// The flag changes before the control is looked up. The field is hidden or shown along with its
// prompt, which control_states doesn't name.
void toggle_webshop_number(RelatieFormState& s) {
  if (s.window == nullptr) return;
  s.webshop_number_shown = !s.webshop_number_shown;
  const rt::ui::ControlId id = find(s, "?REL:PRESTASHOPRELATIENUMMER");
  if (id == 0) return;
  s.window->hide(id, !s.webshop_number_shown);
  if (const rt::ui::ControlId p = prompt_of(*s.window, id)) s.window->hide(p, !s.webshop_number_shown);
}

// Judges the relation now in the buffer and tells the user which activation stands in the way; the
// web login is tested first, so one message appears at a time.
bool may_delete() {
  if (REL.CONTACTWEB.value() != 0) {
    ovlogic::tell({.title = "Weblogin actief",
                   .text = "U kunt deze klant niet verwijderen. U moet eerst de weblogin deactiveren.",
                   .icon = rt::MessageIcon::Stop});
    return false;
  }
  // Nor while the ordering portal still offers it to the relation's persons.
  if (REL.ONLINE.value() != 0) {
    ovlogic::tell(
        {.title = "Onlinebestelsysteem actief",
         .text = "U kunt deze klant niet verwijderen. U moet de klant eerst deactiveren in het onlinebestelsysteem.",
         .icon = rt::MessageIcon::Stop});
    return false;
  }
  return true;
}

}  // namespace ovmaster::regels

namespace ovmaster {

std::int32_t first_relation_number(std::int32_t drawn, std::string_view positions) {
  const std::int64_t n = ovlogic::setting_integer(positions, 0, 255);
  if (n == 0) return drawn;
  std::int32_t lowest = 1;
  // Multiplies n - 1 times: for 5 positions lowest becomes 10000, so a drawn 37 turns into 10000
  // while 12345 stays. The cap at 9 gives at most 100000000, which fits in 32 bits.
  for (std::int64_t i = 1; i < std::min<std::int64_t>(n, 9); ++i) lowest *= 10;
  return drawn < lowest ? lowest : drawn;
}

}  // namespace ovmaster

namespace ovmaster::regels {

// Meant for after the save is kept, while number_at_open still holds the old number: the old path
// is built from it. An unchanged number, a blank path or a missing old folder leaves nothing to
// do.
void rename_documents(const RelatieFormState& s) {
  const auto number = static_cast<std::int32_t>(REL.NUMMER.value());
  if (number == s.number_at_open) return;
  const std::string from = Ovlogic::GETDOCUMENTPATH(s.number_at_open, 0);
  const std::string to = Ovlogic::GETDOCUMENTPATH(number, 0);
  std::error_code ec;
  if (from.empty() || to.empty() || from == to || !std::filesystem::exists(from, ec)) return;
  // The relation is already stored under its new number at this point, so a failed rename can't
  // undo the save and is reported for the user to finish by hand.
  std::filesystem::rename(from, to, ec);
  if (ec)
    ovlogic::tell(
        {.title = "Fout",
         .text = "De documentenmap " + from + " kon niet worden hernoemd naar " + to + ". Hernoem de map handmatig.",
         .icon = rt::MessageIcon::Stop});
}

}  // namespace ovmaster::regels
