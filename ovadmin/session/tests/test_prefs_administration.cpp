// The administration preferences window: every setting of the catalogue on its tab, what the
// window stores on "OK" and leaves alone on "Annuleren", the states that follow other fields,
// the checks of numbers and folders, the closures of the booking periods per year, and the
// portal's message of a new default shipping method.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/prefs_administration.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/stores.h"
#include "runtime/ui/driver.h"
#include "tests/pg_test_server.h"
#include "tests/wait.h"

namespace ovadmin::testing {
namespace {

using Ovlogic::BasisSetting;
using Ovlogic::BasisTab;
using rt::ui::testing::Driver;
using rt::ui::testing::Screen;
namespace prefs = ovadmin::prefs;

// The setting's key is enough to find its control, so the tests follow the window's own naming and
// do not repeat it.
std::string name_of(std::string_view key) { return prefs::control_name(key); }

// Inserts one row. The record is primed before fill runs, because priming afterwards would wipe
// what fill set; fields it does not name keep their primed values. Fill works on the table's
// global record buffer. A failing ASSERT ends this helper but not the test that called it.
void add(rt::FileManager* file, const std::function<void()>& fill) {
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->open(), rt::Severity::Benign);
  file->prime_record();
  fill();
  ASSERT_EQ(file->try_insert(), rt::data::Status::Ok) << file->label();
  file->close();
}

// The portal messages the window queues.
class RecordingProducers final : public ovbase::SyncProducers {
public:
  // Keeps a message as "table action selection value", such as "CONFIG 2 DefaultShipment 5".
  // to_string writes the action as a number; appended as it is, the byte would become a character.
  // The last argument is not recorded.
  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view selection,
                      std::string_view value, std::uint8_t) override {
    sent.push_back(std::string(table) + " " + std::to_string(action) + " " + std::string(selection) + " " +
                   std::string(value));
  }
  std::vector<std::string> sent;
};

// Opens the window in a session on administration 1, with the portal's producers and the finder of
// named procedures replaced by ones the test controls. Tests change settings before start(), and
// run INITADMIN again when the session has to know them as well.
class AdminPrefs : public SessionTest {
protected:
  // Chooses the store in SetUp. That runs after construction, so the override of a derived fixture
  // is the one called.
  virtual bool on_data_server() const { return false; }

  void SetUp() override {
    SessionTest::SetUp();
    if (on_data_server()) {
      server_ = rt::data::pg_test::make_store();
      if (!server_) return;
      // Local and server tables both go to the test server, so that no table is left on the
      // embedded store.
      rt::data::set_store(rt::Storage::Local, server_);
      rt::data::set_store(rt::Storage::Server, server_);
      // The store just put in place needs its own administration, fiscal year and user before the
      // sign-on below.
      add_administration(1, "Testadministratie");
      add_fiscal_year(1, static_cast<std::int16_t>(rt::year_of(rt::today())));
      add_user("JAN", "Jan Jansen");
    }
    sign_on("JAN");
    this_year_ = static_cast<std::int16_t>(rt::year_of(rt::today()));
    GLO::BOEKJAAR = this_year_;  // as the sign-on sets it
    // The settings may still be loading when INITADMIN returns, so SetUp waits for them; a window
    // opened earlier could show values that are about to change.
    ASSERT_EQ(INITADMIN(1, ""), 0);
    wait_for_administration_settings();
    producers_ = std::make_shared<RecordingProducers>();
    // The earlier producers are kept, so that TearDown can put them back for the tests that
    // follow.
    previous_producers_ = ovbase::set_sync_producers(producers_);
    driver_ = std::make_unique<Driver>();
    // The lists and actions of later subsystems, as far as a test gives them.
    ovbase::set_procedure_finder([this](std::string_view name) -> NamedProcedure {
      // The name is looked up when the window asks, so a test can still add procedures after
      // SetUp. An unknown name gives an empty NamedProcedure, which the window takes as a
      // subsystem that is not there: it disables the button.
      auto it = procedures_.find(std::string(name));
      return it == procedures_.end() ? NamedProcedure() : it->second;
    });
  }
  // The window's driver goes first. The finder is cleared because it holds a pointer to this
  // fixture, which is about to be destroyed. The producers are put back only if SetUp got as far
  // as replacing them, and the server's store is released after the base class has finished with
  // it.
  void TearDown() override {
    driver_.reset();
    ovbase::set_procedure_finder(nullptr);
    if (previous_producers_) ovbase::set_sync_producers(previous_producers_);
    SessionTest::TearDown();
    server_.reset();
  }

  // The procedure returns nothing, so the lambda gives a 0 to have a result at all. Tests call
  // result() to wait until the window has ended; the value has no meaning.
  rt::ui::testing::Run<int> start() {
    return driver_->start("UPDATEVOORKEURENADMINISTRATIE", [] {
      UPDATEVOORKEURENADMINISTRATIE();
      return 0;
    });
  }

  // The rows the lookups of the window find.
  void add_base_rows() {
    // These numbers return in consistent_values() and in the tests: accounts 1000 and 2900,
    // journal 70, debtor 1001, supplier 2001, shipping methods 4 and 5. A change here has to be
    // followed there.
    add(Access::SCHEMA, [] { SCH.NUMMER = 1000; SCH.NAAM = "Kas"; SCH.SOORT = "B"; });
    add(Access::SCHEMA, [] { SCH.NUMMER = 2900; SCH.NAAM = "Sluitrekening"; SCH.SOORT = "B"; });
    add(Access::DAGBOEK, [] { DGB.NUMMER = 70; DGB.NAAM = "Verkopen"; DGB.SOORT = "V"; });
    add(Access::GROEP, [] { GRP.NUMMER = 1; GRP.NAAM = "Klanten"; GRP.SOORT = "D"; });
    add(Access::LAND, [] { LND.CODE = "NL"; LND.NAAM = "Nederland"; });
    add(Access::RELATIE, [] { REL.NUMMER = 1001; REL.SOORT = "D"; REL.NAAM = "Boer Jansen"; REL.GROEP = 1; REL.LAND = "NL"; });
    // Debtors and suppliers share one table and differ in SOORT, D or C. That gives the tests a
    // number that exists and is still wrong: 2001 as a debtor or 1001 as a supplier.
    add(Access::RELATIE, [] { REL.NUMMER = 2001; REL.SOORT = "C"; REL.NAAM = "Zaadhandel"; REL.GROEP = 1; REL.LAND = "NL"; });
    add(Access::BETALINGSCONDITIE, [] { BTC.CODE = 3; BTC.OMSCHRIJVING = "30 dagen"; BTC.BETAALWIJZE = "R"; });
    add(Access::VERZENDWIJZE, [] { VZW.NUMMER = 4; VZW.OMSCHRIJVING = "Afhalen"; });
    add(Access::VERZENDWIJZE, [] { VZW.NUMMER = 5; VZW.OMSCHRIJVING = "Bezorgen"; });
    add(Access::MAGAZIJN, [] { MAG.NUMMER = 2; MAG.NAAM = "Loods"; });
    add(Access::ACTIVITEITSOORT, [] { ASR.NUMMER = 2; ASR.OMSCHRIJVING = "Bellen"; });
    // One layout for each kind letter, also when several fields ask for the same kind, so that no
    // layout field is left without a row.
    for (const prefs::LookupField& f : prefs::lookup_fields())
      if (f.kind == prefs::LookupKind::Layout && !layouts_.contains(std::string(f.letter))) {
        // Taken from the size before the map grows: the first letter gets 10, the second 11 and so
        // on, in the order of lookup_fields(). The test of the missing numbers expects 11 for F
        // and 16 for P, so that order matters to it.
        const auto number = static_cast<std::uint8_t>(10 + layouts_.size());
        layouts_[std::string(f.letter)] = number;
        const std::string letter(f.letter);
        // Capturing by reference is fine here, since add() runs the function before it returns.
        add(Access::LAYOUT, [&] { LAY.NUMMER = number; LAY.SOORT = letter; LAY.OMSCHRIJVING = "Lay-out " + letter; });
      }
  }

  // A value other than its default for every setting of the window, and consistent with the
  // others: the numbers name rows that exist, the folders are usable, what a switch governs
  // is on.
  std::map<std::string, std::string> consistent_values() {
    using K = prefs::LookupKind;
    // The settings for which the general rules below would give something unsuitable: addresses
    // and account numbers with a form of their own, folders, and values that belong together, such
    // as OrderToeslag "12" with its switch OrderToeslagToestaan on.
    const std::map<std::string, std::string> fixed = {
        {"PositiesSchema", "4"}, {"InkoopVoorraadFinancieel", "M"}, {"ControleVrijeVoorraad", "S"},
        {"ReminderVoorraadIndex", "O"}, {"ReminderVoorraadIndexDagen", "30"}, {"ReminderPrijsafspraak", "O"},
        {"ReminderPrijsafspraakDagen", "100"}, {"OrderToeslagToestaan", "1"}, {"OrderToeslag", "12"},
        {"MateriaalVerbruikPakbon", "1"}, {"XMLKopie", "1"}, {"Actie", "1"}, {"ActieTekst", "Najaar"},
        {"DocFolderKlant", "1"}, {"SMTP:Server", "smtp.example.nl"}, {"SMTP:Port", "2525"},
        {"AangeverGLN", "8712345678906"}, {"EDIpaklijstGLN", "8712345678913"}, {"OfferteOpvolging", "1"},
        {"OfferteActiviteit", "2"}, {"PostBezoekAdresInkoop", "B"}, {"InkoopAdres", "B"}, {"AangeverLand", "BE"},
        {"SMTP:SenderAddress", "verkoop@example.nl"}, {"DocFolder", "Docs"}, {"ClieOp03Folder", "Clieop"},
        {"SepaFolder", "Sepa2"}, {"XMLFolder", "Xml"}, {"EDImapimport", "EdiIn"}, {"EDImapexport", "EdiUit"},
        {"GLSmap", "Labels"}, {"AangeverIBAN", "NL91ABNA0417164300"}, {"TikkieIBAN", "BE68539007547034"},
        {"AangeverEmail", "info@example.be"}, {"AangeverBTWnummer", "BE0123456789"},
    };
    std::map<std::string, std::string> out;
    for (const BasisSetting& s : Ovlogic::basis_settings()) {
      if (s.tab == BasisTab::None) continue;
      std::string v;
      // The order of the cases counts. The fixed values go first, then the lookups, because a
      // setting that names a row needs a number that exists and not just one that fits its type.
      if (auto it = fixed.find(s.key); it != fixed.end()) {
        v = it->second;
      } else if (const prefs::LookupField* l = prefs::find_lookup(s.key)) {
        switch (l->kind) {
          case K::Account: v = "2900"; break;
          case K::Journal: v = "70"; break;
          // Throws when the letter has no layout, so add_base_rows() has to run before this
          // function.
          case K::Layout: v = std::to_string(layouts_.at(std::string(l->letter))); break;
          case K::Debtor: v = "1001"; break;
          case K::Supplier: v = "2001"; break;
          case K::PaymentCondition: v = "3"; break;
          case K::ShippingMethod: v = "5"; break;
          case K::Warehouse: v = "2"; break;
        }
      } else if (s.type.is_switch) {
        // The opposite of the default, so that a window which stored its defaults instead of the
        // values would be found out.
        v = s.fallback.text == "1" ? "0" : "1";
      } else if (!s.type.choices.empty()) {
        // Without a break the last choice that is not the default wins, when there are several.
        for (const Ovlogic::BasisChoice& c : s.type.choices)
          if (c.letter != s.fallback.text) v = c.letter;
      } else if (s.is_number()) {
        // 3, or the highest value allowed where that is lower: a setting that goes up to 2 gets 2.
        v = std::to_string(std::min<std::int64_t>(3, s.high()));
      } else {
        // The key itself serves as text, cut to the width of the setting, or to 40 characters
        // where it has none. Different keys thus mostly give different texts, which shows up
        // fields that are swapped.
        v = s.key.substr(0, static_cast<std::size_t>(s.type.width > 0 ? s.type.width : 40));
      }
      out[s.key] = v;
    }
    return out;
  }

  static std::string stored(std::string_view key) { return Ovlogic::GETBASISVAR(1, key, "<none>"); }

  // The closures of a fiscal year as stored.
  static prefs::Closures stored_closures(std::int16_t year) {
    // Uses EXPECT throughout, because ASSERT cannot be used in a function that returns a value.
    // When the year is not found the test is marked failed and still goes on.
    prefs::Closures c{};
    rt::FileManager* years = Access::BASISJAAR;
    EXPECT_EQ(years->open(), rt::Severity::Benign);
    BAJ.clear();
    BAJ.NUMMER = 1;
    BAJ.JAAR = year;
    EXPECT_EQ(years->try_fetch(BAJ.BoekjaarKey), rt::data::Status::Ok) << year;
    // The record counts its periods from 1 to 13 and the array from 0 to 12. Period 1 is the
    // opening balance and period 2 January, so January stands at index 1.
    for (int p = 1; p <= 13; ++p) c[static_cast<std::size_t>(p - 1)] = static_cast<std::uint8_t>(BAJ.PERIODEGESLOTEN[p]);
    years->close();
    return c;
  }

  // Answers the message box the window shows and gives "title: text".
  static std::string answer_message(rt::ui::testing::Run<int>& run) {
    Screen box = run.screen();
    // When another window is on top, its caption comes back in the text, so that the failed
    // comparison tells what was there instead of the message.
    if (box.kind() != rt::ui::WindowKind::Message) return "no message, but " + box.caption();
    // Read before the answer, which closes the box.
    const rt::Message m = box.message();
    box.answer(rt::MessageAnswer::Ok);
    return m.title + ": " + m.text;
  }

  std::shared_ptr<rt::data::Store> server_;
  // The procedures that the finder offers, by name. Empty unless a test fills it, so by default
  // the buttons of other subsystems are off.
  std::map<std::string, NamedProcedure> procedures_;
  std::int16_t this_year_ = 0;
  // The layout number by kind letter, filled by add_base_rows() and used by consistent_values().
  std::map<std::string, std::uint8_t> layouts_;
  std::shared_ptr<RecordingProducers> producers_;
  std::shared_ptr<ovbase::SyncProducers> previous_producers_;
  std::unique_ptr<Driver> driver_;
};

// What is stored runs on the embedded store and on the data server.
class AdminPrefsStored : public AdminPrefs, public ::testing::WithParamInterface<std::string> {
protected:
  // Compares with the parameter of the suite at the end of the file. A different spelling there
  // would quietly run both instances on the embedded store.
  bool on_data_server() const override { return GetParam() == "postgres"; }
};

TEST_F(AdminPrefs, EveryFieldTextOfTheCatalogueIsOnItsTab) {
  auto run = start();
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Administratie voorkeuren");
  // One snapshot serves the whole test: the controls found below are pointers into it, and their
  // parents are looked up in it too.
  const auto snapshot = s.snapshot();
  std::vector<std::string> tabs;
  for (const rt::ui::Control& c : snapshot->controls)
    if (c.kind == rt::ui::ControlKind::Tab) tabs.push_back(c.text);
  EXPECT_EQ(tabs, (std::vector<std::string>{"Algemeen", "Financieel", "Telebankieren", "Factuur", "Order", "Voorraad",
                                            "Werkplaats", "CRM", "Dossier", "Logistiek", "EDI", "Extra", "Speciaal"}));
  // The text of each setting stands on the tab of the setting, on its control or its prompt.
  auto tab_of = [&](const rt::ui::Control& c) -> std::string {
    for (const rt::ui::Control* p = &c; p != nullptr; p = snapshot->control(p->parent))
      if (p->kind == rt::ui::ControlKind::Tab) return p->text;
    return {};
  };
  for (const BasisSetting& setting : Ovlogic::basis_settings()) {
    if (setting.tab == BasisTab::None || setting.text.empty() || setting.key == "InkoopAdres") continue;
    SCOPED_TRACE(setting.key);
    const rt::ui::Control* field = snapshot->find(name_of(setting.key));
    // Has to stop the test, as the lines below use the pointer.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(tab_of(*field), Ovlogic::basis_tab_text(setting.tab));
    EXPECT_EQ(field->hidden, setting.hidden);
    // Its own prompt, or the one at the head of the row it shares ("&Postcode + plaats:").
    const rt::ui::Control* prompt = snapshot->find(name_of(setting.key) + std::string(prefs::prompt_suffix));
    // Entries that share a row have one prompt between them, so the first prompt with the same
    // parent counts. Other kinds, such as a check box, carry the text themselves and are compared
    // by that.
    if (prompt == nullptr && field->kind == rt::ui::ControlKind::Entry)
      for (const rt::ui::Control& c : snapshot->controls)
        if (c.parent == field->parent && c.kind == rt::ui::ControlKind::Prompt) {
          prompt = &c;
          break;
        }
    EXPECT_EQ(prompt != nullptr ? prompt->text : field->text, setting.text);
    if (!setting.tip.empty()) {
      EXPECT_EQ(field->tooltip, setting.tip);
    }
  }
  for (const rt::ui::Control& c : snapshot->controls) {
    if (c.kind == rt::ui::ControlKind::DropList) {
      EXPECT_EQ(c.lines, 12) << c.name;
    }
  }
  s.close();
  run.result();
}

// Opens the window on stored values and presses "OK" without touching a field. Each value thus
// goes from the table to its control and back, and must come out as the same text, both in the
// table and in the global that follows it.
TEST_P(AdminPrefsStored, OkStoresEveryValueAsItWasAndTheSessionKeepsIt) {
  // Must come before consistent_values(), which needs the layout numbers handed out here and names
  // the rows added here.
  add_base_rows();
  const std::map<std::string, std::string> values = consistent_values();
  for (const auto& [key, value] : values) ASSERT_EQ(Ovlogic::PUTBASISVAR(1, key, value), 0) << key;
  // The values were put straight into the table, so the session has to load them before the window
  // opens.
  ASSERT_EQ(INITADMIN(1, ""), 0);
  wait_for_administration_settings();

  auto run = start();
  Screen s = run.screen();
  s.press("?OK");
  run.result();

  for (const BasisSetting& setting : Ovlogic::basis_settings()) {
    if (setting.tab == BasisTab::None) continue;
    SCOPED_TRACE(setting.key);
    // at() finds the key because consistent_values() skips the same settings as this loop, those
    // without a tab.
    const std::string& expected = values.at(setting.key);
    EXPECT_EQ(stored(setting.key), expected);
    // Not every setting has a global. Where there is one it is read as text, so that it compares
    // with the stored form.
    if (setting.global) {
      EXPECT_EQ(setting.global.read(), expected) << setting.global.name;
    }
  }
}

TEST_P(AdminPrefsStored, AFreshAdministrationShowsTheDefaultsAndStoresThem) {
  auto run = start();
  Screen s = run.screen();
  struct Shown {
    const char* key;
    std::string value;
  };
  const std::string folder = GLO::ADMINMAP.get();
  // An account that is not set is shown blank rather than as 0. The values are stripped first,
  // because a control may pad what it shows.
  for (const Shown& c : {Shown{"RekeningSluit", ""}, Shown{"RekeningPeriode", ""}, Shown{"PeriodiekAangifteOB", ""},
                         Shown{"FictieveBTW", "G"}, Shown{"InkoopVoorraadFinancieel", "I"},
                         Shown{"RekeningTeOntvangenFacturen", ""}, Shown{"AangeverLand", "NL"},
                         Shown{"DBJLegenda1", "Paars"}, Shown{"REPLegenda6", "Rood"},
                         Shown{"AangeverNaam", "Testadministratie"}})
    EXPECT_EQ(rt::stripped(s.value(name_of(c.key))), c.value) << c.key;
  EXPECT_FALSE(s.enabled(name_of("RekeningTeOntvangenFacturen")));
  for (const char* key : {"DocFolder", "ClieOp03Folder", "SepaFolder"}) {
    const std::string shown = s.value(name_of(key));
    // rfind from position 0 tests whether the text begins with the administration's folder.
    EXPECT_EQ(shown.rfind(folder, 0), 0u) << key << ": " << shown;
  }
  EXPECT_TRUE(s.value(name_of("DocFolder")).ends_with("Documenten"));
  s.press("?OK");
  run.result();
  for (const auto& [key, value] : std::vector<std::pair<const char*, std::string>>{
           {"FictieveBTW", "G"}, {"InkoopVoorraadFinancieel", "I"}, {"RekeningTeOntvangenFacturen", "0"},
           {"SMTP:Server", ""}, {"SMTP:Port", ""}, {"SMTP:Password", ""}, {"DBJLegenda1", "Paars"}})
    EXPECT_EQ(stored(key), value) << key;
  // The default folder was only shown until now; "OK" has made it as well.
  EXPECT_TRUE(std::filesystem::is_directory(stored("DocFolder"))) << stored("DocFolder");
}

TEST_F(AdminPrefs, FieldsFollowTheSwitchesAndChoicesTheyDependOn) {
  // Does nothing, but has to exist: without it the favourites button would stay off even with
  // AutoFavoriet ticked.
  procedures_["PRESETFAVORIETEN"] = [](const std::vector<std::string>&) {};
  add_base_rows();
  // The company's own IBAN, which the payment requests take over as their default once they are
  // switched on.
  Ovlogic::PUTBASISVAR(1, "AangeverIBAN", "NL91ABNA0417164300");
  ASSERT_EQ(INITADMIN(1, ""), 0);
  wait_for_administration_settings();
  auto run = start();
  Screen s = run.screen();
  // Shows the tab, which is hidden when the window opens.
  s.key(rt::ui::ctrl(rt::ui::letter('S')));  // "Speciaal"
  // What a control must look like after a step. A value of nullptr leaves its contents out of the
  // check, which is something other than expecting them empty ("").
  struct State {
    std::string control;
    bool enabled;
    const char* value = nullptr;  // nullptr: not looked at
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<State> then;
  };
  const std::string material = std::string(prefs::material_box);
  const std::string material_account = name_of("RekeningSluitMateriaal");
  // The steps run in this order on one window, each from the state the former left, so a step put
  // in between can change what later ones expect. The account typed as 2900, for example, shows as
  // "002900" until PositiesSchema becomes 4, and then as "2900". Switching material per packing
  // slip off unticks the box below it and clears that account again.
  const std::vector<Step> steps = {
      {"opening", [] {},
       {{material, false}, {material_account, false, ""}, {name_of("OrderToeslag"), false},
        {name_of("XMLFolder"), false}, {name_of("ActieTekst"), false}, {name_of("SMTP:Server"), false},
        {std::string(prefs::test_mail_button), false}, {name_of("OfferteActiviteit"), false},
        {std::string(prefs::favourites_button), false}, {name_of("ControleVrijeVoorraadBackorder"), false},
        {name_of("ReminderPrijsafspraakDagen"), false}, {name_of("ReminderVoorraadIndexDagen"), true, "7"},
        {name_of("TikkieURL"), false}}},
      {"material per packing slip", [&] { s.check(name_of("MateriaalVerbruikPakbon"), true); },
       {{material, true}, {material_account, false}}},
      {"material with the invoice", [&] { s.check(material, true); }, {{material_account, true}}},
      {"account typed", [&] { s.type(material_account, "2900"); }, {{material_account, true, "002900"}}},
      {"a chart of four positions", [&] { s.type(name_of("PositiesSchema"), "4"); }, {{material_account, true, "2900"}}},
      {"no material per packing slip", [&] { s.check(name_of("MateriaalVerbruikPakbon"), false); },
       {{material, false, "0"}, {material_account, false, ""}}},
      {"surcharge allowed", [&] {
         // Both in one step, since the amount can be typed only after its switch is on. Switching
         // it off in the next step sets the 12 back to 0.
         s.check(name_of("OrderToeslagToestaan"), true);
         s.type(name_of("OrderToeslag"), "12");
       }, {{name_of("OrderToeslag"), true, "12"}}},
      {"surcharge not allowed", [&] { s.check(name_of("OrderToeslagToestaan"), false); },
       {{name_of("OrderToeslag"), false, "0"}}},
      {"no re-index warning", [&] { s.choose(name_of("ReminderVoorraadIndex"), "Niet"); },
       {{name_of("ReminderVoorraadIndexDagen"), false, "0"}}},
      {"re-index warning again", [&] { s.choose(name_of("ReminderVoorraadIndex"), "Ouder dan"); },
       {{name_of("ReminderVoorraadIndexDagen"), true, "7"}}},
      {"older price agreements", [&] { s.choose(name_of("ReminderPrijsafspraak"), "Ouder dan"); },
       {{name_of("ReminderPrijsafspraakDagen"), true, "365"}}},
      {"every price agreement", [&] { s.choose(name_of("ReminderPrijsafspraak"), "Altijd"); },
       {{name_of("ReminderPrijsafspraakDagen"), false, "0"}}},
      {"XML copy", [&] { s.check(name_of("XMLKopie"), true); },
       {{name_of("XMLFolder"), true}, {name_of("XMLFolderRelatie"), true}}},
      {"action on the invoice", [&] { s.check(name_of("Actie"), true); },
       {{name_of("ActieTekst"), true, "** Actie **"}}},
      {"no action", [&] { s.check(name_of("Actie"), false); }, {{name_of("ActieTekst"), false, ""}}},
      {"stock booked at receipt", [&] { s.choose(name_of("InkoopVoorraadFinancieel"), "bij ontvangst"); },
       {{name_of("RekeningTeOntvangenFacturen"), true}}},
      {"stock checked", [&] { s.choose(name_of("ControleVrijeVoorraad"), "Signaleren"); },
       {{name_of("ControleVrijeVoorraadBackorder"), true}}},
      {"own mail server", [&] { s.check(std::string(prefs::mail_server_box), true); },
       {{name_of("SMTP:Server"), true}, {name_of("SMTP:Password"), true}, {std::string(prefs::test_mail_button), true}}},
      {"follow-up asked", [&] { s.check(name_of("OfferteOpvolging"), true); }, {{name_of("OfferteActiviteit"), true}}},
      {"favourites", [&] { s.check(name_of("AutoFavoriet"), true); }, {{std::string(prefs::favourites_button), true}}},
      {"payment requests on", [&] { s.check(name_of("TikkieActief"), true); },
       {{name_of("TikkieIBAN"), true, "NL91ABNA0417164300"}, {name_of("TikkieMaxAmount"), true, "1500"},
        {name_of("TikkieExpire"), true, "14"}, {name_of("TikkieKey"), true, ""}, {name_of("TikkieURL"), false}}},
      {"payment requests on again keeps what was typed", [&] {
         // Unlike the surcharge, this amount survives its switch. The first time on fills in 1500;
         // after 900 is typed, off and on again must not bring the default back.
         s.type(name_of("TikkieMaxAmount"), "900");
         s.check(name_of("TikkieActief"), false);
         s.check(name_of("TikkieActief"), true);
       }, {{name_of("TikkieMaxAmount"), true, "900"}}},
  };
  for (const Step& step : steps) {
    step.act();
    for (const State& st : step.then) {
      EXPECT_EQ(s.enabled(st.control), st.enabled) << step.what << ": " << st.control;
      if (st.value != nullptr) {
        // Stripped, because numbers may be padded within the width of their field.
        EXPECT_EQ(rt::stripped(s.value(st.control)), st.value) << step.what << ": " << st.control;
      }
    }
  }
  // The address is filled in although its field stayed disabled in the steps above, also with the
  // payment requests on.
  EXPECT_TRUE(s.value(name_of("TikkieURL")).ends_with("/v2/tikkie/paymentrequests"));
  s.close();
  run.result();
}

TEST_P(AdminPrefsStored, SettingsAndTheClosuresOfEachYearTouchedAreStoredOnOkOnly) {
  // Last year, the year before it, which gets no fiscal year, and the one before that, which has a
  // fiscal year but is never chosen in the window.
  const auto last = static_cast<std::int16_t>(this_year_ - 1), gap = static_cast<std::int16_t>(this_year_ - 2),
             first = static_cast<std::int16_t>(this_year_ - 3);
  add_fiscal_year(1, last);
  add_fiscal_year(1, first);
  // Cancelled first, while nothing has been stored yet. In the other order the values of the "OK"
  // round would hide what cancelling did or did not write.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Annuleren");
    auto run = start();
    Screen s = run.screen();
    const std::string spin(prefs::year_spin);
    EXPECT_EQ(rt::stripped(s.value(spin)), std::to_string(this_year_));
    s.type(name_of("AangeverNaam"), "Handel BV");  // a setting with a global
    s.check(prefs::closure_name(2), true);        // January of this year
    // Another year in the spin brings up that year's closures, so the box ticked for this year
    // must be off here.
    s.type(spin, std::to_string(last));
    EXPECT_EQ(s.value(prefs::closure_name(2)), "0");
    s.check(prefs::closure_name(1), true);  // the opening balance of last year
    s.type(spin, std::to_string(gap));      // no fiscal year
    // Without a fiscal year there is no row to hold the closures, so the thirteen boxes cannot be
    // ticked.
    for (int p = 1; p <= 13; ++p) EXPECT_FALSE(s.enabled(prefs::closure_name(p))) << p;
    s.type(spin, std::to_string(this_year_));
    EXPECT_EQ(s.value(prefs::closure_name(2)), "1");  // kept while the spin moved
    EXPECT_TRUE(s.enabled(prefs::closure_name(2)));
    s.press(ok ? "?OK" : "?Annuleren");
    run.result();
    const prefs::Closures none{};
    // As stored, one place below the number of the box: closure_name(2) is index 1 and
    // closure_name(1) is index 0.
    prefs::Closures january{}, balance{};
    january[1] = 1;
    balance[0] = 1;
    EXPECT_EQ(stored_closures(this_year_), ok ? january : none);
    EXPECT_EQ(stored_closures(last), ok ? balance : none);
    // This year was not shown in the window, so its closures must stay as they were in both
    // rounds.
    EXPECT_EQ(stored_closures(first), none);
    EXPECT_EQ(stored("AangeverNaam"), ok ? "Handel BV" : "<none>");
    EXPECT_EQ(GLO::AANGEVERNAAM.get(), ok ? "Handel BV" : "");
  }
}

TEST_P(AdminPrefsStored, ANewDefaultShippingMethodGoesToThePortalOnce) {
  add_base_rows();
  // The method stored before the window opens, "Afhalen". The message depends on a change against
  // this value and not just on pressing "OK".
  Ovlogic::PUTBASISVAR(1, "Verzendwijze", "4");
  ASSERT_EQ(INITADMIN(1, ""), 0);
  wait_for_administration_settings();
  // The first round presses "OK" with the method unchanged and must send nothing. The second goes
  // from 4 to 5.
  for (const char* typed : {"", "5"}) {
    auto run = start();
    Screen s = run.screen();
    EXPECT_EQ(s.text(name_of("Verzendwijze") + std::string(prefs::name_suffix)), *typed ? "Afhalen" : "Afhalen");
    if (*typed) s.type(name_of("Verzendwijze"), typed);
    s.press("?OK");
    run.result();
  }
  // The one message of both rounds together, so this also proves that the first round was silent.
  EXPECT_EQ(producers_->sent, std::vector<std::string>{"CONFIG 2 DefaultShipment 5"});
  EXPECT_EQ(GLO::VERZENDWIJZE.load(), 5);
  EXPECT_EQ(stored("Verzendwijze"), "5");
}

TEST_P(AdminPrefsStored, ANumberWithoutItsRowIsRefusedUntilItIsRight) {
  add_base_rows();
  struct Case {
    const char* key;
    const char* wrong;
    const char* message;
    const char* right;
    const char* name;
  };
  // Three of the numbers have no row at all. 1001 does exist, but as a debtor, so the supplier's
  // check has to look at the kind of relation as well as at the number.
  for (const Case& c : {Case{"RekeningSluit", "1234", "Grootboekrekening 1234 bestaat niet.", "2900", "Sluitrekening"},
                        Case{"DagboekMemo", "71", "Dagboek 71 bestaat niet.", "70", "Verkopen"},
                        Case{"VoorkeurLeverancier", "1001", "Leverancier 1001 bestaat niet.", "2001", "Zaadhandel"},
                        Case{"Standaardmagazijn", "9", "Magazijn 9 bestaat niet.", "2", "Loods"}}) {
    SCOPED_TRACE(c.key);
    auto run = start();
    Screen s = run.screen();
    s.key(rt::ui::ctrl(rt::ui::letter('S')));  // "Speciaal"
    const std::string entry = name_of(c.key);
    // Refused as soon as the entry is left, before "OK", with the focus back on it.
    s.type(entry, c.wrong);
    EXPECT_EQ(answer_message(run), std::string("Foutieve invoer: ") + c.message);
    EXPECT_EQ(s.focus(), entry);
    // Leaving the number as it is and pressing "OK" gives the same refusal, so a wrong number
    // cannot be stored by ignoring the first message.
    s.press("?OK");  // checked once more
    EXPECT_EQ(answer_message(run), std::string("Foutieve invoer: ") + c.message);
    EXPECT_TRUE(s.open());
    s.type(entry, c.right);
    // The name beside the entry follows the number, which shows that the row was really found.
    EXPECT_EQ(s.text(entry + std::string(prefs::name_suffix)), c.name);
    s.press("?OK");
    run.result();
    EXPECT_EQ(stored(c.key), c.right);
  }
}

// Settings stored elsewhere (an older program, another workstation) can name several rows
// that are gone: "OK" names them all in one message, with the layouts there are to choose
// from while no list offers them, and the focus goes to the first.
TEST_F(AdminPrefs, NumbersThatNameNothingAreToldTogetherOnOk) {
  add_base_rows();
  // Written straight to the table, past the checks the window makes while typing.
  for (auto [key, value] : {std::pair{"DagboekMemo", "71"}, std::pair{"LayoutFactuur", "99"},
                            std::pair{"LayoutPakbon", "98"}})
    Ovlogic::PUTBASISVAR(1, key, value);
  ASSERT_EQ(INITADMIN(1, ""), 0);
  wait_for_administration_settings();
  auto run = start();
  Screen s = run.screen();
  // No list offers the layouts yet: their buttons say to type the number.
  const std::string layout_button = name_of("LayoutFactuur") + std::string(prefs::lookup_suffix);
  EXPECT_FALSE(s.enabled(layout_button));
  EXPECT_EQ(s.tooltip(layout_button), "Selecteer een lay-out (F6)\nDeze lijst is er nog niet: typ het nummer.");
  s.press("?OK");
  // The refusals are joined with "|", the first being the field that gets the focus. Numbers 11
  // and 16 come from the count in add_base_rows(), so another order of the lookup fields changes
  // this text.
  EXPECT_EQ(answer_message(run),
            "Foutieve invoer: Dagboek 71 bestaat niet.|"
            "Lay-out 99 bestaat niet of is geen lay-out van de soort F. Te kiezen: 11 Lay-out F.|"
            "Lay-out 98 bestaat niet of is geen lay-out van de soort P. Te kiezen: 16 Lay-out P.");
  EXPECT_EQ(s.focus(), name_of("DagboekMemo"));
  EXPECT_TRUE(s.open());
  s.close();
  run.result();
  // The window was closed without storing, so the wrong number is still there: opening the window
  // does not repair it.
  EXPECT_EQ(stored("LayoutFactuur"), "99");
}

TEST_F(AdminPrefs, AListThatExistsChoosesTheNumberPrimedWithTheOneTyped) {
  add_base_rows();
  std::vector<std::int64_t> primed;
  // Stands in for the list of accounts. It notes the number that the window put in the record
  // before the call, then chooses account 1000 by setting the record and a GLOBALRESPONSE of 1.
  procedures_["BROWSESCHEMA"] = [&primed](const std::vector<std::string>&) {
    primed.push_back(SCH.NUMMER.value());
    SCH.NUMMER = 1000;
    GLOBALRESPONSE = 1;
  };
  auto run = start();
  Screen s = run.screen();
  // The accounts have a list now and the journals still have none, so each lookup button follows
  // its own procedure.
  EXPECT_TRUE(s.enabled(name_of("RekeningSluit") + std::string(prefs::lookup_suffix)));
  EXPECT_FALSE(s.enabled(name_of("DagboekMemo") + std::string(prefs::lookup_suffix)));
  // With a list available, an unknown number opens it instead of giving the message that the
  // number does not exist.
  s.type(name_of("RekeningSluit"), "1234");
  EXPECT_EQ(s.text(name_of("RekeningSluit") + std::string(prefs::name_suffix)), "Kas");
  s.press(name_of("RekeningPeriode") + std::string(prefs::lookup_suffix));
  EXPECT_EQ(s.text(name_of("RekeningPeriode") + std::string(prefs::name_suffix)), "Kas");
  // First the 1234 that was typed, then 0 for the button pressed beside a field that was still
  // empty.
  EXPECT_EQ(primed, (std::vector<std::int64_t>{1234, 0}));
  s.close();
  run.result();
}

// The layout buttons open the layouts' list as a lookup of their kind; the layout chosen
// there is the number stored.
TEST_F(AdminPrefs, ALayoutButtonChoosesALayoutOfItsKindFromTheList) {
  add_base_rows();
  // A second layout of kind F next to number 11 from the base rows, so that the list offers a real
  // choice.
  add(Access::LAYOUT, [] { LAY.NUMMER = 40; LAY.SOORT = "F"; LAY.OMSCHRIJVING = "Factuur met logo"; LAY.ADMINISTRATIE = 1; });
  // Hands the call on to the real list, with the first argument as the kind, or an empty text when
  // none is given.
  procedures_["BROWSELAYOUT"] = [](const std::vector<std::string>& a) { BrowseLayout(a.empty() ? "" : a.front()); };
  auto run = start();
  Screen s = run.screen();
  const std::string button = name_of("LayoutFactuur") + std::string(prefs::lookup_suffix);
  EXPECT_EQ(s.tooltip(button), "Selecteer een lay-out (F6)");
  s.press(button);
  Screen list = run.screen();
  EXPECT_EQ(list.caption(), "Selecteer een lay-out");
  // Just the two layouts of kind F. Those that add_base_rows() made for the other letters must not
  // be offered.
  EXPECT_EQ(list.rows("?Browse"), (std::vector<std::vector<std::string>>{{" 11", "Lay-out F", "Factuur"},
                                                                         {" 40", "Factuur met logo", "Factuur"}}));
  // Rows count from 0, so this is the second one, number 40.
  list.select_row("?Browse", 1);
  list.press("?Selecteren");
  EXPECT_EQ(rt::stripped(s.value(name_of("LayoutFactuur"))), "40");
  EXPECT_EQ(s.text(name_of("LayoutFactuur") + std::string(prefs::name_suffix)), "Factuur met logo");
  s.press("?OK");
  run.result();
  EXPECT_EQ(stored("LayoutFactuur"), "40");
}

TEST_F(AdminPrefs, OnlyDebtorsServeAsOneOffOrProductionDebtor) {
  add_base_rows();
  auto run = start();
  Screen s = run.screen();
  for (const char* key : {"Eenmaligedebiteur", "ProductieDebiteur"}) {
    SCOPED_TRACE(key);
    // This relation exists but is a supplier. The message is another one than for a number without
    // a row, and the field goes back to 0 while keeping the focus.
    s.type(name_of(key), "2001");  // a supplier
    EXPECT_EQ(answer_message(run), "Fout: U heeft een ongeldig debiteurennummer opgegeven.");
    EXPECT_EQ(rt::stripped(s.value(name_of(key))), "0");
    EXPECT_EQ(s.focus(), name_of(key));
    s.type(name_of(key), "1001");
    EXPECT_EQ(s.text(name_of(key) + std::string(prefs::name_suffix)), "Boer Jansen");
    // 0 means no debtor and is accepted. Had a message opened, the window on top would not be of
    // the normal kind.
    s.type(name_of(key), "0");
    EXPECT_EQ(s.kind(), rt::ui::WindowKind::Normal);  // no message
  }
  s.close();
  run.result();
}

// The company's own postcode, e-mail address, KvK, VAT number and IBAN are checked as every
// form checks them: all refusals in one message, nothing stored until they are right; a VAT
// number whose checksum fails is told and stored.
TEST_F(AdminPrefs, TheCompanysCheckedValuesAreRefusedTogetherUntilRight) {
  struct Value {
    const char* key;
    const char* wrong;
    const char* right;  // the VAT number's checksum fails, yet it may be one
  };
  // In the order of the combined message below, whose first value gets the focus.
  const Value values[] = {{"AangeverPostcode", "12345", "9712 AB"},
                          {"AangeverEmail", "jansen@", "info@jansen.nl"},
                          {"AangeverKvK", "123", "01234567"},
                          {"AangeverBTWnummer", "NL123", "NL123456789B01"},
                          {"AangeverIBAN", "NL00RABO0123456789", "NL91ABNA0417164300"}};
  auto run = start();
  Screen s = run.screen();
  // Typing five wrong values in a row works only because none of them is refused before "OK"; a
  // message in between would stand in the way of the next one.
  for (const Value& v : values) s.type(name_of(v.key), v.wrong);
  s.press("?OK");
  EXPECT_EQ(answer_message(run),
            "Foutieve invoer: De postcode 12345 is geen Nederlandse postcode: vier cijfers en twee letters, zoals "
            "1234 AB.|Het e-mailadres jansen@ heeft na de @ geen volledig domein (zoals domein.nl).|Het KvK-nummer "
            "123 heeft geen acht cijfers.|Het btw-nummer NL123 heeft niet de vorm van een btw-nummer van NL, zoals "
            "NL123456789B01.|Het IBAN NL00RABO0123456789 is ongeldig. De controlecijfers van dit IBAN kloppen niet.");
  EXPECT_EQ(s.focus(), name_of("AangeverPostcode"));
  // One refusal holds back the whole window, not only the field it is about.
  EXPECT_EQ(stored("AangeverEmail"), "<none>");
  for (const Value& v : values) s.type(name_of(v.key), v.right);
  s.press("?OK");
  // Titled "Let op" where a refusal has "Foutieve invoer". After this box the window ends and the
  // number is stored.
  EXPECT_EQ(answer_message(run),
            "Let op: Het btw-nummer NL123456789B01 lijkt niet te kloppen: de controle van de cijfers faalt. "
            "Controleer het nummer (VIES).");
  run.result();
  EXPECT_EQ(stored("AangeverPostcode"), "9712 AB");
  // Typed as 01234567 and stored without its leading zero. The eight digits are thus checked on
  // what was typed, since the stored form has seven.
  EXPECT_EQ(stored("AangeverKvK"), "1234567");
  EXPECT_EQ(stored("AangeverBTWnummer"), "NL123456789B01");
}

TEST_P(AdminPrefsStored, FoldersAreMadeWhereMissingAndRefusedWhereUnusable) {
  { std::ofstream(folder() / "bestand") << "x"; }
  auto run = start();
  Screen s = run.screen();
  // "bestand" is a regular file, so no folder can be made below it. The second folder could be
  // made, which shows whether one refusal holds back the other value too.
  s.type(name_of("SepaFolder"), "bestand/Sepa");
  s.type(name_of("DocFolder"), "Nieuw/Documenten");
  s.press("?OK");
  EXPECT_EQ(answer_message(run),
            "Foutieve invoer: De map bestand/Sepa kan niet worden aangemaakt of er kan niet in worden geschreven");
  EXPECT_EQ(s.focus(), name_of("SepaFolder"));
  EXPECT_EQ(stored("DocFolder"), "<none>");
  s.type(name_of("SepaFolder"), "Sepa");
  s.press("?OK");
  run.result();
  // Stored as typed, relative, while the folder itself is made below the working folder.
  EXPECT_EQ(stored("DocFolder"), "Nieuw/Documenten");
  EXPECT_TRUE(std::filesystem::is_directory(folder() / "Nieuw" / "Documenten"));
}

TEST_F(AdminPrefs, HotKeysShowTheHiddenPartsAndTheFileButtonsAsk) {
  auto run = start();
  Screen s = run.screen();
  using rt::ui::ctrl;
  using rt::ui::letter;
  // Each key shows its part and hides it again when pressed once more. Ctrl+P, tested after this,
  // enables a button that was visible but off.
  for (const auto& [key, control] : std::vector<std::pair<char, std::string_view>>{
           {'S', prefs::tab_speciaal}, {'E', prefs::tab_edi}, {'T', prefs::test_invoice_group}}) {
    EXPECT_TRUE(s.hidden(control)) << control;
    s.key(ctrl(letter(key)));
    EXPECT_FALSE(s.hidden(control)) << control;
    s.key(ctrl(letter(key)));
    EXPECT_TRUE(s.hidden(control)) << control;
  }
  EXPECT_FALSE(s.enabled(prefs::preset_mail_button));
  s.key(ctrl(letter('P')));
  EXPECT_TRUE(s.enabled(prefs::preset_mail_button));

  s.type(name_of("DocFactuur"), "oud.txt");
  s.type(name_of("DocRMA"), "rma.txt");
  struct Case {
    const char* key;
    const char* title;
    bool choose;
    const char* then;
  };
  // The cases build on each other. DocFactuur goes from oud.txt to factuur.html and is emptied by
  // the cancelled dialog, as is the rma.txt of DocRMA. FlyerDoc keeps flyer.pdf when its dialog is
  // cancelled. The titles are compared to the letter, including the space in "tekst bestand".
  for (const Case& c : {Case{"DocFactuur", "Selecteer een tekstbestand", true, "/sjablonen/factuur.html"},
                        Case{"DocFactuur", "Selecteer een tekstbestand", false, ""},
                        Case{"DocRMA", "Selecteer een tekst bestand", false, ""},
                        Case{"FlyerDoc", "Selecteer het flyer bestand", true, "/sjablonen/flyer.pdf"},
                        Case{"FlyerDoc", "Selecteer het flyer bestand", false, "/sjablonen/flyer.pdf"}}) {
    SCOPED_TRACE(std::string(c.key) + (c.choose ? " chosen" : " cancelled"));
    s.press(name_of(c.key) + std::string(prefs::file_suffix));
    Screen dialog = run.screen();
    // Stops here if no dialog opened, because the next line reads its request.
    ASSERT_EQ(dialog.kind(), rt::ui::WindowKind::Dialog);
    const rt::ui::DialogRequest asked = dialog.dialog();
    EXPECT_EQ(asked.title, c.title);
    EXPECT_TRUE(asked.folder.ends_with("Sjablonen")) << asked.folder;
    dialog.answer(rt::ui::DialogAnswer{.chosen = c.choose, .file = c.choose ? c.then : ""});
    EXPECT_EQ(s.value(name_of(c.key)), c.then);
  }
  s.close();
  run.result();
}

TEST_F(AdminPrefs, TheTestMailGoesWithTheValuesOnTheScreen) {
  auto run = start();
  Screen s = run.screen();
  s.check(std::string(prefs::mail_server_box), true);
  s.type(name_of("SMTP:Server"), "127.0.0.1");
  s.type(name_of("SMTP:Port"), "1");  // nothing listens there
  s.type(name_of("SMTP:SenderAddress"), "verkoop@example.nl");
  s.type(std::string(prefs::test_mail_entry), "jan@example.nl");
  s.press(prefs::test_mail_button);
  // The attempt takes a moment of its own, so the test polls until the message is on top rather
  // than take the first screen it finds.
  ASSERT_TRUE(ovtest::eventually([&] { return run.screen().kind() == rt::ui::WindowKind::Message; }));
  const std::string failure = answer_message(run);
  EXPECT_NE(failure.find("127.0.0.1 op poort 1"), std::string::npos) << failure;
  run.screen().close();  // the test mail's window
  EXPECT_EQ(run.screen().caption(), "Administratie voorkeuren");
  s.press("?Annuleren");
  run.result();
  // The mail used the server on the screen; after "Annuleren" that server has not reached the
  // table.
  EXPECT_EQ(stored("SMTP:Server"), "<none>");
}

TEST_F(AdminPrefs, AWorkstationThatCannotReadTheSecretsKeepsThemWhenItStoresTheRest) {
  ASSERT_EQ(Ovlogic::PUTBASISVAR(1, "SMTP:Server", "smtp.eigen.nl"), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(1, "SMTP:Password", "post-geheim"), 0);
  // Kept to return to the first workstation at the end, where the password can be read again.
  const std::string here = CON::VOORKEUREN.get();
  // Another workstation: a working folder of its own, without the installation's key.
  driver_.reset();  // its warning is recorded, not shown
  std::filesystem::create_directories(folder() / "werkplek2");
  // Points the session to the folder of the other workstation, and INITADMIN below loads the
  // settings from there. The table is still the same one, so the password is present but reads as
  // empty.
  CON::VOORKEUREN = (folder() / "werkplek2" / "appset.ini").string();
  ASSERT_EQ(INITADMIN(1, ""), 0);
  wait_for_administration_settings();
  ASSERT_EQ(SMTP::PASSWORD.get(), "");
  // A new driver for the window, as the first one was dropped before the settings were loaded
  // again.
  driver_ = std::make_unique<Driver>();

  auto run = start();
  Screen s = run.screen();
  EXPECT_EQ(s.value(name_of("SMTP:Password")), "");
  s.type(name_of("AangeverNaam"), "Handel BV");
  // The password field is empty because it could not be read, not because someone cleared it. "OK"
  // must therefore not write that empty text over the stored password.
  s.press("?OK");
  run.result();
  EXPECT_EQ(stored("AangeverNaam"), "Handel BV");
  // Back to the first settings path before reading, since from the other workstation the password
  // would read as empty even when it was kept.
  CON::VOORKEUREN = here;
  EXPECT_EQ(stored("SMTP:Password"), "post-geheim");
}

TEST_F(AdminPrefs, ActionsOfLaterSubsystemsAreOffUntilTheyExistAndThenAskFirst) {
  add_base_rows();
  // The invoice that the test invoice button has to find. Its number is 400001; 400002 is left
  // free for the refusal.
  add(Access::VERKOOPFACTUUR, [] {
    VKF.NUMMER = 400001;
    VKF.RELATIE = 1001;
    VKF.VALUTA = "EUR";
    VKF.BETALINGSCONDITIE = 3;
  });
  {
    // A window of its own, opened and ended while no procedure is registered. The second one opens
    // after they have been added.
    auto run = start();
    Screen s = run.screen();
    for (std::string_view button : {prefs::test_invoice_button, prefs::gls_test_button, prefs::favourites_button})
      EXPECT_FALSE(s.enabled(button)) << button;
    s.close();
    run.result();
  }
  std::vector<std::string> calls;
  // One of the procedures runs on a thread of its own, so adding to the list and polling it both
  // take the lock.
  std::mutex calls_lock;
  for (const char* name : {"PROCESSEDIVERKOOPFACTUUR", "PROCESSPRESETKLANTEMAIL", "CHECKLOGINAPI"})
    procedures_[name] = [&calls, &calls_lock, name](const std::vector<std::string>& arguments) {
      std::string call = name;
      for (const std::string& a : arguments) call += " " + a;
      const std::lock_guard lock(calls_lock);
      calls.push_back(call);
    };
  auto run = start();
  Screen s = run.screen();
  s.key(rt::ui::ctrl(rt::ui::letter('E')));
  s.key(rt::ui::ctrl(rt::ui::letter('T')));
  s.type(std::string(prefs::test_invoice_entry), "400002");
  s.press(prefs::test_invoice_button);
  // This box has no title, so the text begins with the separator.
  EXPECT_EQ(answer_message(run), ": Het opgegeven factuurnummer is niet gevonden");
  s.type(std::string(prefs::test_invoice_entry), "400001");
  s.press(prefs::test_invoice_button);
  Screen question = run.screen();
  EXPECT_EQ(question.message().title, "Bevestiging");
  EXPECT_EQ(question.message().text, "Weet u zeker dat u een test factuur wilt insturen?");
  question.answer(rt::MessageAnswer::Yes);
  // Runs without asking first, unlike the invoice and the mail preference: the screen is used
  // again at once.
  s.press(prefs::gls_test_button);
  s.key(rt::ui::ctrl(rt::ui::letter('P')));
  s.press(prefs::preset_mail_button);
  Screen preset = run.screen();
  EXPECT_EQ(preset.message().title, "Bevestiging");
  // The default is No, so pressing Enter by habit does not change the mail preference of the
  // customers.
  EXPECT_EQ(preset.message().default_answer, rt::MessageAnswer::No);
  preset.answer(rt::MessageAnswer::Yes);
  // The customers' mail preference runs on a thread of its own.
  EXPECT_TRUE(ovtest::eventually([&] {
    const std::lock_guard lock(calls_lock);
    // Waits for three calls, because the last one can still be on its way when the box has been
    // answered.
    return calls.size() == 3;
  }));
  s.close();
  run.result();
  // Joins the threads before the list is compared, which happens without the lock.
  rt::join_all();
  // The invoice is passed by the ID of its record and not by the number typed.
  EXPECT_EQ(calls, (std::vector<std::string>{"PROCESSEDIVERKOOPFACTUUR " + std::to_string(VKF.ID.value()) + " 1",
                                             "CHECKLOGINAPI GLS", "PROCESSPRESETKLANTEMAIL"}));
}

// Runs the tests of AdminPrefsStored once for each store and puts the store's name in the test
// name. GoogleTest accepts only letters, digits and underscores there, so another value has to
// keep to that.
INSTANTIATE_TEST_SUITE_P(Stores, AdminPrefsStored, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace ovadmin::testing
