// UPDATEVOORKEURENADMINISTRATIE: the open administration's settings in thirteen tabs, and the
// closing of its booking periods per fiscal year.
//
// The window edits copies. Nothing reaches the session's globals or the tables before "OK":
// then every lookup number is checked once more and every folder must be usable (a missing one
// is made); the settings and the changed closures of every year the user touched are written
// in one transaction, and only after it committed do the globals take the new values.
// "Annuleren" leaves everything as it was, the closures too.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/prefs_administration.h"
#include "ovbase/connectors/test_mail.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/lookups.h"
#include "ovlogic/mail_merge.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovadmin {

namespace {

// Until the program installs its finder (in tests of this library alone), the code tables'
// exported procedures are found.
NamedProcedure find_procedure(std::string_view name) {
  // Once a finder is installed its answer is final: a name it does not know comes back empty and
  // is not looked up in the code tables as a second chance.
  if (ovbase::has_procedure_finder()) return ovbase::find_procedure(name);
  // The export is copied into the callable, so the result does not lean on the pointer found here.
  if (const Ovcodes::Export* e = Ovcodes::find_export(name))
    return [e = *e](const std::vector<std::string>& arguments) { return e(arguments); };
  // An empty procedure tests as false. Callers rely on that: they disable a button or return
  // quietly instead of calling it.
  return {};
}

}  // namespace

namespace prefs {

// Each row pairs a setting's key with the kind of row its number must name; the letter narrows a
// layout to one sort and stays empty for the other kinds. The order matters: check_all() walks it,
// and the first wrong number in it gets the focus. The table is static, so pointers handed out by
// find_lookup() stay valid.
const std::vector<LookupField>& lookup_fields() {
  using K = LookupKind;
  static const std::vector<LookupField> fields = {
      {"RekeningSluit", K::Account, ""},
      {"RekeningPeriode", K::Account, ""},
      {"RekeningVerschillen", K::Account, ""},
      {"RekeningKoersen", K::Account, ""},
      {"RekeningBetalingskortingen", K::Account, ""},
      {"RekeningTeOntvangenFacturen", K::Account, ""},
      {"RekeningProductie", K::Account, ""},
      {"RekeningVoorraadcorrectie", K::Account, ""},
      {"RekeningPrijsverschillen", K::Account, ""},
      {"RekeningSluitMateriaal", K::Account, ""},
      {"DagboekBalans", K::Journal, ""},
      {"DagboekVerkopen", K::Journal, ""},
      {"DagboekInkopen", K::Journal, ""},
      {"DagboekMemo", K::Journal, ""},
      {"LayoutRekeningoverzicht", K::Layout, "R"},
      {"LayoutFactuur", K::Layout, "F"},
      {"LayoutAanvraag", K::Layout, "A"},
      {"LayoutInkooporder", K::Layout, "I"},
      {"LayoutOfferte", K::Layout, "O"},
      {"LayoutBevestiging", K::Layout, "B"},
      {"LayoutPakbon", K::Layout, "P"},
      {"LayoutVerzendetiket", K::Layout, "V"},
      {"LayoutAfroepContract", K::Layout, "C"},
      {"LayoutReparatiebon", K::Layout, "W"},
      {"LayoutWerkbon", K::Layout, "W"},
      {"LayoutRMA", K::Layout, "W"},
      {"LayoutPrijsopgaaf", K::Layout, "W"},
      {"Eenmaligedebiteur", K::Debtor, ""},
      {"ProductieDebiteur", K::Debtor, ""},
      {"VoorkeurLeverancier", K::Supplier, ""},
      {"Betalingsconditie", K::PaymentCondition, ""},
      {"Verzendwijze", K::ShippingMethod, ""},
      {"Standaardmagazijn", K::Warehouse, ""},
  };
  return fields;
}

// Gives nullptr for a key that is no lookup, which take_accepted() uses to tell plain entries from
// numbers to verify. The handler of the lookup buttons dereferences the result at once, so a new
// lookup button needs its row in lookup_fields() too.
const LookupField* find_lookup(std::string_view key) {
  for (const LookupField& f : lookup_fields())
    if (rt::compare_nocase(f.key, key) == 0) return &f;
  return nullptr;
}

// Names the browse procedure and its one argument for a kind. The name need not exist in the
// running program: lookup_available() tests that before a button is enabled.
LookupList lookup_list(const LookupField& f) {
  switch (f.kind) {
    case LookupKind::Account: return {"BROWSESCHEMA", {}};
    case LookupKind::Journal: return {"BROWSEDAGBOEK", {}};
    case LookupKind::Layout: return {"BROWSELAYOUT", std::string(f.letter)};
    case LookupKind::Debtor: return {"SELECTRELATIE", "D"};
    case LookupKind::Supplier: return {"SELECTRELATIE", "L"};
    case LookupKind::PaymentCondition: return {"BROWSEBETALINGSCONDITIE", "V"};
    case LookupKind::ShippingMethod: return {"BROWSEVERZENDWIJZE", {}};
    case LookupKind::Warehouse: return {"BROWSEMAGAZIJN", {}};
  }
  return {};
}

// The debtor text leaves the number out. Two different unknown debtors therefore give the same
// line, and check_all() shows it once.
std::string not_found_message(const LookupField& f, std::int64_t number) {
  const std::string n = std::to_string(number);
  switch (f.kind) {
    case LookupKind::Account: return "Grootboekrekening " + n + " bestaat niet.";
    case LookupKind::Journal: return "Dagboek " + n + " bestaat niet.";
    case LookupKind::Layout:
      return "Lay-out " + n + " bestaat niet of is geen lay-out van de soort " + std::string(f.letter) + ".";
    case LookupKind::Debtor: return "U heeft een ongeldig debiteurennummer opgegeven.";
    case LookupKind::Supplier: return "Leverancier " + n + " bestaat niet.";
    case LookupKind::PaymentCondition: return "Betalingsconditie " + n + " bestaat niet.";
    case LookupKind::ShippingMethod: return "Verzendwijze " + n + " bestaat niet.";
    case LookupKind::Warehouse: return "Magazijn " + n + " bestaat niet.";
  }
  return {};
}

// No value means that no row answers to the number; callers test for that and not for an empty
// name.
std::optional<std::string> lookup_name(const LookupField& f, std::int64_t number) {
  // Must come before the narrowing: without it 4294967297 would be cut down to 1 and could pass as
  // row 1.
  if (number < INT32_MIN || number > INT32_MAX) return std::nullopt;
  const auto n = static_cast<std::int32_t>(number);
  switch (f.kind) {
    case LookupKind::Account: return ovlogic::account_name(n);
    case LookupKind::Journal: return ovlogic::journal_name(n);
    case LookupKind::Layout: return ovlogic::layout_name(n, f.letter);
    case LookupKind::Debtor: return ovlogic::relation_name(n, "D");
    case LookupKind::Supplier: return ovlogic::relation_name(n, "C");
    case LookupKind::PaymentCondition: return ovlogic::payment_condition_name(n);
    case LookupKind::ShippingMethod: return ovlogic::shipping_method_name(n);
    case LookupKind::Warehouse: return ovlogic::warehouse_name(n);
  }
  return std::nullopt;
}

// Besides title and filters, each row says whether the dialog starts at the value the setting had
// at opening, and what a cancelled dialog does to the setting. choose_file() carries both out.
const std::vector<FileField>& file_fields() {
  using O = OnCancel;
  static const std::vector<std::pair<std::string_view, std::string_view>> texts = {
      {"Tekst bestanden", "*.txt *.html *.htm"}};
  static const std::vector<FileField> fields = {
      {"DocHerinnering", "Selecteer een tekst bestand", texts, true, O::ValueAtOpening},
      {"DocAanmaning", "Selecteer een tekst bestand", texts, true, O::ValueAtOpening},
      {"DocFactuur", "Selecteer een tekstbestand", texts, true, O::ValueAtOpening},
      {"DocOfferte", "Selecteer een tekstbestand", texts, true, O::ValueAtOpening},
      {"DocBevestiging", "Selecteer een tekstbestand", texts, true, O::ValueAtOpening},
      {"DocInkooporder", "Selecteer een tekstbestand", texts, true, O::ValueAtOpening},
      {"DocPakbon", "Selecteer een bestand", texts, true, O::ValueAtOpening},
      {"DocAanvraag", "Selecteer een tekstbestand", {{"All Files", "*.txt *.html *.htm"}}, true, O::ValueAtOpening},
      {"DocRMA", "Selecteer een tekst bestand", texts, false, O::Empty},
      {"DocPrijsopgaaf", "Selecteer een tekstbestand", {{"Tekstbestanden", "*.txt *.html *.htm"}}, false, O::Empty},
      {"DocReparatieStatus", "Selecteer een bestand", {{"All Files", "*.*"}}, false, O::Empty},
      {"DocVoorwaarden", "Selecteer een bestand", {{"PDF", "*.PDF"}, {"Tekstbestanden", "*.TXT"}}, false, O::Unchanged},
      {"FlyerDoc", "Selecteer het flyer bestand", {{"PDF", "*.PDF"}, {"Alle bestanden", "*.*"}}, false, O::Unchanged},
      {"DocVoorwaardenInkoop", "Selecteer een bestand", {{"PDF", "*.pdf"}}, false, O::Unchanged},
  };
  return fields;
}

// The handler of the file buttons dereferences the result without a test, so a control named with
// the file suffix for a setting needs its row in file_fields().
const FileField* find_file(std::string_view key) {
  for (const FileField& f : file_fields())
    if (rt::compare_nocase(f.key, key) == 0) return &f;
  return nullptr;
}

// check_all() tests these in this order and stops at the first folder that fails. A folder setting
// left out of the list is saved without being tested or made.
const std::vector<std::string_view>& folder_keys() {
  static const std::vector<std::string_view> keys = {"ClieOp03Folder", "SepaFolder", "DocFolder",  "XMLFolder",
                                                     "EDImapimport",   "EDImapexport", "GLSmap"};
  return keys;
}

namespace {

namespace ui = rt::ui;
using Ovlogic::BasisSetting;
using rt::data::Status;
using ui::ControlId;
using ui::Next;

constexpr std::string_view invalid_debtor = "U heeft een ongeldig debiteurennummer opgegeven.";
// Proposed by propose_payment_requests() when the setting is empty; apply_states() keeps the entry
// disabled, so the user does not type it here.
constexpr std::string_view payment_request_endpoint = "https://api.abnamro.com/v2/tikkie/paymentrequests";

std::string folder_refusal(std::string_view folder) {
  return "De map " + std::string(folder) + " kan niet worden aangemaakt of er kan niet in worden geschreven";
}

// What the window reads at opening: the copies, the activity kinds and the shipping method.
void read_copies(Edits& e) {
  // Three sources in order of rank: a setting with a session global takes the global's present
  // value, another takes its row in the table, and one without a row takes the catalogue's
  // default.
  const std::int16_t admin = GLO::ADMIN.load();
  const Ovlogic::BasisRows rows = Ovlogic::read_basis_rows(admin);  // one read of the table
  for (const BasisSetting& s : Ovlogic::basis_settings()) {
    // Settings without a tab get no copy here, and assign_globals() skips them by the same test.
    if (s.tab == Ovlogic::BasisTab::None) continue;
    std::string value = s.global            ? s.global.read()
                        : rows.has(s.key) ? rows.get(s.key)
                                          : Ovlogic::basis_default(s, admin);
    // A row that exists but is empty normally counts as the user's choice and stays empty. Folders
    // that default to the administration's own folder are the exception: for them empty means the
    // default again.
    if (!s.global && value.empty() && s.fallback.kind == Ovlogic::BasisDefaultKind::AdminFolder)
      value = Ovlogic::basis_default(s, admin);
    e.values[s.key] = std::move(value);
  }
  // The purchase address is written twice from one field: its second key is never read.
  e.values["InkoopAdres"] = e.values["PostBezoekAdresInkoop"];
  // Blank counts as "I", the letter refresh_dependencies() reads as booking stock at the invoice,
  // so the dependent account starts out at 0 and disabled.
  if (rt::rtrim(e.values["InkoopVoorraadFinancieel"]).empty()) e.values["InkoopVoorraadFinancieel"] = "I";
  if (rt::rtrim(e.values["AangeverNaam"]).empty()) e.values["AangeverNaam"] = GLO::ADMINNAME.get();
  // The table row decides here, not the copy. For a setting with a global the copy holds the
  // session's value, which does not tell whether this administration has a server of its own.
  const std::string own_server = rows.get("SMTP:Server");
  e.mail_server = rt::rtrim(own_server).empty() ? 0 : 1;
  // The box has no setting behind it: it is on when an account other than 0 was stored, and
  // apply_states() puts the account back to 0 when it goes off.
  e.material_with_invoice = ovlogic::setting_integer(e.values["RekeningSluitMateriaal"], INT32_MIN, INT32_MAX) != 0;
  e.year = GLO::BOEKJAAR.load();

  rt::FileManager* kinds = Access::ACTIVITEITSOORT;
  // Opened without a report: if the table cannot be opened the list of activities stays empty and
  // the window still comes up.
  const rt::OpenGuard use(kinds, {.report = false, .keep_position = true});
  if (use) {
    kinds->set(&ASR.NummerKey);
    // Anything but Ok ends the loop, the end of the table as well as a read error.
    while (kinds->try_next() == Status::Ok)
      e.activities.emplace_back(std::string(rt::rtrim(ASR.OMSCHRIJVING.str())), std::to_string(ASR.NUMMER.value()));
  }
}

// Runs the window over the copies in Edits. An event handler lets the changed setting adjust its
// dependents, then refreshes the names and redraws; "OK" goes through take_completed(). The
// manager owns neither the window nor the copies, so both must outlive it.
class PrefsWindow final : public ui::WindowManager {
public:
  PrefsWindow(ui::Window& w, Edits& e) : WindowManager(w, "UpdateVoorkeurenAdministratie"), e_(e), resizer_(*this) {
    set_settings(Ovadmin::settings());
    set_ok_control(w.id_of(ok_button));
    set_cancel_control(w.id_of(cancel_button));
    resizer_.set_strategy(w.id_of(sheet), ui::Grow::Both);
    for (const BasisSetting& s : Ovlogic::basis_settings()) {
      // A setting without a control gives 0 and stays out of the map, so a failed search by name
      // later cannot match a setting. The map keeps pointers into the catalogue, which has to stay
      // in place while the window runs.
      const ControlId id = w.find(control_name(s.key));
      if (id != 0) by_control_[id] = &s;
    }
    // Taken after read_copies() filled in the defaults and before any handler changes a value. A
    // cancelled file dialog, the warnings of check_values() and kept_secret() all compare with or
    // return to this snapshot.
    opening_ = e.values;
    shipping_at_opening_ = number("Verzendwijze");
  }

  bool init() override {
    if (!WindowManager::init()) return false;
    // The year's boxes come first, then the pictures and dependent states. procedures_on() closes
    // the row, because what it switches off for want of a procedure has to win.
    load_year(e_.year);
    refresh_pictures();
    apply_states();
    procedures_on();
    return true;
  }

  void reset(bool force) override {
    refresh_display();
    WindowManager::reset(force);
  }

  Next take_event(const ui::Event& e) override {
    // These combinations are handled here and do not reach the base class. S, E and T flip a tab
    // or group between hidden and shown; P only enables the button for presetting customer mail,
    // and pressing it again changes nothing.
    if (e.kind == ui::EventKind::Key && (e.key.modifiers & ui::modifier::Ctrl) != 0) {
      if (e.key == ui::ctrl(ui::letter('S'))) return toggle(tab_speciaal);
      if (e.key == ui::ctrl(ui::letter('E'))) return toggle(tab_edi);
      if (e.key == ui::ctrl(ui::letter('T'))) return toggle(test_invoice_group);
      if (e.key == ui::ctrl(ui::letter('P'))) {
        window().enable(window().id_of(preset_mail_button));
        return Next::Handled;
      }
    }
    return WindowManager::take_event(e);
  }

  Next take_new_selection(const ui::Event& e) override {
    // The handlers read the new value from the copies, not from the event. For the year spin,
    // e_.year has already moved when year_moved() runs.
    if (e.control == window().id_of(year_spin)) year_moved();
    else if (by_control_.contains(e.control)) changed(*by_control_[e.control]);
    refresh_display();
    window().display();
    return WindowManager::take_new_selection(e);
  }

  Next take_accepted(const ui::Event& e) override {
    // The base class goes first, and any answer but Default ends the handling here, so the actions
    // below do not run for an event it has dealt with.
    const Next base = WindowManager::take_accepted(e);
    if (base != Next::Default) return base;
    ui::Window& w = window();
    const std::string& name = w.control(e.control).name;
    if (e.control == w.id_of(year_spin)) {
      year_moved();
    } else if (auto it = by_control_.find(e.control); it != by_control_.end()) {
      // Dependents are adjusted before the number is verified, since typed_number() may open a
      // list or move the focus, and the states should be right by then.
      changed(*it->second);
      if (const LookupField* l = find_lookup(it->second->key)) typed_number(*l, e.control);
    } else if (name == mail_server_box || name == material_box) {
      // These two boxes stand for fields of Edits and not for catalogue settings, so they are
      // recognised by name and need only the dependent states.
      apply_states();
    } else if (name.ends_with(lookup_suffix)) {
      // The button's name is the entry's control name plus a suffix. Cutting the suffix off leads
      // back to the setting, and the entry's control is passed along so that focus and changed()
      // land there.
      if (const BasisSetting* s = setting_of(name, lookup_suffix)) choose(*find_lookup(s->key), w.id_of(control_name(s->key)));
    } else if (name.ends_with(file_suffix)) {
      if (const BasisSetting* s = setting_of(name, file_suffix)) choose_file(*find_file(s->key));
    } else if (name == favourites_button) {
      start_action("PRESETFAVORIETEN", {});
    } else if (name == preset_mail_button) {
      preset_mail();
    } else if (name == test_mail_button) {
      send_test_mail();
    } else if (name == gls_test_button) {
      call_action("CHECKLOGINAPI", {"GLS"});
    } else if (name == test_invoice_button) {
      send_test_invoice();
    }
    refresh_display();
    window().display();
    return Next::Default;
  }

  Next take_completed() override {
    // Each refusal returns Handled without reaching the base class, so the window is not completed
    // and the user can correct the value. The order counts: check_all() may already have made a
    // folder when a later step refuses, and nothing here removes it again.
    if (!check_all()) return Next::Handled;
    if (!check_values()) return Next::Handled;
    if (!store()) return Next::Handled;
    assign_globals();
    return WindowManager::take_completed();
  }

private:
  // ---------------------------------------------------------------------------------------
  // The copies.

  std::string& value(std::string_view key) { return e_.values[std::string(key)]; }
  // Reads the copy as a number within the limits the catalogue gives; a key outside the catalogue
  // gets the full 64-bit range. Since value() creates a missing entry, a misspelt key reads as
  // empty text instead of failing.
  std::int64_t number(std::string_view key) {
    const BasisSetting* s = Ovlogic::find_basis_setting(key);
    return ovlogic::setting_integer(value(key), s ? s->low() : INT64_MIN, s ? s->high() : INT64_MAX);
  }
  bool on(std::string_view key) { return number(key) != 0; }
  // Trailing blanks are cut because callers compare the whole text: "I  " must equal "I".
  std::string letter(std::string_view key) { return std::string(rt::rtrim(value(key))); }
  ControlId id(std::string_view key) { return window().find(control_name(key)); }

  // Answers nullptr both when no control has the shortened name and when that control belongs to
  // no setting; callers then do nothing.
  const BasisSetting* setting_of(const std::string& name, std::string_view suffix) {
    const ControlId field = window().find(name.substr(0, name.size() - suffix.size()));
    auto it = by_control_.find(field);
    return it == by_control_.end() ? nullptr : it->second;
  }

  // ---------------------------------------------------------------------------------------
  // Dependent states.

  void set_enabled(std::string_view key, bool enabled, bool with_prompt = true) {
    // The entry and its prompt change together unless the caller asks for the entry alone. A name
    // without a control is skipped, so a setting need not have a prompt.
    ui::Window& w = window();
    const std::string name = control_name(key);
    for (const std::string& c : {name, name + std::string(prompt_suffix)}) {
      if (!with_prompt && c != name) continue;
      if (const ControlId i = w.find(c)) w.enable(i, enabled);
    }
  }

  void show_lookup_button(std::string_view key, bool shown) {
    if (const ControlId i = window().find(control_name(key) + std::string(lookup_suffix))) window().hide(i, !shown);
  }

  // After any change of a setting that others follow, and at opening.
  void apply_states() {
    // Works from the present values alone, so it can run any number of times and in any state. It
    // changes values as well as controls: what depends on a switch that is off may be emptied
    // here, and switching back on does not bring it back.
    ui::Window& w = window();
    w.enable(w.id_of(favourites_button), on("AutoFavoriet") && procedure_exists("PRESETFAVORIETEN"));

    const bool per_slip = on("MateriaalVerbruikPakbon");
    // A chain that must run downwards. With consumption per packing slip off, the box goes off;
    // with the box off, the account becomes 0 and its entry is disabled and its button hidden. The
    // account tested first would still see the old box.
    if (!per_slip) e_.material_with_invoice = 0;
    w.enable(w.id_of(material_box), per_slip);
    if (e_.material_with_invoice == 0) value("RekeningSluitMateriaal") = "0";
    set_enabled("RekeningSluitMateriaal", e_.material_with_invoice != 0);
    show_lookup_button("RekeningSluitMateriaal", e_.material_with_invoice != 0);

    set_enabled("OfferteActiviteit", on("OfferteOpvolging"));

    // The server fields are only disabled when the box is off, not emptied, so ticking it again in
    // the same session brings them back. stored_value() is what empties them on saving.
    const bool own_server = e_.mail_server != 0;
    for (std::string_view key : {"SMTP:Server", "SMTP:Secure", "SMTP:Port", "SMTP:User", "SMTP:Password", "SMTP:HELO"})
      set_enabled(key, own_server);
    w.enable(w.id_of(test_mail_entry), own_server);
    w.enable(w.find(std::string(test_mail_entry) + std::string(prompt_suffix)), own_server);
    w.enable(w.id_of(test_mail_button), own_server);

    const bool xml = on("XMLKopie");
    set_enabled("XMLFolder", xml);
    set_enabled("XMLFolderRelatie", xml);

    // The text does not survive switching the action off. Switching it on again gets the standard
    // text from changed(), which fills it before it calls this method.
    if (!on("Actie")) value("ActieTekst").clear();
    set_enabled("ActieTekst", on("Actie"));

    const bool surcharge = on("OrderToeslagToestaan");
    if (!surcharge) value("OrderToeslag") = "0";
    set_enabled("OrderToeslag", surcharge);

    // The days can be typed for every letter but "N", whereas changed() proposes a number for "O"
    // alone.
    set_enabled("ReminderVoorraadIndexDagen", letter("ReminderVoorraadIndex") != "N");
    set_enabled("TikkieURL", false);
    refresh_dependencies();
  }

  // The account picture and what follows the stock moment and the stock checks.
  void refresh_pictures() {
    // The picture of account numbers follows the number of positions in the ledger scheme, so all
    // account entries take it anew when PositiesSchema changes.
    const std::string picture = Ovlogic::schema_number_picture(number("PositiesSchema"));
    for (const LookupField& f : lookup_fields())
      if (f.kind == LookupKind::Account)
        if (const ControlId i = id(f.key)) window().set_picture(i, picture);
    refresh_dependencies();
  }

  void refresh_dependencies() {
    // With "I" the account for invoices still to come has no use: it goes to 0, and its entry and
    // button are disabled. Another letter opens them again with the account still at 0.
    const bool at_invoice = letter("InkoopVoorraadFinancieel") == "I";
    if (at_invoice) value("RekeningTeOntvangenFacturen") = "0";
    set_enabled("RekeningTeOntvangenFacturen", !at_invoice);
    show_lookup_button_enabled("RekeningTeOntvangenFacturen", !at_invoice);
    set_enabled("ControleVrijeVoorraadBackorder", letter("ControleVrijeVoorraad") != "G");
    set_enabled("ReminderPrijsafspraakDagen", letter("ReminderPrijsafspraak") == "O");
  }

  // Takes the existence of the list into account, so opening the field again does not enable a
  // button that procedures_on() switched off.
  void show_lookup_button_enabled(std::string_view key, bool enabled) {
    if (const ControlId i = window().find(control_name(key) + std::string(lookup_suffix)))
      window().enable(i, enabled && lookup_available(*find_lookup(key)));
  }

  // A setting's control took a new value.
  void changed(const BasisSetting& s) {
    const std::string& k = s.key;
    // refresh_pictures() ends in refresh_dependencies(), so one call serves the account picture as
    // well as the two letters that others follow.
    if (k == "PositiesSchema" || k == "InkoopVoorraadFinancieel" || k == "ControleVrijeVoorraad") {
      refresh_pictures();
    } else if (k == "ReminderVoorraadIndex") {
      // A number of days already filled in is kept: choosing "O" turns 0 into 7 but leaves 10
      // alone. Any other letter sets the days to 0, so going away from "O" and back gives 7, not
      // the old number.
      if (letter(k) == "O") {
        if (number("ReminderVoorraadIndexDagen") == 0) value("ReminderVoorraadIndexDagen") = "7";
      } else {
        value("ReminderVoorraadIndexDagen") = "0";
      }
    } else if (k == "ReminderPrijsafspraak") {
      // The same rule as for the stock index, with 365 days as the proposal.
      if (letter(k) == "O") {
        if (number("ReminderPrijsafspraakDagen") == 0) value("ReminderPrijsafspraakDagen") = "365";
      } else {
        value("ReminderPrijsafspraakDagen") = "0";
      }
    } else if (k == "TikkieActief" && on(k)) {
      // Runs only on switching on; switching off leaves the payment request fields as they are.
      propose_payment_requests();
    } else if (k == "Actie" && on(k) && rt::rtrim(value("ActieTekst")).empty()) {
      value("ActieTekst") = "** Actie **";
    }
    // Comes last because apply_states() reads the values just proposed and enables the entries
    // accordingly.
    apply_states();
  }

  // Switching payment requests on fills what is empty; a key is never proposed, each firm
  // gets its own from the service.
  void propose_payment_requests() {
    // Copies the company's number as it stands now. A later change of AangeverIBAN does not follow
    // into a TikkieIBAN that is already filled.
    if (rt::rtrim(value("TikkieIBAN")).empty()) value("TikkieIBAN") = value("AangeverIBAN");
    if (number("TikkieMaxAmount") == 0) value("TikkieMaxAmount") = "1500";
    if (number("TikkieExpire") == 0) value("TikkieExpire") = "14";
    if (rt::rtrim(value("TikkieURL")).empty()) value("TikkieURL") = std::string(payment_request_endpoint);
  }

  Next toggle(std::string_view name) {
    const ControlId i = window().id_of(name);
    window().hide(i, !window().control(i).hidden);
    return Next::Handled;
  }

  // ---------------------------------------------------------------------------------------
  // Display refresh: names beside the numbers, the debtor check, the test address.

  void refresh_display() {
    // Until the window is open nothing is told, focused or written beside the numbers.
    if (!window_opened()) return;
    // Debtor numbers are verified here at every refresh; typed_number() passes over them for that
    // reason.
    for (const std::string_view key : {"Eenmaligedebiteur", "ProductieDebiteur"}) {
      const std::int64_t n = number(key);
      if (n != 0 && !lookup_name(*find_lookup(key), n)) {
        ovlogic::tell({.title = "Fout",
                       .text = std::string(invalid_debtor),
                       .icon = rt::MessageIcon::Stop});
        // Setting the number to 0 is what ends the matter: left in place, it would bring the same
        // message at every following refresh.
        value(key) = "0";
        select(id(key));
      }
    }
    // Fills the address for the test message while it is empty, so a user who clears it sees the
    // sender address again after the next event.
    if (e_.mail_server != 0 && rt::rtrim(e_.test_mail).empty()) e_.test_mail = value("SMTP:SenderAddress");
    for (const LookupField& f : lookup_fields()) {
      const ControlId i = window().find(control_name(f.key) + std::string(name_suffix));
      if (i == 0) continue;
      const std::int64_t n = number(f.key);
      // Both 0 and a number without a row leave the name blank, so the name of an earlier number
      // does not linger beside a wrong one.
      window().set_text(i, n == 0 ? std::string() : lookup_name(f, n).value_or(""));
    }
  }

  // Shows the tab of the control (unhiding it) and puts the focus there.
  void select(ControlId target) {
    // The target must be an existing control. The climb through its parents looks for the one
    // directly under the sheet, which is its tab; without a hidden tab being shown first, the
    // focus would go to something the user cannot see.
    ui::Window& w = window();
    const ControlId sheet_id = w.id_of(sheet);
    for (ControlId c = target; c != 0; c = w.control(c).parent) {
      if (w.control(c).parent != sheet_id) continue;
      if (w.control(c).hidden) w.unhide(c);
      // The sheet's value is the tab's place counted from 0 among all tabs, hidden ones included:
      // for the third tab two others are counted first and the value becomes 2.
      int index = 0;
      for (const ui::Control& t : w.controls())
        if (t.parent == sheet_id && t.kind == ui::ControlKind::Tab) {
          if (t.id == c) break;
          ++index;
        }
      w.set_value(sheet_id, std::to_string(index));
    }
    // A second climb, since groups inside the tab can be hidden on their own.
    for (ControlId c = w.control(target).parent; c != 0; c = w.control(c).parent)
      if (w.control(c).hidden && w.control(c).kind == ui::ControlKind::Group) w.unhide(c);
    w.select(target);
  }

  // ---------------------------------------------------------------------------------------
  // Lookups.

  bool procedure_exists(std::string_view name) { return static_cast<bool>(find_procedure(name)); }
  bool lookup_available(const LookupField& f) { return procedure_exists(lookup_list(f).procedure); }

  // The buttons of what does not exist yet stay off, and a lookup's says so: its number is
  // typed.
  void procedures_on() {
    // Meant to run once, from init(): the tooltip is extended and not replaced, so a second run
    // would add the sentence again.
    ui::Window& w = window();
    for (const LookupField& f : lookup_fields())
      if (const ControlId b = w.find(control_name(f.key) + std::string(lookup_suffix)))
        if (!lookup_available(f)) {
          w.disable(b);
          w.set_tooltip(b, w.control(b).tooltip + "\nDeze lijst is er nog niet: typ het nummer.");
        }
    if (!procedure_exists("CHECKLOGINAPI")) w.disable(w.id_of(gls_test_button));
    if (!procedure_exists("PROCESSEDIVERKOOPFACTUUR")) w.disable(w.id_of(test_invoice_button));
    // The states are set once more after the switching off. This does not undo it, because
    // show_lookup_button_enabled() asks for the list itself.
    apply_states();
  }

  // A number typed into a lookup's entry: one that has no row opens the list where there is
  // one, else the user is told; the focus stays on the entry either way until it is right.
  void typed_number(const LookupField& f, ControlId entry) {
    const std::int64_t n = number(f.key);
    // 0 means that nothing is chosen and is valid for every lookup. Debtors are left to
    // refresh_display(), which would otherwise tell the user the same thing twice.
    if (n == 0 || f.kind == LookupKind::Debtor || lookup_name(f, n)) return;
    if (lookup_available(f)) {
      choose(f, entry);
      return;
    }
    Ovlogic::FOUTIEVEINVOER(refusal(f, n));
    select(entry);
  }

  // The message of a number without its row. Where no list lets the user choose, it names
  // what there is to choose from.
  std::string refusal(const LookupField& f, std::int64_t n) {
    std::string text = not_found_message(f, n);
    // Only layouts without a list get the extra help; for the other kinds the plain message is the
    // whole answer.
    if (f.kind != LookupKind::Layout || lookup_available(f)) return text;
    const std::vector<std::pair<std::int32_t, std::string>> offered = ovlogic::layouts_of_kind(f.letter);
    if (offered.empty()) return text + " Er is geen lay-out van deze soort: laat het nummer op 0.";
    text += " Te kiezen:";
    // Builds a running line such as " Te kiezen: 3 Standaard, 7 Engels." from number and name
    // pairs.
    for (std::size_t i = 0; i < offered.size(); ++i)
      text += (i == 0 ? " " : ", ") + std::to_string(offered[i].first) + " " + offered[i].second;
    return text + ".";
  }

  // The lookup's list in select mode, primed with the number; the number chosen is taken.
  void choose(const LookupField& f, ControlId entry) {
    // Works through the record buffers: the present number is put into the buffer of the table,
    // the list runs, and the number is read back from that same buffer. The entry passed in must
    // be the control of this setting, because its place in by_control_ is used without a test.
    const NamedProcedure list = find_procedure(lookup_list(f).procedure);
    if (!list) return;
    const std::int64_t n = number(f.key);
    std::function<std::int64_t()> chosen;
    switch (f.kind) {
      case LookupKind::Account: SCH.NUMMER = n; chosen = [] { return SCH.NUMMER.value(); }; break;
      case LookupKind::Journal: DGB.NUMMER = n; chosen = [] { return DGB.NUMMER.value(); }; break;
      case LookupKind::Layout: LAY.NUMMER = n; chosen = [] { return LAY.NUMMER.value(); }; break;
      // Debtors and suppliers share one relation table, so they share this buffer too; the
      // argument given to the list tells them apart.
      case LookupKind::Debtor:
      case LookupKind::Supplier: REL.NUMMER = n; chosen = [] { return REL.NUMMER.value(); }; break;
      case LookupKind::PaymentCondition: BTC.CODE = n; chosen = [] { return BTC.CODE.value(); }; break;
      case LookupKind::ShippingMethod: VZW.NUMMER = n; chosen = [] { return VZW.NUMMER.value(); }; break;
      case LookupKind::Warehouse: MAG.NUMMER = n; chosen = [] { return MAG.NUMMER.value(); }; break;
    }
    const std::string argument = lookup_list(f).argument;
    const ui::Response r = ovlogic::call_window([&] { list({argument}); }, ui::Request::Select);
    // Only a completed choice changes the copy, and changed() then treats it like a typed value.
    // After a cancel a wrong typed number stays in the entry with the focus on it, and check_all()
    // still stops it at "OK".
    if (r == ui::Response::Completed) {
      value(f.key) = std::to_string(chosen());
      changed(*by_control_[entry]);
    } else {
      select(entry);
    }
  }

  // ---------------------------------------------------------------------------------------
  // Files.

  void choose_file(const FileField& f) {
    ui::DialogRequest request{.kind = ui::DialogKind::OpenFile, .title = std::string(f.title)};
    for (const auto& [text, patterns] : f.filters) request.filters.push_back({std::string(text), std::string(patterns)});
    request.folder = ovlogic::template_folder();
    // The value from the opening of the window, not the last one picked. Where a cancel restores
    // it, picking file B over A and then cancelling a second dialog gives A back.
    const std::string at_opening = opening_[std::string(f.key)];
    if (f.starts_at_value) request.file = at_opening;
    const ui::DialogAnswer answer = ui::show_dialog(request);
    std::string& v = value(f.key);
    // An answer without a file name is treated as a cancel, so it follows the setting's cancel
    // rule instead of storing an empty name.
    if (answer.chosen && !answer.file.empty()) {
      v = answer.file;
      return;
    }
    switch (f.on_cancel) {
      case OnCancel::ValueAtOpening: v = at_opening; break;
      case OnCancel::Empty: v.clear(); break;
      case OnCancel::Unchanged: break;
    }
  }

  // ---------------------------------------------------------------------------------------
  // Actions.

  void start_action(std::string_view name, std::vector<std::string> arguments) {
    const NamedProcedure p = find_procedure(name);
    if (!p) return;
    // Procedure and arguments are captured by value because the thread may still be running when
    // this method has returned.
    rt::start(std::string(name), [p, arguments] { p(arguments); });
  }

  // Runs on the window's own thread, unlike start_action(), so the window waits until the
  // procedure is done. A name without a procedure does nothing.
  void call_action(std::string_view name, std::vector<std::string> arguments) {
    if (const NamedProcedure p = find_procedure(name)) p(arguments);
  }

  bool ask(std::string title, std::string text) {
    return ovlogic::ask({.title = std::move(title),
                         .text = std::move(text),
                         .icon = rt::MessageIcon::Question});
  }

  void preset_mail() {
    // Tested before asking: a question whose "yes" leads to nothing should not appear.
    if (!procedure_exists("PROCESSPRESETKLANTEMAIL")) return;
    if (ask("Bevestiging",
            "Weet u zeker dat u de debiteuren die de factuur per e-mail ontvangen ook het rekeningoverzicht en de "
            "aanmaning per e-mail gaan ontvangen?"))
      start_action("PROCESSPRESETKLANTEMAIL", {});
  }

  // With the values on the screen, saved or not.
  void send_test_mail() {
    rt::net::SmtpSettings s;
    s.server = value("SMTP:Server");
    s.port = static_cast<int>(number("SMTP:Port"));
    s.user = value("SMTP:User");
    s.password = value("SMTP:Password");
    s.helo = value("SMTP:HELO");
    s.secure = value("SMTP:Secure");
    s.plain_login_here = on("SMTP:PlainLocal");
    s.sender_name = value("SMTP:SenderName");
    s.sender_address = value("SMTP:SenderAddress");
    SENDTESTMAIL(s, e_.test_mail);
  }

  void send_test_invoice() {
    const NamedProcedure p = find_procedure("PROCESSEDIVERKOOPFACTUUR");
    if (!p) return;
    rt::FileManager* invoices = Access::VERKOOPFACTUUR;
    // The user types the invoice's number but the procedure is given its ID, so the row has to be
    // fetched first. The inner block releases the table before any message or question waits for
    // the user.
    std::optional<std::int32_t> invoice;
    {
      const rt::OpenGuard use(invoices, {.report = true, .keep_position = true});
      if (!use) return;
      VKF.clear();
      VKF.NUMMER = e_.test_invoice;
      // Any status but Ok leaves the invoice empty, so a read error is told as a number not found.
      if (invoices->try_fetch(VKF.NummerKey) == Status::Ok) invoice = static_cast<std::int32_t>(VKF.ID.value());
    }
    if (!invoice) {
      ovlogic::tell({.title = "", .text = "Het opgegeven factuurnummer is niet gevonden"});
      return;
    }
    if (ask("Bevestiging", "Weet u zeker dat u een test factuur wilt insturen?")) p({std::to_string(*invoice), "1"});
  }

  // ---------------------------------------------------------------------------------------
  // Closures.

  void load_year(std::int16_t year) {
    // Looks first among the years already edited in this window, then in the table, so boxes
    // changed earlier come back as the user left them and not as stored.
    ui::Window& w = window();
    e_.year = year;
    if (auto it = pending_.find(year); it != pending_.end()) {
      e_.boxes = it->second;
      shown_ = year;
    } else if (std::optional<Closures> stored = read_closures(year)) {
      // What the table held is kept apart from the boxes, so that store_closures() can tell which
      // years really changed.
      saved_[year] = *stored;
      e_.boxes = *stored;
      shown_ = year;
    } else {
      // A year without a row is not shown at all: its boxes are cleared and disabled, and with
      // shown_ empty they cannot be taken for edits and saved.
      shown_.reset();
      e_.boxes = {};
    }
    for (int p = 1; p <= 13; ++p) w.enable(w.id_of(closure_name(p)), shown_.has_value());
  }

  std::optional<Closures> read_closures(std::int16_t year) {
    rt::FileManager* years = Access::BASISJAAR;
    const rt::OpenGuard use(years, {.report = false, .keep_position = true});
    if (!use) return std::nullopt;
    // The key consists of administration and year, so both are filled in a cleared buffer before
    // the fetch.
    BAJ.clear();
    BAJ.NUMMER = GLO::ADMIN.load();
    BAJ.JAAR = year;
    if (years->try_fetch(BAJ.BoekjaarKey) != Status::Ok) return std::nullopt;
    Closures c{};
    // Periods count from 1 and the array from 0: period 13 sits at index 12. store_closures() uses
    // the same shift when writing.
    for (int p = 1; p <= 13; ++p) c[static_cast<std::size_t>(p - 1)] = static_cast<std::uint8_t>(BAJ.PERIODEGESLOTEN[p]);
    return c;
  }

  // The spin moved: the boxes of the year shown are kept for "OK", the new year's shown.
  void year_moved() {
    // One move of the spin can arrive both as a new selection and as an accepted value; the second
    // finds the year already shown and stops here.
    if (shown_ && *shown_ == e_.year) return;
    // The boxes belong to shown_, as e_.year already holds the new year. Going from 2024 to 2025
    // must file them under 2024.
    if (shown_) pending_[*shown_] = e_.boxes;
    load_year(e_.year);
  }

  // Inside the save's transaction.
  bool store_closures() {
    // The year on the screen has not passed through year_moved() yet, so its boxes are added here
    // or they would be lost.
    if (shown_) pending_[*shown_] = e_.boxes;
    rt::FileManager* years = Access::BASISJAAR;
    for (const auto& [year, boxes] : pending_) {
      // Every year in pending_ was first read from the table and so has its entry in saved_. A
      // year that was only looked at, or changed and changed back, compares equal and is not
      // written.
      if (saved_[year] == boxes) continue;
      BAJ.clear();
      BAJ.NUMMER = GLO::ADMIN.load();
      BAJ.JAAR = year;
      // The row is fetched anew inside the transaction and only the closures are replaced, so its
      // other fields are written back as they stand now.
      const Status st = years->try_fetch(BAJ.BoekjaarKey);
      if (st != Status::Ok) {
        years->report(rt::FileManager::Operation::Read, st);
        // Returning false makes store() leave before its commit, so the settings written until
        // then do not stay either.
        return false;
      }
      for (int p = 1; p <= 13; ++p) BAJ.PERIODEGESLOTEN[p] = boxes[static_cast<std::size_t>(p - 1)];
      if (Relate::BASISJAAR->update() != rt::Severity::Benign) return false;
    }
    return true;
  }

  // ---------------------------------------------------------------------------------------
  // "OK".

  // Every number names a row and every folder is usable; else the user is told which and the
  // focus goes there. The numbers that name nothing are told in one message, so that a user
  // who meets several (settings brought from elsewhere) is not sent from one to the next.
  bool check_all() {
    std::vector<std::string> unknown;
    ControlId first = 0;
    bool only_debtors = true;
    for (const LookupField& f : lookup_fields()) {
      const std::int64_t n = number(f.key);
      // 0 is a valid "none" for every lookup.
      if (n == 0 || lookup_name(f, n)) continue;
      std::string line = refusal(f, n);
      // Lines are told once: with number 12 missing for both the repair slip and the work slip,
      // which share the letter W, the two messages are equal and one remains.
      if (std::find(unknown.begin(), unknown.end(), line) == unknown.end()) unknown.push_back(std::move(line));
      // Stays true as long as each wrong number is a debtor's, which decides between the "Fout"
      // message and the general one for wrong input.
      only_debtors = only_debtors && f.kind == LookupKind::Debtor;
      if (first == 0) first = id(f.key);
    }
    if (!unknown.empty()) {
      std::string text;
      for (const std::string& line : unknown) text += (text.empty() ? "" : "|") + line;
      if (only_debtors)
        ovlogic::tell({.title = "Fout",
                       .text = std::move(text),
                       .icon = rt::MessageIcon::Stop});
      else
        Ovlogic::FOUTIEVEINVOER(text);
      select(first);
      return false;
    }
    for (std::string_view key : folder_keys()) {
      // The folder for XML copies matters only while copying is on; otherwise it is neither tested
      // nor made.
      if (key == "XMLFolder" && !on("XMLKopie")) continue;
      const std::string folder(rt::rtrim(value(key)));
      // The order of the tests carries the rule: an empty folder is accepted, then the folder is
      // tested as it is, and only when that fails does the second call try to make it. The refusal
      // follows when that fails as well.
      if (folder.empty() || Ovlogic::CHECKDIR(folder, 0) == 0 || Ovlogic::CHECKDIR(folder, 1) == 0) continue;
      Ovlogic::FOUTIEVEINVOER(folder_refusal(folder));
      select(id(key));
      return false;
    }
    return true;
  }

  // The values a Dutch office checks, as every form checks them: every refusal told in one
  // message, the focus on the first refused; a doubt about a value changed in this window is
  // told, and the value stays.
  bool check_values() {
    const std::string country = value("AangeverLand");
    // All checks are worked out once, before anything is told, because the list is used twice:
    // first for the refusals, then for the doubts. Its order decides which refused field gets the
    // focus.
    const std::vector<std::pair<std::string_view, ovlogic::ValueCheck>> checks = {
        {"AangeverPostcode", ovlogic::check_postcode(country, value("AangeverPostcode"))},
        {"AangeverEmail", ovlogic::check_email(value("AangeverEmail"))},
        {"AangeverKvK", ovlogic::check_kvk(country, number("AangeverKvK"))},
        {"AangeverBTWnummer", ovlogic::check_vat_number(country, value("AangeverBTWnummer"))},
        {"AangeverIBAN", ovlogic::check_iban(value("AangeverIBAN"))},
        {"TikkieIBAN", ovlogic::check_iban(value("TikkieIBAN"))},
        {"SMTP:SenderAddress", ovlogic::check_single_email(value("SMTP:SenderAddress"))},
    };
    std::string refusals;
    ControlId first = 0;
    // The separators are put around both texts so that only a whole message counts as already
    // told; without them a short message contained in a longer one would be dropped.
    for (const auto& [key, check] : checks) {
      // An empty Tikkie IBAN takes the company's: one wrong number is told once.
      if (!check.refused() || ("|" + refusals + "|").find("|" + check.text + "|") != std::string::npos) continue;
      refusals += (refusals.empty() ? "" : "|") + check.text;
      if (first == 0) first = id(key);
    }
    if (!refusals.empty()) {
      Ovlogic::FOUTIEVEINVOER(refusals);
      if (first != 0) select(first);
      return false;
    }
    // Reached only without refusals. Comparing with the opening values keeps a doubtful value that
    // was already there from being told again at every "OK".
    for (const auto& [key, check] : checks)
      if (value(key) != opening_[std::string(key)]) ovlogic::tell_warning(check);
    return true;
  }

  // What OK writes for a key, after the rules of the save.
  std::string stored_value(const BasisSetting& s) {
    // Both the table and the globals take their values through this method, so a rule added here
    // holds for the two of them.
    const std::string& k = s.key;
    if (k == "InkoopAdres") return value("PostBezoekAdresInkoop");
    // Without a document folder there is nothing to divide per customer, so the switch is stored
    // as off whatever the box shows.
    if (k == "DocFolderKlant" && rt::rtrim(value("DocFolder")).empty()) return "0";
    // Emptying the server's row is also what records the choice: read_copies() finds it blank at
    // the next opening and leaves the box off.
    if (e_.mail_server == 0 && is_own_server_key(k)) return {};
    return value(k);
  }

  static bool is_own_server_key(std::string_view k) {
    // The same six keys that apply_states() disables with the box; the lists must stay equal. The
    // sender's name and address are not among them and are stored with or without an own server.
    for (std::string_view key : {"SMTP:Server", "SMTP:Port", "SMTP:Secure", "SMTP:User", "SMTP:Password", "SMTP:HELO"})
      if (k == key) return true;
    return false;
  }

  // A secret the user left as it was is not written again: where this workstation cannot read
  // it, the window shows it empty, and writing that would lose it for every workstation.
  bool kept_secret(const BasisSetting& s) {
    // With the own server switched off the password is not kept but emptied along with the other
    // server settings.
    if (!s.secret || (e_.mail_server == 0 && is_own_server_key(s.key))) return false;
    return stored_value(s) == opening_[s.key];
  }

  // The settings in the catalogue's save order and the changed closures, all or none.
  bool store() {
    std::vector<const BasisSetting*> order;
    // Settings without a save step, or not marked as written by the window, have a copy but are
    // not stored from here.
    for (const BasisSetting& s : Ovlogic::basis_settings())
      if (s.save_step > 0 && (s.writers & Ovlogic::WrittenByWindow) != 0) order.push_back(&s);
    // A stable sort keeps the catalogue's order among settings that share a step.
    std::stable_sort(order.begin(), order.end(),
                     [](const BasisSetting* a, const BasisSetting* b) { return a->save_step < b->save_step; });
    const std::int16_t admin = GLO::ADMIN.load();
    const rt::OpenGuard open({Access::BASISVAR, Access::BASISJAAR});
    if (!open) return false;
    // Every return before the commit leaves the transaction uncommitted, which is what makes the
    // save all or none. The tables are opened beforehand and stay open around it.
    rt::Transaction t({Access::BASISVAR, Access::BASISJAAR});
    if (t.status() != Status::Ok) {
      Access::BASISVAR->report(rt::FileManager::Operation::Update, t.status(), t.error_text());
      return false;
    }
    bool closures_done = false;
    bool portal_done = false;
    for (const BasisSetting* s : order) {
      // The closures have their place after step 10 and the portal after step 11. With steps 9, 10
      // and 12 both happen when 12 comes up, before its setting is written. The flags keep them
      // from running again at later steps.
      if (!closures_done && s->save_step > 10) {
        if (!store_closures()) return false;
        closures_done = true;
      }
      if (!portal_done && s->save_step > 11) {
        tell_portal();
        portal_done = true;
      }
      // Stands after the two tests above, so a secret that is skipped can still be the setting
      // that sets off the closures or the portal.
      if (kept_secret(*s)) continue;
      if (Ovlogic::PUTBASISVAR(admin, s->key, stored_value(*s)) != 0) return false;  // it said why
    }
    // Catches a catalogue whose last step is 10 or lower, where the loop did not reach these two.
    if (!closures_done && !store_closures()) return false;
    if (!portal_done) tell_portal();
    if (const Status st = t.commit(); st != Status::Ok) {
      Access::BASISVAR->report(rt::FileManager::Operation::Update, st, t.error_text());
      return false;
    }
    return true;
  }

  // A new default shipping method goes to the ordering portal as its default shipment.
  void tell_portal() {
    // Compared with the number at opening: a change from 3 to 5 sends "5", while 3 to 4 and back
    // to 3 sends nothing.
    const std::int64_t now = number("Verzendwijze");
    if (now == shipping_at_opening_) return;
    ovbase::sync_producers()->B2BUPDATETABEL("CONFIG", 2, "DefaultShipment", std::to_string(now));
  }

  // Once stored, the session takes the values.
  void assign_globals() {
    for (const BasisSetting& s : Ovlogic::basis_settings()) {
      if (!s.global || s.tab == Ovlogic::BasisTab::None) continue;
      if (e_.mail_server == 0 && is_own_server_key(s.key)) continue;  // the workstation's stay
      // Takes the value after the rules of the save and not the raw copy, so the session holds
      // what a fresh read of the table would give.
      s.global.assign(stored_value(s));
    }
  }

  // Belongs to the caller, which must keep it alive as long as the manager.
  Edits& e_;
  ui::Resizer resizer_;
  std::map<ControlId, const BasisSetting*> by_control_;
  std::map<std::string, std::string> opening_;
  std::int64_t shipping_at_opening_ = 0;
  // The year whose boxes are on the screen; empty when the chosen year has no row. It trails
  // e_.year between a move of the spin and load_year().
  std::optional<std::int16_t> shown_;
  // pending_ holds the boxes as the user left them per year, saved_ the same years as the table
  // held them when first shown. The difference between the two is what gets written.
  std::map<std::int16_t, Closures> pending_, saved_;
};

}  // namespace

}  // namespace prefs

}  // namespace ovadmin

void UPDATEVOORKEURENADMINISTRATIE() {
  namespace ui = rt::ui;
  using namespace ovadmin::prefs;
  // The window shows the administration's settings: a load still running would show half of
  // them.
  ovadmin::wait_for_administration_settings();
  ovlogic::run_window({Relate::ACTIVITEITSOORT, Relate::BASISJAAR, Relate::LAYOUT}, Ovadmin::settings(),
                      [](const ui::Call&) {
                        // The copies are filled before the window is described from them, and are
                        // declared first so that they outlive the window and the manager that
                        // refer to them. They vanish with this call, which is how a cancel leaves
                        // no trace.
                        Edits edits;
                        read_copies(edits);
                        ui::Window w(window_spec(edits));
                        PrefsWindow manager(w, edits);
                        return manager.run();
                      });
}
