// Purchases per supplier on both stores: which lines count (processed orders of the supplier,
// received within the period, the group), the conversion of a foreign order at its own rate
// and the refusal of a currency without one, the sheet cell by cell, the printed variants
// (by group with subtotals, by amount, group totals only), and the work table: seen by no
// other connection while the run holds it, gone after the run, a cancel and a failure. The
// options window refuses a debtor and keeps its choices as the output asks; its screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/purchasing/supplier_purchases.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/driver.h"
#include "runtime/data/stores.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::testing {
namespace supplier_purchases_tests {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using ovcodes::testing::raw_insert;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// Relation 500 is the creditor whose purchases are asked for, 501 a second creditor whose order
// has to stay out, and 600 a debtor that the options window must refuse.
constexpr std::int32_t supplier = 500, other_supplier = 501, debtor = 600;
// `received` lies inside the period from `from` to `to`, so a line that takes it counts as far as
// its date goes.
const rt::DateNum from = rt::make_date(2026, 1, 1), to = rt::make_date(2026, 3, 31), received = rt::make_date(2026, 2, 10);

// Both figures come out to two decimals: 10.00 over 3 is 3.33, and 10.00 of 30.00 is 33.33 %. A
// zero quantity or a zero total gives 0 instead of a division by zero, and a credit keeps its
// sign: -10.00 over 3 is -3.33.
TEST(SupplierPurchaseFigures, AveragePriceAndShare) {
  const struct {
    const char *amount, *quantity, *price;
  } prices[] = {{"10.00", "3", "3.33"}, {"150.00", "2", "75"}, {"5.00", "0", "0"}, {"-10.00", "3", "-3.33"}};
  for (const auto& c : prices)
    EXPECT_EQ(purchasing::average_purchase_price(dec(c.amount), dec(c.quantity)), dec(c.price)) << c.amount;
  const struct {
    const char *amount, *total, *share;
  } shares[] = {{"250.00", "1000.00", "25.00"}, {"10.00", "30.00", "33.33"}, {"1.00", "0", "0"}};
  for (const auto& c : shares)
    EXPECT_EQ(purchasing::purchase_share(dec(c.amount), dec(c.total)), dec(c.share)) << c.amount;
}

class SupplierPurchases : public OnEitherStore {
protected:
  void SetUp() override {
    OnEitherStore::SetUp();
    if (IsSkipped()) return;
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINVALUTA = "EUR";
    // The sheet's amount heading ends in this sign, hence "Inkoop ex.BTW in E" further down.
    GLO::ADMINMUNT = "E";
    // From here a finished sheet lands in documents_, where sheet() picks it up. The opener that
    // was in place is kept for TearDown.
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  void TearDown() override {
    // The probe goes first: the lambdas set by the tests refer to local variables of the test
    // body, which no longer exist by now.
    purchasing::set_supplier_purchases_probe({});
    OnEitherStore::TearDown();
    // Put back only after the base has shut down, in the reverse order of SetUp.
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    GLO::ADMINVALUTA = "";
  }

  // One purchase line in short form. The amount is in the currency of its order, and the date may
  // be left out.
  struct Line {
    std::int32_t order;
    const char *article, *received, *amount;
    rt::DateNum date = received_in_period;
    // Zero stands for "no date given"; world() replaces it by `received`.
    static constexpr rt::DateNum received_in_period = 0;
  };

  // Order 1 in euros and order 2 in dollars at its own rate 1.1, both processed, give
  // 10 + (40 + 110) + 250 + 50 + 540 = 1000; an order still to receive, another supplier's
  // order and a line received before the period count for nothing.
  static void world() {
    // The dollar's table rate of 0.8 differs from order 2's own 1.1 on purpose of the figures:
    // 100.00 must become 110, whereas the table rate would give 80 and article A2 120 instead of
    // 150. The pound has no rate at all, for the test that the run stops.
    for (auto [code, rate] : {std::pair{"EUR", "1"}, std::pair{"USD", "0.8"}, std::pair{"GBP", "0"}})
      raw_insert(Access::VALUTA, [&] {
        VAL.CODE = code;
        VAL.MUNT = code[0] == 'E' ? "E" : "$";
        VAL.KOERS = dec(rate);
      });
    for (auto [number, kind, name] : {std::tuple{supplier, "C", "Agrarische Groothandel Noord"},
                                      std::tuple{other_supplier, "C", "Ander"}, std::tuple{debtor, "D", "Klant"}})
      raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = kind;
        REL.NAAM = name;
      });
    for (auto [number, name] : {std::pair{10, "Granen"}, std::pair{20, "Meststoffen"}, std::pair{30, "Zaden"}})
      raw_insert(Access::GROEP, [&] {
        GRP.NUMMER = static_cast<std::int16_t>(number);
        GRP.SOORT = "A";
        GRP.NAAM = name;
      });
    for (auto [code, group, name] : {std::tuple{"A1", 10, "Haver"}, std::tuple{"A2", 10, "Rogge"},
                                     std::tuple{"B1", 20, "Kalkammonsalpeter"}, std::tuple{"C1", 30, "Graszaad"}})
      raw_insert(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.GROEP = static_cast<std::int16_t>(group);
        ART.OMSCHRIJVING = name;
        ART.EENHEID = "kg";
      });
    // Status 9 is a processed order and 4 one still to receive. A euro order carries rate 0 and
    // still counts at its face amount, as euro is the administration's currency.
    order(1, supplier, 9, "EUR", "0");
    order(2, supplier, 9, "USD", "1.1");
    order(3, supplier, 4, "EUR", "0");
    order(4, other_supplier, 9, "EUR", "0");
    // Line numbers run on through all orders and do not start again at 1 for each.
    int n = 0;
    // The odd amounts of the lines that must not count, 999.00, 77.00 and 70.00, would upset the
    // total of 1000 if one slipped in. The last line is dated the day before the period starts.
    // The line without an article code does count, under a text of its own.
    for (const Line& l : {Line{1, "A1", "3", "10.00"}, Line{1, "A2", "1", "40.00"}, Line{1, "B1", "10", "250.00"},
                          Line{1, "", "1", "50.00"}, Line{1, "C1", "4", "540.00"}, Line{2, "A2", "1", "100.00"},
                          Line{3, "A1", "100", "999.00"}, Line{4, "A1", "5", "77.00"},
                          Line{1, "A1", "7", "70.00", rt::make_date(2025, 12, 31)}})
      raw_insert(Access::REGEL, [&] {
        REG.INKOOPID = l.order;
        REG.INKOOPREGEL = rt::Decimal(++n);
        REG.ARTIKEL = l.article;
        REG.GELEVERD = dec(l.received);
        REG.BEDRAG = dec(l.amount);
        REG.MAGAZIJNDATUM = l.date == 0 ? received : l.date;
      });
  }
  static void order(std::int32_t id, std::int32_t relation, std::uint8_t status, const char* currency, const char* rate) {
    raw_insert(Access::INKOOPORDER, [&] {
      IKO.ID = id;
      // The number differs from the id, so a line finds its order only through the id that
      // INKOOPID holds.
      IKO.NUMMER = 100 + id;
      IKO.RELATIE = relation;
      IKO.STATUS = status;
      IKO.VALUTA = currency;
      IKO.KOERS = dec(rate);
    });
  }

  // The report's first page, its texts in reading order.
  Texts printed(const std::string& sort, std::int16_t group, std::uint8_t totals) {
    // "P" prints to the preview. Sort "G" goes by group and "O" by amount, group 0 takes all
    // groups, and totals 1 leaves one line per group.
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld Inkopen per leverancier", [sort, group, totals] {
      ProcessInkoopArtikelen(supplier, from, to, "P", sort, group, totals);
    });
  }

  std::optional<XlsxSheet> sheet() {
    // "E" makes the sheet instead of the print.
    auto run = driver_->start("ProcessInkoopArtikelen", [] {
      ProcessInkoopArtikelen(supplier, from, to, "E", "G", 0, 0);
      return 0;
    });
    // Waits for the run to end; only then is the list of opened documents complete.
    run.result();
    const auto opened = documents_->opened();
    // Emptied so that a later check sees only what its own run opened.
    documents_->clear();
    // No document is an answer too: the caller tests for it before reading cells.
    if (opened.empty()) return std::nullopt;
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

// The texts from `first` on, `n` of them.
Texts after(const Texts& texts, const std::string& first, std::size_t n) {
  const auto it = std::find(texts.begin(), texts.end(), first);
  // A missing text comes back as a message in the list, so the failed comparison names what was
  // not printed.
  if (it == texts.end()) return {"(" + first + " not printed)"};
  return Texts(it, std::min(texts.end(), it + static_cast<std::ptrdiff_t>(n)));
}

// Row 3 holds the headings, rows 4 to 8 the articles by code, and row 9 the total. The rows of
// sheet_cells count from 0, so rows[4] is sheet row 5.
TEST_P(SupplierPurchases, TheSheetHoldsARowPerArticleWithItsFormulaAndTheTotal) {
  world();
  const auto s = sheet();
  ASSERT_TRUE(s.has_value());
  const auto at = [&s](const std::string& ref) {
    const auto* c = s->cell(ref);
    // "-" marks an absent cell, which keeps it apart from a cell with an empty value.
    return c == nullptr ? std::string("-") : c->value;
  };
  EXPECT_EQ(at("A1"), "Inkopen leverancier: Agrarische Groothandel Noord - tijdvak: 01-01-2026 t/m 31-03-2026");
  const auto rows = ovcodes::testing::sheet_cells(*s, 9, 6);
  EXPECT_EQ(rows[2], (Texts{"Artikel", "Omschrijving", "Aantal", "Eenheid", "Gemiddelde prijs", "Inkoop ex.BTW in E"}));
  // In article code order, the line without one first; the dollar order's line at its own rate.
  EXPECT_EQ(rows[3], (Texts{"-", "Omzet zonder artikelcode", "1", "-", rows[3][4], "50"}));
  // The fifth column is compared with itself and so left out of the comparison; its formula is
  // checked on E5 below.
  EXPECT_EQ(rows[4], (Texts{"A1", "Haver", "3", "kg", rows[4][4], "10"}));
  // Rogge joins two orders: quantity 1 + 1, amount 40.00 in euros plus 100.00 dollars at 1.1,
  // together 150.
  EXPECT_EQ(rows[5], (Texts{"A2", "Rogge", "2", "kg", rows[5][4], "150"}));
  EXPECT_EQ(rows[7], (Texts{"C1", "Graszaad", "4", "kg", rows[7][4], "540"}));
  EXPECT_EQ(s->cell("E5")->formula, "ROUND(F5/C5,2)");
  EXPECT_EQ(at("E9"), "Totaal");
  // The range takes in the heading in row 3 as well, which does no harm because SUM passes over
  // text in a range.
  EXPECT_EQ(s->cell("F9")->formula, "SUM(F2:F8)");
  for (const char* ref : {"C5", "F5", "F8"}) {
    SCOPED_TRACE(ref);
    // In the workbook format "n" is a number and "s" a shared string. Amounts have to be numbers
    // for the formulas to work, while an article code stays text.
    EXPECT_EQ(s->cell(ref)->type, "n");
    EXPECT_EQ(s->cell(ref)->number_format, "#,##0.00");
  }
  EXPECT_EQ(s->cell("A5")->type, "s");
  for (const char* ref : {"A3", "F3", "E9", "F9"}) EXPECT_TRUE(s->cell(ref)->bold) << ref;
  EXPECT_FALSE(s->cell("A5")->bold);
  const double widths[] = {12, 40, 10, 10, 18, 18};
  // Sheet columns count from 1 and the array from 0. The tolerance of one leaves room for the
  // padding a stored width may include.
  for (int c = 1; c <= 6; ++c) EXPECT_NEAR(s->columns.at(c).width, widths[c - 1], 1.0) << c;
}

TEST_P(SupplierPurchases, TheReportByGroupPrintsSubtotalsAndSharesOfTheTotal) {
  world();
  const Texts page = printed("G", 0, 0);
  EXPECT_EQ(after(page, "Inkoop artikelen per leverancier", 1), Texts{"Inkoop artikelen per leverancier"});
  EXPECT_EQ(after(page, "Leverancier: Agrarische Groothandel Noord", 1),
            Texts{"Leverancier: Agrarische Groothandel Noord"});
  // Group 10: Haver 3 at 3,33 is 1 % of the thousand, Rogge 2 at 75 is 15 %.
  EXPECT_EQ(after(page, "A1", 7), (Texts{"A1", "Haver", "3", "kg", "3,33", "10,00", "1,00%"}));
  EXPECT_EQ(after(page, "A2", 7), (Texts{"A2", "Rogge", "2", "kg", "75,00", "150,00", "15,00%"}));
  EXPECT_EQ(after(page, "B1", 7), (Texts{"B1", "Kalkammonsalpeter", "10", "kg", "25,00", "250,00", "25,00%"}));
  EXPECT_EQ(after(page, "Omzet zonder artikelcode", 1), Texts{"Omzet zonder artikelcode"});
  // Four subtotals: groups 10, 20 and 30, and the line without an article as a group of its own.
  EXPECT_EQ(std::count(page.begin(), page.end(), "Subtotaal:"), 4);
  // 160,00 is the subtotal of group 10, Haver 10 plus Rogge 150; 1.000,00 is the grand total.
  EXPECT_NE(std::find(page.begin(), page.end(), "160,00"), page.end());
  EXPECT_NE(std::find(page.begin(), page.end(), "1.000,00"), page.end());
  EXPECT_NE(std::find(page.begin(), page.end(), "Totaal:"), page.end());
}

TEST_P(SupplierPurchases, OtherOrdersAndGroupTotalsChangeWhatPrints) {
  world();
  // By amount: the largest first, no groups.
  Texts page = printed("O", 0, 0);
  // Whichever of the two comes first decides the order: C1 with 540 must precede B1 with 250,
  // while by group or by code B1 would come first.
  const auto first = std::find_if(page.begin(), page.end(), [](const std::string& t) { return t == "C1" || t == "B1"; });
  ASSERT_NE(first, page.end());
  EXPECT_EQ(*first, "C1");
  EXPECT_EQ(std::count(page.begin(), page.end(), "Subtotaal:"), 0);
  EXPECT_EQ(std::count(page.begin(), page.end(), "Granen"), 0);

  // One line per group with its amount and share, and the total; no articles.
  page = printed("G", 0, 1);
  EXPECT_EQ(after(page, "Inkopen per artikelgroep", 1), Texts{"Inkopen per artikelgroep"});
  EXPECT_EQ(std::count(page.begin(), page.end(), "Haver"), 0);
  EXPECT_EQ(std::count(page.begin(), page.end(), "Subtotaal:"), 0);
  // 160 of 1000 is 16 %. The share is still taken of the supplier's whole total.
  EXPECT_EQ(after(page, "Granen", 3), (Texts{"Granen", "160,00", "16,00%"}));
  EXPECT_EQ(after(page, "Omzet zonder artikelcode", 3), (Texts{"Omzet zonder artikelcode", "50,00", "5,00%"}));
  EXPECT_NE(std::find(page.begin(), page.end(), "Groep"), page.end());
  EXPECT_EQ(std::count(page.begin(), page.end(), "Gemiddelde prijs"), 0);

  // One group: only its rows, no group footer.
  page = printed("G", 10, 0);
  EXPECT_EQ(std::count(page.begin(), page.end(), "B1"), 0);
  EXPECT_EQ(std::count(page.begin(), page.end(), "Subtotaal:"), 0);
  // With a single group its sum of 160,00 appears as the total, since no subtotal is printed.
  EXPECT_NE(std::find(page.begin(), page.end(), "160,00"), page.end());
}

TEST_P(SupplierPurchases, TheWorkTableIsTheRunsAloneAndGoesAfterTheRunACancelAndAFailure) {
  world();
  std::string name;
  // Both start at the opposite of what is expected, so a probe that is not called fails the test.
  bool seen_here = false, seen_elsewhere = true;
  std::shared_ptr<rt::data::Store> store = rt::data::store(OPENPOSTEN::definition().info.storage);
  // The run calls the probe with the work table's name while it still holds the table, which is
  // the only moment to see it from inside.
  purchasing::set_supplier_purchases_probe([&](const std::string& work) {
    name = work;
    seen_here = store->connection().temporary_exists(work);
    // launch::async forces a separate thread, so the question is put outside the run's own thread.
    // get() holds the run until the answer is in, so the table cannot go in the meantime.
    seen_elsewhere = std::async(std::launch::async, [&] { return store->connection().temporary_exists(work); }).get();
  });
  // Reads `name` when called, so it asks about the table of the latest run that reached the probe.
  const auto still_there = [&] {
    auto run = driver_->start("Probe", [&] { return store->connection().temporary_exists(name) ? 1 : 0; });
    return run.result() != 0;
  };
  ASSERT_TRUE(sheet().has_value());
  ASSERT_FALSE(name.empty());
  EXPECT_TRUE(seen_here);
  EXPECT_FALSE(seen_elsewhere);
  EXPECT_FALSE(still_there());

  // A run that fails once the table holds its rows.
  purchasing::set_supplier_purchases_probe([&](const std::string& work) {
    name = work;
    throw std::runtime_error("injected");
  });
  auto failing = driver_->start("ProcessInkoopArtikelen", [] {
    // Stays true when no exception arrives, so a result of 0 proves both that the failure came
    // through and that the table was closed by then.
    bool open_after = true;
    try {
      ProcessInkoopArtikelen(supplier, from, to, "E", "G", 0, 0);
    } catch (const std::runtime_error&) {
      open_after = Access::OPENPOSTEN->opened();
    }
    return open_after ? 1 : 0;
  });
  EXPECT_EQ(failing.result(), 0);
  EXPECT_FALSE(still_there());
  EXPECT_TRUE(documents_->opened().empty());

  // Cancelled in its progress window, before the first line.
  name.clear();
  auto cancelled = driver_->start("ProcessInkoopArtikelen", [] {
    ProcessInkoopArtikelen(supplier, from, to, "E", "G", 0, 0);
    // Gives 0 only if the table is closed and its temporary name has been cleared as well.
    return Access::OPENPOSTEN->opened() || !Access::OPENPOSTEN->temporary_name().empty() ? 1 : 0;
  });
  Screen progress = cancelled.screen();
  EXPECT_EQ(progress.caption(), "Exporteren naar Microsoft Excel");
  progress.press("?Progress:Cancel");
  EXPECT_EQ(cancelled.result(), 0);
  EXPECT_TRUE(name.empty());
  EXPECT_TRUE(documents_->opened().empty());
}

TEST_P(SupplierPurchases, AnOrderInACurrencyWithoutARateStopsTheRun) {
  world();
  // The pound has rate 0 on the order and in the currency table, so there is nothing to convert
  // with. The order is processed and its line falls in the period; otherwise it would be passed
  // over and the run would go on.
  order(5, supplier, 9, "GBP", "0");
  raw_insert(Access::REGEL, [] {
    REG.INKOOPID = 5;
    REG.INKOOPREGEL = rt::Decimal(1);
    REG.ARTIKEL = "A1";
    REG.GELEVERD = dec("1");
    REG.BEDRAG = dec("12.00");
    REG.MAGAZIJNDATUM = received;
  });
  auto run = driver_->start("ProcessInkoopArtikelen", [] {
    ProcessInkoopArtikelen(supplier, from, to, "E", "G", 0, 0);
    return 0;
  });
  // Waits for the message by its title, as the progress window may be up first.
  Screen box = driver_->wait_for("Fout");
  EXPECT_EQ(box.message().text, "Er is geen koers bekend voor valuta GBP. Vul eerst de koers in bij de valuta's.");
  box.answer(rt::MessageAnswer::Ok);
  run.result();
  // The whole run stops: no sheet appears with the other orders' lines either.
  EXPECT_TRUE(documents_->opened().empty());
}

TEST_P(SupplierPurchases, TheOptionsWindowRefusesADebtorAndFollowsTheOutput) {
  world();
  auto run = driver_->start("PresetInkoopArtikelen", [] {
    PresetInkoopArtikelen();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Inkoop artikelen");
  EXPECT_FALSE(s.enabled("?LOC:Groep"));
  s.check("?LOC:FilterGroep", true);
  EXPECT_TRUE(s.enabled("?LOC:Groep"));
  s.type("?LOC:Groep", "10");
  EXPECT_EQ(s.text("?GRP:Naam"), "Granen");
  s.choose("?LOC:Sorteer", "Omzet");
  // To the sheet and back: no group filter, sorted by group.
  s.choose("?Uitvoer", "Excel");
  EXPECT_FALSE(s.enabled("?LOC:Sorteer"));
  s.choose("?Uitvoer", "Printer");
  // The choices made before the switch do not come back: the filter is off, the group empty and
  // the sort "G" instead of the "Omzet" chosen above.
  EXPECT_EQ(s.value("?LOC:FilterGroep"), "0");
  EXPECT_EQ(strip(s.value("?LOC:Groep")), "");
  EXPECT_EQ(s.value("?LOC:Sorteer"), "G");
  EXPECT_TRUE(s.enabled("?LOC:Sorteer"));
  // Group totals only: no group and no sort to choose.
  s.check("?LOC:Groeptotaal", true);
  EXPECT_FALSE(s.enabled("?LOC:FilterGroep"));
  EXPECT_FALSE(s.enabled("?LOC:Sorteer"));
  // Off again, so that the refusal below concerns the relation alone.
  s.check("?LOC:Groeptotaal", false);

  s.type("?LOC:Relatie", std::to_string(debtor));
  // Typing a debtor still looks up his name; the refusal comes with OK.
  EXPECT_EQ(s.text("?REL:Naam"), "Klant");
  s.press("?OK");
  s = run.screen();
  EXPECT_EQ(s.caption(), "Inkoop artikelen");
  // The window is still there with the cursor on the relation, so OK neither closed it nor started
  // the run.
  EXPECT_EQ(s.focus(), "?LOC:Relatie");
  s.close();
  run.result();
}

using SupplierPurchasesShots = ovcodes::testing::ScreensOn<TradeTest>;

TEST_F(SupplierPurchasesShots, TheOptionsWindowAsDrawn) {
  auto run = driver_->start("PresetInkoopArtikelen", [] {
    PresetInkoopArtikelen();
    return 0;
  });
  Screen s = run.screen();
  // Lets the window finish drawing before the picture is taken.
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_inkopen_per_leverancier.png"));
  s.close();
  run.result();
}

// false runs on the embedded store and true on the PostgreSQL server; the names returned here end
// up in the test names.
INSTANTIATE_TEST_SUITE_P(Stores, SupplierPurchases, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "postgres" : "sqlite"; });

}  // namespace supplier_purchases_tests
}  // namespace ovtrade::testing
