/*
 * Books a purchase invoice from one window: a header, a creditor line, a cost line and the VAT
 * lines. InsertDagboekJournaal fills a Values from the DAGBOEKJOURNAAL buffer and the session, and
 * quick_form binds the controls to it. After each accepted control refresh recomputes what depends
 * on the others, so the record buffers serve only as scratch space until the save. On "OK" the
 * check runs first; then booking_of and quick_booking_lines turn the values into balanced lines,
 * which post_journal_entry writes with the header. The saved values are kept, under a mutex, for
 * Ctrl+H in a later window.
 */
#include "ovledger/ledger/quick_entry.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/finance/btw.h"
#include "ovcodes/finance/kostenplaats.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/finance/valuta.h"
#include "ovcodes/trade/betalingsconditie.h"
#include "ovlogic/party.h"
#include "ovledger/ledger/journal_access.h"
#include "ovledger/ovledger.h"
#include "ovlogic/address_label.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/icons.h"
#include "ovlogic/lookups.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/money.h"
#include "ovlogic/periods.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovledger {

namespace quick_entry_detail {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;

constexpr std::string_view dossier_call = ovlogic::procedures::CHECKPROJECT;

// The form's values; the header's go to the DAGBOEKJOURNAAL buffer on "OK".
struct Values {
  // seen_relation is the relation for which refresh last took the defaults. Both start at 0, so
  // opening the form takes none.
  std::int32_t relation = 0, seen_relation = 0;
  std::string currency;
  std::int32_t condition = 0;
  std::int32_t invoice = 0;
  std::int32_t date = 0, due = 0;
  std::int32_t period = 0;
  std::string description;
  std::int32_t account = 0;
  std::int32_t cost_centre = 0;
  Decimal amount, vat_amount;
  std::uint8_t inclusive = 0;
  std::int32_t vat_code = 0;
  std::uint8_t marker = 0;
  std::int32_t project = 0;
  std::int32_t group_account = 0;
  // Stays 1 for the administration's own currency and for a currency without a usable rate.
  Decimal rate{1};
  std::string address, vat_text;
  // The book year of the entry, set once at the start; a date has to fall within it.
  std::int16_t year = 0;
};

// The header of the entry saved last, for Ctrl+H, whichever window saved it.
struct LastSaved {
  bool any = false;
  Values values;
};
// Guards last_saved, which all windows share; take it for each read or write.
std::mutex last_saved_mutex;
LastSaved last_saved;

// Ctrl+H in a header field puts back that field's value of the entry saved last.
void recall(Values& v, ui::Window& w) {
  // Copied under the lock and used after it, so the lock is not held while the window is being
  // redrawn.
  LastSaved copy;
  {
    const std::scoped_lock lock(last_saved_mutex);
    copy = last_saved;
  }
  // Nothing has been saved yet, so there is nothing to put back.
  if (!copy.any) return;
  const Values& l = copy.values;
  const rt::ui::ControlId focus = w.focus();
  if (focus == 0) return;
  // The focused control is found by its name, so these texts must match the names that quick_form
  // gives its controls.
  const std::string name = w.control(focus).name;
  if (name == "?DBJ:RELATIE") v.relation = l.relation;
  else if (name == "?DBJ:VALUTA") v.currency = l.currency;
  else if (name == "?DBJ:BETALINGSCONDITIE") v.condition = l.condition;
  else if (name == "?DBJ:FACTUUR") v.invoice = l.invoice;
  else if (name == "?DBJ:DATUM") v.date = l.date;
  else if (name == "?DBJ:PERIODE") v.period = l.period;
  else if (name == "?DBJ:VERVALDATUM") v.due = l.due;
  else if (name == "?DBJ:OMSCHRIJVING") v.description = l.description;
  else return;
  w.display();
}

// Leaves the row found in the BTW buffer, where callers read its fields straight after. Code 0
// means no VAT: the buffer is then cleared and nothing is looked up. The fetches below work alike,
// each with its own buffer.
bool fetch_vat(std::int32_t code) {
  BTW.clear();
  BTW.CODE = code;
  return code != 0 && Access::BTWCODE->try_fetch(BTW.CodeKey) == Status::Ok;
}

bool fetch_relation(std::int32_t number) {
  REL.clear();
  REL.NUMMER = number;
  return number != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok;
}

// Unlike its neighbours this one looks up 0 as well, so a relation with group 0 gets that group if
// it exists.
bool fetch_group(std::int32_t number) {
  GRP.clear();
  GRP.NUMMER = number;
  return Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok;
}

bool fetch_condition(std::int32_t number) {
  BTC.clear();
  BTC.CODE = number;
  return number != 0 && Access::BETALINGSCONDITIE->try_fetch(BTC.CodeKey) == Status::Ok;
}

bool fetch_currency(const std::string& code) {
  VAL.clear();
  VAL.CODE = code;
  return !code.empty() && Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok;
}

// An empty currency counts as the administration's own.
bool foreign(const Values& v) { return !v.currency.empty() && v.currency != rt::stripped(GLO::ADMINVALUTA.get()); }

// Why a cost account cannot be booked on directly, or empty.
std::string account_refusal(std::int32_t account) {
  // Leaves the account's row in SCH, which supplies the name in the message.
  SCH.clear();
  SCH.NUMMER = account;
  if (Access::SCHEMA->try_fetch(SCH.NummerKey) != Status::Ok) return "U heeft een ongeldige grootboekrekening opgegeven.";
  const std::string named = "U kunt niet direct op de grootboekrekening ( " + std::to_string(account) + " " +
                            rt::stripped(SCH.NAAM.str()) + ") boeken, deze rekening is gekoppeld aan een ";
  // The journal of the entry stays in the DAGBOEK buffer; a journal's account wins over a group's.
  const std::unique_ptr<rt::Record> journal = DGB.clone();
  bool journal_account = false;
  DGB.clear();
  DGB.REKENING = account;
  // Starts at the first journal with this account and reads on in key order; the loop ends as soon
  // as the account changes, so only journals on it are examined.
  Access::DAGBOEK->set_from(DGB.RekeningKey);
  while (!journal_account && Access::DAGBOEK->try_next() == Status::Ok && DGB.REKENING.value() == account) {
    // Only kinds B and K block the account; a journal of another kind with the same account does
    // not.
    const std::string kind = rt::stripped(DGB.SOORT.str());
    journal_account = kind == "B" || kind == "K";
  }
  // Put back before either return, because the entry being made still needs its own journal in
  // this buffer.
  DGB.copy_from(*journal);
  if (journal_account) return named + "dagboek.";
  GRP.clear();
  GRP.REKENING = account;
  Access::GROEP->set_from(GRP.RekeningKey);
  // The same walk over the groups. It goes on past groups of other kinds, since a later one with
  // the same account may still be D or C.
  while (Access::GROEP->try_next() == Status::Ok && GRP.REKENING.value() == account) {
    const std::string kind = rt::stripped(GRP.SOORT.str());
    if (kind == "D" || kind == "C") return named + "sub-administratie.";
  }
  return {};
}

// The refresh after each value: the creditor's defaults, the VAT, the due date and the rate.
void refresh(Values& v, ui::Window& w) {
  const bool known = fetch_relation(v.relation);
  // Defaults are taken only when the relation has changed; taking them at each refresh would
  // overwrite the account, VAT code, currency and condition the user entered since.
  if (v.relation != v.seen_relation) {
    const std::string kind = known ? rt::stripped(REL.SOORT.str()) : "";
    // A relation without a kind passes as a creditor. One of another kind, or one marked
    // VERVALLEN, is reset to 0 and keeps the focus.
    if (known && ((!kind.empty() && kind != "C") || REL.VERVALLEN.value() != 0)) {
      Ovlogic::FOUTIEVEINVOER("U heeft een ongeldige crediteur opgegeven");
      v.relation = 0;
      w.select(w.id_of("?DBJ:RELATIE"));
    } else if (known) {
      // The cost account comes from the relation itself but the VAT code from its group, so the
      // group's row has to be read before GRP is used.
      fetch_group(static_cast<std::int32_t>(REL.GROEP.value()));
      v.account = static_cast<std::int32_t>(REL.REKENING.value());
      v.vat_code = static_cast<std::int32_t>(GRP.BTWCODE.value());
      const ovlogic::RelationDefaults d = ovlogic::relation_defaults(
          ovlogic::party_row(REL), ovlogic::party_fallbacks(ovlogic::TradeSide::Purchase), ovlogic::TradeSide::Purchase);
      v.currency = d.currency;
      v.condition = static_cast<std::int32_t>(d.condition);
      w.select(w.id_of("?DBJ:FACTUUR"));
    }
    // Set after a refusal as well, when the relation is 0 again, so that the same message does not
    // come back at the next refresh.
    v.seen_relation = v.relation;
  }
  // Cleared first, so that an unknown relation or group cannot leave the previous creditor's
  // account behind. The relation is read again because the code above may have reset it.
  v.group_account = 0;
  if (v.relation != 0 && fetch_relation(v.relation) && fetch_group(static_cast<std::int32_t>(REL.GROEP.value())))
    v.group_account = static_cast<std::int32_t>(GRP.REKENING.value());
  v.address = v.relation != 0 ? Ovlogic::GETADRESLABEL(v.relation, "T", 0, "") : "";
  const bool vat = fetch_vat(v.vat_code);
  const bool fictitious = vat && BTW.FICTIEF.value() != 0;
  const Decimal percentage = vat ? BTW.PERCENTAGE.value() : Decimal(0);
  // Without a VAT code, or with a fictitious one, no VAT is contained in the amount, so the check
  // mark is removed and both VAT fields are disabled.
  if (v.vat_code == 0 || fictitious) v.inclusive = 0;
  v.vat_text = vat ? rt::fit_string(rt::stripped(BTW.OMSCHRIJVING.str()) + " (" + percentage.to_string() + "%)", 30) : "";
  for (const char* name : {"?LOC:BTWBEDRAG", "?LOC:BTWINCLUSIEF"})
    w.enable(w.id_of(name), v.vat_code != 0 && !fictitious);
  // A date in another year is refused and cleared together with its due date; a date of 0 is left
  // alone.
  if (v.date != 0 && rt::year_of(v.date) != v.year) {
    Ovlogic::FOUTIEVEINVOER("De boekingsdatum valt niet binnen het huidige boekjaar");
    v.date = 0;
    v.due = 0;
    w.select(w.id_of("?DBJ:DATUM"));
  } else if (v.date != 0) {
    // Date plus the condition's term in days: a term of 30 puts the due date 30 days later.
    // Without a known condition it equals the date.
    v.due = v.date + (fetch_condition(v.condition) ? static_cast<std::int32_t>(BTC.TERMIJN.value()) : 0);
  }
  // Runs after the inclusive mark has been corrected above, since the calculation depends on it.
  v.vat_amount = quick_vat_amount(v.amount, percentage, v.inclusive != 0, fictitious);
  // A rate of 0 or an unknown currency gives 1, so the conversion always has a rate to work with.
  // The next line forces 1 for the own currency, whatever its row says.
  v.rate = fetch_currency(v.currency) && VAL.KOERS.value() != Decimal(0) ? VAL.KOERS.value() : Decimal(1);
  if (!foreign(v)) v.rate = Decimal(1);
  // Shown only when both are filled in and differ: period 3 with a date in April shows it, period
  // 0 does not. Period 13 always shows it with a date, as no month has that number.
  w.hide(w.id_of("?Datumwaarschuwing"), !(v.period != 0 && v.date != 0 && rt::month_of(v.date) != v.period));
  w.display();
}

// Translates the form's values into the plain input of quick_booking_lines, which reads no tables
// or buffers itself. All settings and rows that it depends on have to be looked up here.
QuickBooking booking_of(const Values& v) {
  QuickBooking q{.creditor_account = v.group_account,
                 .relation = v.relation,
                 .invoice = v.invoice,
                 .account = v.account,
                 .cost_centre = static_cast<std::int16_t>(v.cost_centre),
                 .amount = v.amount,
                 .inclusive = v.inclusive != 0,
                 .vat_amount = v.vat_amount,
                 .fictitious_by_vat_amount = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "FictieveBTW")) == "B",
                 .foreign = foreign(v),
                 .rate = v.rate,
                 .description = rt::stripped(v.description)};
  // The VAT row is fetched anew, since BTW may hold another row by now. If the code does not
  // exist, q.vat keeps its defaults.
  if (v.vat_code != 0 && fetch_vat(v.vat_code))
    q.vat = {.code = static_cast<std::uint8_t>(v.vat_code),
             .fictitious = BTW.FICTIEF.value() != 0,
             .account = static_cast<std::int32_t>(BTW.REKENING.value()),
             .fictitious_payable = static_cast<std::int32_t>(BTW.FICTIEFREKENINGAFDRACHT.value()),
             .fictitious_receivable = static_cast<std::int32_t>(BTW.FICTIEFREKENINGVORDERING.value())};
  return q;
}

// One row with a prompt, an entry, a search button and, if `beside` is given, a text next to it.
// The button's name is the entry's plus "Zoek"; on_accepted relies on that to find the field
// again.
ui::ControlSpec lookup_row(std::string prompt, std::string name, std::shared_ptr<ui::Binding> value, std::string picture,
                           int width, std::string tip, std::string button_tip, std::shared_ptr<ui::Binding> beside) {
  std::vector<ui::ControlSpec> row = {ui::prompt(std::move(prompt), name + ":Prompt"),
                                      ui::entry(name, std::move(value), std::move(picture)).width(width).tip(std::move(tip)),
                                      ui::button(name + "Zoek", "")
                                          .icon("Icons\\magnifier.ico")
                                          .tip(std::move(button_tip))
                                          .width(14)
                                          .lookup()};
  if (beside) row.push_back(ui::string(name + "Naam", std::move(beside)));
  return ui::row(std::move(row));
}

ui::ControlSpec field_row(std::string prompt, std::string name, std::shared_ptr<ui::Binding> value, std::string picture,
                          int width, std::string tip) {
  return ui::row({ui::prompt(std::move(prompt), name + ":Prompt"),
                  ui::entry(name, std::move(value), std::move(picture)).width(width).tip(std::move(tip))});
}

// The bindings and handlers hold references to `v` and `call`, so both must outlive the returned
// declaration and the window run from it.
ui::SettingsFormDecl quick_form(Values& v, const ui::Call& call) {
  ui::SettingsFormDecl d{.procedure = "InsertDagboekJournaal", .caption = "Snelboeken inkoopfactuur",
                         .icon = "Icons\\wizard.ico"};
  d.ok_tip = "Gegevens opslaan en venster sluiten";
  const std::string account_picture = Ovlogic::SETSCHEMANUMMERSTRING();
  const std::string relation_picture = Ovlogic::SETRELATIENUMMERSTRING();
  // The dossier procedure need not be present; the button is disabled when it is not.
  const bool dossier = ovbase::has_procedure(dossier_call);
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::row({ui::button("?Marker", "").icon("Icons\\flag_grey.ico").tip("Markeer boekstuk met een vlag").width(14),
                   ui::button("?Herinnering", "").icon("Icons\\bell.ico").tip("Crediteur gerelateerde herinnering").width(14),
                   ui::button("?Dossier", "Dossier")
                       .icon("Icons\\file_manager_close.ico")
                       .tip("Documentbeheer")
                       .disabled(!dossier)}),
          lookup_row("&Crediteur:", "?DBJ:RELATIE", ui::bind(v.relation), relation_picture, 50,
                     "Geef hier een geldig crediteurennummer op", "Selecteer een crediteur", nullptr),
          ui::string("?Adres", ui::bind(v.address)),
          lookup_row("&Valuta:", "?DBJ:VALUTA", ui::bind(v.currency), "@s3", 24, "Geef hier de valutasoort op",
                     "Selecteer een valuta", nullptr),
          lookup_row("&Betalingsconditie:", "?DBJ:BETALINGSCONDITIE", ui::bind(v.condition), "@n2b", 20,
                     "Geef hier een geldige betalingsconditie op", "Selecteer een betalingsconditie",
                     ui::bind([&v] { return fetch_condition(v.condition) ? rt::stripped(BTC.OMSCHRIJVING.str()) : ""; }, nullptr)),
          field_row("&Factuur:", "?DBJ:FACTUUR", ui::bind(v.invoice), "@n_10b", 50, "Geef hier het factuurnummer op"),
          ui::with_calendar(field_row("&Datum:", "?DBJ:DATUM", ui::bind(v.date), "@d6-b", 50, "Geef hier de factuurdatum op"),
                            std::string(CON::SELECTDATE)),
          ui::string("?Datumwaarschuwing", "Datum komt niet overeen met boekingsperiode !").hidden(),
          ui::row({ui::prompt("Periode:", "?DBJ:PERIODE:Prompt"),
                   ui::ControlSpec(ui::ControlKind::Spin, "?DBJ:PERIODE").bind(ui::bind(v.period)).picture("@n2").range(0, 13).width(24)}),
          ui::with_calendar(field_row("&Vervaldatum:", "?DBJ:VERVALDATUM", ui::bind(v.due), "@d6-b", 50,
                                      "Geef hier de factuur vervaldatum op"),
                            std::string(CON::SELECTDATE)),
          field_row("&Omschrijving:", "?DBJ:OMSCHRIJVING", ui::bind(v.description), "@s30", 160,
                    "Geef hier een korte omschrijving van het boekstuk op"),
          lookup_row("&Rekening:", "?LOC:REKENING", ui::bind(v.account), account_picture, 50, "",
                     "Selecteer een grootboekrekening",
                     ui::bind([&v] { return Ovlogic::LOOKUPREKENING(v.account); }, nullptr)),
          lookup_row("&Kostenplaats:", "?LOC:KOSTENPLAATS", ui::bind(v.cost_centre), "@n4b", 24,
                     "Geef hier een geldige kostenplaats op", "Selecteer een kostenplaats",
                     ui::bind([&v] {
                       // Reads the row each time the name is asked for, so the text follows the
                       // entered number. An unknown cost centre gives an empty name.
                       KST.clear();
                       KST.NUMMER = v.cost_centre;
                       return v.cost_centre != 0 && Access::KOSTENPLAATS->try_fetch(KST.NummerKey) == Status::Ok
                                  ? rt::stripped(KST.NAAM.str())
                                  : std::string();
                     }, nullptr)),
          field_row("&Bedrag:", "?LOC:BEDRAG", ui::bind(v.amount), "@n-11`2", 60, "Geef hier te boeken bedrag op"),
          ui::check("?LOC:BTWINCLUSIEF", "Inclusief BTW", ui::bind(v.inclusive)).tip("Het door u opgegeven bedrag is inclusief BTW"),
          lookup_row("B&TW-code:", "?LOC:BTWCODE", ui::bind(v.vat_code), "@n2b", 20, "", "Selecteer een BTW-code",
                     ui::bind(v.vat_text)),
          field_row("BT&W-bedrag:", "?LOC:BTWBEDRAG", ui::bind(v.vat_amount), "@n-11`2", 60, ""),
      })};

  // A value not found opens its list; a chosen row replaces it, a cancelled one keeps the focus.
  const auto choose = [&v, &call](ui::Window& w, const std::string& field, bool only_unknown) {
    // The flag only_unknown is true when a field was just entered and false for its search button.
    // A field that is empty or 0 counts as known, so leaving it blank opens no list, while the
    // button opens it in any case.
    bool known = true;
    ui::Response r = ui::Response::Cancelled;
    if (field == "?DBJ:RELATIE") {
      known = v.relation == 0 || fetch_relation(v.relation);
      if (only_unknown && known) return;
      r = call.call_procedure([] { SelectRelatie("C"); }, ui::Request::Select);
      // The list leaves the chosen row in the table's buffer, from which the value is taken. That
      // holds only after Completed; otherwise the buffer may have any content, and the entered
      // value stays.
      if (r == ui::Response::Completed) v.relation = static_cast<std::int32_t>(REL.NUMMER.value());
    } else if (field == "?DBJ:VALUTA") {
      known = v.currency.empty() || fetch_currency(v.currency);
      if (only_unknown && known) return;
      r = call.call_procedure([] { BrowseValuta(); }, ui::Request::Select);
      if (r == ui::Response::Completed) v.currency = rt::stripped(VAL.CODE.str());
    } else if (field == "?DBJ:BETALINGSCONDITIE") {
      known = v.condition == 0 || fetch_condition(v.condition);
      if (only_unknown && known) return;
      r = call.call_procedure([] { BrowseBetalingsconditie("I"); }, ui::Request::Select);
      if (r == ui::Response::Completed) v.condition = static_cast<std::int32_t>(BTC.CODE.value());
    } else if (field == "?LOC:REKENING") {
      if (only_unknown) return;  // a typed account is checked, never looked up
      r = call.call_procedure([] { BrowseSchema(); }, ui::Request::Select);
      if (r == ui::Response::Completed) v.account = static_cast<std::int32_t>(SCH.NUMMER.value());
    } else if (field == "?LOC:KOSTENPLAATS") {
      // No helper exists for cost centres, so the lookup is written out here, with 0 again as
      // none.
      KST.clear();
      KST.NUMMER = v.cost_centre;
      known = v.cost_centre == 0 || Access::KOSTENPLAATS->try_fetch(KST.NummerKey) == Status::Ok;
      if (only_unknown && known) return;
      r = call.call_procedure([] { BrowseKostenplaats(); }, ui::Request::Select);
      if (r == ui::Response::Completed) v.cost_centre = static_cast<std::int32_t>(KST.NUMMER.value());
    } else if (field == "?LOC:BTWCODE") {
      known = v.vat_code == 0 || fetch_vat(v.vat_code);
      if (only_unknown && known) return;
      r = call.call_procedure([] { BrowseBtw("I"); }, ui::Request::Select);
      if (r == ui::Response::Completed) v.vat_code = static_cast<std::int32_t>(BTW.CODE.value());
    } else {
      // The other controls have no list; on_accepted only has to refresh after them.
      return;
    }
    // Applies to a typed value that was not found and not replaced. Cancelling a list opened by
    // its button does not move the focus.
    if (r != ui::Response::Completed && only_unknown) w.select(w.id_of(field));
  };
  // The refresh after the recall matters: a recalled relation brings its defaults with it, and a
  // recalled date outside the book year is refused like a typed one.
  d.keys = {{.key = ui::ctrl(ui::letter('H')), .action = [&v](ui::Window& w) {
                recall(v, w);
                refresh(v, w);
              }}};
  // Refreshing first fills the derived texts and sets the enabled state of the VAT fields before
  // the user sees them; the focus then goes to the creditor.
  d.on_open = [&v](ui::Window& w) {
    refresh(v, w);
    w.select(w.id_of("?DBJ:RELATIE"));
  };
  // `choose` is captured by copy because it is a local of quick_form and would be gone when the
  // handler runs.
  d.on_accepted = [&v, choose](ui::Window& w, const std::string& name) {
    if (name == "?LOC:REKENING" && v.account != 0) {
      if (const std::string why = account_refusal(v.account); !why.empty()) {
        Ovlogic::FOUTIEVEINVOER(why);
        v.account = 0;
        w.select(w.id_of("?LOC:REKENING"));
      }
    } else if (name.ends_with("Zoek")) {
      // Takes off the four characters of "Zoek": "?DBJ:RELATIEZoek" becomes "?DBJ:RELATIE", the
      // name that `choose` compares with.
      choose(w, name.substr(0, name.size() - 4), false);
    } else if (name == "?Marker") {
      v.marker = Ovlogic::GETICON(static_cast<std::uint8_t>(v.marker + 100), "DBJ", w, w.id_of("?Marker"));
      // Without a marker the button goes back to the grey flag it started with.
      if (v.marker == 0) w.change(w.id_of("?Marker")).icon = "~Icons\\flag_grey.ico";
    } else if (name == "?Herinnering") {
      // The reminder belongs to the creditor, so without one the button does nothing.
      if (v.relation != 0) Ovlogic::UPDATEMEMOSYSTEEM("REL", v.relation);
    } else if (name == "?Dossier") {
      const ovbase::NamedProcedure p = ovbase::find_procedure(dossier_call);
      if (p) {
        // The procedure gets the current dossier and returns the one to keep, which is stored in
        // the header at the save. The icon changes only when the result is not 0.
        v.project = static_cast<std::int32_t>(
            ovbase::call_procedure(dossier_call, {"DBJ", std::to_string(v.project), std::to_string(DBJ.STUKNUMMER.value()), "0"})
                .as_long());
        if (v.project != 0) w.change(w.id_of("?Dossier")).icon = "~Icons\\file_manager.ico";
      }
    } else {
      choose(w, name, true);
    }
    // Runs after each accepted control, also when a value was refused above, so that what is
    // derived from it and the display are up to date.
    refresh(v, w);
  };
  d.check = [&v]() -> ui::Verdict {
    // A closed period books nothing: the list checked its own, the form's may have changed.
    if (Ovlogic::CHECKBOEKINGSPERIODE(v.year, static_cast<std::uint8_t>(v.period)) != 0) {
      ovlogic::tell({.title = "Boekingsperiode gesloten!", .text = "U kunt niet boeken in de opgegeven periode.",
                     .icon = rt::MessageIcon::Stop});
      return ui::refuse("?DBJ:PERIODE");
    }
    if (v.relation == 0 || v.group_account == 0) {
      Ovlogic::FOUTIEVEINVOER("U heeft een ongeldige crediteur opgegeven");
      return ui::refuse("?DBJ:RELATIE");
    }
    if (v.account == 0) {
      Ovlogic::FOUTIEVEINVOER("U heeft een ongeldige grootboekrekening opgegeven.");
      return ui::refuse("?LOC:REKENING");
    }
    return ui::passed();
  };
  // The tables written by the save: the header and its lines.
  d.tables = {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL};
  // Header and lines together through the core: all of it, or nothing.
  d.save = [&v]() -> ui::Verdict {
    // The lines are worked out before the header buffer is touched, so a refusal leaves DBJ as it
    // was and the window open.
    const ovlogic::Outcome<std::vector<ovlogic::LedgerLine>> lines = quick_booking_lines(booking_of(v));
    if (!lines) {
      ovlogic::tell({.title = "Fout", .text = lines.message, .icon = rt::MessageIcon::Stop});
      return ui::refuse("?LOC:REKENING");
    }
    // The book year is not among these fields: it is still what the buffer held when the form
    // opened, the same one v.year was taken from.
    DBJ.RELATIE = v.relation;
    DBJ.VALUTA = v.currency;
    DBJ.KOERS = v.rate;
    DBJ.BETALINGSCONDITIE = v.condition;
    DBJ.FACTUUR = v.invoice;
    DBJ.DATUM = v.date;
    DBJ.PERIODE = v.period;
    DBJ.VERVALDATUM = v.due;
    DBJ.OMSCHRIJVING = v.description;
    DBJ.REKENING = v.group_account;
    DBJ.MARKER = v.marker;
    DBJ.PROJECT = v.project;
    DBJ.STUKNUMMER = 0;
    const ovlogic::Outcome<std::int32_t> id = ovlogic::post_journal_entry(
        *lines, {.document = "De journaalpost kan niet worden aangemaakt.", .line = "Journaalregel kon niet worden toegevoegd."});
    // A failed posting is reported with the message of the core and puts the user back at the
    // amount.
    if (!id) {
      ovlogic::tell({.title = "Fout", .text = id.message, .icon = rt::MessageIcon::Stop});
      return ui::refuse("?LOC:BEDRAG");
    }
    return ui::passed();
  };
  // Runs after a successful save. The lock is confined to its own block, so that it is released
  // before a message can keep the window waiting.
  d.saved = [&v] {
    {
      const std::scoped_lock lock(last_saved_mutex);
      last_saved = {.any = true, .values = v};
    }
    // Only a warning, as the entry has already been saved; booking in a period other than the
    // month of the date is allowed.
    if (v.date != 0 && (rt::month_of(v.date) != v.period || rt::year_of(v.date) != v.year))
      ovlogic::tell({.title = "Waarschuwing", .text = "De boekingsdatum komt niet overeen met de boekingsperiode.",
                     .icon = rt::MessageIcon::Exclamation});
    CONTROLEDUBBELEBOEKING();
  };
  return d;
}

}  // namespace quick_entry_detail

// Fictitious VAT is not part of what the creditor is paid, so its amount is 0 whatever the
// percentage.
rt::Decimal quick_vat_amount(const rt::Decimal& amount, const rt::Decimal& percentage, bool inclusive, bool fictitious) {
  if (fictitious) return rt::Decimal(0);
  return ovlogic::vat_amount(amount, percentage, inclusive);
}

ovlogic::Outcome<std::vector<ovlogic::LedgerLine>> quick_booking_lines(const QuickBooking& q) {
  using Result = ovlogic::Outcome<std::vector<ovlogic::LedgerLine>>;
  using ovlogic::LedgerLine;
  using rt::Decimal;
  if (q.creditor_account == 0) return Result::refused("De crediteur heeft geen rekening in zijn groep.");
  // Ignores a VAT amount without a code or with a fictitious one, so that net and the creditor's
  // total cannot include it.
  const Decimal vat = q.vat.code != 0 && !q.vat.fictitious ? q.vat_amount : Decimal(0);
  const Decimal net = q.inclusive ? q.amount - vat : q.amount;
  std::vector<LedgerLine> lines;
  // Negative, since it is owed to the creditor; net plus VAT is the full invoice whether the
  // amount was entered inclusive or exclusive. Only this line carries the relation and the invoice
  // number.
  lines.push_back({.number = Decimal(0), .account = q.creditor_account, .amount = Decimal(0) - (net + vat),
                   .relation = q.relation, .invoice = q.invoice});
  lines.push_back({.number = Decimal(1), .account = q.account, .amount = net, .vat_code = q.vat.code,
                   .vat_amount = vat, .vat_inclusive = q.inclusive, .cost_centre = q.cost_centre});
  // Parsed from text to get exactly 1.1 and 1.2, without a detour through binary floating point.
  const Decimal first_sub = Decimal::parse("1.1").value_or(Decimal(0));
  const Decimal second_sub = Decimal::parse("1.2").value_or(Decimal(0));
  if (q.vat.code != 0) {
    // These two lines cancel each other, for a net of 100 as -100 and 100, so the balance is
    // unaffected. Both accounts are required. With fictitious_by_vat_amount set, a fictitious code
    // adds no sub-lines, because its VAT is 0 in the branch below.
    if (q.vat.fictitious && !q.fictitious_by_vat_amount) {
      if (q.vat.fictitious_receivable == 0 || q.vat.fictitious_payable == 0)
        return Result::refused("De BTW-code " + std::to_string(q.vat.code) + " heeft geen rekeningen voor fictieve BTW.");
      lines.push_back({.number = first_sub, .account = q.vat.fictitious_receivable, .amount = Decimal(0) - net});
      lines.push_back({.number = second_sub, .account = q.vat.fictitious_payable, .amount = net});
    } else if (!vat.is_zero()) {
      // The VAT account is demanded only when there is an amount to book, so a code of 0 percent
      // needs none.
      if (q.vat.account == 0)
        return Result::refused("De BTW-code " + std::to_string(q.vat.code) + " heeft geen grootboekrekening.");
      lines.push_back({.number = first_sub, .account = q.vat.account, .amount = vat,
                       .description = q.description.empty() ? std::string() : rt::fit_string("BTW " + q.description, 30)});
    }
  }
  if (q.foreign) {
    Decimal others(0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      lines[i].foreign = lines[i].amount;
      lines[i].amount = ovlogic::converted(lines[i].foreign, q.rate);
      if (i != 0) others += lines[i].amount;
    }
    // The conversion of each line may leave a cent: line 0 balances the entry.
    lines[0].amount = Decimal(0) - others;
  }
  return Result::ok(std::move(lines));
}

}  // namespace ovledger

// Opens the window for a new entry in the year that the DAGBOEKJOURNAAL buffer holds, which the
// caller must have filled in. A `period` of 0 means the month of the session's booking date.
void InsertDagboekJournaal(std::uint8_t period) {
  using namespace ovledger::quick_entry_detail;
  ovlogic::run_window({Relate::DAGBOEKJOURNAAL, Relate::GROOTBOEKJOURNAAL, Relate::DAGBOEK, Relate::RELATIE,
                       Relate::GROEP, Relate::BETALINGSCONDITIE, Relate::VALUTA, Relate::SCHEMA, Relate::KOSTENPLAATS,
                       Relate::BTWCODE, Access::MEMOSYSTEEM},
                      Ovledger::settings(), [period](const ui::Call& call) {
    // Only a new entry is booked here.
    if (call.request == ui::Request::Change || call.request == ui::Request::Delete) {
      ovlogic::tell({.title = "Ongeldige actie",
                     .text = call.request == ui::Request::Change ? "Met dit formulier kunt u geen item wijzigen"
                                                                 : "Met dit formulier kunt u geen item verwijderen",
                     .icon = rt::MessageIcon::Stop});
      return ui::Response::Cancelled;
    }
    // Viewing ends without a message, as there is no stored entry to show here.
    if (call.request == ui::Request::View) return ui::Response::Cancelled;
    Values v;
    v.year = static_cast<std::int16_t>(DBJ.BOEKJAAR.value());
    v.date = GLO::BOEKINGSDATUM.load();
    // With period 0 and a booking date in May the form starts in period 5; a given period is used
    // even if the date is in another month.
    v.period = period != 0 ? period : rt::month_of(v.date);
    v.currency = rt::stripped(GLO::ADMINVALUTA.get());
    // `v` and `d` live in this function until run_settings_form returns, as the references held by
    // the form require.
    const ui::SettingsFormDecl d = quick_form(v, call);
    return ui::run_settings_form(d, call);
  });
}
