// Turnover per customer on both stores: an invoice's turnover with total and shipping costs
// each converted, the margin and its percentage; the grouped questions against the rows walked
// and against the seeded invoices added up here; the filters (group and country of the
// customer, territory of the invoice, a line of business through the customer's links), credit
// invoices; the sheet with and without the margin columns; the report by turnover with a header
// line per filter; the work table gone after a run, a failure and a cancel; the options
// window's filters, its refusal of a group of articles and its margin box; its screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/trade_figures.h"
#include "ovtrade/statistics/turnover_customers.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/driver.h"
#include "runtime/data/stores.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/ui/process_manager.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::testing {
namespace turnover_customers_tests {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using ovcodes::testing::raw_insert;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// The west gets two invoices that cancel out and no line of business, for the row of zeros and for
// the branch filter.
constexpr std::int32_t north = 600, south = 601, west = 602;
// Three months. With the cost asked as well, a run takes two rounds of three steps, the 6 that the
// cancel test expects.
const rt::DateNum from = rt::make_date(2026, 1, 1), to = rt::make_date(2026, 3, 31);

// Sets two ways to an invoice's turnover side by side. Converted apart, total and shipping costs
// are each multiplied by the rate and rounded before the subtraction; together, their difference
// is converted once.
TEST(TurnoverPerCustomerFigures, InvoiceTurnoverConvertedApartAndTheMargin) {
  // The third row shows the gap between the two: 0.05 x 0.3 rounds to 0.02 and 0.04 x 0.3 to 0.01,
  // which leaves 0.01, while 0.01 x 0.3 = 0.003 rounds to 0.00.
  const struct {
    const char *total, *shipping, *rate, *apart, *together;
  } invoices[] = {
      {"121.00", "21.00", "1", "100.00", "100.00"},   // the shipping costs off
      {"60.00", "10.00", "2", "100.00", "100.00"},    // each doubled
      {"0.05", "0.04", "0.3", "0.01", "0.00"},        // 0.015 and 0.012 rounded apart
      {"-30.00", "0", "1.5", "-45.00", "-45.00"},     // a credit invoice
  };
  for (const auto& c : invoices) {
    SCOPED_TRACE(c.total);
    // Filled by position: total, shipping costs, rate.
    const ovlogic::InvoiceTurnoverRow row{dec(c.total), dec(c.shipping), dec(c.rate)};
    EXPECT_EQ(ovlogic::invoice_turnover_converted_apart(row), dec(c.apart));
    EXPECT_EQ(ovlogic::invoice_turnover(row), dec(c.together));
  }
  // The percentage is the margin over the turnover, and 0 when the turnover is 0. On a credit both
  // are negative, so -20 / -30 comes out as a positive 66.67, while a cost above the turnover
  // gives -25 / 50 = -50.00.
  const struct {
    const char *turnover, *cost, *margin, *percentage;
  } margins[] = {{"100.00", "40.00", "60.00", "60.00"}, {"30.00", "20.00", "10.00", "33.33"},
                 {"0", "25.00", "-25.00", "0"}, {"-30.00", "-10.00", "-20.00", "66.67"}, {"50.00", "75.00", "-25.00", "-50.00"}};
  for (const auto& c : margins) {
    SCOPED_TRACE(c.turnover);
    EXPECT_EQ(ovlogic::margin(dec(c.turnover), dec(c.cost)), dec(c.margin));
    EXPECT_EQ(ovlogic::turnover_margin_percentage(dec(c.turnover), dec(c.cost)), dec(c.percentage));
  }
}

// Runs its tests once per store through the bool parameter, with its own document opener and print
// devices in place from SetUp to TearDown. The seeded rows split the figures over two tables: the
// turnover sits on the invoice, the cost on its lines.
class TurnoverCustomers : public OnEitherStore {
protected:
  void SetUp() override {
    OnEitherStore::SetUp();
    // The base SetUp may have skipped the test, which does not end this function by itself.
    if (IsSkipped()) return;
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  void TearDown() override {
    // Probe and step watch can still refer to locals of the test body that has ended, so they go
    // before the store is torn down.
    statistics::set_turnover_customers_probe({});
    rt::ui::WorkProgress::set_step_watch({});
    OnEitherStore::TearDown();
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    GLO::ADMINVALUTA = "";
  }

public:
  // Adds an invoice with the figures that make up its turnover. The territory is a field of the
  // invoice and not of the customer, so one customer can have turnover in two territories, as the
  // west does in world().
  static void invoice(std::int32_t id, rt::DateNum date, std::int32_t customer, const char* rate, const char* territory,
                      const char* total, const char* shipping) {
    raw_insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = id;
      VKF.NUMMER = 1000 + id;
      VKF.DATUM = date;
      VKF.RELATIE = customer;
      VKF.KOERS = dec(rate);
      VKF.RAYON = territory;
      VKF.TOTAALEXCLUSIEF = dec(total);
      VKF.VERZENDKOSTEN = dec(shipping);
    });
  }
  // Adds a line that carries cost alone, with no amount or quantity: the turnover comes from the
  // invoice, and MAGAZIJNPRIJS counts as the cost of the whole line. The static counter keeps the
  // line numbers apart.
  static void line(std::int32_t invoice, const char* cost) {
    static int n = 0;
    raw_insert(Access::REGEL, [&] {
      REG.VERKOOPFACTUUR = invoice;
      REG.VERKOOPPAKBON = 1;
      REG.VERKOOPPAKBONREGEL = rt::Decimal(++n);
      REG.ARTIKEL = "A1";
      REG.MAGAZIJNPRIJS = dec(cost);
    });
  }
  // The customers and the tables their filters look in. Group 10 is of kind A, an article group,
  // for the options window to refuse.
  static void codes() {
    for (auto [number, group, country, name, place] :
         {std::tuple{north, 90, "NL", "Klant Noord", "Assen"}, std::tuple{south, 91, "BE", "Klant Zuid", "Gent"},
          std::tuple{west, 90, "NL", "Klant West", "Goes"}})
      raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "D";
        REL.GROEP = static_cast<std::int16_t>(group);
        REL.LAND = country;
        REL.NAAM = name;
        REL.PLAATS = place;
      });
    for (auto [number, kind, name] : {std::tuple{90, "D", "Akkerbouwers"}, std::tuple{91, "D", "Veehouders"},
                                      std::tuple{10, "A", "Granen"}})
      raw_insert(Access::GROEP, [&] {
        GRP.NUMMER = static_cast<std::int16_t>(number);
        GRP.SOORT = kind;
        GRP.NAAM = name;
      });
    for (auto [code, name] : {std::pair{"N1", "Noord"}, std::pair{"Z1", "Zuid"}})
      raw_insert(Access::RAYON, [&] {
        RAY.CODE = code;
        RAY.NAAM = name;
      });
    for (auto [code, name] : {std::pair{"NL", "Nederland"}, std::pair{"BE", "België"}})
      raw_insert(Access::LAND, [&] {
        LND.CODE = code;
        LND.NAAM = name;
      });
    for (auto [number, name] : {std::pair{1, "Akkerbouw"}, std::pair{2, "Loonwerk"}})
      raw_insert(Access::BRANCHE, [&] {
        BRN.NUMMER = number;
        BRN.OMSCHRIJVING = name;
      });
    // The north has two lines of business, the south one and the west none. A filter on either of
    // the north's must count its invoices once.
    for (auto [relation, branch] : {std::pair{north, 1}, std::pair{north, 2}, std::pair{south, 2}})
      raw_insert(Access::RELATIEBRANCHE, [&] {
        RLB.RELATIE = relation;
        RLB.BRANCHE = branch;
      });
  }
  // The north: 121 less 21 shipping, a credit of 30: 70, cost 30 + 20 - 10 = 40. The south at
  // rate 2: 120 less 20: 100, cost 25. The west: 40 and a credit of 40 in another territory:
  // 0. An invoice before the period counts for nothing. 170 in all.
  static void world() {
    codes();
    invoice(1, rt::make_date(2026, 2, 10), north, "1", "N1", "121.00", "21.00");
    invoice(2, rt::make_date(2026, 3, 5), south, "2", "Z1", "60.00", "10.00");
    invoice(3, rt::make_date(2026, 3, 20), north, "1", "N1", "-30.00", "0");
    invoice(4, rt::make_date(2026, 1, 5), west, "1", "N1", "40.00", "0");
    invoice(5, rt::make_date(2026, 2, 5), west, "1", "Z1", "-40.00", "0");
    invoice(6, rt::make_date(2025, 12, 31), north, "1", "N1", "500.00", "0");
    line(1, "30.00");
    line(1, "20.00");
    line(2, "25.00");
    line(3, "-10.00");
    // A cost on the invoice before the period: if it slipped in, the north's cost would be 139
    // instead of 40.
    line(6, "99.00");
  }

protected:
  // Puts one question by the store's grouped queries or, with a function that returns true, by
  // walking the rows. The check on answer.walked makes sure that the way asked for was the way
  // taken.
  ovlogic::CustomerTurnoverAnswer asked(const ovlogic::CustomerTurnoverQuestion& q, bool walk) {
    ovlogic::CustomerTurnoverAnswer answer;
    auto run = driver_->start("Figures", [&] {
      const auto st = ovlogic::turnover_per_customer(q, answer, {}, walk ? std::function<bool()>([] { return true; })
                                                                         : std::function<bool()>());
      return st == rt::data::Status::Ok ? 0 : 1;
    });
    // Waits for the started body, which fills answer by reference, before answer is read.
    EXPECT_EQ(run.result(), 0);
    EXPECT_EQ(answer.walked, walk);
    return answer;
  }

  // Runs the export, output code "E", over the whole period with the filters left empty or 0;
  // margin 1 adds the three margin columns.
  std::optional<XlsxSheet> sheet(std::uint8_t margin) {
    return ovcodes::testing::opened_sheet(*driver_, *documents_,
                                          [margin] { ProcessOmzetDebiteuren(from, to, 0, "", "", 0, "E", margin); });
  }

  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

using Rows = std::vector<ovlogic::CustomerTurnover>;

// Puts each case both ways and expects the same rows in order of customer number. Cost is left at
// 0 unless the question asks for it, and a customer whose invoices cancel out keeps a row of
// zeros.
TEST_P(TurnoverCustomers, TheQuestionCountsTheInvoicesOfThePeriodByItsFilters) {
  world();
  // Territory Z1 picks single invoices, so the west shows its credit of -40 alone and the total is
  // 100 - 40 = 60. Country and group pick whole customers. Branch 2 gives the north and the south,
  // 70 + 100 = 170, without the west.
  const struct {
    const char* what;
    ovlogic::CustomerTurnoverQuestion q;
    Rows rows;
    const char* total;
  } cases[] = {
      {"all with cost",
       {.from = from, .to = to, .cost = true},
       {{north, dec("70.00"), dec("40.00")}, {south, dec("100.00"), dec("25.00")}, {west, dec("0"), dec("0")}},
       "170.00"},
      {"all without cost", {.from = from, .to = to}, {{north, dec("70.00"), {}}, {south, dec("100.00"), {}}, {west, {}, {}}}, "170.00"},
      {"group 90", {.from = from, .to = to, .group = 90}, {{north, dec("70.00"), {}}, {west, {}, {}}}, "70.00"},
      {"territory Z1", {.from = from, .to = to, .territory = "Z1"}, {{south, dec("100.00"), {}}, {west, dec("-40.00"), {}}}, "60.00"},
      {"country BE", {.from = from, .to = to, .country = "BE", .cost = true}, {{south, dec("100.00"), dec("25.00")}}, "100.00"},
      {"branch 1", {.from = from, .to = to, .branch = 1}, {{north, dec("70.00"), {}}}, "70.00"},
      {"branch 2", {.from = from, .to = to, .branch = 2}, {{north, dec("70.00"), {}}, {south, dec("100.00"), {}}}, "170.00"},
      {"nothing", {.from = rt::make_date(2024, 1, 1), .to = rt::make_date(2024, 12, 31)}, {}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool walk : {false, true}) {
      const auto answer = asked(c.q, walk);
      EXPECT_EQ(answer.customers, c.rows) << (walk ? "walked" : "asked");
      EXPECT_EQ(answer.total, dec(c.total));
    }
  }
}

// A seeded world of invoices at odd rates, some outside the period, with lines of some cost:
// the store's answer, the walk's and the sums made here agree to the cent.
TEST_P(TurnoverCustomers, AskedAndWalkedAgreeWithTheSeededInvoices) {
  codes();
  // A fresh seed for each run, printed and put in the trace so that a failing world can be made
  // again.
  const unsigned seed = std::random_device{}();
  std::cout << "seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Makes an amount as text with two decimals from .10 to .99. A fifth of the range lies below
  // zero: amount(1000) has whole parts from -200 to 799.
  const auto amount = [&](int range) {
    return std::to_string(pick(range) - range / 5) + "." + std::to_string(10 + pick(90));
  };
  const char* const rates[] = {"1", "1.5", "0.913377", "1.234567"};
  const std::int32_t customers[] = {north, south, west};
  const rt::DateNum q_from = rt::make_date(2025, 4, 15), q_to = rt::make_date(2026, 2, 20);
  std::map<std::int32_t, ovlogic::CustomerTurnover> expected;
  rt::Decimal total;
  for (int id = 1; id <= 60; ++id) {
    const rt::DateNum date = rt::make_date(2025 + pick(2), 1 + pick(12), 1 + pick(28));
    const std::int32_t customer = customers[pick(3)];
    const char* rate = rates[pick(4)];
    // About one invoice in three has no shipping costs.
    const std::string t = amount(100000), s = pick(3) == 0 ? std::string("0") : amount(1000);
    invoice(id, date, customer, rate, pick(2) == 0 ? "N1" : "Z1", t.c_str(), s.c_str());
    rt::Decimal cost;
    // Zero to three lines. An invoice without lines still counts for its turnover, with cost 0.
    for (int n = pick(4); n > 0; --n) {
      const std::string c = amount(5000);
      line(id, c.c_str());
      cost += dec(c.c_str());
    }
    // Comes after the inserts on purpose: invoices outside the period are in the store with their
    // lines, and the answers have to leave them out.
    if (date < q_from || date > q_to) continue;
    // Rounded for each invoice before it is added, total and shipping costs apart, as the answers
    // must do to agree to the cent.
    const rt::Decimal turnover = ovlogic::invoice_turnover_converted_apart({dec(t.c_str()), dec(s.c_str()), dec(rate)});
    // Made at the first invoice that counts, so a customer without one in the period gets no row.
    auto& row = expected[customer];
    row.customer = customer;
    row.turnover += turnover;
    row.cost += cost;
    total += turnover;
  }
  Rows rows;
  // The map runs in order of customer number, the order expected of the answer.
  for (const auto& [number, row] : expected) rows.push_back(row);
  for (const bool walk : {false, true}) {
    const auto answer = asked({.from = q_from, .to = q_to, .cost = true}, walk);
    EXPECT_EQ(answer.customers, rows) << (walk ? "walked" : "asked");
    EXPECT_EQ(answer.total, total);
  }
}

// Reads five rows of eight columns: the heading, three customers by number and the total. Unlike
// the articles' average price, shares and margins are compared as figures here.
TEST_P(TurnoverCustomers, TheSheetWithAndWithoutTheMargin) {
  world();
  auto s = sheet(1);
  ASSERT_TRUE(s.has_value());
  auto rows = ovcodes::testing::sheet_cells(*s, 5, 8);
  EXPECT_EQ(rows[0], (Texts{"Klant", "Naam", "Plaats", "Omzet ex.BTW", "Omzet in %", "Kostprijs", "Marge", "Marge in %"}));
  // 70 / 170 = 41.18 % of the turnover; the margin is 70 - 40 = 30, and 30 / 70 = 42.86 %.
  EXPECT_EQ(rows[1], (Texts{"600", "Klant Noord", "Assen", "70", "41.18", "40", "30", "42.86"}));
  EXPECT_EQ(rows[2], (Texts{"601", "Klant Zuid", "Gent", "100", "58.82", "25", "75", "75"}));
  // Netted to nothing: still a line, its figures 0 and so left blank, as the amounts' format says.
  EXPECT_EQ(rows[3], (Texts{"602", "Klant West", "Goes", "-", "-", "-", "-", "-"}));
  EXPECT_EQ(rows[4][2], "Totaal in E");
  EXPECT_EQ(s->cell("D5")->formula, "SUM(D2:D4)");
  EXPECT_EQ(s->cell("F5")->formula, "SUM(F2:F4)");
  EXPECT_EQ(s->cell("G5")->formula, "SUM(G2:G4)");
  // The total's percentage is worked out from the summed columns, (170 - 65) / 170 = 61.76 %,
  // because adding up the customers' percentages would mean nothing. The test on D5 guards a total
  // of 0.
  EXPECT_EQ(s->cell("H5")->formula, "IF(D5=0,0,ROUND((D5-F5)/D5*100,2))");
  // The share column gets no total, so the cell does not exist at all.
  EXPECT_EQ(s->cell("E5"), nullptr);
  EXPECT_EQ(s->cell("A2")->type, "s");
  for (const char* ref : {"D2", "E2", "F2", "G2", "H2"}) EXPECT_EQ(s->cell(ref)->type, "n") << ref;
  for (const char* ref : {"A1", "H1", "C5", "D5"}) EXPECT_TRUE(s->cell(ref)->bold) << ref;

  // The same eight columns are read again, so the last three must come back blank and not just
  // without a heading.
  s = sheet(0);
  ASSERT_TRUE(s.has_value());
  rows = ovcodes::testing::sheet_cells(*s, 5, 8);
  EXPECT_EQ(rows[0], (Texts{"Klant", "Naam", "Plaats", "Omzet ex.BTW", "Omzet in %", "-", "-", "-"}));
  EXPECT_EQ(rows[1], (Texts{"600", "Klant Noord", "Assen", "70", "41.18", "-", "-", "-"}));
}

// Prints one run to the preview with the margin flag on, which lets the report test show that
// printing takes no notice of it.
Texts printed(rt::ui::testing::Driver& driver, std::int16_t group, const char* territory, const char* country,
              std::int32_t branch) {
  return ovcodes::testing::preview_texts(driver, "Afdrukvoorbeeld Omzet klanten", [=] {
    ProcessOmzetDebiteuren(from, to, group, territory, country, branch, "P", 1);
  });
}
// Counts whole texts: 170,00 does not count as 70,00.
std::ptrdiff_t count(const Texts& texts, const std::string& t) { return std::count(texts.begin(), texts.end(), t); }
// The index of the first match, or the size of the page for a text that is not on it.
std::ptrdiff_t place(const Texts& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) - texts.begin();
}

TEST_P(TurnoverCustomers, TheReportByTurnoverWithALinePerFilterGiven) {
  world();
  Texts page = printed(*driver_, 0, "", "", 0);
  EXPECT_EQ(count(page, "Omzet klanten"), 1);
  EXPECT_EQ(count(page, "Tijdvak: 01-01-2026 t/m 31-03-2026"), 1);
  // By turnover, the largest first: 100, 70 and 0. That is not the order by number that the sheet
  // has.
  EXPECT_LT(place(page, "Klant Zuid"), place(page, "Klant Noord"));
  EXPECT_LT(place(page, "Klant Noord"), place(page, "Klant West"));
  for (const char* t : {"100,00", "58,82%", "70,00", "41,18%", "170,00", "Totaal:"}) EXPECT_EQ(count(page, t), 1) << t;
  // Printed, the margin is never shown.
  for (const char* t : {"Kostprijs", "Marge", "40,00"}) EXPECT_EQ(count(page, t), 0) << t;

  // The four filters at once still leave the north, and each gives its own header line with code
  // and name.
  page = printed(*driver_, 90, "N1", "NL", 1);
  for (const char* t : {"Groep: 90 Akkerbouwers", "Rayon/verkoper: N1 Noord", "Land: NL Nederland", "Branche: 1 Akkerbouw"})
    EXPECT_EQ(count(page, t), 1) << t;
  // With one filter given, the lines of the others must be gone, and the north, in another
  // country, with them.
  page = printed(*driver_, 0, "", "BE", 0);
  EXPECT_EQ(count(page, "Land: BE België"), 1);
  EXPECT_EQ(count(page, "Groep: 90 Akkerbouwers"), 0);
  EXPECT_EQ(count(page, "Klant Noord"), 0);
}

// Follows the work table through a finished run, a failure and a cancel. The probe gives the
// table's name during the run, so the store can be asked for it afterwards.
TEST_P(TurnoverCustomers, TheWorkTableGoesAfterTheRunACancelAndAFailure) {
  world();
  std::string name;
  std::shared_ptr<rt::data::Store> store = rt::data::store(OPENPOSTEN::definition().info.storage);
  statistics::set_turnover_customers_probe([&](const std::string& work) { name = work; });
  const auto still_there = [&] {
    auto run = driver_->start("Probe", [&] { return store->connection().temporary_exists(name) ? 1 : 0; });
    return run.result() != 0;
  };
  ASSERT_TRUE(sheet(1).has_value());
  ASSERT_FALSE(name.empty());
  EXPECT_FALSE(still_there());

  statistics::set_turnover_customers_probe([&](const std::string& work) {
    // Set before the throw, so that the check below asks for the table of this run and not for
    // that of the run before.
    name = work;
    throw std::runtime_error("injected");
  });
  auto failing = driver_->start("ProcessOmzetDebiteuren", [] {
    // True to begin with, so a run in which the exception does not come out fails the test as
    // well.
    bool open_after = true;
    try {
      ProcessOmzetDebiteuren(from, to, 0, "", "", 0, "E", 1);
    } catch (const std::runtime_error&) {
      open_after = Access::OPENPOSTEN->opened();
    }
    return open_after ? 1 : 0;
  });
  EXPECT_EQ(failing.result(), 0);
  EXPECT_FALSE(still_there());
  EXPECT_TRUE(documents_->opened().empty());

  // Cancelled in the cost's question, after the turnover's: nothing is made, and it says so.
  name.clear();
  std::string seen;
  rt::ui::WorkProgress::set_step_watch([&seen](std::int64_t done, std::int64_t of) {
    // The turnover takes steps 1 to 3, one for each month, and the cost 4 to 6, so step 4 is the
    // first of the cost.
    if (done != 4) return;
    // Finds the window with a visible cancel button, notes its caption and the number of steps,
    // and accepts the button.
    for (const rt::ui::WindowRef& w : rt::ui::open_windows()) {
      const auto s = w.snapshot();
      const rt::ui::Control* cancel = s->find(rt::ui::progress_cancel_name);
      if (cancel == nullptr || cancel->hidden) continue;
      seen = s->caption + " | " + std::to_string(of);
      w.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = cancel->id});
    }
  });
  auto cancelled = driver_->start("ProcessOmzetDebiteuren", [] {
    ProcessOmzetDebiteuren(from, to, 0, "", "", 0, "E", 1);
    // Both must be undone by the cancel: the table closed and its temporary name emptied.
    return Access::OPENPOSTEN->opened() || !Access::OPENPOSTEN->temporary_name().empty() ? 1 : 0;
  });
  // The run stands still on this message until it is answered.
  Screen told = driver_->wait_for("Omzet klanten");
  EXPECT_EQ(told.message().text, "De verwerking is afgebroken; er is geen overzicht gemaakt.");
  told.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(cancelled.result(), 0);
  rt::ui::WorkProgress::set_step_watch({});
  EXPECT_EQ(seen, "Exporteren naar Microsoft Excel | 6");
  // The probe that throws is still set, so an empty name shows that the cancel came before the
  // probe was reached.
  EXPECT_TRUE(name.empty());
  EXPECT_TRUE(documents_->opened().empty());
}

// Follows the options window from its first state through the filters to the output choice. Unlike
// the articles' window, which drops a wrong group without a word, this one answers with a message.
TEST_P(TurnoverCustomers, TheOptionsWindowsFiltersGroupAndMargin) {
  world();
  auto run = driver_->start("PresetOmzetDebiteuren", [] {
    PresetOmzetDebiteuren();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Omzet klanten");
  // The output rule from the start: printed, no margin.
  EXPECT_FALSE(s.enabled("?LOC:MARGE"));
  for (const char* n : {"?LOC:Groep", "?LOC:Rayon", "?LOC:Land", "?LOC:BRANCHE"}) EXPECT_FALSE(s.enabled(n)) << n;
  s.check("?LOC:GROEPFILTER", true);
  EXPECT_TRUE(s.enabled("?LOC:Groep"));
  // Group 10 exists but is of kind A. The window refuses it with the message below and empties the
  // box.
  s.type("?LOC:Groep", "10");
  Screen told = driver_->wait_for("Fout");
  EXPECT_EQ(told.message().text, "U heeft een ongeldige groep opgegeven.");
  told.answer(rt::MessageAnswer::Ok);
  // Taken again after the message, to go on with the options window itself.
  s = run.screen();
  EXPECT_EQ(strip(s.value("?LOC:Groep")), "");
  s.type("?LOC:Groep", "90");
  EXPECT_EQ(s.text("?GRP:Naam"), "Akkerbouwers");
  s.check("?LOC:GROEPFILTER", false);
  EXPECT_EQ(strip(s.value("?LOC:Groep")), "");
  s.check("?LOC:LANDFILTER", true);
  s.type("?LOC:Land", "be");
  // Typed in lower case, the code still finds BE and shows its name.
  EXPECT_EQ(s.text("?LND:Naam"), "België");

  s.choose("?Uitvoer", "Excel");
  EXPECT_TRUE(s.enabled("?LOC:MARGE"));
  s.check("?LOC:MARGE", true);
  s.choose("?Uitvoer", "Printer");
  // Going back to Printer takes the tick off as well as disabling the box, so a margin chosen for
  // the sheet does not stay set for a print.
  EXPECT_EQ(s.value("?LOC:MARGE"), "0");
  EXPECT_FALSE(s.enabled("?LOC:MARGE"));
  s.close();
  run.result();
}

INSTANTIATE_TEST_SUITE_P(Stores, TurnoverCustomers, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "postgres" : "sqlite"; });

using TurnoverCustomersShots = ovcodes::testing::ScreensOn<TradeTest>;

// Draws the options window alone, so no invoices are seeded for it.
TEST_F(TurnoverCustomersShots, TheOptionsWindowAsDrawn) {
  auto run = driver_->start("PresetOmzetDebiteuren", [] {
    PresetOmzetDebiteuren();
    return 0;
  });
  Screen s = run.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_omzet_klanten.png"));
  s.close();
  run.result();
}

}  // namespace turnover_customers_tests
}  // namespace ovtrade::testing
