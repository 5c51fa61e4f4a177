// The stock mutation form and the technical stock browse through the headless driver, on both
// stores: a removal stored with its memo entry, the refusals with their text and the field that
// gets the focus, nothing stored then, an alternative location written at once whatever the form
// ends in, the user who may only change the location; the browse showing the stock after
// mutations made from it, Enter in its search opening nothing, and its changing right; the
// lookups of the warehouses, the journal and the accounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/mutation_form.h"
#include "ovtrade/stock/stock_browse.h"
#include "runtime/core/text.h"
#include "runtime/ui/driver.h"

namespace ovtrade::stock::testing {
namespace {

using orders::testing::bolts;
using orders::testing::cost_account;
using orders::testing::day;
using rt::data::Status;
using rt::ui::testing::Screen;

class MutationForm : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    GLO::BOEKINGSDATUM = day(2026, 3, 10);
    GLO::BOEKJAAR = 2026;
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningVoorraadcorrectie", std::to_string(cost_account));
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", std::to_string(orders::testing::closing_account));
  }
  void TearDown() override {
    GLO::USERBEVOEGDHEID[403] = 0;
    GLO::USERBEVOEGDHEID[414] = 0;
    GLO::VOORRAADSUBLOCATIES = 0;
    Processing::TearDown();
  }

  // Opens the form for the bolts in warehouse 1, as the stock browse does.
  static auto open(rt::ui::testing::Driver& driver) {
    return driver.start("UpdateVoorraad", [] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      ovlogic::set_request(rt::ui::Request::Change);
      UpdateVoorraad(bolts, 1);
      const rt::ui::Response answer = ovlogic::last_response();
      ovbase::kill_thread_managers();
      return answer;
    });
  }

  static auto browse(rt::ui::testing::Driver& driver) {
    GLO::MAGAZIJN = 1;
    return driver.start("BrowseVoorraad", [] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      ovlogic::set_request(rt::ui::Request::None);
      BrowseVoorraad();
      const rt::ui::Response answer = ovlogic::last_response();
      ovbase::kill_thread_managers();
      return answer;
    });
  }
  // The row of the bolts in the browse, -1 when not shown, and its stock column.
  static int bolts_row(const Screen& s) {
    const auto rows = s.rows("?Browse");
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (const std::string& cell : rows[i])
        if (cell == bolts) return static_cast<int>(i);
    return -1;
  }
  static std::string bolts_stock(const Screen& s) {
    const int row = bolts_row(s);
    if (row < 0) return "(niet getoond)";
    std::string text = s.rows("?Browse")[static_cast<std::size_t>(row)][stock_column(s)];
    text.erase(0, text.find_first_not_of(' '));
    return text;
  }
  static std::size_t stock_column(const Screen& s) {
    const auto list = s.list("?Browse");
    const auto& columns = list.columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].header == "Voorraad") return i;
    return 0;
  }

  // The stock mutation lines, "warehouse:quantity", and the ledger lines, "account:amount".
  static std::vector<std::string> stored() {
    std::vector<std::string> out;
    Access::REGEL->set(&REG.ArtikelKey);
    while (Access::REGEL->try_next() == Status::Ok)
      if (REG.VERKOOPORDER.value() == 0 && REG.INKOOPID.value() == 0 && REG.VERKOOPPAKBON.value() == 0)
        out.push_back(std::to_string(REG.MAGAZIJN.value()) + ":" + REG.GELEVERD.value().normalized().to_string());
    Access::GROOTBOEKJOURNAAL->set(&GBJ.IDkey);
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok)
      out.push_back(std::to_string(GBJ.REKENING.value()) + ":" + GBJ.BEDRAG.value().to_string());
    return out;
  }
};

TEST_P(MutationForm, ARemovalIsStoredWithItsMemoEntryAndTheFormAnswersCancelled) {
  rt::ui::testing::Driver driver;
  auto run = open(driver);
  Screen s = run.screen();
  ASSERT_EQ(s.caption(), "Muteren voorraad");
  EXPECT_EQ(s.value("?LOC:Mutatie"), "A");
  EXPECT_EQ(s.value("?LOC:Omschrijving"), std::string("Correctie artikel ") + bolts);
  EXPECT_FALSE(s.enabled("?LOC:Naar"));
  s.type("?LOC:Aantal", "5");
  s.press("?OK");
  EXPECT_EQ(run.result(), rt::ui::Response::Cancelled);
  // Five bolts at 2.50 off the stock account, onto the correction account.
  EXPECT_EQ(stored(), (std::vector<std::string>{"1:-5", "3000:-12.50", std::to_string(cost_account) + ":12.50"}));
}

TEST_P(MutationForm, ARefusalNamesItsFieldKeepsTheFormOpenAndStoresNothing) {
  const struct {
    const char* kind;  // as the drop list shows it
    const char* field;
    const char* typed;
    const char* text;
    const char* focus;
  } cases[] = {
      {"Afboeken", "?LOC:Aantal", "", "U bent verplicht een aantal op te geven.", "?LOC:Aantal"},
      {"Opboeken", "?LOC:Naar", "9", "U bent verplicht een magazijn op te geven.", "?LOC:Naar"},
      {"Locatie wijzigen", "?LOC:Locatie", "", "U bent verplicht een magazijnlocatie op te geven.", "?LOC:Locatie"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    rt::ui::testing::Driver driver;
    auto run = open(driver);
    Screen s = run.screen();
    s.choose("?LOC:Mutatie", c.kind);
    if (std::string(c.field) == "?LOC:Naar") s.type("?LOC:Aantal", "2");
    s.type(c.field, c.typed);
    // A warehouse that is not there opens the list of warehouses; closed, the number stays.
    if (Screen list = run.screen(); list.caption() == "Selecteer een magazijn") {
      list.close();
      s = run.screen();
      EXPECT_EQ(s.focus(), c.field);
    }
    s.press("?OK");
    Screen box = run.screen();
    ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(box.message().text, c.text);
    box.answer(rt::MessageAnswer::Ok);
    Screen again = run.screen();
    EXPECT_EQ(again.caption(), "Muteren voorraad");
    EXPECT_EQ(again.focus(), c.focus);
    again.press("?Annuleren");
    EXPECT_EQ(run.result(), rt::ui::Response::Cancelled);
    EXPECT_EQ(stored(), std::vector<std::string>{});
  }
}

// Each number's magnifier opens its list to choose from; the row chosen stands in the entry,
// and a cancelled list leaves the entry as it was.
TEST_P(MutationForm, TheMagnifiersChooseWarehousesJournalAndAccountsFromTheirLists) {
  const struct {
    const char* kind;  // the mutation that lets the entry be used
    const char* tab;
    const char* entry;
    const char* caption;
  } cases[] = {
      {"Overboeken", "&Algemeen", "?LOC:Van", "Selecteer een magazijn"},
      {"Overboeken", "&Algemeen", "?LOC:Naar", "Selecteer een magazijn"},
      {"Afboeken", "&Financieel", "?LOC:Dagboek", "Selecteer een dagboek"},
      {"Afboeken", "&Financieel", "?LOC:RekeningVan", "Selecteer een grootboekrekening"},
      {"Afboeken", "&Financieel", "?LOC:RekeningNaar", "Selecteer een grootboekrekening"},
  };
  const auto number = [](std::string text) {
    text.erase(0, text.find_first_not_of(" 0"));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    rt::ui::testing::Driver driver;
    auto run = open(driver);
    Screen s = run.screen();
    s.choose("?LOC:Mutatie", c.kind);
    s = run.screen();
    const std::string before = s.value(c.entry);
    s.press(std::string(c.entry) + "Zoek");
    Screen list = run.screen();
    ASSERT_EQ(list.caption(), c.caption);
    list.close();
    s = run.screen();
    EXPECT_EQ(s.value(c.entry), before);

    s.press(std::string(c.entry) + "Zoek");
    list = run.screen();
    const auto rows = list.rows("?Browse");
    ASSERT_FALSE(rows.empty());
    // The number is the first cell with a text (the accounts' and journals' lists lead with an icon).
    const auto& last = rows.back();
    const auto cell = std::find_if(last.begin(), last.end(), [](const std::string& t) { return !t.empty(); });
    ASSERT_NE(cell, last.end());
    const std::string chosen = number(*cell);
    list.select_row("?Browse", static_cast<int>(rows.size()) - 1);
    list.press("?Selecteren");
    s = run.screen();
    EXPECT_EQ(s.caption(), "Muteren voorraad");
    EXPECT_EQ(number(s.value(c.entry)), chosen);
    EXPECT_EQ(s.focus(), c.entry);
    s.press("?Annuleren");
    EXPECT_EQ(run.result(), rt::ui::Response::Cancelled);
  }
  EXPECT_EQ(stored(), std::vector<std::string>{});
}

TEST_P(MutationForm, AnAlternativeLocationIsWrittenAtOnceWhateverTheFormEndsIn) {
  GLO::VOORRAADSUBLOCATIES = 1;
  rt::ui::testing::Driver driver;
  auto run = open(driver);
  Screen s = run.screen();
  EXPECT_FALSE(s.hidden("?TabLocaties"));
  // The rows are entered in the list itself: two added, one changed, one deleted.
  for (const char* location : {"C-3", "C-4"}) {
    s.press("?SubLocatiesToevoegen");
    EXPECT_EQ(run.screen().caption(), "Muteren voorraad") << "no form of its own";
    const int row = static_cast<int>(s.rows("?SubLocaties").size()) - 1;
    s.edit_cell("?SubLocaties", row, 0, location);
  }
  ASSERT_EQ(s.rows("?SubLocaties").size(), 2u);
  s.open_row("?SubLocaties", 0);
  s.edit_cell("?SubLocaties", 0, 0, "D-7");
  s.select_row("?SubLocaties", 1);
  s.press("?SubLocatiesVerwijderen");
  Screen ask = run.screen();
  ASSERT_EQ(ask.kind(), rt::ui::WindowKind::Message);
  ask.answer(rt::MessageAnswer::Yes);
  s = run.screen();
  ASSERT_EQ(s.rows("?SubLocaties").size(), 1u);
  // The row left becomes the location the mutation sets, and the user goes on there; No
  // leaves the location and the tab as they were.
  s.choose_tab("?CurrentTab", "Alternatieve locaties");
  s.select_row("?SubLocaties", 0);
  for (const auto answer : {rt::MessageAnswer::No, rt::MessageAnswer::Yes}) {
    s.press("?MaakStandaard");
    ask = run.screen();
    ASSERT_EQ(ask.kind(), rt::ui::WindowKind::Message);
    ask.answer(answer);
    s = run.screen();
    const bool yes = answer == rt::MessageAnswer::Yes;
    EXPECT_EQ(rt::stripped(s.value("?LOC:Locatie")), yes ? "D-7" : "");
    EXPECT_EQ(s.value("?CurrentTab"), yes ? "0" : "1");
    EXPECT_EQ(s.focus() == "?LOC:Locatie", yes);
  }
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), rt::ui::Response::Cancelled);
  ASSERT_EQ(Access::VOORRAADSUB->open(), rt::Severity::Benign);
  std::vector<std::string> kept;
  Access::VOORRAADSUB->set(&VRL.ArtikelKey);
  while (Access::VOORRAADSUB->try_next() == Status::Ok)
    kept.push_back(std::string(VRL.ARTIKEL.str()).substr(0, std::string_view(bolts).size()) + "|" + std::to_string(VRL.MAGAZIJN.value()) +
                   "|" + std::string(VRL.LOCATIE.str()).substr(0, 3));
  Access::VOORRAADSUB->close();
  EXPECT_EQ(kept, std::vector<std::string>{std::string(bolts) + "|1|D-7"});
  EXPECT_EQ(stored(), std::vector<std::string>{});
}

TEST_P(MutationForm, AUserWhoMayOnlyMoveTheLocationSeesNothingElse) {
  GLO::USERBEVOEGDHEID[403] = 1;
  rt::ui::testing::Driver driver;
  auto run = open(driver);
  Screen s = run.screen();
  EXPECT_EQ(s.value("?LOC:Mutatie"), "L");
  for (const char* control : {"?LOC:Mutatie", "?LOC:Aantal", "?LOC:Van", "?LOC:Beginvoorraad", "?TabFinancieel"})
    EXPECT_FALSE(s.enabled(control)) << control;
  EXPECT_TRUE(s.enabled("?LOC:Locatie"));
  s.type("?LOC:Locatie", "D-1");
  s.press("?OK");
  EXPECT_EQ(run.result(), rt::ui::Response::Cancelled);
  ASSERT_EQ(Access::VOORRAAD->open(), rt::Severity::Benign);
  VRD.clear();
  VRD.ARTIKEL = bolts;
  VRD.MAGAZIJN = 1;
  ASSERT_EQ(Access::VOORRAAD->try_fetch(VRD.ArtikelKey), Status::Ok);
  EXPECT_EQ(std::string(VRD.LOCATIE.str()).substr(0, 3), "D-1");
  Access::VOORRAAD->close();
  EXPECT_EQ(stored(), std::vector<std::string>{});
}

TEST_P(MutationForm, TheBrowseShowsTheStockAfterMutationsMadeFromIt) {
  rt::ui::testing::Driver driver;
  auto run = browse(driver);
  Screen s = run.screen();
  ASSERT_EQ(s.caption(), "Technische voorraad");
  ASSERT_GE(bolts_row(s), 0);
  EXPECT_EQ(bolts_stock(s), "");  // none: blank
  const struct {
    const char* kind;
    const char* to;
    const char* quantity;
    const char* shown;
  } steps[] = {{"Opboeken", "", "10", "10"}, {"Overboeken", "2", "4", "6"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.kind);
    s.select_row("?Browse", bolts_row(s));
    s.press("?Wijzigen");
    Screen form = run.screen();
    ASSERT_EQ(form.caption(), "Muteren voorraad");
    form.choose("?LOC:Mutatie", step.kind);
    if (*step.to != 0) form.type("?LOC:Naar", step.to);
    form.type("?LOC:Aantal", step.quantity);
    form.press("?OK");
    s = run.screen();
    ASSERT_EQ(s.caption(), "Technische voorraad");
    EXPECT_EQ(bolts_stock(s), step.shown);
  }
  // Enter in the search field searches, and opens no form on the selected row.
  s.type("?LOC:Zoekstring", bolts);
  s.key("?LOC:Zoekstring", rt::ui::plain(rt::ui::KeyCode::Enter));
  s = run.screen();
  EXPECT_EQ(s.caption(), "Technische voorraad");
  EXPECT_EQ(bolts_stock(s), "6");
  s.close();
  run.result();
}

// "Afdrukken" opens the stock list's options on the list's warehouse and group for a user with
// the printing right, and is off without it.
TEST_P(MutationForm, AfdrukkenOpensTheStockListForAUserWithThePrintingRight) {
  auto called = std::make_shared<std::vector<std::string>>();
  ovbase::set_procedure_finder([called](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "PresetVoorraad") return {};
    return [called](const std::vector<std::string>& a) {
      called->push_back("PresetVoorraad " + a.at(0) + "|" + a.at(1) + "|" + a.at(2));
    };
  });
  for (const std::uint8_t refused : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(refused));
    GLO::USERBEVOEGDHEID[402] = refused;
    rt::ui::testing::Driver driver;
    auto run = browse(driver);
    Screen s = run.screen();
    ASSERT_GE(bolts_row(s), 0);
    s.select_row("?Browse", bolts_row(s));
    EXPECT_FALSE(s.hidden("?VoorraadAfdrukken"));
    EXPECT_EQ(s.enabled("?VoorraadAfdrukken"), refused == 0);
    if (refused == 0) s.press("?VoorraadAfdrukken");
    // F5, which the tip promises, does the same and nothing without the right.
    s = run.screen();
    s.key(rt::ui::plain(rt::ui::KeyCode::F5));
    s = run.screen();
    s.close();
    run.result();
  }
  GLO::USERBEVOEGDHEID[402] = 0;
  EXPECT_EQ(*called, (std::vector<std::string>{"PresetVoorraad 1||0", "PresetVoorraad 1||0"}));
}

TEST_P(MutationForm, WithoutTheChangingRightTheBrowseOpensNoForm) {
  GLO::USERBEVOEGDHEID[414] = 1;
  rt::ui::testing::Driver driver;
  auto run = browse(driver);
  Screen s = run.screen();
  ASSERT_GE(bolts_row(s), 0);
  s.select_row("?Browse", bolts_row(s));
  EXPECT_FALSE(s.enabled("?Wijzigen"));
  // The windows that are not there yet stay off.
  for (const char* button : {"?Importeren", "?Artikelkaart", "?VoorraadAfdrukken"}) EXPECT_FALSE(s.enabled(button)) << button;
  s.open_row("?Browse", bolts_row(s));
  s = run.screen();
  EXPECT_EQ(s.caption(), "Technische voorraad");
  s.close();
  run.result();
  EXPECT_EQ(stored(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Drivers, MutationForm, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::testing
