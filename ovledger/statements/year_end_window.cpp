/*
 * Runs the window that closes a fiscal year, the form for booking rules, and the entry points that
 * work out a result, run a transition or delete an entry without that window. The window's values
 * live in one TransitionValues, which the controls, the checks of OK and the run share. OK first
 * passes through check_transition, which notes what earlier entries may be undone, and the save
 * step turns those notes into a YearTransition. Both the window and ProcessJaarovergang hand their
 * run to transition_with_progress, so cancelling and refusals are told in the same way. Account
 * checks go through account_kind, which moves the global chart record.
 */
#include "ovledger/statements/year_end_window.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/finance/dagboek.h"
#include "ovcodes/finance/schema.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/year_end.h"
#include "ovlogic/checks.h"
#include "ovlogic/ledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/periods.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovledger::statements {

namespace {

namespace ui = rt::ui;
using rt::Decimal;

// The controls bind to these members directly, so numbers and the tick box are 32-bit integers
// here and are narrowed to the journal and year types only where they are used. The struct must
// outlive the form, because the declaration's lambdas hold references to it.
struct TransitionValues {
  std::int32_t year = 0, journal = 0, book_result = 0, result_account = 0, capital_account = 0, result_journal = 0;
  Decimal result{0};
  std::string concept_choice = "1";
  bool computed = false;  // the result shown is the year's
  // What the checks of OK asked and found, for the run.
  EarlierRun earlier;
  // Set after the user has agreed to the undo; without that the run gets 0 for the entry and
  // leaves it alone.
  bool undo_result = false, undo_opening = false;
};

// Reads a setting of the current administration as a number. Missing or unreadable text gives 0,
// which the window treats as nothing filled in, so choose does not open a list for it.
std::int32_t setting_number(std::string_view key) {
  const std::optional<Decimal> n = Decimal::parse(rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)));
  return n ? static_cast<std::int32_t>(n->to_int()) : 0;
}

// The kind of a chart account, with `found` telling a missing account from one of another kind.
// When the chart cannot be opened the answer is the same as for a missing account: empty, with
// `found` false. The lookup clears and fills the global SCH record, so a caller must not count on
// its earlier contents.
std::string account_kind(std::int32_t account, bool& found) {
  found = false;
  const rt::OpenGuard use(*Access::SCHEMA, {.report = false, .keep_position = true});
  if (!use) return {};
  SCH.clear();
  SCH.NUMMER = account;
  found = Access::SCHEMA->try_fetch(SCH.NummerKey) == rt::data::Status::Ok;
  return found ? rt::stripped(SCH.SOORT.str()) : std::string();
}

bool ask(std::string title, std::string text) {
  return ovlogic::ask({.title = std::move(title), .text = std::move(text), .icon = rt::MessageIcon::Question,
                       .buttons = rt::MessageButtons::YesNo});
}

// Each foreign currency of the chart whose rate recorded for the year differs from its rate now.
void warn_rate_differences(std::int16_t year) {
  // A set, so that a currency used by many accounts is compared and told once, in order of its
  // code.
  std::set<std::string> currencies;
  {
    // The block ends the use of the chart before the currency table is opened; the codes are
    // copied into the set because the view's rows are gone by then.
    const rt::OpenGuard use(*Access::SCHEMA, {.report = false, .keep_position = true});
    if (!use) return;
    rt::View view(*Access::SCHEMA);
    view.order(&SCH.NummerKey);
    // At most 100000 accounts are looked at. A chart that cannot be read ends the warnings without
    // a message, since they are advice and do not decide whether the run may go on.
    if (view.first(100000) != rt::data::Status::Ok) return;
    for (int i = 0; i < view.size(); ++i)
      if (std::string code = rt::stripped(static_cast<const SCHEMA&>(view.row(i)).VALUTA.str()); !code.empty())
        currencies.insert(code);
  }
  const rt::OpenGuard use(*Access::VALUTA, {.report = false, .keep_position = true});
  for (const std::string& code : currencies) {
    Decimal now(0);
    if (use) {
      VAL.clear();
      VAL.CODE = code;
      if (Access::VALUTA->try_fetch(VAL.CodeKey) == rt::data::Status::Ok) now = VAL.KOERS.value();
    }
    // The key joins the year and the currency code, so for 2023 and USD it reads
    // LaatsteKoers2023USD.
    Decimal stored =
        Decimal::parse(rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "LaatsteKoers" + std::to_string(year) + code)))
            .value_or(Decimal(0));
    // No recorded rate counts as no difference. With 1.10 recorded and 1.25 now the user is told;
    // with nothing recorded, the 0 is replaced by 1.25 and the comparison stays silent.
    if (stored.is_zero()) stored = now;
    if (stored != now)
      ovlogic::tell({.title = "Valutakoersverschil " + code,
                     .text = "Er is een valutakoersverschil geconstateerd tussen " + std::to_string(year) + " en " +
                             std::to_string(year + 1),
                     .icon = rt::MessageIcon::Exclamation});
  }
}

// The run under its progress window, whose "Annuleren" stops it with nothing written.
ovlogic::Outcome<Transitioned> transition_with_progress(YearTransition run) {
  // The progress window has to live as long as the run, because the callback below refers to it.
  // It closes on return, so a message about a refusal comes after it is gone.
  ui::WorkProgress progress("Jaarovergang", ui::WorkProgress::Cancellable{.tip = "Jaarovergang afbreken",
                                                                         .status = "Automatische jaarovergang",
                                                                         .percent_suffix = "% Voltooid"});
  // The run is taken by value so that this callback can be set on a copy; the caller's struct
  // never holds a reference to a progress window that no longer exists.
  run.stopped = [&progress] { return progress.cancelled(); };
  return run_year_transition(run);
}

// Why a run wrote nothing: a stop the user asked for is no error.
void tell_refused(const std::string& why) {
  // This compares the text itself, so the stop is recognised only while the run returns
  // stopped_message unchanged, with nothing added to it.
  if (why == stopped_message)
    ovlogic::tell({.title = "Jaarovergang", .text = why, .icon = rt::MessageIcon::Information});
  else
    ovlogic::tell({.title = "Fout", .text = why, .icon = rt::MessageIcon::Stop});
}

// The steps of OK before anything is written; a refusal names the field for the focus.
ui::Verdict check_transition(TransitionValues& v) {
  // For a closing year of 2023 the result entry concerns 2023, while the opening balance concerns
  // 2024. Both years are therefore checked below, each for its own period.
  const auto year = static_cast<std::int16_t>(v.year);
  const auto next = static_cast<std::int16_t>(v.year + 1);
  // The choice is the text of the radio button's value: "1" is a concept, and anything else is
  // taken as final and asks for an extra confirmation.
  const bool final_run = v.concept_choice != "1";
  warn_rate_differences(year);
  if (final_run && !ask("Bevestiging", "Weet u zeker dat u de definitieve jaarovergang wilt uitvoeren?"))
    return ui::refuse("?LOC:Boekjaar");
  if (!ovlogic::fiscal_year_exists(next)) {
    ovlogic::tell({.title = "Boekjaar niet actief", .text = "Het boekjaar " + std::to_string(next) + " is nog niet geactiveerd.",
                   .icon = rt::MessageIcon::Stop});
    return ui::refuse("?LOC:Boekjaar");
  }
  // Period 0 of the next year is where the opening balance goes. For 2023 this asks about period 0
  // of 2024, and a closed period refuses before any question about undoing is put.
  if (Ovlogic::CHECKBOEKINGSPERIODE(next, 0) != 0) {
    ovlogic::tell({.title = "Boekingsperiode gesloten!",
                   .text = "De boekingsperiode (balans " + std::to_string(next) + ") is gesloten",
                   .icon = rt::MessageIcon::Stop});
    return ui::refuse("?LOC:Boekjaar");
  }
  // Looked up again at every OK, because the entries may have changed since an earlier attempt.
  v.earlier = earlier_run(year);
  // An attempt that was refused halfway may have left a yes behind. Clearing both flags makes each
  // OK depend on its own answers.
  v.undo_result = v.undo_opening = false;
  // With the box unticked this whole block is skipped, so an earlier result entry is neither asked
  // about nor removed; only the opening balance is redone.
  if (v.book_result != 0) {
    if (Ovlogic::CHECKBOEKINGSPERIODE(year, 12) != 0) {
      ovlogic::tell({.title = "Boekingsperiode gesloten!",
                     .text = "De boekingsperiode (12 van " + std::to_string(year) + ") is gesloten.",
                     .icon = rt::MessageIcon::Stop});
      return ui::refuse("?LOC:ResultaatBoeking");
    }
    // The journal kinds differ by purpose: the result entry needs a memorial journal ('M'), while
    // the opening balance further down needs a balance journal ('O').
    if (ovlogic::journal_kind(static_cast<std::uint8_t>(v.result_journal)) != 'M') {
      Ovlogic::FOUTIEVEINVOER("U bent verplicht een memoriaal dagboek op te geven.");
      return ui::refuse("?LOC:DagboekResultaat");
    }
    bool found = false;
    // The left side runs first and sets `found`, so the test on the right sees the outcome of this
    // lookup. Swapping the two would test the initial false and refuse every account.
    if (account_kind(v.result_account, found) == "B" || !found) {
      Ovlogic::FOUTIEVEINVOER("U bent verplicht een verlies- of winstrekening op te geven.");
      return ui::refuse("?LOC:RekeningResultaat");
    }
    // `found` needs no test here: a missing account has an empty kind, which is not "B" either.
    if (account_kind(v.capital_account, found) != "B") {
      Ovlogic::FOUTIEVEINVOER("U bent verplicht een balansrekening op te geven.");
      return ui::refuse("?LOC:RekeningBalans");
    }
    if (v.earlier.result != 0) {
      if (!ask("Bevestiging", "Weet u zeker dat u de eerdere resultaatboeking ongedaan wilt maken?"))
        return ui::refuse("?LOC:ResultaatBoeking");
      v.undo_result = true;
    }
  }
  if (ovlogic::journal_kind(static_cast<std::uint8_t>(v.journal)) != 'O') {
    Ovlogic::FOUTIEVEINVOER("U bent verplicht een balansdagboek op te geven.");
    return ui::refuse("?LOC:Dagboek");
  }
  // An opening balance marked as final gets this question on top of the next one, so replacing it
  // takes two confirmations; a concept takes one. A no to either leaves undo_opening false and
  // refuses.
  if (v.earlier.opening != 0 && v.earlier.opening_final &&
      !ask("Afsluiten boekjaar", "U heeft het boekjaar al eerder afgesloten, wilt u dit nogmaals doen?|(de openingsbalans " +
                                     std::to_string(next) + " zal worden overschreven)"))
    return ui::refuse("?LOC:Boekjaar");
  if (v.earlier.opening != 0) {
    if (!ask("Bevestiging", "Weet u zeker dat u de eerdere concept jaarovergang ongedaan wilt maken?"))
      return ui::refuse("?LOC:Boekjaar");
    v.undo_opening = true;
  }
  // Rules that cannot be followed are told one by one but do not refuse the run. The planner
  // reports such rules too, as invalid_rules.
  if (const std::optional<std::vector<std::int32_t>> invalid = invalid_booking_rules(year)) {
    for (const std::int32_t from : *invalid)
      ovlogic::tell({.title = "Fout", .text = "Ongeldige boekingsregel voor grootboekrekening " + std::to_string(from),
                     .icon = rt::MessageIcon::Exclamation});
  }
  return ui::passed();
}

// Builds the whole window: the tabs, the list of rules and the reactions to input. `v` and `call`
// are kept by reference in the lambdas, so both must still exist while the form runs.
ui::SettingsFormDecl transition_decl(TransitionValues& v, const ui::Call& call) {
  ui::SettingsFormDecl d{.procedure = "PresetJaarovergang", .caption = "Automatische jaarovergang",
                         .icon = "Icons\\calendar.ico"};
  d.ok_tip = "Jaarovergang uitvoeren";
  const std::string account_picture = Ovlogic::SETSCHEMANUMMERSTRING();
  // The prompt and the name beside an entry get ids made from the entry's own:
  // "?LOC:RekeningBalans" gives "?LOC:RekeningBalans:Prompt" and "?LOC:RekeningBalans:Naam".
  // result_fields below spells the prompt ids out, so a change of suffix must be made there as
  // well.
  const auto account_row = [&](const char* prompt, const char* name, std::int32_t& value, const char* tip,
                               const char* lookup_tip, const char* button) {
    return ui::row({ui::prompt(prompt, std::string(name) + ":Prompt"),
                    ui::entry(name, ui::bind(value), account_picture).width(50).tip(tip),
                    ui::button(button, "").icon("Icons\\magnifier.ico").tip(lookup_tip).width(14).lookup(),
                    ui::string(std::string(name) + ":Naam", ui::bind([&value] { return Ovlogic::LOOKUPREKENING(value); }, nullptr))});
  };
  const auto journal_row = [&](const char* prompt, const char* name, std::int32_t& value, const char* tip,
                               const char* lookup_tip, const char* button) {
    // As for accounts, but the number is narrowed to eight bits for the name lookup; the two-digit
    // picture keeps what is typed within that range.
    return ui::row({ui::prompt(prompt, std::string(name) + ":Prompt"),
                    ui::entry(name, ui::bind(value), "@n2b").width(20).tip(tip),
                    ui::button(button, "").icon("Icons\\magnifier.ico").tip(lookup_tip).width(14).lookup(),
                    ui::string(std::string(name) + ":Naam", ui::bind([&value] {
                      return Ovlogic::LOOKUPDAGBOEK(static_cast<std::uint8_t>(value));
                    }, nullptr))});
  };
  // The year's upper limit is never below its lower one: with a lowest year of 2020 and a highest
  // of 0, the range becomes 2020 to 2020 instead of an inverted one.
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::string("?Uitleg1", "Met deze optie sluit u het opgegeven boekjaar af en wordt geheel automatisch"),
          ui::string("?Uitleg2", "een openingsbalans aangemaakt voor het nieuwe boekjaar."),
          ui::row({ui::prompt("&Af te sluiten boekjaar:", "?LOC:Boekjaar:Prompt"),
                   ui::ControlSpec(ui::ControlKind::Spin, "?LOC:Boekjaar")
                       .bind(ui::bind(v.year))
                       .picture("@n04")
                       .range(Ovlogic::GETBOEKJAARLAAG(), std::max(Ovlogic::GETBOEKJAARLAAG(), Ovlogic::GETBOEKJAARHOOG()))
                       .width(34)
                       .tip("Geef hier het af te sluiten boekjaar op")}),
          journal_row("&Dagboek balans:", "?LOC:Dagboek", v.journal, "Geef hier het balans dagboek op",
                      "Selecteer een dagboek", "?ZoekDagboek"),
          ui::check("?LOC:ResultaatBoeking", "Resultaat automatisch boeken", ui::bind(v.book_result)),
          ui::row({ui::prompt("&Resultaat:", "?LOC:Resultaat:Prompt"),
                   ui::entry("?LOC:Resultaat", ui::bind(v.result), "@n-15.`2b").width(70)}),
          account_row("R&esultatenrekening:", "?LOC:RekeningResultaat", v.result_account,
                      "Geef hier de grootboekrekening op waar het resultaat wordt geboekt",
                      "Selecteer een resultaten rekening", "?ZoekRekeningResultaat"),
          account_row("&Kapitaalsrekening:", "?LOC:RekeningBalans", v.capital_account, "Geef hier de tegenrekening op",
                      "Selecteer een balansrekening", "?ZoekRekeningBalans"),
          journal_row("Dag&boek:", "?LOC:DagboekResultaat", v.result_journal, "Geef hier een memoriaal dagboek op",
                      "Selecteer een memoriaal dagboek", "?ZoekDagboekResultaat"),
          ui::option("?LOC:Concept", "", ui::bind(v.concept_choice), {ui::radio("Concept", "1"), ui::radio("Boekjaar afsluiten", "0")}),
          ui::group("Belangrijk!", {ui::string("?Waarschuwing1", "Een eerder gedane concept jaarovergang en eventuele handmatige aanpassingen"),
                                    ui::string("?Waarschuwing2", "zullen ongedaan worden gemaakt.")}),
      }),
            ui::tab("Boekingsregels", {})};
  // The rules are written by their form at once; OK stores none of them.
  const auto name_of = [](const rt::FieldBase& account) {
    // The reference is to the global record's field, so the name is looked up from whatever rule
    // the record holds when the cell is drawn, not from the one present when the list was
    // declared.
    return ui::bind([&account] { return Ovlogic::LOOKUPREKENING(static_cast<std::int32_t>(account.get_int())); }, nullptr);
  };
  d.lists = {{.tab = "Boekingsregels",
              .list = {.name = "?BoekingsRegels",
                       .rows = Access::BOEKINGSREGEL,
                       .relate = Relate::BOEKINGSREGEL,
                       .columns = {{.header = "Van", .field = &BKR.REKENINGVAN, .width = 40, .picture = account_picture},
                                   {.header = "Rekening", .value = name_of(BKR.REKENINGVAN), .width = 120},
                                   {.header = "Naar", .field = &BKR.REKENINGNAAR, .width = 40, .picture = account_picture},
                                   {.header = "Rekening", .value = name_of(BKR.REKENINGNAAR), .width = 120}},
                       .order = &BKR.RekeningKey,
                       .form = UpdateBoekingsregel,
                       .rows_shown = 10,
                       .tips = {.insert = "Een nieuwe boekingsregel toevoegen",
                                .change = "Geselecteerde boekingsregel wijzigen",
                                .remove = "Verwijder de geselecteerde boekingsregel"}}}};
  d.without_ok = {"Boekingsregels"};

  // The controls that make sense only when the result is booked. The tick box itself is not among
  // them, or it could not be ticked again.
  static constexpr const char* result_fields[] = {
      "?LOC:Resultaat:Prompt", "?LOC:Resultaat", "?LOC:RekeningResultaat:Prompt", "?LOC:RekeningResultaat",
      "?ZoekRekeningResultaat", "?LOC:RekeningBalans:Prompt", "?LOC:RekeningBalans", "?ZoekRekeningBalans",
      "?LOC:DagboekResultaat:Prompt", "?LOC:DagboekResultaat", "?ZoekDagboekResultaat"};
  // Brings the controls in line with `v`. It changes nothing in `v`, so it can be run on opening
  // and after every change of the year or the box.
  const auto follow_box = [&v](ui::Window& w) {
    for (const char* name : result_fields) w.enable(w.id_of(name), v.book_result != 0);
    // Once computed, a result of 0 shows as 0,00.
    w.set_picture(w.id_of("?LOC:Resultaat"), v.computed ? "@n-15.`2" : "@n-15.`2b");
  };
  d.on_open = follow_box;
  // A number not found opens its list; a chosen row replaces it, a cancelled one keeps the focus.
  const auto choose = [&call](ui::Window& w, std::int32_t& value, bool account, const char* field, bool only_unknown) {
    // An empty name stands for a number that does not exist, for accounts and journals alike.
    const bool known = account ? !Ovlogic::LOOKUPREKENING(value).empty()
                               : !Ovlogic::LOOKUPDAGBOEK(static_cast<std::uint8_t>(value)).empty();
    // Leaving a field opens the list only for a number that is filled in and unknown; 0 means not
    // filled in and is left for the checks of OK. The magnifier button passes false and opens the
    // list regardless.
    if (only_unknown && (value == 0 || known)) return;
    bool chosen = false;
    if (account) {
      // The global record carries the number both ways: it is set before the list opens, and after
      // a completed selection it holds the chosen row. After a cancel it is not read, so `value`
      // keeps what was typed.
      SCH.clear();
      SCH.NUMMER = value;
      chosen = call.call_procedure([] { BrowseSchema(); }, ui::Request::Select) == ui::Response::Completed;
      if (chosen) value = static_cast<std::int32_t>(SCH.NUMMER.value());
    } else {
      DGB.clear();
      DGB.NUMMER = static_cast<std::uint8_t>(value);
      chosen = call.call_procedure(BrowseDagboek, ui::Request::Select) == ui::Response::Completed;
      if (chosen) value = static_cast<std::int32_t>(DGB.NUMMER.value());
    }
    // Only a typed number that stays unknown brings the focus back to its field; cancelling a list
    // opened by the button does not.
    if (!chosen && only_unknown) w.select(w.id_of(field));
    w.display();
  };
  // `choose` and `follow_box` are captured as copies, since the originals are locals that end with
  // this function; what they refer to themselves, `v` and `call`, lives on in the caller.
  d.on_accepted = [&v, choose, follow_box](ui::Window& w, const std::string& name) {
    struct Lookup {
      const char* field;
      const char* button;
      std::int32_t* value;
      bool account;
    };
    const Lookup lookups[] = {{"?LOC:Dagboek", "?ZoekDagboek", &v.journal, false},
                              {"?LOC:RekeningResultaat", "?ZoekRekeningResultaat", &v.result_account, true},
                              {"?LOC:RekeningBalans", "?ZoekRekeningBalans", &v.capital_account, true},
                              {"?LOC:DagboekResultaat", "?ZoekDagboekResultaat", &v.result_journal, false}};
    for (const Lookup& l : lookups) {
      if (name == l.field) choose(w, *l.value, l.account, l.field, true);
      if (name == l.button) choose(w, *l.value, l.account, l.field, false);
    }
    if (name == "?LOC:Boekjaar") {
      // Another year: the box unticked and the result forgotten.
      v.book_result = 0;
      v.computed = false;
      v.result = Decimal(0);
      follow_box(w);
      w.display();
    }
    if (name == "?LOC:ResultaatBoeking") {
      // Worked out at the first tick for a year only, as it reads the year's lines. Unticking and
      // ticking again keeps the amount, including one the user has typed over it.
      if (v.book_result != 0 && !v.computed) {
        // Debit is positive, so a profit shows as a negative amount: -1234.567 becomes -1234.57,
        // the two decimals the entry shows and the run books.
        v.result = year_result(static_cast<std::int16_t>(v.year)).value_or(Decimal(0)).round(2);
        v.computed = true;
      }
      follow_box(w);
      w.display();
    }
  };
  d.check = [&v] { return check_transition(v); };
  // Relies on check_transition having filled `earlier` and the two undo flags for this same OK. An
  // entry's number is passed on only with its flag; 0 tells the run that there is nothing to
  // remove.
  d.save = [&v]() -> ui::Verdict {
    YearTransition run{.year = static_cast<std::int16_t>(v.year), .journal = static_cast<std::uint8_t>(v.journal),
                       .is_concept = v.concept_choice == "1", .book_result = v.book_result != 0, .result = v.result,
                       .result_account = v.result_account, .capital_account = v.capital_account,
                       .result_journal = static_cast<std::uint8_t>(v.result_journal),
                       .undo_result = v.undo_result ? v.earlier.result : 0,
                       .undo_opening = v.undo_opening ? v.earlier.opening : 0};
    const ovlogic::Outcome<Transitioned> done = transition_with_progress(run);
    // A refusal keeps the window open on the year and leaves the settings below unwritten, so the
    // next opening still proposes the values of the last run that succeeded.
    if (!done) {
      tell_refused(done.message);
      return ui::refuse("?LOC:Boekjaar");
    }
    const std::int16_t admin = GLO::ADMIN.load();
    // PresetJaarovergang reads these keys back as its proposals. They are stored whether or not
    // the result was booked.
    Ovlogic::PUTBASISVAR(admin, "RekeningResultaat", std::to_string(v.result_account));
    Ovlogic::PUTBASISVAR(admin, "RekeningBalans", std::to_string(v.capital_account));
    Ovlogic::PUTBASISVAR(admin, "DagboekResultaat", std::to_string(v.result_journal));
    return ui::passed();
  };
  return d;
}

}  // namespace

// Why a rule may not be stored, or empty when it may. The from-account is judged first, so when
// both are wrong the message is about that one; before_store leans on this order to pick the
// field.
std::string booking_rule_refusal(std::int32_t from, std::int32_t to) {
  bool found = false;
  if (account_kind(from, found) != "B")
    return "Grootboekrekening " + std::to_string(from) + (found ? " is geen balansrekening." : " bestaat niet.");
  if (account_kind(to, found) != "B")
    return "Grootboekrekening " + std::to_string(to) + (found ? " is geen balansrekening." : " bestaat niet.");
  return {};
}

// Everything here works on the global BKR record: the entries write into it, the names are looked
// up from it at the moment they are shown, and before_store judges what it then holds.
rt::ui::FormDecl booking_rule_form() {
  using Kind = rt::ui::FormField::Kind;
  rt::ui::FormDecl f;
  f.procedure = "UpdateBoekingsregel";
  f.access = Access::BOEKINGSREGEL;
  f.relate = Relate::BOEKINGSREGEL;
  f.captions = {"Boekingsregel raadplegen", "Aanmaken nieuwe boekingsregel", "Wijzigen boekingsregel"};
  const std::string picture = Ovlogic::SETSCHEMANUMMERSTRING();
  const auto account = [&picture](const char* prompt, rt::FieldBase& field, const char* tip, std::function<std::string()> name) {
    return rt::ui::FormField{.kind = Kind::Lookup, .prompt = prompt, .field = &field, .picture = picture, .tooltip = tip,
                             .read_only_in_view = true,
                             // The chart's number, whichever field of the rule holds it.
                             .lookup = {.other = Access::SCHEMA,
                                        .key = &SCH.NummerKey,
                                        .key_stroke = rt::ui::plain(rt::ui::KeyCode::F6),
                                        .blank_allowed = false,
                                        .name_text = std::move(name),
                                        .button_tip = "Selecteer een grootboekrekening",
                                        .button_icon = "Icons\\magnifier.ico"}};
  };
  f.tabs = {{"Algemeen",
             {account("&Saldo van rekening:", BKR.REKENINGVAN,
                      "Geef hier aan van welke grootboekrekening het saldo moet worden geboekt",
                      [] { return Ovlogic::LOOKUPREKENING(static_cast<std::int32_t>(BKR.REKENINGVAN.value())); }),
              account("&Overboeken naar:", BKR.REKENINGNAAR,
                      "Geef hier de grootboekrekening aan waar het saldo op moet worden geboekt",
                      [] { return Ovlogic::LOOKUPREKENING(static_cast<std::int32_t>(BKR.REKENINGNAAR.value())); })}}};
  f.before_store = []() -> rt::ui::Verdict {
    // The lookups already ask for an account that exists, but not for its kind. This catches, for
    // instance, a profit and loss account chosen from the chart, before the rule is written.
    const std::string why = booking_rule_refusal(BKR.REKENINGVAN.value(), BKR.REKENINGNAAR.value());
    if (why.empty()) return rt::ui::passed();
    bool found = false;
    // The from-account is looked up again to find the field for the focus. If it is a
    // balance-sheet account, the refusal can only have come from the to-account.
    const bool from_wrong = account_kind(BKR.REKENINGVAN.value(), found) != "B";
    return rt::ui::refuse(from_wrong ? "?BKR:REKENINGVAN" : "?BKR:REKENINGNAAR", why);
  };
  return f;
}

// The year most likely to be closed. In 2024 with booking year 2024 it gives 2023, as the current
// year is still running; in 2024 with booking year 2023 it gives 2023 itself.
std::int16_t proposed_year(rt::DateNum today, std::int16_t booking_year) {
  return rt::year_of(today) == booking_year ? static_cast<std::int16_t>(booking_year - 1) : booking_year;
}

}  // namespace ovledger::statements

void PresetJaarovergang() {
  using namespace ovledger::statements;
  ovlogic::run_window({Relate::BASISJAAR, Relate::BOEKINGSREGEL, Relate::VALUTA, Relate::DAGBOEK, Relate::SCHEMA,
                       Relate::DAGBOEKJOURNAAL, Relate::GROOTBOEKJOURNAAL},
                      Ovledger::settings(), [](const rt::ui::Call& call) {
    // Lives in this lambda, around the call that runs the form, because the declaration only
    // refers to it.
    TransitionValues v;
    v.year = proposed_year(rt::today(), GLO::BOEKJAAR.load());
    v.journal = setting_number("DagboekBalans");
    v.result_account = setting_number("RekeningResultaat");
    v.capital_account = setting_number("RekeningBalans");
    v.result_journal = setting_number("DagboekResultaat");
    // Only the proposals are set here. The result stays 0 and not computed until the user ticks
    // the box, so opening the window does not read the journal for it.
    return rt::ui::run_settings_form(transition_decl(v, call), call);
  });
}

// The year's result for callers outside the window, not rounded, with a profit negative. A journal
// that cannot be read is told to the user and gives 0, the same value as a year that breaks even.
double ProcessResultaat(std::int16_t year) {
  using namespace ovledger::statements;
  std::optional<rt::Decimal> result;
  {
    // The block closes the progress window before a message can appear.
    rt::ui::WorkProgress progress("Bepaal resultaat", "");
    result = year_result(year);
  }
  if (!result) {
    ovlogic::tell({.title = "Bepaal resultaat", .text = "Het grootboek kon niet worden gelezen.", .icon = rt::MessageIcon::Stop});
    return 0;
  }
  return result->to_double();
}

// A run without the window and its questions: an opening balance already there for the next year
// is replaced without asking, and no result entry is booked or removed. Any value of `as_concept`
// other than 0 means a concept.
void ProcessJaarovergang(std::int16_t year, std::uint8_t journal, std::uint8_t as_concept) {
  using namespace ovledger::statements;
  if (const std::optional<std::vector<std::int32_t>> invalid = invalid_booking_rules(year))
    for (const std::int32_t from : *invalid)
      ovlogic::tell({.title = "Fout", .text = "Ongeldige boekingsregel voor grootboekrekening " + std::to_string(from),
                     .icon = rt::MessageIcon::Exclamation});
  // The earlier opening entry is looked up while the argument is built, before the run starts; 0
  // means there is none to undo. On success nothing is told.
  const ovlogic::Outcome<Transitioned> done = transition_with_progress(
      {.year = year, .journal = journal, .is_concept = as_concept != 0, .undo_opening = earlier_run(year).opening});
  if (!done) tell_refused(done.message);
}

void ProcessJaarovergangDelete(std::int32_t id) {
  using namespace ovledger::statements;
  // Starts as refused because the outcome is assigned inside the block, which ends the progress
  // window before the message is shown.
  ovlogic::Outcome<bool> done = ovlogic::Outcome<bool>::refused({});
  {
    rt::ui::WorkProgress progress("Jaarovergang", "Verwijderen vorig concept");
    done = delete_year_entry(id);
  }
  if (!done)
    ovlogic::tell({.title = "Fout", .text = "De journaalpost kon niet (geheel) worden verwijderd", .icon = rt::MessageIcon::Stop});
}

// Also the form behind the list on the rules tab. The declaration is built anew at each call, so
// it takes the account picture as it is at that moment.
void UpdateBoekingsregel() { ovlogic::run_form(ovledger::statements::booking_rule_form(), Ovledger::settings()); }
