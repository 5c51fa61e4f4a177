// An article's sales and purchase histories through the headless driver: the lines that belong
// in each, the article typed, the sort by the quantity, the purchase order's number, and the
// article's sales report with its totals in the administration currency, printed and as a sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/analysis/history_article.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::testing::article_histories {
namespace {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// Relation numbers for the second customer and the supplier. The first customer, klant, is not
// declared here but comes with the order world.
constexpr std::int32_t kweker = 300, leverancier = 400;
// The dates double as range bounds: jan5 and feb10 are invoice dates used as the exact ends of
// report periods, so an exclusive comparison at either end would lose a line. march12 lies after
// the last invoice and serves as the booking date.
const rt::DateNum jan5 = rt::make_date(2026, 1, 5), feb10 = rt::make_date(2026, 2, 10),
                  march5 = rt::make_date(2026, 3, 5), march12 = rt::make_date(2026, 3, 12);

// Fixture for both histories and the sales report. It swaps the document opener and the report
// devices for ones that keep their output, so a test can read back the sheet or the preview.
class ArticleHistory : public OrderWorld<ovcodes::testing::ScreensOn<TradeTest>> {
protected:
  void SetUp() override {
    OrderWorld::SetUp();
    // The base set-up can mark the test as skipped. Stopping here leaves the globals, the opener
    // and the devices as they were.
    if (IsSkipped()) return;
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINMUNT = "E";
    // The options window is expected to propose a period ending on this date, so changing it also
    // changes the "12-03-2026" checked there.
    GLO::BOEKINGSDATUM = march12;
    // Both setters hand back what was installed before. TearDown needs those values, because the
    // opener and the devices are shared by the process and would otherwise leak into later tests.
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  // Undoes SetUp in reverse order, with the base class last.
  void TearDown() override {
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    OrderWorld::TearDown();
  }

  // One sales invoice to be stored. The rate is the invoice's own and is kept as text until dec()
  // converts it, which avoids binary rounding; number 0 marks a provisional invoice.
  struct Invoice {
    std::int32_t id, number, relation;
    rt::DateNum date;
    const char *currency, *sign, *rate, *territory;
  };
  // One article line, belonging to a sales invoice or to a purchase order; the side that does not
  // apply is 0. A received date of 0, the default, means the goods have not come in yet.
  struct Line {
    std::int32_t invoice, purchase;
    const char *article, *delivered, *price, *amount;
    rt::DateNum received = 0;
  };

  // What the order world stores before a test moves to the data server: there again.
  static void customer_and_euro() {
    // Looks the customer up by key and inserts him only when he is missing, so world() works both
    // on tables that already hold him and on ones that do not. The table is closed again before
    // insert() gets it. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
    REL.clear();
    REL.NUMMER = klant;
    const bool customer = Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok;
    Access::RELATIE->close();
    if (!customer)
      insert(Access::RELATIE, [] {
        REL.NUMMER = klant;
        REL.SOORT = "D";
        REL.NAAM = "Boer Jansen";
      });
    ASSERT_EQ(Access::VALUTA->open(), rt::Severity::Benign);
    VAL.clear();
    VAL.CODE = "EUR";
    const bool euro = Access::VALUTA->try_fetch(VAL.CodeKey) == rt::data::Status::Ok;
    Access::VALUTA->close();
    if (!euro)
      insert(Access::VALUTA, [] {
        VAL.CODE = "EUR";
        VAL.KOERS = dec("1");
      });
  }

  // ZAAD sold on 501 (Boer Jansen, 5 January, euro), 502 (De Kweker, 10 February, dollars at
  // 1.25), 510 (Boer Jansen, 5 March, a rate of 0) and a provisional invoice; bought on 512-03
  // (received) and 513-00 (not yet received). MEST sold once.
  static void world() {
    customer_and_euro();
    insert(Access::VALUTA, [] {
      VAL.CODE = "USD";
      VAL.MUNT = "$";
      // Deliberately different from the 1.25 on invoice 502. The report must use the invoice's
      // rate: at 1.1 the 100.00 would count as 110 and the grand total would be 152 instead of
      // 167.
      VAL.KOERS = dec("1.1");
    });
    insert(Access::RAYON, [] {
      RAY.CODE = "NO";
      RAY.NAAM = "Noord";
    });
    for (const auto& [number, name, kind] : {std::tuple{kweker, "De Kweker", "D"}, std::tuple{leverancier, "Zaadteelt Oost", "C"}})
      insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = kind;
        REL.NAAM = name;
      });
    for (const auto& [code, description] : {std::pair{"ZAAD", "Zaaimais Ronaldinio"}, std::pair{"MEST", "Kunstmest KAS"}})
      insert(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.OMSCHRIJVING = description;
      });
    // The rows differ on the points the tests check: a plain euro invoice with a territory, a
    // foreign currency, a rate of 0, and a number of 0.
    for (const Invoice& i : {Invoice{1, 501, klant, jan5, "EUR", "E", "1", "NO"},
                             Invoice{2, 502, kweker, feb10, "USD", "$", "1.25", ""},
                             Invoice{3, 510, klant, march5, "EUR", "E", "0", ""},
                             Invoice{4, 0, klant, march5, "EUR", "E", "1", ""}})
      insert(Access::VERKOOPFACTUUR, [&] {
        VKF.ID = i.id;
        VKF.NUMMER = i.number;
        VKF.RELATIE = i.relation;
        VKF.DATUM = i.date;
        VKF.VALUTA = i.currency;
        VKF.MUNT = i.sign;
        VKF.KOERS = dec(i.rate);
        VKF.RAYON = i.territory;
      });
    for (const auto& [id, number, sequence] : {std::tuple{1, 512, 3}, std::tuple{2, 513, 0}})
      insert(Access::INKOOPORDER, [&] {
        IKO.ID = id;
        IKO.NUMMER = number;
        IKO.VOLGNUMMER = sequence;
        IKO.RELATIE = leverancier;
      });
    // Counts through the lines so that each gets its own value, 1 to 7, in both line number
    // fields, whichever side it belongs to.
    double n = 0;
    // The ZAAD quantities 12, 100 and 3 sort differently as numbers and as text, which the sort
    // check relies on. Changing a quantity or amount here also changes the report totals of 124
    // and 167.
    for (const Line& l : {Line{1, 0, "ZAAD", "12", "2.00", "24.00"}, Line{2, 0, "ZAAD", "100", "1.00", "100.00"},
                          Line{3, 0, "ZAAD", "3", "0.00", "0.00"}, Line{4, 0, "ZAAD", "9", "2.00", "18.00"},
                          Line{1, 0, "MEST", "1", "5.00", "5.00"}, Line{0, 1, "ZAAD", "40", "0.80", "32.00", feb10},
                          Line{0, 2, "ZAAD", "50", "0.80", "40.00"}})
      insert(Access::REGEL, [&] {
        REG.VERKOOPFACTUUR = l.invoice;
        REG.INKOOPID = l.purchase;
        n += 1;
        REG.VERKOOPPAKBONREGEL = rt::Decimal(static_cast<std::int64_t>(n));
        REG.INKOOPREGEL = rt::Decimal(static_cast<std::int64_t>(n));
        REG.ARTIKEL = l.article;
        REG.OMSCHRIJVING = "Zaaimais";
        REG.GELEVERD = dec(l.delivered);
        REG.PRIJS = dec(l.price);
        REG.BEDRAG = dec(l.amount);
        REG.EENHEID = "kg";
        REG.MAGAZIJNDATUM = l.received;
      });
  }

  // The values of one browse column, stripped and sorted as text, for checks where the row order
  // does not matter. Text order puts "100,00" before "24,00" and a blank first, so expected lists
  // must be written that way.
  static Texts column_of(const Screen& s, std::size_t column) {
    Texts out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) out.push_back(strip(r.at(column)));
    std::sort(out.begin(), out.end());
    return out;
  }
  // The same column in the order shown on screen, for checks on sorting.
  static Texts in_order(const Screen& s, std::size_t column) {
    Texts out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) out.push_back(strip(r.at(column)));
    return out;
  }

  // The whole walk through both browses, kept apart from a test body so that it can run once on
  // the local tables and once on the data server with identical expectations.
  void histories();

  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

void ArticleHistory::histories() {
  world();
  auto run = driver_->start("BrowseArtikelHistorieVerkopen", [] {
    BrowseArtikelHistorieVerkopen("ZAAD");
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Verkoophistorie");
  EXPECT_EQ(s.text("?ART:Omschrijving"), "Zaaimais Ronaldinio");
  // Numbered invoices only; no price and no amount print blank.
  EXPECT_EQ(column_of(s, 9), (Texts{"501", "502", "510"}));
  EXPECT_EQ(column_of(s, 1), (Texts{"Boer Jansen", "Boer Jansen", "De Kweker"}));
  EXPECT_EQ(column_of(s, 4), (Texts{"", "1,00", "2,00"}));
  EXPECT_EQ(column_of(s, 6), (Texts{"", "100,00", "24,00"}));
  // By the delivered quantity, not by its text.
  s.header_click("?Browse", 2);
  s = run.screen();
  // Sorted as text, ascending order would be 100, 12, 3, so 3, 12, 100 after the first click shows
  // a numeric comparison. The second click reverses it.
  EXPECT_EQ(in_order(s, 2), (Texts{"3", "12", "100"}));
  s.header_click("?Browse", 2);
  s = run.screen();
  EXPECT_EQ(in_order(s, 2), (Texts{"100", "12", "3"}));
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_artikel_verkoophistorie.png"));
  EXPECT_TRUE(s.hidden("?Wijzigen"));
  // Raadplegen: the line's details.
  s.select_row("?Browse", 0);
  s.press("?Raadplegen");
  Screen info = driver_->wait_for("Informatie verkoophistorie");
  // After the second click the top row is the delivery of 100, so the details should read "100
  // kg": the browse quantity followed by the line's unit.
  EXPECT_EQ(strip(info.text("?REG:Geleverd")), strip(in_order(s, 2).front()) + " kg");
  info.press("?Sluiten");
  s = run.screen();
  // Typing another article in the open window must replace both the description and the list; MEST
  // was sold on 501 only.
  s.type("?LOC:Artikel", "MEST");
  s = run.screen();
  EXPECT_EQ(s.text("?ART:Omschrijving"), "Kunstmest KAS");
  EXPECT_EQ(column_of(s, 9), (Texts{"501"}));
  s.close();
  run.result();

  // The provisional invoice numbered: its line appears.
  ASSERT_EQ(Access::VERKOOPFACTUUR->open(), rt::Severity::Benign);
  VKF.ID = 4;
  ASSERT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), rt::data::Status::Ok);
  // The update takes the old record as well as the new one, so the copy has to be made after the
  // fetch and before NUMMER changes. The fetch also sets the position whose row is updated.
  const std::unique_ptr<rt::Record> before = VKF.clone();
  VKF.NUMMER = 520;
  ASSERT_EQ(Access::VERKOOPFACTUUR->table_store()->update(Access::VERKOOPFACTUUR->position().row, VKF, before.get()),
            rt::data::Status::Ok);
  Access::VERKOOPFACTUUR->close();
  run = driver_->start("BrowseArtikelHistorieVerkopen", [] {
    BrowseArtikelHistorieVerkopen("ZAAD");
    return 0;
  });
  s = run.screen();
  EXPECT_EQ(column_of(s, 9), (Texts{"501", "502", "510", "520"}));
  s.close();
  run.result();

  // Purchases: the received line only, its order as number and sequence.
  run = driver_->start("BrowseArtikelHistorieInkopen", [] {
    BrowseArtikelHistorieInkopen("ZAAD");
    return 0;
  });
  s = run.screen();
  EXPECT_EQ(s.caption(), "Inkoophistorie");
  ASSERT_EQ(s.rows("?Browse").size(), 1u);
  // Order 512 with sequence 3 shows as 512-03, the sequence padded to two digits. The line on 513
  // stays out because its received date is 0.
  EXPECT_EQ(in_order(s, 8), (Texts{"512-03"}));
  EXPECT_EQ(in_order(s, 1), (Texts{"Zaadteelt Oost"}));
  EXPECT_TRUE(s.hidden("?Raadplegen"));
  EXPECT_TRUE(s.hidden("?Wijzigen"));
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_artikel_inkoophistorie.png"));
  s.close();
  run.result();
}

TEST_F(ArticleHistory, EachHistoryShowsItsOwnLinesOfTheArticle) { histories(); }

TEST_F(ArticleHistory, EachHistoryReadsTheSameOnTheDataServer) {
  // The switch has to come before histories(), since world() fills whichever tables are in use at
  // that moment. When it returns false, nothing further is checked.
  if (!use_data_server()) return;
  histories();
}

// A code that is no article: the lookup; cancelled, the code stays and so does the list.
TEST_F(ArticleHistory, AnUnknownCodeOpensTheLookup) {
  world();
  auto run = driver_->start("BrowseArtikelHistorieVerkopen", [] {
    BrowseArtikelHistorieVerkopen("");
    return 0;
  });
  Screen s = run.screen();
  EXPECT_TRUE(s.rows("?Browse").empty());
  EXPECT_EQ(s.text("?ART:Omschrijving"), "");
  s.type("?LOC:Artikel", "ONBEKEND");
  // The driver now returns the window on top, so a caption other than the history's shows that a
  // second window has opened.
  Screen lookup = run.screen();
  EXPECT_NE(lookup.caption(), "Verkoophistorie");
  lookup.close();
  s = run.screen();
  EXPECT_EQ(s.caption(), "Verkoophistorie");
  // After the cancel the user is back in the article field, ready to correct the code.
  EXPECT_EQ(s.focus(), "?LOC:Artikel");
  s.close();
  run.result();
}

// Runs the report to a sheet for three periods and then once to the preview. Unlike the browse,
// the report includes the provisional invoice, shown with number 0.
TEST_F(ArticleHistory, TheReportTotalsQuantityAndValueInTheAdministrationCurrency) {
  world();
  const struct {
    const char* what;
    rt::DateNum from, to;
    Texts invoices;  // column C, top to bottom
    const char *quantity, *value;
  } cases[] = {
      // Highest number first; 100.00 at 1.25 is 125.00; a rate of 0 counts as 1.
      {"all", jan5, march12, {"510", "502", "501", "0"}, "124", "167"},
      // Both ends of the range count.
      {"the ends", jan5, feb10, {"502", "501"}, "112", "149"},
      {"one day", feb10, feb10, {"502"}, "100", "125"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = driver_->start("ReportArtikelHistorieVerkopen", [&c] {
      ReportArtikelHistorieVerkopen(c.from, c.to, "ZAAD", "E");
      return 0;
    });
    run.result();
    const auto opened = documents_->opened();
    // Emptied after each run, so that the check for exactly one document holds for the next period
    // too.
    documents_->clear();
    ASSERT_EQ(opened.size(), 1u);
    const XlsxSheet sheet = rt::office::testing::read_xlsx(opened.back()).at(0);
    // The extra two rows are the headings and the totals, which puts the totals directly below the
    // last invoice line.
    const auto cells = ovcodes::testing::sheet_cells(sheet, static_cast<int>(c.invoices.size()) + 2, 10);
    EXPECT_EQ(cells[0], (Texts{"Klant", "Naam", "Factuur", "Datum", "Rayon/verkoper", "Aantal", "Prijs", "%", "Bedrag", "-"}));
    Texts invoices;
    for (std::size_t i = 1; i <= c.invoices.size(); ++i) invoices.push_back(cells[i][2]);
    EXPECT_EQ(invoices, c.invoices);
    const Texts& total = cells[c.invoices.size() + 1];
    EXPECT_EQ(total[4], "Totaal");
    EXPECT_EQ(total[5], c.quantity);
    EXPECT_EQ(total[8], c.value);
    EXPECT_EQ(total[9], "E");
  }
  // Printed: the dollar line with its own sign and amount, the total in euro.
  auto run = driver_->start("ReportArtikelHistorieVerkopen", [] {
    ReportArtikelHistorieVerkopen(jan5, march12, "ZAAD", "P");
    return 0;
  });
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Verkoophistorie");
  const auto pages = rt::report::preview_pages(preview.ref().id());
  Texts texts;
  // Without a preview page the list stays empty and each of the expected texts below is reported
  // as missing.
  if (pages && pages->count() > 0)
    for (const std::string& t : rt::report::fixture::reading_order(*pages->page(0)))
      if (!strip(t).empty()) texts.push_back(strip(t));
  // Each text must match a whole printed piece after stripping, not part of one. The printed total
  // has two decimals, 167,00, where the sheet gives 167.
  for (const char* text : {"Artikel: ZAAD  Zaaimais Ronaldinio", "Tijdvak: 05-01-2026 t/m 12-03-2026", "100,00", "$",
                           "Totaal:", "124", "167,00"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  preview.press("?Sluiten");
  run.result();
}

TEST_F(ArticleHistory, TheOptionsWindowRunsTheReportOverItsPeriod) {
  world();
  auto run = driver_->start("PresetArtikelHistorieVerkopen", [] {
    ART.CODE = "ZAAD";
    PresetArtikelHistorieVerkopen("ZAAD");
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Verkoophistorie | ZAAD");
  // The proposed period runs from the first day of the booking date's year to the booking date.
  // The value is compared unstripped, hence the leading space before the one-digit day.
  EXPECT_EQ(s.value("?LOC:van"), " 1-01-2026");
  EXPECT_EQ(s.value("?LOC:tot"), "12-03-2026");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_artikel_verkoophistorie_afdrukken.png"));
  // Moves the start to the very date of invoice 502, which must stay in while 501 of 5 January
  // drops out.
  s.type("?LOC:van", "10-02-2026");
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  run.result();
  const auto opened = documents_->opened();
  ASSERT_EQ(opened.size(), 1u);
  const XlsxSheet sheet = rt::office::testing::read_xlsx(opened.back()).at(0);
  // From 10 February: 510, 502 and the provisional invoice, then the totals.
  const auto cells = ovcodes::testing::sheet_cells(sheet, 5, 5);
  EXPECT_EQ(cells[1][2], "510");
  EXPECT_EQ(cells[3][2], "0");
  EXPECT_EQ(cells[4][4], "Totaal");
}

}  // namespace
}  // namespace ovtrade::testing::article_histories
