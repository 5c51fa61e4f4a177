// The sales order list as a person meets it through the headless driver: which orders each tab
// shows for each start mode and filter, also for a user held to his own orders; the icons,
// tooltips and names of a row; the button rule and right 251; the form's hand-over (reopen, then
// process) with a stand-in form; and the pick lists of a selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/settings.h"
#include "ovtrade/orders/order_list.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/orders/tests/list_test_support.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/driver.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/report/print_job.h"

namespace ovtrade::orders::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;
using Numbers = std::vector<std::string>;
using ovtrade::testing::strip;

constexpr int col_status = 0, col_flag = 1, col_note = 2, col_kind = 3, col_number = 4, col_customer = 7, col_name = 8,
              col_search_name = 9, col_region = 12;
constexpr std::int32_t jansen = 1001, pietersen = 1002, passant = 1999, supplier = 2001;

struct ListOrder {
  std::int32_t number;
  std::uint8_t status;
  std::int32_t customer = jansen;
  rt::DateNum date = 0;  // 0: today
  rt::DateNum delivery = 0;
  const char* region = "AB";
  int closed = 0, blocked = 0, marker = 0;
  std::int32_t address = 0;
};

rt::DateNum today() { return rt::today(); }

class OrderListTest : public ovtrade::testing::TradeTest, protected CallLog {
protected:

  void SetUp() override {
    TradeTest::SetUp();
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      const std::string n(name);
      if (n == "UpdateVerkoopOrder" && form_)
        return [this](const std::vector<std::string>& a) {
          note("form " + std::to_string(GLOBALREQUEST) + " " + std::to_string(VKO.NUMMER.value()) + " " + a.at(0));
          GLOBALREQUEST = 0;
          GLOBALRESPONSE = 1;
          form_();
        };
      if (n == "BrowsePrijslijst" && quick_)
        return [this](const std::vector<std::string>& a) {
          note("BrowsePrijslijst " + a.at(1) + " " + a.at(2));
          return rt::ui::Result::of_long(quick_());
        };
      if (n == "PresetVerkoopOrder" || n == "CopyVerkoopOrder" || n == "PresetLopendeOrders" ||
          (n == "ReportPaklijst" && report_))
        return [this, n](const std::vector<std::string>& a) {
          std::string line = n;
          for (const std::string& s : a) line += " " + s;
          if (n == "ReportPaklijst") line += " #" + std::to_string(VKO.NUMMER.value()) + printer_of_report();
          note(line);
          if (n != "ReportPaklijst") return rt::ui::Result();
          report_();
          return rt::ui::Result::of_byte(report_answer_);
        };
      return {};
    });
    GLO::BOEKINGSDATUM = today();
  }
  // The customers, a supplier, two regions and the one-time debtor, on the store the test
  // runs on.
  static void world() {
    Ovlogic::PUTBASISVAR(1, "Eenmaligedebiteur", std::to_string(passant));
    put(Access::VALUTA, [] { VAL.CODE = "EUR"; });
    put(Access::BETALINGSCONDITIE, [] {
      BTC.CODE = 1;
      BTC.BETAALWIJZE = "R";
    });
    for (auto [number, kind, name, stop] : {std::tuple{jansen, "D", "Jansen", 0}, std::tuple{pietersen, "D", "Pietersen", 1},
                                            std::tuple{passant, "D", "Passant", 0}, std::tuple{supplier, "C", "Leverancier", 0}})
      put(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = kind;
        REL.NAAM = name;
        REL.ZOEKNAAM = rt::upper(name);
        REL.LEVERINGSSTOP = stop;
      });
    for (auto [code, name] : {std::pair{"AB", "Noord"}, std::pair{"CD", "Zuid"}})
      put(Access::RAYON, [&] {
        RAY.CODE = code;
        RAY.NAAM = name;
      });
  }

  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    GLO::USERBEVOEGDHEID[251] = 0;
    GLO::ALLEENEIGENORDERSFACTUREN = 0;
    GLO::WEBSYNCINDIRECT = 0;
    GLO::USER = "JAN";
    GLO::LEGENDA[3][2] = "";
    GLO::BOEKINGSDATUM = 0;
    ovtest::program_settings().remove("BrowseVerkoopOrder", "SortHeader_1");
    TradeTest::TearDown();
  }

  static void orders(std::initializer_list<ListOrder> list) {
    for (const ListOrder& o : list)
      put(Access::VERKOOPORDER, [&] {
        VKO.NUMMER = o.number;
        VKO.STATUS = o.status;
        VKO.RELATIE = o.customer;
        VKO.VALUTA = "EUR";
        VKO.BETALINGSCONDITIE = 1;
        VKO.DATUM = o.date != 0 ? o.date : today();
        VKO.LEVERDATUM = o.delivery;
        VKO.RAYON = o.region;
        VKO.SLUITEN = o.closed;
        VKO.BLOKKADE = o.blocked;
        VKO.MARKER = o.marker;
        VKO.AFLEVERADRES = o.address;
      });
  }

  // Quotes 1 (closed) and 2, web 3 and portal 4, orders 5 (delivery due), 6 (region CD, no
  // date) and 7 (delivery today), backorders 8 (due) and 9 (Pietersen), done 10 (last year)
  // and 11 (this year).
  static void seed_orders() {
    world();
    const int year = rt::year_of(today());
    orders({{.number = 1, .status = 0, .closed = 1}, {2, 0}, {3, 2}, {4, 3}, {.number = 5, .status = 4, .delivery = today() - 3}, {.number = 6, .status = 4, .region = "CD"},
            {.number = 7, .status = 4, .delivery = today()}, {.number = 8, .status = 5, .delivery = today() - 1}, {.number = 9, .status = 5, .customer = pietersen, .region = "CD"},
            {.number = 10, .status = 9, .date = rt::make_date(year - 1, 6, 1)}, {.number = 11, .status = 9, .date = rt::make_date(year, 1, 2)}});
  }

  rt::ui::testing::Run<int> list(std::string start, int request = 0) {
    return driver_->start("BrowseVerkoopOrder", [start, request] {
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      BrowseVerkoopOrder(start);
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  static Numbers numbers(const Screen& s) {
    Numbers out;
    for (const auto& r : s.rows("?Browse")) out.push_back(strip(r[col_number]));
    return out;
  }
  static bool tab_hidden(const Screen& s, std::string_view text) {
    const rt::ui::ControlId sheet = s.control("?CurrentTab").id;
    for (const rt::ui::Control& c : s.snapshot()->controls)
      if (c.parent == sheet && c.text == text) return c.hidden;
    ADD_FAILURE() << "no tab " << text;
    return false;
  }


  // Each start mode and filter, on the store the test runs on.
  void tabs_and_filters() {
    seed_orders();
    struct Case {
      std::string start;
      bool own = false;
      std::function<void(Screen&)> act;
      std::string tab;
      Numbers rows;
    };
    const auto choose = [](const char* tab) { return [tab](Screen& s) { s.choose_tab("?CurrentTab", tab); }; };
    const std::vector<Case> cases = {
        {"", false, {}, "2", {"7", "6", "5"}},
        {"O", false, {}, "0", {"2"}},
        {"O", false, [](Screen& s) { s.check("?LOC:Sluiten", true); }, "0", {"2", "1"}},
        {"B2B", false, {}, "1", {"3", "4"}},
        {"", false, choose("Backorders"), "3", {"9", "8"}},
        {"", false, choose("Historie"), "4", {"11", "10"}},
        // The year box ticked while it holds no year: last calendar year.
        {"", false, [choose](Screen& s) { choose("Historie")(s); s.check("?LOC:FilterJaar", true); }, "4", {"10"}},
        // Delivery due up to yesterday; an order without a delivery date never.
        {"D", false, {}, "5", {"5", "8"}},
        {"", false, choose("Leverdatum"), "5", {"7"}},
        {"1001", false, {}, "6", {"2", "3", "4", "5", "6", "7", "8"}},
        {"1001", false, [](Screen& s) { s.check("?LOC:Historie", true); }, "6",
         {"1", "2", "3", "4", "5", "6", "7", "8", "10", "11"}},
        // A creditor's number or no number at all: the orders.
        {"2001", false, {}, "2", {"7", "6", "5"}},
        {"12x", false, {}, "2", {"7", "6", "5"}},
        // The user's region, from the first two letters of his code.
        // Without a region of his own, the region of the order that was highlighted.
        {"", false, choose("Rayon/verkoper"), "7", {"2", "3", "4", "5", "7", "8"}},
        {"", true, {}, "2", {"7", "5"}},
        {"", true, choose("Backorders"), "3", {"8"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE("start \"" + c.start + "\"" + (c.own ? " own orders" : "") + " on " + c.tab);
      GLO::ALLEENEIGENORDERSFACTUREN = c.own ? 1 : 0;
      GLO::USER = c.own ? "ABJAN" : "CDJAN";
      auto run = list(c.start);
      Screen s = run.screen();
      if (c.act) c.act(s);
      EXPECT_EQ(s.value("?CurrentTab"), c.tab);
      EXPECT_EQ(numbers(s), c.rows);
      s.close();
      run.result();
    }
    GLO::USER = "JAN";
  }

  // The printer a pick list goes to, where the run made one current.
  static std::string printer_of_report() {
    const std::string& printer = rt::report::current_printer();
    return printer.empty() ? std::string() : " @" + printer;
  }

  void joined_header_sorts();
  void region_tab_pages();

  std::function<void()> form_, report_;
  std::function<std::int32_t()> quick_;
  std::uint8_t report_answer_ = 1;  // 0: the user cancelled the print
};

TEST_F(OrderListTest, EachTabShowsItsOrdersForEachStartModeAndFilter) { tabs_and_filters(); }

TEST_F(OrderListTest, EachTabShowsItsOrdersForEachStartModeAndFilterOnTheDataServer) {
  if (!use_data_server()) return;
  tabs_and_filters();
}

TEST_F(OrderListTest, TheWebTabShowsWithASyncSwitchOrTheOrderIndicatorAndACustomersListOnlyHisTab) {
  seed_orders();
  auto run = list("");
  Screen s = run.screen();
  EXPECT_TRUE(tab_hidden(s, "Weborders"));
  EXPECT_FALSE(tab_hidden(s, "Klant"));
  s.close();
  run.result();

  GLO::WEBSYNCINDIRECT = 1;
  run = list("");
  s = run.screen();
  EXPECT_FALSE(tab_hidden(s, "Web-/online orders"));
  s.close();
  run.result();

  run = list("1001");
  s = run.screen();
  for (const char* tab : {"Offertes", "Web-/online orders", "Orders", "Backorders", "Historie", "Leverdatum", "Rayon/verkoper"})
    EXPECT_TRUE(tab_hidden(s, tab)) << tab;
  EXPECT_EQ(strip(s.text("?LOC:RelatieNaam")), "Jansen");
  s.close();
  run.result();
}

TEST_F(OrderListTest, ARowShowsItsStatusFlagNoteKindAndTheOneTimeDebtorsAddress) {
  world();
  GLO::LEGENDA[3][2] = "Spoed";
  put(Access::AFLEVERADRES, [] {
    AFL.RELATIE = passant;
    AFL.NUMMER = 1;
    AFL.NAAM = "Camping De Duinen";
  });
  put(Access::MEMOSYSTEEM, [] {
    MMS.CODE = "VKO";
    MMS.ID = 23;
    MMS.MEMO = "Bellen voor levering, de poort is op maandag en dinsdag gesloten";
  });
  orders({{.number = 20, .status = 4, .customer = passant, .address = 1},
          {.number = 21, .status = 4, .customer = passant, .address = 7},
          {.number = 22, .status = 4, .closed = 1, .blocked = 1},
          {.number = 23, .status = 4, .blocked = 1, .marker = 2},
          {.number = 24, .status = 9, .date = today()}});
  auto run = list("1001");
  Screen s = run.screen();
  s.check("?LOC:Historie", true);
  const rt::ui::ListData l = s.list("?Browse");
  ASSERT_EQ(numbers(s), (Numbers{"22", "23", "24"}));
  // Closed before blocked; the flag with its legend; the note's first 40 characters.
  EXPECT_EQ(l.icons.at(static_cast<std::size_t>(l.rows[0].cells[col_status].icon - 1)), "~Icons\\cross.ico");
  EXPECT_EQ(l.rows[0].cells[col_status].tooltip, "Gesloten");
  EXPECT_EQ(l.rows[1].cells[col_status].tooltip, "Geblokkeerd");
  EXPECT_EQ(l.icons.at(static_cast<std::size_t>(l.rows[1].cells[col_flag].icon - 1)), "~Icons\\flag_blue.ico");
  EXPECT_EQ(l.rows[1].cells[col_flag].tooltip, "Spoed");
  EXPECT_EQ(l.icons.at(static_cast<std::size_t>(l.rows[1].cells[col_note].icon - 1)), "~Icons\\note.ico");
  EXPECT_EQ(l.rows[1].cells[col_note].tooltip, "Bellen voor levering, de poort is op maa");
  EXPECT_EQ(l.rows[0].cells[col_note].icon, 0);
  EXPECT_EQ(l.icons.at(static_cast<std::size_t>(l.rows[2].cells[col_status].icon - 1)), "~Icons\\tick.ico");
  EXPECT_EQ(l.rows[2].cells[col_status].tooltip, "Verwerkt");
  // The kind shows on the customer's tab; the even rows are banded.
  EXPECT_EQ(l.columns[col_kind].width, 46);
  EXPECT_EQ(strip(l.rows[0].cells[col_kind].text), "Order");
  EXPECT_EQ(l.rows[1].cells[col_number].colours.background, 16247003);
  EXPECT_EQ(l.rows[0].cells[col_number].colours.background, rt::ui::no_colour);
  s.close();
  run.result();

  // The one-time debtor's orders by their delivery address, empty brackets where it is gone.
  run = list("");
  s = run.screen();
  const auto rows = s.rows("?Browse");
  ASSERT_EQ(numbers(s), (Numbers{"23", "22", "21", "20"}));
  EXPECT_EQ(strip(rows[2][col_name]), "Passant ()");
  EXPECT_EQ(strip(rows[3][col_name]), "Passant (Camping De Duinen)");
  EXPECT_EQ(strip(rows[1][col_name]), "Jansen");
  EXPECT_EQ(s.list("?Browse").columns[col_kind].width, 0);
  s.close();
  run.result();
}

TEST_F(OrderListTest, TheButtonsFollowTheTabTheRowAndRight251) {
  seed_orders();
  auto run = list("");
  Screen s = run.screen();
  EXPECT_TRUE(s.enabled("?Toevoegen"));
  EXPECT_TRUE(s.enabled("?Snel") == false);  // the price list is not there
  EXPECT_TRUE(s.enabled("?Copy"));
  // F5 prints the running orders of the tab.
  s.key(rt::ui::plain(rt::ui::KeyCode::F5));
  s = run.screen();
  EXPECT_EQ(calls(), std::vector<std::string>{"PresetLopendeOrders 4 0 0  " + std::to_string(today()) + " 0"});
  s.choose_tab("?CurrentTab", "Historie");
  s.select_row("?Browse", 0);
  EXPECT_FALSE(s.enabled("?Wijzigen"));
  EXPECT_FALSE(s.enabled("?Verwijderen"));
  EXPECT_TRUE(s.enabled("?Raadplegen"));
  EXPECT_FALSE(s.enabled("?Toevoegen"));
  EXPECT_TRUE(s.hidden("?Button:Afdrukken"));
  EXPECT_EQ(s.list("?Browse").columns[col_status].width, 0);
  // An empty tab: nothing to copy, note or print.
  s.choose_tab("?CurrentTab", "Leverdatum");
  s.type("?LOC:Datum", rt::format_date("@d6-", today() + 30));
  EXPECT_TRUE(numbers(s).empty());
  for (const char* b : {"?Copy", "?Button:Memo", "?Button:Afdrukken", "?Button:Paklijsten"}) EXPECT_FALSE(s.enabled(b)) << b;
  EXPECT_TRUE(s.enabled("?Toevoegen"));
  s.close();
  run.result();

  run = list("B2B");
  s = run.screen();
  EXPECT_FALSE(s.enabled("?Toevoegen"));
  EXPECT_FALSE(s.enabled("?Snel"));
  EXPECT_TRUE(s.hidden("?Button:Afdrukken"));
  s.close();
  run.result();

  GLO::USERBEVOEGDHEID[251] = 1;
  run = list("");
  s = run.screen();
  for (const char* b : {"?Toevoegen", "?Wijzigen", "?Verwijderen", "?Copy"}) EXPECT_FALSE(s.enabled(b)) << b;
  EXPECT_TRUE(s.enabled("?Raadplegen"));
  EXPECT_TRUE(s.enabled("?Button:Memo"));
  s.close();
  run.result();
}

// A new document starts empty whatever the list read before, with what its tab gives it.
TEST_F(OrderListTest, ANewDocumentTakesItsTabsValuesAndNothingOfTheOrderReadBefore) {
  seed_orders();
  std::vector<std::string> seen;
  form_ = [&seen] {
    seen.push_back(std::to_string(VKO.STATUS.value()) + " " + std::to_string(VKO.RELATIE.value()) + " " +
                   std::string(rt::rtrim(VKO.RAYON.str())));
  };
  auto run = list("");
  Screen s = run.screen();
  s.select_row("?Browse", 0);
  s.press("?Raadplegen");
  s.press("?Toevoegen");
  s.close();
  run.result();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0], "4 0 ");
  EXPECT_EQ(seen[1], "4 0 ");
}

TEST_F(OrderListTest, TheFormsHandOverReopensOrdersThenProcessesTheLastOne) {
  seed_orders();
  // The quote becomes an order and is reopened for change, that one asks for order 10 (done),
  // which is reopened to view and asks for processing.
  int step = 0;
  form_ = [&step] {
    switch (step++) {
      case 0:
        VKO.STATUS = 4;
        EXPECT_EQ(Access::VERKOOPORDER->try_update(), rt::data::Status::Ok);
        GLO::STARTCHANGE = VKO.NUMMER.value();
        break;
      case 1: GLO::STARTCHANGE = 10; break;
      default:
        GLO::STARTPROCESS = 1;
        GLO::GEWICHT = ovtrade::testing::dec("12");
        break;
    }
  };
  auto run = list("O");
  Screen s = run.screen();
  s.select_row("?Browse", 0);
  s.press("?Wijzigen");
  EXPECT_EQ(s.value("?CurrentTab"), "2");
  EXPECT_EQ(numbers(s), (Numbers{"7", "6", "5", "2"}));
  s.close();
  run.result();
  EXPECT_EQ(calls(), (std::vector<std::string>{"form 2 2 0", "form 2 2 0", "form 6 10 0", "PresetVerkoopOrder 10"}));
}

TEST_F(OrderListTest, PickListsPrintTheSelectionButBlockedOrdersAndDeliveryStops) {
  world();
  const rt::DateNum due = today() - 1;
  orders({{.number = 30, .status = 4, .delivery = due}, {.number = 31, .status = 4, .delivery = due, .blocked = 1}, {.number = 32, .status = 5, .customer = pietersen, .delivery = due},
          {.number = 33, .status = 5, .delivery = due}});
  // Meanwhile someone changes the order that prints: the flag's write keeps his change.
  report_ = [] {
    if (VKO.NUMMER.value() != 33) return;
    const auto kept = std::unique_ptr<rt::Record>(VKO.clone());
    VKO.OPMERKING = "Bijgewerkt";
    EXPECT_EQ(Access::VERKOOPORDER->try_update(), rt::data::Status::Ok);
    VKO.copy_from(*kept);
  };
  auto run = list("D");
  Screen s = run.screen();
  s.press("?Button:Paklijsten");
  Screen ask = run.screen();
  EXPECT_EQ(ask.message().text, "Weet u zeker dat u alle paklijsten van de huidige selectie wilt afdrukken?");
  ask.answer(MessageAnswer::No);
  EXPECT_TRUE(calls().empty());
  s.press("?Button:Paklijsten");
  run.screen().answer(MessageAnswer::Yes);
  s = run.screen();
  s.close();
  run.result();
  EXPECT_EQ(calls(), (std::vector<std::string>{"ReportPaklijst 1 R 0 0 0 P #30", "ReportPaklijst 1 R 0 0 0 P #33"}));
  const rt::OpenGuard open(*Access::VERKOOPORDER);
  for (auto [number, printed] : {std::pair{30, 8}, std::pair{31, 0}, std::pair{32, 0}, std::pair{33, 8}}) {
    VKO.NUMMER = number;
    ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), rt::data::Status::Ok);
    EXPECT_EQ(VKO.AFGEDRUKT.value(), printed) << number;
    if (number == 33) {
      EXPECT_EQ(std::string(rt::rtrim(VKO.OPMERKING.str())), "Bijgewerkt");
    }
  }
}

// The joined columns sort by the customer's or the region's name, each one's orders the newest
// first, and the other way round on a second click.
void OrderListTest::joined_header_sorts() {
  world();
  const rt::DateNum day = today() - 400;
  orders({{.number = 40, .status = 9, .date = day}, {.number = 41, .status = 9, .customer = pietersen, .date = day, .region = "CD"},
          {.number = 42, .status = 9, .customer = passant, .date = day}, {.number = 43, .status = 9, .date = day, .region = "CD"},
          // An open order among them, which no sort of the history may show.
          {.number = 44, .status = 4, .date = day}});
  struct Case {
    int column, clicks;
    Numbers rows;
  };
  for (const Case& c : {Case{col_name, 1, {"43", "40", "42", "41"}}, Case{col_name, 2, {"41", "42", "40", "43"}},
                        Case{col_search_name, 1, {"43", "40", "42", "41"}}, Case{col_region, 1, {"42", "40", "43", "41"}},
                        Case{col_region, 2, {"41", "43", "40", "42"}},
                        // The number, through a key of its own after the status.
                        Case{col_number, 1, {"40", "41", "42", "43"}}, Case{col_number, 2, {"43", "42", "41", "40"}}}) {
    SCOPED_TRACE(std::to_string(c.column) + " x" + std::to_string(c.clicks));
    auto run = list("");
    Screen s = run.screen();
    s.choose_tab("?CurrentTab", "Historie");
    for (int i = 0; i < c.clicks; ++i) s.header_click("?Browse", c.column);
    EXPECT_EQ(numbers(s), c.rows);
    s.close();
    run.result();
    ovtest::program_settings().remove("BrowseVerkoopOrder", "SortHeader_1");
  }
}

TEST_F(OrderListTest, TheJoinedColumnsSortByTheirNames) { joined_header_sorts(); }

TEST_F(OrderListTest, TheJoinedColumnsSortByTheirNamesOnTheDataServer) {
  if (!use_data_server()) return;
  joined_header_sorts();
}

// The region tab reads its open orders through the partial key of a region's open orders:
// the same rows in the same order as the region's key gives them (the region, then the row),
// a processed and a closed order left out, page after page; with "Historie tonen" every order
// of the region, through the region's key.
// Every table on `store`, the orders' table opened again on it as often as it was open.
void orders_on(const std::shared_ptr<rt::data::Store>& store) {
  int times = 0;
  for (; Access::VERKOOPORDER->opened(); ++times) Access::VERKOOPORDER->close();
  rt::data::set_store(rt::Storage::Local, store);
  rt::data::set_store(rt::Storage::Server, store);
  for (int i = 0; i < times; ++i) ASSERT_EQ(Access::VERKOOPORDER->open(), rt::Severity::Benign);
}

void OrderListTest::region_tab_pages() {
  world();
  // 21..40 stored in turn: the processed 21-26, the rest open (a quote 34, a backorder 36), 31
  // closed, the region CD's among them; the list opens on the newest open order, AB's 40.
  for (std::int32_t n = 21; n <= 40; ++n) {
    const std::uint8_t status = n <= 26 ? 9 : n == 34 ? 0 : n == 36 ? 5 : 4;
    orders({{.number = n, .status = status, .region = n % 5 == 2 ? "CD" : "AB", .closed = n == 31 ? 1 : 0}});
  }
  struct Case {
    bool history;
    Numbers rows;
  };
  for (const Case& c : {Case{false, {"28", "29", "30", "33", "34", "35", "36", "38", "39", "40"}},
                        Case{true, {"21", "23", "24", "25", "26", "28", "29", "30", "31", "33", "34", "35", "36", "38",
                                    "39", "40"}}}) {
    SCOPED_TRACE(c.history ? "every order" : "open orders");
    // Each read of the orders the tab asks is one of its own: the region fixed. A read under
    // the filter of the tab left (status 4) in the region key's order would walk every region
    // before the first order of that status.
    auto watched = std::make_shared<rt::data::testing::FailingStore>(store_);
    std::mutex reads_mutex;
    bool on_region_tab = false;
    int unfixed = 0, fixed_reads = 0;
    const int region_field = VKO.RAYON.number() - 1;
    watched->watch_reads([&](const rt::TableDef& def, const rt::data::ReadSpec& spec) {
      if (def.label() != "VERKOOPORDER" || spec.key == nullptr || spec.key->name != "RayonKey") return;
      const std::lock_guard lock(reads_mutex);
      if (!on_region_tab) return;
      const bool fixed = std::any_of(spec.conditions.begin(), spec.conditions.end(), [&](const rt::data::Condition& k) {
        return k.table == 0 && k.field == region_field && k.op == rt::data::Condition::Op::Eq;
      });
      ++(fixed ? fixed_reads : unfixed);
    });
    orders_on(watched);
    auto run = list("");
    Screen s = run.screen();
    {
      const std::lock_guard lock(reads_mutex);
      on_region_tab = true;
    }
    s.choose_tab("?CurrentTab", "Rayon/verkoper");
    if (c.history) s.check("?LOC:Historie2", true);
    s.resize_list("?Browse", 3);
    // Page by page, each row once in the order shown.
    Numbers shown;
    for (int page = 0; page < 10; ++page) {
      for (const std::string& n : numbers(s))
        if (std::find(shown.begin(), shown.end(), n) == shown.end()) shown.push_back(n);
      s.scroll("?Browse", rt::ui::EventKind::PageDown);
    }
    EXPECT_EQ(shown, c.rows);
    s.close();
    run.result();
    orders_on(store_);
    EXPECT_EQ(unfixed, 0);
    EXPECT_GT(fixed_reads, 0);
  }
}

TEST_F(OrderListTest, TheRegionTabShowsItsOpenOrdersOrEveryOrderInTheRegionsOrder) { region_tab_pages(); }

TEST_F(OrderListTest, TheRegionTabShowsItsOpenOrdersOrEveryOrderInTheRegionsOrderOnTheDataServer) {
  if (!use_data_server()) return;
  region_tab_pages();
}

// The run follows the list's header sort, not its tab's key, and prints on the workstation's
// pick-list printer, which is current only while it runs.
TEST_F(OrderListTest, PickListsFollowTheHeaderSortOnThePickListPrinter) {
  world();
  const std::filesystem::path ini = std::filesystem::path(::testing::TempDir()) / "paklijst_appset.ini";
  std::ofstream(ini) << "[AppSet]\nPaklijstprinter=Magazijn\n";
  CON::VOORKEUREN = ini.string();
  const rt::DateNum due = today() - 1;
  orders({{.number = 34, .status = 4, .customer = passant, .delivery = due},
          {.number = 35, .status = 5, .delivery = due},
          {.number = 36, .status = 4, .delivery = due}});
  report_ = [] {};
  auto run = list("D");
  Screen s = run.screen();
  EXPECT_EQ(numbers(s), (Numbers{"36", "34", "35"}));
  s.header_click("?Browse", col_customer);
  EXPECT_EQ(numbers(s), (Numbers{"35", "36", "34"}));
  s.press("?Button:Paklijsten");
  run.screen().answer(MessageAnswer::Yes);
  s = run.screen();
  s.close();
  run.result();
  CON::VOORKEUREN = "";
  EXPECT_EQ(calls(), (std::vector<std::string>{"ReportPaklijst 1 R 0 0 0 P #35 @Magazijn",
                                               "ReportPaklijst 1 R 0 0 0 P #36 @Magazijn",
                                               "ReportPaklijst 1 R 0 0 0 P #34 @Magazijn"}));
  EXPECT_TRUE(rt::report::current_printer().empty());
}

// "Snel": the price list's new order is where the list stands after it, off the first page.
TEST_F(OrderListTest, TheQuickOrderPutsTheListOnTheNewOrder) {
  world();
  for (std::int32_t number = 100; number < 120; ++number) orders({{.number = number, .status = 4}});
  quick_ = [] {
    put(Access::VERKOOPORDER, [] {
      VKO.NUMMER = 50;
      VKO.STATUS = 4;
      VKO.RELATIE = pietersen;
      VKO.DATUM = today();
    });
    return 50;
  };
  auto run = list("");
  Screen s = run.screen();
  ASSERT_TRUE(s.enabled("?Snel"));
  EXPECT_EQ(numbers(s).front(), "119");
  s.press("?Snel");
  const Numbers shown = numbers(s);
  ASSERT_GE(s.selected("?Browse"), 0);
  EXPECT_EQ(shown.at(static_cast<std::size_t>(s.selected("?Browse"))), "50");
  s.close();
  run.result();
  EXPECT_EQ(calls(), std::vector<std::string>{"BrowsePrijslijst D V"});
}

TEST_F(OrderListTest, ACancelledOrMissingPickListLeavesTheOrderUnflagged) {
  world();
  orders({{.number = 30, .status = 4, .delivery = today() - 1}});
  report_ = [] {};
  report_answer_ = 0;
  auto cancelled = list("D");
  cancelled.screen().press("?Button:Paklijsten");
  cancelled.screen().answer(MessageAnswer::Yes);
  cancelled.screen().close();
  cancelled.result();
  EXPECT_EQ(calls(), (std::vector<std::string>{"ReportPaklijst 1 R 0 0 0 P #30"}));
  report_ = nullptr;
  auto run = list("D");
  Screen s = run.screen();
  s.press("?Button:Paklijsten");
  run.screen().answer(MessageAnswer::Yes);
  run.screen().close();
  run.result();
  const rt::OpenGuard open(*Access::VERKOOPORDER);
  VKO.NUMMER = 30;
  ASSERT_EQ(Access::VERKOOPORDER->try_fetch(VKO.NummerKey), rt::data::Status::Ok);
  EXPECT_EQ(VKO.AFGEDRUKT.value(), 0);
}

}  // namespace
}  // namespace ovtrade::orders::testing

namespace ovtrade::orders::testing {
namespace {

// The list on each tab as the Qt front end draws it, offscreen; the pictures are kept beside
// the test program.
using OrderListScreens = ovcodes::testing::ScreensOn<OrderListTest>;

TEST_F(OrderListScreens, EachTab) {
  GLO::WEBSYNCINDIRECT = 1;
  GLO::LEGENDA[3][2] = "Spoed";
  seed_orders();
  put(Access::MEMOSYSTEEM, [] {
    MMS.CODE = "VKO";
    MMS.ID = 5;
    MMS.MEMO = "Bellen voor levering";
  });
  orders({{.number = 12, .status = 4, .delivery = today(), .blocked = 1, .marker = 2}});
  auto run = list("");
  Screen s = run.screen();
  const char* tabs[] = {"Offertes", "Web-/online orders", "Orders", "Backorders",
                        "Historie", "Leverdatum", "Klant",   "Rayon/verkoper"};
  int i = 0;
  for (const char* tab : tabs) {
    s.choose_tab("?CurrentTab", tab);
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_verkooporders_" + std::to_string(++i) + ".png")) << tab;
  }
  s.close();
  run.result();
}

}  // namespace
}  // namespace ovtrade::orders::testing
