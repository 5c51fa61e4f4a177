// WIZARDBASIS: a new administration in five steps. The first step is the administration's
// record itself (number, name, folder, password, currency); the others are its first
// settings and the choice of a standard chart of accounts. Nothing is stored before
// "Voltooien": then the record, its first fiscal year and its settings (with the system
// layouts they name) are written together, the administration is opened, and the chosen
// chart with the code tables is loaded from the base data file. An administration that
// cannot be opened is removed again, so that no half-made administration stays behind; the
// wizard then stays open with what was typed.

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <sodium.h>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/administration_record.h"
#include "ovadmin/session/password_hash.h"
#include "ovadmin/session/settings_load.h"
#include "ovadmin/session/system_layouts.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/checks.h"
#include "ovlogic/windows.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/core/errors.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/relation_manager.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/kit/wizard.h"
#include "runtime/ui/window.h"

namespace ovadmin {

namespace {

namespace ui = rt::ui;
using rt::Severity;
using rt::ui::Next;
using rt::data::Status;

// Has to match the number of tabs in wizard_window's sheet, because pages() sizes the wizard's
// page list with it.
constexpr int step_count = 5;

constexpr std::string_view number_in_use = "Het door u opgegeven administratienummer wordt al gebruikt";
constexpr std::string_view number_required = "U bent verplicht een administratienummer op te geven";
constexpr std::string_view name_required = "U bent verplicht de naam van de administratie op te geven";
constexpr std::string_view password_required = "U bent verplicht een wachtwoord op te geven.";
constexpr std::string_view password_not_stored = "Het wachtwoord kan niet worden opgeslagen.";

// Each label is followed by the value it stands for, marked with #: picking "Openbare
// Vennootschap" puts "O" in Answers::kind. chart_accounts and open_administration compare against
// these letters, so a new choice needs handling there too.
constexpr std::string_view chart_choices =
    "Eenmanszaak|#E|Openbare Vennootschap|#O|B.V. met 4 cijferig rekeningschema|#4|"
    "B.V. met 6 cijferig rekeningschema|#6|Geen (zelf invoeren)|#G";

// The answers of steps 2 to 4 and the password, kept apart from the record until the end.
struct Answers {
  std::uint8_t protect = 0;
  std::string password;  // as typed; only its hash is ever stored
  std::string kind = "E";
  std::uint8_t positions = 4;
  // These zeros don't last in a new administration: init() calls apply_kind, which for the default
  // kind "E" fills in 2900, 2901, 9000, 1290, 3005 and 4303.
  std::int32_t closing = 0, transit = 0, differences = 0, not_invoiced = 0, price_differences = 0,
               stock_corrections = 0;
  std::string vat_return = "M";
  std::uint8_t relation_positions = 6;
  std::uint8_t article_positions = 14;
  std::uint8_t article_positions_variable = 1;
  std::int32_t first_invoice = 400000, first_packing_slip = 300000, first_order = 200000,
               first_purchase_order = 100000;
  std::string stock_booking = "M";
  std::uint8_t packing_slip_info = 0;
  std::string packing_list_order = "R";

  // Declaring the copies leaves the class without moves, so handing an Answers on is a copy, and
  // the source still wipes its own password when it is destroyed.
  Answers() = default;
  Answers(const Answers&) = default;
  Answers& operator=(const Answers&) = default;
  // sodium_memzero is used because a plain memset on memory about to be freed may be optimised
  // away.
  ~Answers() { sodium_memzero(password.data(), password.size()); }
  // Compares every field, the password included; touched() relies on it to notice any changed
  // answer, so a field added to the struct is covered without further work.
  bool operator==(const Answers&) const = default;

  // The wipe must come before clear(): afterwards size() is 0 and nothing would be overwritten,
  // while the characters could still sit in the string's buffer.
  void forget_password() {
    sodium_memzero(password.data(), password.size());
    password.clear();
  }
};

// The chart values of a standard chart kind; none for "G", which leaves them to the user.
struct ChartAccounts {
  // The number of digits in the account numbers that follow: 4 goes with 2900, 6 with 290000.
  std::uint8_t positions;
  // chart_accounts fills these by position, so their order here decides which number becomes which
  // account. Swapping two of them still compiles and silently exchanges the accounts.
  std::int32_t closing, transit, differences, not_invoiced, price_differences, stock_corrections;
};

// An empty result covers "G" and any unknown letter. apply_kind reads it as permission for the
// user to edit the accounts, so it is more than a missing value.
std::optional<ChartAccounts> chart_accounts(std::string_view kind) {
  if (kind == "E" || kind == "O" || kind == "4") return ChartAccounts{4, 2900, 2901, 9000, 1290, 3005, 4303};
  if (kind == "6") return ChartAccounts{6, 290000, 290001, 900000, 120900, 300500, 412003};
  return std::nullopt;
}

// The settings the administration starts with, in the order they are written.
std::vector<std::pair<std::string_view, std::string>> first_settings(const Answers& a) {
  // std::to_string promotes the one-byte fields to int, so positions = 4 gives "4" and not the
  // character with code 4.
  auto n = [](auto v) { return std::to_string(v); };
  // show_stored_settings reads these keys back, except for the fixed layout numbers; a key renamed
  // here must be renamed there as well. The keys are views of string literals and so stay valid
  // after the return.
  return {
      {"PositiesSchema", n(a.positions)},
      {"PositiesRelatie", n(a.relation_positions)},
      {"PositiesArtikel", n(a.article_positions)},
      {"PositiesArtikelVar", n(a.article_positions_variable)},
      {"RekeningSluit", n(a.closing)},
      {"RekeningPeriode", n(a.transit)},
      {"RekeningVerschillen", n(a.differences)},
      {"RekeningTeOntvangenFacturen", n(a.not_invoiced)},
      {"RekeningVoorraadcorrectie", n(a.stock_corrections)},
      {"RekeningPrijsverschillen", n(a.price_differences)},
      {"PeriodiekAangifteOB", a.vat_return},
      {"EersteInkooporder", n(a.first_purchase_order)},
      {"EersteVerkooporder", n(a.first_order)},
      {"EerstePakbon", n(a.first_packing_slip)},
      {"EersteFactuur", n(a.first_invoice)},
      {"LayoutAanvraag", "3"},
      {"LayoutBevestiging", "6"},
      {"LayoutFactuur", "9"},
      {"LayoutInkooporder", "4"},
      {"LayoutOfferte", "5"},
      {"LayoutPakbon", "7"},
      {"LayoutRekeningoverzicht", "1"},
      {"InkoopVoorraadFinancieel", a.stock_booking},
      {"PakbonInfoFactuur", n(a.packing_slip_info)},
      {"Paklijstsortering", a.packing_list_order},
  };
}

// For a spin bound to an Answers field instead of a record field. The bounds given here are what
// Wizard::keep_in_range later reads from the control, so they need stating just once.
ui::ControlSpec local_spin(std::string name, std::shared_ptr<ui::Binding> value, std::string picture,
                           int low, int high) {
  return ui::ControlSpec(ui::ControlKind::Spin, std::move(name)).bind(std::move(value)).picture(std::move(picture)).range(low, high);
}

// The controls bind by reference to the fields of `a`, so it must outlive the window. Wizard's
// constructor looks the controls up by the names given here; a renamed control has to be renamed
// there too.
ui::WindowSpec wizard_window(Answers& a) {
  using namespace rt::ui;
  // The four-digit picture is a starting value: refresh_account_pictures replaces it once the
  // number of positions is known.
  auto account = [](const char* text, const char* name, std::int32_t& value) {
    return row({prompt(text), entry(name, bind(value), "@n04b").width(6)});
  };
  auto first_number = [](const char* text, const char* name, std::int32_t& value) {
    return row({prompt(text), entry(name, bind(value), "@n_9").width(9)});
  };
  WindowSpec spec{.caption = "Aanmaken nieuwe administratie", .icon = "Icons\\wizard.ico"};
  // Controls built from BAS fields write straight into the record buffer; those named ?LOC: write
  // into Answers and reach the database through first_settings. The password entry bears a ?BAS:
  // name but is bound to Answers, so the typed text doesn't land in the record.
  spec.controls = {
      sheet("?Sheet",
            {tab("Stap 1",
                 {string("?Stap1:Regel1",
                         "Deze wizard helpt u bij het aanmaken van een nieuwe administratie. Stap voor"),
                  string("?Stap1:Regel2", "stap kunt u alle relevante gegevens voor uw administratie opgeven."),
                  string("?Stap1:Regel3", "Elke administratie krijgt een uniek nummer."),
                  row({prompt("N&ummer:"), spin(BAS.NUMMER, "@n03", 1, 999)}),
                  row({prompt("&Naam:"), entry(BAS.NAAM)}),
                  row({prompt("&Map:"), entry(BAS.MAP)}),
                  check("?LOC:WACHTWOORD", "Toegang tot de administratie beveiligen met een wachtwoord",
                        bind(a.protect)),
                  row({prompt("&Wachtwoord:", "?BAS:WACHTWOORD:Prompt"),
                       entry("?BAS:WACHTWOORD", bind(a.password), "@s8").password()}),
                  row({prompt("&Valuta:"), entry(BAS.VALUTA)}),
                  row({prompt("M&unt:"), entry(BAS.MUNT)})}),
             tab("Stap 2",
                 {string("?Stap2:Regel1",
                         "U kunt ervoor kiezen een standaard rekeningschema te laden en dit naar eigen"),
                  string("?Stap2:Regel2", "wens aan te passen. Hiermee kunt u veel tijd besparen."),
                  row({prompt("&Rekeningschema:"), drop_list("?LOC:SOORT", bind(a.kind), chart_choices)}),
                  row({prompt("P&osities rekeningschema:"),
                       local_spin("?LOC:POSITIESSCHEMA", bind(a.positions), "@n1", 3, 6)}),
                  account("&Systeem sluitrekening:", "?LOC:REKENINGSLUIT", a.closing),
                  account("P&eriode tussenrekening:", "?LOC:REKENINGPERIODE", a.transit),
                  account("Be&talingsverschillen:", "?LOC:REKENINGVERSCHILLEN", a.differences),
                  account("Nog te ontvangen facturen:", "?LOC:REKENINGTEONTVANGENFACTUREN", a.not_invoiced),
                  account("Prijsverschillen inkoop:", "?LOC:REKENINGPRIJSVERSCHILLEN", a.price_differences),
                  account("Voorraad correcties:", "?LOC:REKENINGVOORRAADCORRECTIE", a.stock_corrections),
                  row({prompt("&Periodiek BTW-aangifte:"),
                       drop_list("?LOC:BTWAANGIFTE", bind(a.vat_return), "Maand|#M|Kwartaal|#K|Jaar|#J")})}),
             tab("Stap 3",
                 {string("?Stap3:Regel1",
                         "De gegevens voor de sub-administratie debiteuren en crediteuren. En indien"),
                  string("?Stap3:Regel2", "u gebruik maakt van de module order/factuur ook van artikelen."),
                  row({prompt("Posities &relatienummer:"),
                       local_spin("?LOC:POSITIESRELATIE", bind(a.relation_positions), "@n1", 4, 8)}),
                  row({prompt("Posities &artikelcode:"),
                       local_spin("?LOC:POSITIESARTIKEL", bind(a.article_positions), "@n2", 1, 14)}),
                  check("?LOC:POSITIESARTIKELVAR", "Aantal posities artikelcode is variabel",
                        bind(a.article_positions_variable)),
                  first_number("Eerste &verkoopfactuur:", "?LOC:EERSTEFACTUUR", a.first_invoice),
                  first_number("Eerste &pakbon:", "?LOC:EERSTEPAKBON", a.first_packing_slip),
                  first_number("Eerste &verkooporder:", "?LOC:EERSTEORDER", a.first_order),
                  first_number("Eerste &inkooporder:", "?LOC:EERSTEINKOOP", a.first_purchase_order)}),
             tab("Stap 4",
                 {string("?Stap4:Regel1", "De volgende instellingen doet u voor de order- en voorraadadministratie."),
                  row({prompt("Boeken financiële voorraad:"),
                       drop_list("?LOC:BOEKENFINVOORRAAD", bind(a.stock_booking),
                                 "bij inkoopfactuur|#I|bij ontvangst|#M")}),
                  check("?LOC:PAKBONINFO", "Pakbon informatie tonen op factuur", bind(a.packing_slip_info)),
                  row({prompt("Paklijst sorteren op:"),
                       drop_list("?LOC:PAKLIJSTSORTEREN", bind(a.packing_list_order),
                                 "Orderregel|#R|Magazijnlocatie|#L")})}),
             tab("Stap 5",
                 {string("?Stap5:Regel1", "Alle benodigde gegevens zijn ingevoerd. Klik op voltooien.")})}),
      row({button("?Vorige", "<<   Vorige"), button("?Volgende", "Volgende   >>").default_button(),
           button("?OK", "Voltooien").hidden(), button("?Annuleren", "Annuleren")}),
  };
  return spec;
}

// Joins a FormManager, which handles the BAS record and the request, to a ui::Wizard, which pages
// through the steps and calls back into this class. The record buffer and the Answers together
// hold all that was typed; store_administration writes both and open_administration then starts
// the session with them.
class Wizard final : public ui::FormManager {
public:
  // pages() runs while the members are still being initialised, before any control id is known.
  // That works because it uses the base class alone and its callbacks, which capture `this`, run
  // later.
  Wizard(ui::Window& w, ui::Request request, Answers& answers)
      : FormManager(w, "WizardBasis", *Access::BASIS, *Relate::BASIS, request), a_(answers), pages_(*this, pages()) {
    set_settings(Ovadmin::settings());
    set_captions({"Aanmaken nieuwe administratie", "Aanmaken nieuwe administratie", ""});
    set_ok_control(w.id_of("?OK"));
    set_cancel_control(w.id_of("?Annuleren"));
    number_ = w.id_of("?BAS:NUMMER");
    protect_ = w.id_of("?LOC:WACHTWOORD");
    password_prompt_ = w.id_of("?BAS:WACHTWOORD:Prompt");
    password_ = w.id_of("?BAS:WACHTWOORD");
    kind_ = w.id_of("?LOC:SOORT");
    positions_ = w.id_of("?LOC:POSITIESSCHEMA");
    for (const char* name : {"?LOC:REKENINGSLUIT", "?LOC:REKENINGPERIODE", "?LOC:REKENINGVERSCHILLEN",
                             "?LOC:REKENINGTEONTVANGENFACTUREN", "?LOC:REKENINGPRIJSVERSCHILLEN",
                             "?LOC:REKENINGVOORRAADCORRECTIE"})
      accounts_.push_back(w.id_of(name));
    // The administration number is a spin too but is left out: take_field_accepted validates it
    // against the table, where these three are merely clamped to their bounds.
    spins_ = {positions_, w.id_of("?LOC:POSITIESRELATIE"), w.id_of("?LOC:POSITIESARTIKEL")};
  }

  // The order matters: the record is primed or the stored settings are read first, then the folder
  // logic starts, then the controls are adjusted to the values, and the copies used by touched()
  // come last.
  bool init() override {
    if (!FormManager::init()) return false;
    if (request() == ui::Request::Insert) prime_administration();
    if (request() == ui::Request::View) show_stored_settings();
    folder_.start();
    // Viewing sets the kind to "G", for which apply_kind would enable the account fields. So a
    // view just refreshes the pictures, to fit the stored number of positions.
    if (request() == ui::Request::Insert) apply_kind();
    else refresh_account_pictures();
    apply_password_rule();
    // Taken after everything the wizard proposes has been filled in; taken earlier, the proposed
    // accounts would count as the user's own changes.
    opened_record_ = BAS.clone();
    opened_answers_ = a_;
    return true;
  }

  // Validates the number as soon as it is entered, so a refusal comes before the step is left.
  // Handled ends the processing of the event; a control already marked invalid goes to the base
  // class instead.
  Next take_field_accepted(ui::ControlId id) override {
    if (id == number_ && !window().control(id).invalid)
      return access().validate_field(BAS.NUMMER.number(), true) == Severity::Benign ? Next::Default : Next::Handled;
    return FormManager::take_field_accepted(id);
  }

  // The base class goes first, and the follow-up work below is skipped unless it answers Default.
  // Then the new value is in place and the dependent controls can be derived from it.
  Next take_accepted(const ui::Event& e) override {
    const Next s = FormManager::take_accepted(e);
    if (s != Next::Default) return s;
    if (e.control == number_) {
      folder_.number_accepted();
    } else if (e.control == kind_) {
      apply_kind();
    } else if (e.control == protect_) {
      apply_password_rule();
    } else if (std::find(spins_.begin(), spins_.end(), e.control) != spins_.end()) {
      // Clamping comes before the pictures are refreshed: a 9 typed for the chart's positions
      // first becomes 6, and the accounts then get "@n06b" instead of "@n09b".
      keep_in_range(e.control);
      if (e.control == positions_) refresh_account_pictures();
    }
    return s;
  }

  // Tabs and buttons are left alone, so that the user can still page through the steps and close
  // the window.
  void set_view_mode() override {
    for (const ui::Control& c : window().controls()) {
      switch (c.kind) {
        case ui::ControlKind::Entry:
        case ui::ControlKind::Spin: window().set_read_only(c.id); break;
        case ui::ControlKind::Check:
        case ui::ControlKind::DropList: window().disable(c.id); break;
        default: break;
      }
    }
  }

  // Leaving a wizard that shows only what it proposed asks nothing.
  Next take_close_event() override {
    // A view, or an insert with changes, takes the FormManager's route; an untouched insert goes
    // past it to the WindowManager's plain close.
    if (request() == ui::Request::Insert && !touched()) return WindowManager::take_close_event();
    return FormManager::take_close_event();
  }

private:
  // Five steps; only the first checks what was typed. Viewing an administration checks
  // nothing, and "Voltooien" then only closes, as a form that shows a record does.
  ui::WizardSpec pages() {
    ui::WizardSpec spec;
    spec.pages.resize(step_count);
    spec.tell = [](const std::string& message) { Ovlogic::FOUTIEVEINVOER(message); };
    // A view returns here with five pages and no callbacks, so neither storing nor opening can be
    // reached from it.
    if (request() != ui::Request::Insert) return spec;
    spec.pages[0].check = [this] { return check_first_step(); };
    // These are the tables store_administration writes: the record, its fiscal year, its settings
    // and the layouts. Another table written there belongs in this list too.
    spec.tables = {&access(), Access::BASISJAAR, Access::BASISVAR, Access::LAYOUT};
    // Storing and opening are separate callbacks. By the time the opening runs the rows have been
    // stored, which is why open_administration undoes a failure by deleting them.
    spec.complete = [this] { return store_administration(); };
    spec.completed = [this] { return open_administration(); };
    return spec;
  }

  // What the viewed administration's settings hold; the chart it was made with is not kept.
  void show_stored_settings() {
    // The number spin runs from 1 to 999, which fits the 16 bits the settings functions are given.
    const auto number = static_cast<std::int16_t>(BAS.NUMMER.value());
    auto text = [number](std::string_view key, std::string& value) {
      value = Ovlogic::GETBASISVAR(number, key, value);
    };
    // Works for the one-byte and the four-byte fields alike by casting to the field's own type.
    // Text that std::stol cannot parse throws, and the field then keeps the value it had, such as
    // 4 for the chart's positions.
    auto whole = [number](std::string_view key, auto& value) {
      const std::string stored = Ovlogic::GETBASISVAR(number, key, std::to_string(value));
      try {
        value = static_cast<std::remove_reference_t<decltype(value)>>(std::stol(stored));
      } catch (const std::exception&) {
      }
    };
    a_.kind = "G";
    // The record holds a hash, so all that can be shown is whether there is a password; the
    // password entry itself stays empty.
    a_.protect = BAS.WACHTWOORD.str().empty() ? 0 : 1;
    whole("PositiesSchema", a_.positions);
    whole("PositiesRelatie", a_.relation_positions);
    whole("PositiesArtikel", a_.article_positions);
    whole("PositiesArtikelVar", a_.article_positions_variable);
    whole("RekeningSluit", a_.closing);
    whole("RekeningPeriode", a_.transit);
    whole("RekeningVerschillen", a_.differences);
    whole("RekeningTeOntvangenFacturen", a_.not_invoiced);
    whole("RekeningVoorraadcorrectie", a_.stock_corrections);
    whole("RekeningPrijsverschillen", a_.price_differences);
    text("PeriodiekAangifteOB", a_.vat_return);
    whole("EersteInkooporder", a_.first_purchase_order);
    whole("EersteVerkooporder", a_.first_order);
    whole("EerstePakbon", a_.first_packing_slip);
    whole("EersteFactuur", a_.first_invoice);
    text("InkoopVoorraadFinancieel", a_.stock_booking);
    whole("PakbonInfoFactuur", a_.packing_slip_info);
    text("Paklijstsortering", a_.packing_list_order);
  }

  // Looks the typed number up without losing what was typed: the fetch works on the same record
  // buffer the wizard's fields are bound to, so the file's state is saved before it and restored
  // before any return.
  bool number_taken() {
    rt::FileManager& file = access();
    const rt::FileManager::State mine = file.save_state();
    const Status st = file.try_fetch(BAS.NummerKey);
    file.restore_state(mine);
    if (st == Status::Ok) return true;
    if (st == Status::NoRecord) return false;
    // A read error is reported and then counts as taken. The step is refused rather than passed on
    // a number whose availability is unknown.
    file.report(rt::FileManager::Operation::Read, st);
    return true;
  }

  // Checks run in order and the first refusal ends them, naming the control concerned. Where the
  // user has already had a message, the refusal carries none, so that the same problem isn't told
  // twice.
  ui::Verdict check_first_step() {
    if (number_taken()) return ui::refuse("?BAS:NUMMER", std::string(number_in_use));
    if (BAS.NUMMER == 0) return ui::refuse("?BAS:NUMMER", std::string(number_required));
    // The table's own check has said why.
    if (access().validate_field(BAS.NUMMER.number(), true) != Severity::Benign) return ui::refuse("?BAS:NUMMER");
    // Trailing spaces are stripped first, so a name made up of spaces is refused like an empty
    // one.
    if (rt::rtrim(BAS.NAAM.str()).empty()) return ui::refuse("?BAS:NAAM", std::string(name_required));
    // An administration meant to be protected is not left open by an empty password.
    if (a_.protect != 0 && rt::rtrim(a_.password).empty())
      return ui::refuse("?BAS:WACHTWOORD", std::string(password_required));
    // A blank currency is filled in instead of refused. The sign is set along with it, replacing
    // whatever was typed there, so that the two agree.
    if (rt::rtrim(BAS.VALUTA.str()).empty()) {
      BAS.VALUTA = "EUR";
      BAS.MUNT = euro_sign;
    }
    return ui::passed();
  }

  // Choosing "6" sets 6 positions and 290000 as closing account, and locks those fields. Choosing
  // "G" afterwards unlocks them and leaves the numbers standing as a starting point. A standard
  // chart also puts the relation positions back to 6, even if the user had changed them in step 3.
  void apply_kind() {
    const std::optional<ChartAccounts> chart = chart_accounts(a_.kind);
    if (chart) {
      a_.positions = chart->positions;
      a_.closing = chart->closing;
      a_.transit = chart->transit;
      a_.differences = chart->differences;
      a_.not_invoiced = chart->not_invoiced;
      a_.price_differences = chart->price_differences;
      a_.stock_corrections = chart->stock_corrections;
      a_.relation_positions = 6;
    }
    window().enable(positions_, !chart);
    for (ui::ControlId id : accounts_) window().enable(id, !chart);
    refresh_account_pictures();
  }

  // Rebuilds the entry picture from the current number of positions: 4 gives "@n04b", 6 gives
  // "@n06b". To be called after each change of a_.positions, or the accounts keep showing the old
  // width.
  void refresh_account_pictures() {
    const std::string picture = "@n0" + std::to_string(a_.positions) + "b";
    for (ui::ControlId id : accounts_) window().set_picture(id, picture);
  }

  void apply_password_rule() {
    const bool on = a_.protect != 0;
    // Unticking drops the typed password at once. open_administration passes a_.password on
    // whatever the tick says, so a leftover would be offered for an administration stored without
    // one.
    if (!on) a_.forget_password();
    if (request() == ui::Request::View) return;
    window().enable(password_prompt_, on);
    window().enable(password_, on);
  }

  // A spin takes no value beyond its bounds.
  void keep_in_range(ui::ControlId id) {
    const ui::Control& c = window().control(id);
    ui::Binding* b = window().binding(id);
    if (b == nullptr) return;
    const std::string shown = b->show(nullptr);
    long value = 0;
    try {
      value = std::stol(shown);
    } catch (const std::exception&) {
      return;
    }
    const long kept = std::clamp(value, static_cast<long>(c.low), static_cast<long>(c.high));
    if (kept != value) b->take(std::to_string(kept), nullptr);
  }

  // Without an opening copy, so before init() has finished, the answer is yes. A control marked
  // invalid also counts, since what was typed in it need not show in the values compared here.
  bool touched() const {
    if (!opened_record_ || !BAS.equals(*opened_record_) || !(a_ == opened_answers_)) return true;
    return std::any_of(window().controls().begin(), window().controls().end(),
                       [](const ui::Control& c) { return c.invalid; });
  }

  // The record, its first fiscal year, its settings and the system layouts they name, inside
  // the wizard's transaction. On failure the user has been told why and the record buffer
  // holds what was typed.
  ui::Verdict store_administration() {
    // What the first step checks holds for what is stored; the folder is checked (and made)
    // only now.
    if (ui::Verdict v = check_administration_folder()) return v;
    // Copied after the folder check and before the hash goes in, so that a restore keeps what the
    // check may have settled but brings back no hash.
    const std::unique_ptr<rt::Record> typed = BAS.clone();
    // For failures the user has already been told about: the buffer gets the typed record back and
    // the refusal names no control and carries no message.
    auto give_up = [&] {
      BAS.copy_from(*typed);
      return ui::refuse({});
    };
    // Stays empty when no protection is asked for, and the record is then stored with an empty
    // password field. A hash longer than the field is refused, because a truncated one could never
    // match the password again.
    std::string stored;
    if (a_.protect != 0 && (!hash_password(a_.password, stored) ||
                            rt::char_count(stored) > static_cast<std::size_t>(BAS.WACHTWOORD.size()))) {
      sodium_memzero(stored.data(), stored.size());
      return ui::refuse("?BAS:WACHTWOORD", std::string(password_not_stored));
    }
    BAS.WACHTWOORD = stored;
    sodium_memzero(stored.data(), stored.size());
    // The insert checks the table's rules and tells the message; the field it refused takes
    // the focus.
    if (access().insert() != Severity::Benign) {
      // Puts the record back before refusing, so the hash leaves the buffer and the next attempt
      // starts from the typed values.
      BAS.copy_from(*typed);
      const int refused = access().refused_field();
      // A refused field called NAAM leads to the control ?BAS:NAAM. Field number 0 means that no
      // single field was at fault, and a field without a control in this window gets an empty
      // name, so the wizard is never sent to a control that doesn't exist.
      std::string field = refused != 0 ? "?BAS:" + std::string(BAS.field(refused).name()) : std::string();
      if (!field.empty() && window().find(field) == 0) field.clear();
      return ui::refuse(std::move(field));
    }
    const auto number = static_cast<std::int16_t>(BAS.NUMMER.value());
    rt::FileManager& years = *Access::BASISJAAR;
    // Cleared first so that nothing from an earlier year row is carried into the new one. The year
    // comes from the session's booking date, not from the system clock.
    BAJ.clear();
    BAJ.NUMMER = number;
    BAJ.JAAR = rt::year_of(GLO::BOEKINGSDATUM.load());
    const Status st = years.try_insert();
    if (st != Status::Ok) {
      years.report(rt::FileManager::Operation::Insert, st);
      return give_up();
    }
    // The settings name layouts by number: the installation's first administration finds
    // them there before they are named.
    if (!add_missing_system_layouts()) return give_up();
    // Stops at the first setting that cannot be written. Settings already written by then are not
    // deleted here; undoing them is left to the wizard's transaction.
    for (const auto& [key, value] : first_settings(a_))
      if (Ovlogic::PUTBASISVAR(number, key, value) != 0) return give_up();  // it has shown why
    return ui::passed();
  }

  // The stored administration becomes the session's; one that cannot be opened goes again.
  ui::Verdict open_administration() {
    // As typed: the opening reads the administration's record into the buffer again.
    const auto number = static_cast<std::int16_t>(BAS.NUMMER.value());
    const std::string name = BAS.NAAM.str(), folder = BAS.MAP.str(), currency = BAS.VALUTA.str(),
                      sign = BAS.MUNT.str();
    // Gets the password as typed, since the record holds just the hash. Anything but 0 means the
    // administration was not opened.
    if (INITADMIN(number, a_.password) != 0) {
      // The opening has said why; what was stored for it goes again.
      remove_administration(number);
      return ui::refuse({});
    }
    // The session's globals change after a successful opening and not before, and take the copies
    // made above instead of the record buffer.
    GLO::ADMIN = number;
    GLO::ADMINNAME = name;
    GLO::ADMINMAP = folder;
    GLO::ADMINVALUTA = currency;
    GLO::ADMINMUNT = sign;
    if (a_.kind != "G") {
      // The settings load makes the system accounts, which the base data then completes; it
      // must have ended before, and runs again after, so that the session holds the settings
      // the base data set (payment condition, shipping method, warehouse).
      wait_for_administration_settings();
      PROCESSBASIS(a_.kind);
      // Marked before the thread is started, so that there is no moment in which the reload is on
      // its way but not yet announced. The wizard doesn't wait for OPENADMIN to finish.
      mark_settings_loading();
      rt::start("OPENADMIN", [] { OPENADMIN(); });
    }
    return ui::passed();
  }

  // Everything stored for the administration: its record with its fiscal years and settings.
  void remove_administration(std::int16_t number) {
    // Keeps the buffer's contents aside, because the lookup below overwrites them while the wizard
    // stays open on the same fields.
    const std::unique_ptr<rt::Record> typed = BAS.clone();
    BAS.clear();
    BAS.NUMMER = number;
    // The row is fetched first so that the buffer holds the stored record when it is deleted. The
    // delete goes through the relation manager, not the file, to take the dependent rows along.
    if (access().try_fetch(BAS.NummerKey) == Status::Ok) relate().delete_record(false);
    BAS.copy_from(*typed);
  }

  // Declared before pages_, and so bound before pages() runs in the constructor.
  Answers& a_;
  ui::Wizard pages_;
  // 0 stands for no control, as it does in the result of window().find.
  ui::ControlId number_ = 0, protect_ = 0, password_prompt_ = 0, password_ = 0, kind_ = 0, positions_ = 0;
  std::vector<ui::ControlId> accounts_, spins_;
  FolderFollowsNumber folder_;
  // Empty until init() has succeeded; touched() depends on that.
  std::unique_ptr<rt::Record> opened_record_;
  Answers opened_answers_;
};

}  // namespace

}  // namespace ovadmin

// Serves a new administration and the viewing of an existing one. A request to change or delete
// gets a message and is cancelled before any window is built.
void WIZARDBASIS() {
  namespace ui = rt::ui;
  ovlogic::run_window({Relate::BASIS}, nullptr, [](const ui::Call& call) {
    switch (call.request) {
      case ui::Request::Change:
        Access::BASIS->errors().throw_message(44);
        return ui::Response::Cancelled;
      case ui::Request::Delete:
        Access::BASIS->errors().throw_message(14);
        return ui::Response::Cancelled;
      case ui::Request::Insert:
      case ui::Request::View:
        break;
      default:
        return ui::Response::Cancelled;
    }
    // The order of these three is needed: the window binds to the answers and the wizard refers to
    // both. They are destroyed in reverse, so the answers, with the typed password, go last and
    // wipe it.
    ovadmin::Answers answers;
    ui::Window w(ovadmin::wizard_window(answers));
    ovadmin::Wizard wizard(w, call.request, answers);
    return wizard.run();
  });
}
