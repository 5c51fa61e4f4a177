// The packing slips as a person meets them through the headless driver: the list's tabs and
// filters (year, own territory, customer, shipping method) on both stores, the one-time
// debtor's delivery name, its buttons and keys; the slip window's refusals, its shipments tab
// and carrier button; and the reference form, which carries the reference over to the order
// and the invoice of the slip's first line in one save, or stores nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/list_test_support.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovtrade/slips/slip_copy_print.h"
#include "ovtrade/slips/slip_list.h"
#include "ovtrade/slips/slip_window.h"
#include "ovtrade/tests/invoice_form_world.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/report/print_job.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"

namespace ovtrade::testing {
// Named, not anonymous: a batch of the unity build holds several test files.
namespace slips_screen_tests {

using ovtrade::orders::testing::CallLog;
using ovtrade::orders::testing::put;
using rt::MessageAnswer;
using rt::ui::testing::Screen;
using Numbers = std::vector<std::string>;

// Positions in a row of "?Browse": the first cell holds the slip number, the fifth the customer's
// name, where the one-time debtor also gets his delivery name in brackets.
constexpr int col_number = 0, col_name = 4;
// Customer numbers. Only the last is special: world() writes it to the setting
// "Eenmaligedebiteur", and that is what makes the list add a delivery name to his slips.
constexpr std::int32_t jansen = 1001, pietersen = 1002, passant = 1999;

// A slip as a test describes it; a designated initializer names just what differs. Left alone it
// is Jansen's, with shipping method 1 (no carrier), no delivery address and no parcels.
struct Slip {
  std::int32_t number;
  std::int32_t customer = jansen;
  // 0 stands for "no date given": slips() then writes 1 February 2026, inside the booking year
  // that SetUp sets.
  rt::DateNum date = 0;
  std::uint8_t shipping = 1;
  std::int32_t address = 0;
  std::int16_t parcels = 0;
};

class SlipScreens : public TradeTest, protected CallLog {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 10);
    // The lookup by name decides what a window can call. A name not handled here gets an empty
    // procedure, which a window takes as not being there; the carrier and cancellation buttons of
    // the slip window are tested on exactly that.
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      const std::string n(name);
      // The flag is read at each lookup, not at SetUp, so a test can take the carrier window away
      // between two openings of the slip window.
      if (n == "UpdateVerkoopPakbon" || n == "UpdateVerkoopPakbonReferentie" || n == "PresetKopiePakbon" ||
          n == "PresetPakbonnen" || (n == "ZendingAanmelden" && carrier_window_))
        return [this, n](const std::vector<std::string>& a) {
          // The numbers come from the global rows at the moment of the call, so the line shows
          // whether the caller had the slip, its customer and its shipping method fetched
          // together. "PresetKopiePakbon VKP11 REL1002 VZW2 11" is slip 11 with its own customer
          // and method; the last 11 is the argument passed.
          std::string line = n + " VKP" + std::to_string(VKP.NUMMER.value()) + " REL" + std::to_string(REL.NUMMER.value()) +
                             " VZW" + std::to_string(VZW.NUMMER.value());
          // The two forms take their task from GLOBALREQUEST instead of an argument, so it is
          // noted too: r6 when the list opens a slip to view it, r2 when "Referentie" asks for a
          // change.
          if (n == "UpdateVerkoopPakbon" || n == "UpdateVerkoopPakbonReferentie")
            line += " r" + std::to_string(GLOBALREQUEST);
          for (const std::string& s : a) line += " " + s;
          note(line);
          return rt::ui::Result();
        };
      // For the reports it is the printer that counts, read while the report is being called; the
      // window sets it for the job and it is gone afterwards. An empty argument still adds its
      // blank, hence the two blanks in "ReportPakbon 5 1 1  @Pakbonnen".
      if (n == "ReportPakbon" || n == "ReportPakbonEtiket")
        return [this, n](const std::vector<std::string>& a) {
          std::string line = n;
          for (const std::string& s : a) line += " " + s;
          note(line + " @" + rt::report::current_printer());
          return rt::ui::Result();
        };
      return {};
    });
  }
  // These globals outlive a test, so a right or filter left set would change the lists of the next
  // one. The finder goes first: it holds a pointer to this fixture.
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    GLO::USERBEVOEGDHEID[251] = 0;
    GLO::USERBEVOEGDHEID[257] = 0;
    GLO::ALLEENEIGENORDERSFACTUREN = 0;
    GLO::USER = "JAN";
    TradeTest::TearDown();
  }

  // The setting, customers and shipping methods that the slips refer to. Jansen and the one-time
  // debtor are in territory AB, Pietersen in CD; method 1 has no carrier, method 2 has carrier 3.
  static void world() {
    Ovlogic::PUTBASISVAR(1, "Eenmaligedebiteur", std::to_string(passant));
    for (auto [number, name, region] : {std::tuple{jansen, "Jansen", "AB"}, std::tuple{pietersen, "Pietersen", "CD"},
                                        std::tuple{passant, "Passant", "AB"}})
      put(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "D";
        REL.NAAM = name;
        REL.RAYON = region;
      });
    for (auto [number, name, carrier] : {std::tuple{1, "Afhalen", 0}, std::tuple{2, "Pakketdienst", 3}})
      put(Access::VERZENDWIJZE, [&] {
        VZW.NUMMER = number;
        VZW.OMSCHRIJVING = name;
        VZW.VERVOERDER = carrier;
      });
  }

  static void slips(std::initializer_list<Slip> list) {
    for (const Slip& p : list)
      put(Access::VERKOOPPAKBON, [&] {
        VKP.NUMMER = p.number;
        VKP.RELATIE = p.customer;
        VKP.DATUM = p.date != 0 ? p.date : rt::make_date(2026, 2, 1);
        VKP.VERZENDWIJZE = p.shipping;
        VKP.AFLEVERADRES = p.address;
        VKP.COLLI = p.parcels;
      });
  }

  // 10 (2025, Jansen), 11 (Pietersen, carrier), 12 (Jansen, carrier), 13 (the one-time debtor
  // at an address he does not have).
  static void seed() {
    world();
    // Each slip is there for a filter: 10 is the only one outside 2026, 11 the only one outside
    // territory AB, 11 and 12 share the carrier's method, and 13 points to address 7, for which no
    // row is written.
    slips({{.number = 10, .date = rt::make_date(2025, 12, 31)},
           {.number = 11, .customer = pietersen, .shipping = 2},
           {.number = 12, .shipping = 2},
           {.number = 13, .customer = passant, .address = 7}});
  }

  // Starts the real list under the driver. The caller closes the screen and then takes the result,
  // which waits for the list to end, before it starts another.
  rt::ui::testing::Run<int> list() {
    return driver_->start("BrowseVerkoopPakbon", [] {
      BrowseVerkoopPakbon();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The slip numbers of the rows now on screen, top to bottom. A list longer than its page gives
  // one page, which is why own_territory_pages() scrolls.
  static Numbers shown(const Screen& s) {
    Numbers out;
    for (const auto& r : s.rows("?Browse")) out.push_back(strip(r[col_number]));
    return out;
  }

  // Kept apart from the tests so that both stores run the same cases. The slips are written once;
  // between cases only the user, his restriction and the default of the year filter change.
  void tabs_and_filters() {
    seed();
    struct Case {
      const char* name;
      bool own_territory, year_default;
      // What the person does once the list is open; empty where the settings alone must give the
      // rows.
      std::function<void(Screen&)> act;
      Numbers rows;
    };
    // The year filter starts at the year of the booking date, 10 March 2026: ticking it drops slip
    // 10 of 31 December 2025, and typing 2025 leaves slip 10 alone.
    const std::vector<Case> cases = {
        {"everything, newest first", false, false, {}, {"13", "12", "11", "10"}},
        {"own territory", true, false, {}, {"13", "12", "10"}},
        {"own territory and the booking year", true, true, {}, {"13", "12"}},
        {"the year ticked by hand", false, false, [](Screen& s) { s.check("?LOC:JaarFilter", true); },
         {"13", "12", "11"}},
        {"the year ticked and another typed", false, false,
         [](Screen& s) {
           s.check("?LOC:JaarFilter", true);
           s.type("?LOC:Jaar", "2025");
         },
         {"10"}},
        {"the selected row's customer", false, false,
         [](Screen& s) {
           // Rows count from 0, so in 13, 12, 11, 10 row 1 is slip 12. The tab takes its customer,
           // Jansen, who also has slip 10.
           s.select_row("?Browse", 1);
           s.choose_tab("?CurrentTab", "Klant");
         },
         {"10", "12"}},
        {"the selected row's shipping method", false, false,
         [](Screen& s) {
           // Slip 12 again, now for its shipping method 2, which it shares with slip 11 of another
           // customer.
           s.select_row("?Browse", 1);
           s.choose_tab("?CurrentTab", "Verzendwijze");
         },
         {"11", "12"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Set in every case, also to off, so that nothing carries over from the case before. The
      // user ABJAN belongs to territory AB.
      GLO::ALLEENEIGENORDERSFACTUREN = c.own_territory ? 1 : 0;
      GLO::USER = c.own_territory ? "ABJAN" : "JAN";
      // Written before the list starts, because the first three cases expect their rows without
      // touching the screen.
      Ovlogic::PUTBASISVAR(1, "PresetBrowseJaarFilter", c.year_default ? "1" : "0");
      auto run = list();
      Screen s = run.screen();
      EXPECT_EQ(s.caption(), "Pakbonnen");
      // Calling an empty std::function throws, so a case without an action is skipped here.
      if (c.act) c.act(s);
      Numbers rows = shown(s);
      // On these two tabs only the set of slips is tested, not its order. Sorting as text is
      // enough, since all the numbers have two digits. The other cases keep the order of the
      // screen and so test "newest first" as well. The std::string makes this a comparison of
      // text, not of pointers.
      if (c.name == std::string("the selected row's customer") || c.name == std::string("the selected row's shipping method"))
        std::sort(rows.begin(), rows.end());
      EXPECT_EQ(rows, c.rows);
      s.close();
      run.result();
    }
  }

  // The user held to territory AB pages through more slips than a page shows: those of his
  // territory's customers (its code in another case too), not those of a customer of another
  // territory or of none; then one of those customers moves into it, and his slips show.
  void own_territory_pages() {
    world();
    // Customer 1004 gets slips but no row of his own: he is the customer without a territory,
    // whose slips must stay out both before and after the move.
    constexpr std::int32_t klaassen = 1003, gone = 1004;
    put(Access::RELATIE, [] {
      REL.NUMMER = klaassen;
      REL.SOORT = "D";
      REL.NAAM = "Klaassen";
      REL.RAYON = "ab";
    });
    // The remainder of the slip number picks the customer: slip 45 is Jansen's (0), 44 the
    // one-time debtor's (4), 43 that of the missing customer (3). Each has 9 of the 45 slips,
    // spread evenly, so every page has to skip slips that do not belong.
    const std::int32_t customers[] = {jansen, pietersen, klaassen, gone, passant};
    for (int n = 1; n <= 45; ++n) slips({{.number = n, .customer = customers[n % 5]}});
    GLO::ALLEENEIGENORDERSFACTUREN = 1;
    GLO::USER = "ABJAN";
    // Reads the whole list by paging down until a page comes back unchanged. At seven rows a page
    // the 27 slips of the first check take four pages and the 36 of the second take six; the limit
    // of 20 only keeps a list that never settles from looping.
    auto all_rows = [this] {
      auto run = list();
      Screen s = run.screen();
      s.resize_list("?Browse", 7);
      Numbers rows;
      for (int page = 0; page < 20; ++page) {
        const Numbers shown_now = shown(s);
        // The last page can overlap the one before it, so a number is kept only the first time it
        // is seen. The order of the result is the order of the list.
        for (const std::string& r : shown_now)
          if (std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
        s.scroll("?Browse", rt::ui::EventKind::PageDown);
        if (shown(s) == shown_now) break;
      }
      s.close();
      run.result();
      return rows;
    };
    // Builds the expected numbers from 45 down, choosing by the same remainder that gave each slip
    // its customer.
    auto want = [](auto in_territory) {
      Numbers out;
      for (int n = 45; n >= 1; --n)
        if (in_territory(n % 5)) out.push_back(std::to_string(n));
      return out;
    };
    // Jansen (0), Klaassen (2, whose code is written "ab") and the one-time debtor (4): 27 slips.
    EXPECT_EQ(all_rows(), want([](int k) { return k == 0 || k == 2 || k == 4; }));
    // Written as the store has it, without the relation form's rules.
    ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
    REL.clear();
    REL.NUMMER = pietersen;
    // The fetch fills REL with the whole row and makes it the current one. The update below needs
    // both: it names the row by current_row() and writes all of REL, so after clear() alone the
    // other fields would be lost.
    ASSERT_EQ(Access::RELATIE->fetch(REL.NummerKey), rt::Severity::Benign);
    REL.RAYON = "AB";
    ASSERT_EQ(Access::RELATIE->table_store()->update(Access::RELATIE->current_row(), REL, nullptr), rt::data::Status::Ok);
    Access::RELATIE->close();
    // Pietersen (1) now counts as well, which gives 36 slips; just those of the customer without a
    // row stay out. The list is started anew, so it works with the territory as now stored.
    EXPECT_EQ(all_rows(), want([](int k) { return k != 3; }));
  }

  // Whether the finder knows "ZendingAanmelden". Set it before the slip window opens, since its
  // button is settled then.
  bool carrier_window_ = false;
};

TEST_F(SlipScreens, EachTabAndFilterShowsItsSlips) { tabs_and_filters(); }

TEST_F(SlipScreens, EachTabAndFilterShowsItsSlipsOnTheDataServer) {
  // The switch comes before anything is written, so that the world lands in the store the list
  // reads. Where there is no data server the test ends here.
  if (!use_data_server()) return;
  tabs_and_filters();
}

TEST_F(SlipScreens, TheOwnTerritoryPagesThroughItsCustomersSlips) { own_territory_pages(); }

TEST_F(SlipScreens, TheOwnTerritoryPagesThroughItsCustomersSlipsOnTheDataServer) {
  if (!use_data_server()) return;
  own_territory_pages();
}

TEST_F(SlipScreens, TheOneTimeDebtorShowsHisDeliveryNameAndTheButtonsCallTheirWindowsWithTheRow) {
  seed();
  // Address 1 exists and slip 14 uses it; slip 13 keeps its address 7, which does not. The pair
  // shows the name with and without a delivery address to read.
  put(Access::AFLEVERADRES, [] {
    AFL.RELATIE = passant;
    AFL.NUMMER = 1;
    AFL.NAAM = "Camping De Duinen";
  });
  slips({{.number = 14, .customer = passant, .address = 1}});
  auto run = list();
  Screen s = run.screen();
  const auto rows = s.rows("?Browse");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(strip(rows[0][col_name]), "Passant (Camping De Duinen)");
  // Slip 13: the brackets stay, empty, when the address is not found. An ordinary customer, as in
  // the next row, has none at all.
  EXPECT_EQ(strip(rows[1][col_name]), "Passant ()");
  EXPECT_EQ(strip(rows[2][col_name]), "Jansen");

  s.select_row("?Browse", 3);  // slip 11, Pietersen, the carrier's method
  s.key(rt::ui::plain(rt::ui::KeyCode::F5));
  s.open_row("?Browse", 3);
  s.key(rt::ui::shift(rt::ui::KeyCode::F5));
  // Reading the calls also empties the log: the check after "Referentie" below expects its own
  // line only.
  EXPECT_EQ(calls(), (std::vector<std::string>{"PresetKopiePakbon VKP11 REL1002 VZW2 11",
                                               "UpdateVerkoopPakbon VKP11 REL1002 VZW2 r6",
                                               "PresetPakbonnen VKP11 REL1002 VZW2 0 0 1"}));

  // "Referentie" comes and goes with Ctrl+R, and is off without right 251.
  EXPECT_TRUE(s.hidden("?Button:Referentie"));
  s.key(rt::ui::ctrl(rt::ui::letter('R')));
  EXPECT_FALSE(s.hidden("?Button:Referentie"));
  EXPECT_TRUE(s.enabled("?Button:Referentie"));
  s.press("?Button:Referentie");
  EXPECT_EQ(calls(), (std::vector<std::string>{"UpdateVerkoopPakbonReferentie VKP11 REL1002 VZW2 r2"}));
  s.key(rt::ui::ctrl(rt::ui::letter('R')));
  EXPECT_TRUE(s.hidden("?Button:Referentie"));
  s.close();
  run.result();

  // A 1 here withholds the right. The list is opened again after it is set, and Ctrl+R then still
  // brings the button up, but disabled.
  GLO::USERBEVOEGDHEID[251] = 1;
  run = list();
  s = run.screen();
  s.key(rt::ui::ctrl(rt::ui::letter('R')));
  EXPECT_FALSE(s.enabled("?Button:Referentie"));
  // An empty list offers neither a copy nor the list.
  s.check("?LOC:JaarFilter", true);
  s.type("?LOC:Jaar", "2024");
  EXPECT_TRUE(s.rows("?Browse").empty());
  EXPECT_FALSE(s.enabled("?Button:Pakbon"));
  EXPECT_FALSE(s.enabled("?Button:Lijst"));
  s.close();
  run.result();
}

class SlipWindowScreens : public SlipScreens {
protected:
  // Does what the list does before it opens a slip: with the files open it fetches the slip into
  // VKP and its customer into REL, since the window works on those rows, and sets GLOBALREQUEST
  // just before the call.
  rt::ui::testing::Run<int> slip_window(int request, std::int32_t slip) {
    return driver_->start("UpdateVerkoopPakbon", [request, slip] {
      Relate::VERKOOPPAKBON->open();
      Relate::RELATIE->open();
      VKP.clear();
      VKP.NUMMER = slip;
      Access::VERKOOPPAKBON->fetch(VKP.NummerKey);
      REL.clear();
      REL.NUMMER = VKP.RELATIE.value();
      Access::RELATIE->fetch(REL.NummerKey);
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateVerkoopPakbon();
      Relate::RELATIE->close();
      Relate::VERKOOPPAKBON->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }
  // A line with three different figures, 2.5 ordered, 2 delivered and 0.5 in backorder, so that a
  // column showing the wrong one is noticed.
  static void line(std::int32_t slip, int number, std::int32_t order, std::int32_t invoice) {
    put(Access::REGEL, [&] {
      REG.VERKOOPPAKBON = slip;
      REG.VERKOOPPAKBONREGEL = number;
      REG.VERKOOPORDER = order;
      REG.VERKOOPFACTUUR = invoice;
      REG.ARTIKEL = "ART" + std::to_string(number);
      REG.OMSCHRIJVING = "Regel " + std::to_string(number);
      REG.BESTELD = dec("2.5");
      REG.GELEVERD = dec("2");
      REG.BACKORDER = dec("0.5");
    });
  }
};

TEST_F(SlipWindowScreens, ItRefusesEveryRequestButAViewWithTheLibrarysMessage) {
  seed();
  // Requests 1, 2 and 3 are adding, changing and deleting, each with its own message; 6, used in
  // the next test, is viewing.
  for (const auto& [request, text] : {std::pair{1, "Met dit formulier kunt u geen item toevoegen"},
                                      std::pair{2, "Met dit formulier kunt u geen item wijzigen"},
                                      std::pair{3, "Met dit formulier kunt u geen item verwijderen"}}) {
    SCOPED_TRACE(request);
    auto run = slip_window(request, 12);
    Screen m = run.screen();
    ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(m.message().text, text);
    // Nothing is closed after this answer: run.result() returns only if the window ends by itself
    // once the message is gone.
    m.answer(MessageAnswer::Ok);
    run.result();
  }
}

TEST_F(SlipWindowScreens, TheShipmentsTabAndTheCarrierButtonFollowTheSlipAtOpening) {
  seed();
  line(12, 1, 501, 0);
  // Only slip 12 has a shipment. Slip 11 shares its carrier but has none, and slip 10 has neither,
  // so the tab and the button are shown to depend on different things.
  put(Access::ZENDING, [] {
    ZND.PAKBON = 12;
    ZND.TRACKINGID = "3SABC123";
    ZND.TRACKINGURL = "https://volg.example/3SABC123";
  });
  carrier_window_ = true;
  struct Case {
    std::int32_t slip;
    bool shipments, carrier;
  };
  for (const Case& c : {Case{12, true, true}, Case{11, false, true}, Case{10, false, false}}) {
    SCOPED_TRACE(c.slip);
    auto run = slip_window(6, c.slip);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Raadplegen  pakbon " + std::to_string(c.slip));
    EXPECT_EQ(s.enabled("?TabTrackTrace"), c.shipments);
    EXPECT_EQ(s.enabled("?Button:Aanmelden"), c.carrier);
    if (c.slip == 12) {
      const auto lines = s.rows("?Regels");
      ASSERT_EQ(lines.size(), 1u);
      // The ordered and the backorder quantity, 2.5 and 0.5 as stored, shown with a decimal comma.
      EXPECT_EQ(strip(lines[0][5]), "2,5");
      EXPECT_EQ(strip(lines[0][6]), "0,5");
      EXPECT_EQ(strip(s.rows("?Zendingen").at(0).at(0)), "3SABC123");
      s.press("?Button:Aanmelden");
      // The carrier window is called with the number of the slip, while VKP, REL and VZW hold that
      // slip, its customer and its method.
      EXPECT_EQ(calls(), (std::vector<std::string>{"ZendingAanmelden VKP12 REL1001 VZW2 12"}));
      // Without its cancellation procedure the delete stays off.
      EXPECT_FALSE(s.enabled("?Button:Afmelden"));
    }
    s.press("?OK");
    run.result();
  }
  // Without the registration window the button stays off, carrier or not.
  carrier_window_ = false;
  // Slip 12 again, which had the button on a moment ago: the only difference is that the procedure
  // is no longer found.
  auto run = slip_window(6, 12);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?Button:Aanmelden"));
  s.press("?OK");
  run.result();
}

// The reference form writes the order and the invoice through their rules: a world whose
// orders and invoices keep them.
class SlipReferenceScreens : public InvoiceWorld<TradeTest> {
protected:
  // Two orders and two invoices, all with the reference "oud", so that any document the form
  // touches stands out from the others.
  void SetUp() override {
    InvoiceWorld::SetUp();
    for (std::int32_t order : {501, 502}) store_order({.number = order, .status = 5, .reference = "oud"});
    for (std::int32_t id : {31, 32}) store_invoice({.id = id, .reference = "oud"});
    insert(Access::VERKOOPPAKBON, [] {
      VKP.NUMMER = 12;
      VKP.RELATIE = klant;
      VKP.DATUM = rt::make_date(2026, 3, 10);
      VKP.VERZENDWIJZE = 1;
    });
  }
  // The same preparation as for the slip window, with the request for a change as default; a view
  // passes 6.
  rt::ui::testing::Run<int> reference_form(std::int32_t slip, std::uint8_t request = 2) {
    return driver_->start("UpdateVerkoopPakbonReferentie", [slip, request] {
      Relate::VERKOOPPAKBON->open();
      Relate::RELATIE->open();
      VKP.clear();
      VKP.NUMMER = slip;
      Access::VERKOOPPAKBON->fetch(VKP.NummerKey);
      REL.clear();
      REL.NUMMER = VKP.RELATIE.value();
      Access::RELATIE->fetch(REL.NummerKey);
      GLOBALREQUEST = request;
      UpdateVerkoopPakbonReferentie();
      Relate::RELATIE->close();
      Relate::VERKOOPPAKBON->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }
  static void line(std::int32_t slip, int number, std::int32_t order, std::int32_t invoice) {
    insert(Access::REGEL, [&] {
      REG.VERKOOPPAKBON = slip;
      REG.VERKOOPPAKBONREGEL = number;
      REG.VERKOOPORDER = order;
      REG.VERKOOPORDERREGEL = number;
      REG.VERKOOPFACTUUR = invoice;
      REG.ARTIKEL = "ART";
    });
  }
  // Reads the order again from the store, so that the test compares what was saved and not what
  // the form left in VKO. The guard keeps the file open for as long as the read takes. The invoice
  // and the slip are read in the same way.
  static std::string order_reference(std::int32_t order) {
    const rt::OpenGuard use(Access::VERKOOPORDER);
    VKO.clear();
    VKO.NUMMER = order;
    Access::VERKOOPORDER->fetch(VKO.NummerKey);
    return strip(std::string(VKO.REFERENTIE.get_text()));
  }
  static std::string invoice_reference(std::int32_t id) {
    const rt::OpenGuard use(Access::VERKOOPFACTUUR);
    VKF.clear();
    VKF.ID = id;
    Access::VERKOOPFACTUUR->fetch(VKF.IDkey);
    return strip(std::string(VKF.REFERENTIE.get_text()));
  }
  static std::string slip_reference(std::int32_t slip) {
    const rt::OpenGuard use(Access::VERKOOPPAKBON);
    VKP.clear();
    VKP.NUMMER = slip;
    Access::VERKOOPPAKBON->fetch(VKP.NummerKey);
    return strip(std::string(VKP.REFERENTIE.get_text()));
  }
};

TEST_F(SlipReferenceScreens, TheReferenceGoesToTheFirstLinesOrderAndInvoiceInOneSaveOrNowhere) {
  line(12, 1, 501, 31);
  line(12, 2, 502, 32);  // a later line's documents keep theirs
  struct Case {
    const char* name;
    bool order, invoice, invoice_held;
    std::string slip, order_ref, invoice_ref;
  };
  // The cases run one after another on the same slip, so each starts from what the last one saved.
  // That is why the third expects "nieuw2" everywhere: the values of the second case, untouched by
  // the "nieuw3" typed in it.
  const std::vector<Case> cases = {
      {"both off", false, false, false, "nieuw1", "oud", "oud"},
      {"both on", true, true, false, "nieuw2", "nieuw2", "nieuw2"},
      // The order is written before the invoice refuses: the whole save goes back.
      {"the invoice held elsewhere", true, true, true, "nieuw2", "nieuw2", "nieuw2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string typed = c.invoice_held ? "nieuw3" : c.slip;
    // Another user has the order open: its reservation is another thread's, held while that
    // thread shows a message.
    std::optional<rt::ui::testing::Run<int>> holder;
    // What is held is invoice 31; order 501 stays free. So the save gets past the order and fails
    // at the invoice, the one way to see that the order is put back.
    if (c.invoice_held) {
      holder.emplace(driver_->start("holder", [] {
        // 1 takes the hold and 3 gives it up. Between them stands the message, which keeps the
        // hold until the test answers it.
        const int answer = Ovlogic::UPDATEIPHOLD("VKF", 31, 1);
        ovlogic::tell({.title = "Bezet", .text = "De factuur is in gebruik"});
        Ovlogic::UPDATEIPHOLD("VKF", 31, 3);
        return answer;
      }));
      // The message comes after the hold is taken, so once it is seen the form below is certain to
      // meet it.
      EXPECT_EQ(holder->screen().caption(), "Bezet");
    }
    auto run = reference_form(12);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Wijzigen pakbonreferentie");
    // Both boxes are set in every case, so the result does not depend on how the form opens them.
    s.check("?LOC:UpdateOrder", c.order);
    s.check("?LOC:UpdateFactuur", c.invoice);
    s.type("?VKP:REFERENTIE", typed);
    s.press("?OK");
    if (c.invoice_held) {
      Screen m = run.screen();
      ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
      EXPECT_EQ(m.message().text, "Dit document wordt bewerkt door een andere gebruiker of proces.");
      m.answer(MessageAnswer::Ok);
      EXPECT_TRUE(s.open()) << "the refusal keeps the form";
      // Leaving with a changed reference asks for confirmation first; Yes ends the form, and
      // run.result() can return.
      s.press("?Annuleren");
      Screen ask = run.screen();
      ASSERT_EQ(ask.kind(), rt::ui::WindowKind::Message);
      ask.answer(MessageAnswer::Yes);
    }
    run.result();
    // Answered only after the form has ended, so that the hold lasts through the whole attempt.
    // The 0 is the answer the holder got when it took the invoice.
    if (holder) {
      holder->screen().answer(MessageAnswer::Ok);
      EXPECT_EQ(holder->result(), 0);
    }
    EXPECT_EQ(slip_reference(12), c.slip);
    EXPECT_EQ(order_reference(501), c.order_ref);
    EXPECT_EQ(invoice_reference(31), c.invoice_ref);
    EXPECT_EQ(order_reference(502), "oud");
    EXPECT_EQ(invoice_reference(32), "oud");
  }
}

// Only a change names itself: a view has no caption. An address the customer does not have
// opens his addresses; leaving them without a choice puts the focus back on the entry, which
// stays refused, and nothing more is said.
TEST_F(SlipReferenceScreens, TheCaptionIsAChangesAndALookupLeftWithoutAChoiceRefusesQuietly) {
  {
    auto run = reference_form(12, 6);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "");
    s.press("?OK");
    run.result();
  }
  auto run = reference_form(12);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Wijzigen pakbonreferentie");
  // The customer has no address 9; leaving the entry with it opens the choice of addresses,
  // without OK being pressed.
  s.type("?VKP:AFLEVERADRES", "9");
  Screen addresses = run.screen();
  EXPECT_EQ(addresses.procedure(), "SelectAfleveradres");
  addresses.close();
  s = run.screen();
  ASSERT_EQ(s.kind(), rt::ui::WindowKind::Normal);
  EXPECT_EQ(s.procedure(), "UpdateVerkoopPakbonReferentie");
  EXPECT_EQ(s.focus(), "?VKP:AFLEVERADRES");
  EXPECT_EQ(strip(s.text("?Melding")), "");
  // OK takes the entry again: the addresses open once more, and the slip keeps its own.
  s.press("?OK");
  addresses = run.screen();
  EXPECT_EQ(addresses.procedure(), "SelectAfleveradres");
  addresses.close();
  s = run.screen();
  EXPECT_TRUE(s.open());
  // 0 stands for no delivery address and needs no lookup, so the form can now be saved; its
  // response is 1.
  s.type("?VKP:AFLEVERADRES", "0");
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
}

// Tests of the copy window, with a settings file of its own in the test's folder, so that the
// printers it finds are the ones the test wrote.
class SlipCopyScreens : public SlipScreens {
protected:
  // The old values are kept before they are replaced, and TearDown puts them back. The mail
  // settings are filled in as for a user who can send, so the refusal in the test is about the
  // customer's address alone.
  void SetUp() override {
    SlipScreens::SetUp();
    settings_file_ = CON::VOORKEUREN.get();
    CON::VOORKEUREN = (folder_ / "appset.ini").string();
    printer_ = GLO::PRINTER.get();
    GLO::PRINTER = "Standaard";
    SMTP::SERVER = "127.0.0.1";
    SMTP::PORT = 2525;
    SMTP::SENDERADDRESS = "verkoop@bedrijf.nl";
  }
  void TearDown() override {
    CON::VOORKEUREN = settings_file_;
    GLO::PRINTER = printer_;
    SMTP::SERVER = "";
    SMTP::PORT = 0;
    SMTP::SENDERADDRESS = "";
    SlipScreens::TearDown();
  }
  rt::ui::testing::Run<int> copy_print(std::int32_t slip) {
    return driver_->start("PresetKopiePakbon", [slip] {
      Relate::VERKOOPPAKBON->open();
      Relate::RELATIE->open();
      VKP.clear();
      VKP.NUMMER = slip;
      Access::VERKOOPPAKBON->fetch(VKP.NummerKey);
      REL.clear();
      REL.NUMMER = VKP.RELATIE.value();
      Access::RELATIE->fetch(REL.NummerKey);
      PresetKopiePakbon(slip);
      Relate::RELATIE->close();
      Relate::VERKOOPPAKBON->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }
  std::string settings_file_, printer_;
};

// A customer who takes his slips by mail opens on the mail with his address; no address keeps
// the window open; the labels print first on their own printer within the slip's parcels, then
// the slip on the slip printer, and the window's printers end with it.
TEST_F(SlipCopyScreens, LabelsFirstOnTheirPrinterThenTheSlipAndMailNeedsAnAddress) {
  world();
  put(Access::RELATIE, [] {
    REL.NUMMER = 1003;
    REL.SOORT = "D";
    REL.NAAM = "Mailer";
    REL.EMAILPAKBON = 1;
    REL.EMAIL = "magazijn@mailer.nl";
  });
  // Slip 12 has three parcels, which sets the range of labels from 1 to 3; slip 11 has none.
  slips({{.number = 12, .customer = 1003, .parcels = 3}, {.number = 11, .customer = pietersen}});
  put(Access::LAYOUT, [] {
    LAY.NUMMER = 5;
    LAY.SOORT = "P";
    LAY.OMSCHRIJVING = "Pakbon A4";
  });
  Ovlogic::PUTBASISVAR(1, "LayoutPakbon", "5");
  // The slip printer and the label printer are read from the settings file, so they are written
  // before the window opens. Both names differ from the general printer "Standaard", which makes
  // it visible if the window falls back on that.
  rt::IniFile(CON::VOORKEUREN.get()).put("AppSet", "Pakbonprinter", "Pakbonnen");
  rt::IniFile(CON::VOORKEUREN.get()).put("AppSet", "Verzendprinter", "Etiketten");

  auto run = copy_print(12);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken (kopie) pakbon");
  EXPECT_EQ(s.value("?Uitvoer"), "M");
  EXPECT_EQ(s.value("?LOC:EMAIL"), "magazijn@mailer.nl");
  EXPECT_FALSE(s.enabled("?LOC:VOORBEELDOPSCHERM"));
  EXPECT_EQ(s.value("?LOC:PRINTER"), "Pakbonnen");
  EXPECT_EQ(strip(s.value("?LOC:Van")), "1");
  EXPECT_EQ(strip(s.value("?LOC:Tot")), "3");
  EXPECT_TRUE(s.enabled("?LOC:Etiket"));
  EXPECT_FALSE(s.enabled("?LOC:PrinterEtiket")) << "the label section waits for its check box";

  s.type("?LOC:EMAIL", "");
  s.press("?OK");
  Screen told = driver_->wait_for("Fout");
  EXPECT_EQ(told.message().text, "U bent verplicht een e-mailadres op te geven");
  told.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  // The refusal comes before any report is called.
  EXPECT_TRUE(calls().empty());

  s.choose("?Uitvoer", "Printer");
  s.check("?LOC:Etiket", true);
  EXPECT_TRUE(s.enabled("?LOC:PrinterEtiket"));
  EXPECT_EQ(s.value("?LOC:PrinterEtiket"), "Etiketten");
  // A last label above the slip's 3 parcels goes back to 3. Below, a first label of 4 goes back to
  // 3 as well, the last one chosen; then 2 is accepted, which leaves labels 2 to 3.
  s.type("?LOC:Tot", "5");
  EXPECT_EQ(strip(s.value("?LOC:Tot")), "3") << "no more than the slip's parcels";
  s.type("?LOC:Van", "4");
  EXPECT_EQ(strip(s.value("?LOC:Van")), "3") << "no further than the last";
  s.type("?LOC:Van", "2");
  s.press("?OK");
  run.result();
  // The labels get the range 2 to 3 on their own printer, and the slip follows on the slip printer
  // with layout 5 from the setting "LayoutPakbon". The log keeps the order of the calls, so this
  // also tests that the labels go first.
  EXPECT_EQ(calls(), (std::vector<std::string>{"ReportPakbonEtiket 0 2 3 @Etiketten", "ReportPakbon 5 1 1  @Pakbonnen"}));
  EXPECT_EQ(rt::report::current_printer(), "") << "the printers were the window's only";

  // A slip without parcels has no labels to print.
  run = copy_print(11);
  s = run.screen();
  EXPECT_FALSE(s.enabled("?LOC:Etiket"));
  s.press("?Annuleren");
  run.result();
  // The log was emptied by the check above, so an empty one here means that cancelling printed
  // nothing.
  EXPECT_TRUE(calls().empty());
}

}  // namespace slips_screen_tests
}  // namespace ovtrade::testing
