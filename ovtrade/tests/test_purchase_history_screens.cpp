// The purchasing overviews through the headless driver: a supplier's purchase history (article
// mode, all articles with the description search), its report as a sheet with the total only in
// one currency, the open purchase orders (sheet cell by cell, the printed summary), the invoices
// still to receive (only orders with received goods, the order's rate before the table's) and
// the packing list's print window. The Qt front end draws the windows for screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/purchasing/article_purchases.h"
#include "ovtrade/purchasing/goods_received_print.h"
#include "ovtrade/purchasing/invoices_to_receive.h"
#include "ovtrade/purchasing/open_purchase_orders.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/metrics.h"
#include "runtime/report/preview.h"
#include "runtime/report/report.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::testing {
namespace {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// Supplier numbers shared by the rows in world() and the report calls. The history window takes
// its supplier as text, so history() repeats 500 as "500" and has to follow a change here.
constexpr std::int32_t westland = 500, oost = 501;
// The orders are dated 2 March with delivery on the 10th; goods come in on the 10th and the 12th.
// The period tests use those two receipt dates as their bounds, so moving one changes which lines
// are found.
const rt::DateNum march2 = rt::make_date(2026, 3, 2), march10 = rt::make_date(2026, 3, 10),
                  march12 = rt::make_date(2026, 3, 12);

// Each test fills the tables with world() and then starts a report or window through the driver.
// sheet(), says_nothing_found() and printed() each run one report to its end and hand back what it
// produced. The three bodies history(), open_orders() and to_receive() are members so that a
// second test can run them unchanged against the data server.
class PurchaseHistory : public OrderWorld<ovcodes::testing::ScreensOn<TradeTest>> {
protected:
  void SetUp() override {
    OrderWorld::SetUp();
    // A skip in the base's SetUp returns only from that function, so it has to be asked for here,
    // or this set-up would carry on after it.
    if (IsSkipped()) return;
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINMUNT = "E";
    // A fixed booking date keeps the run independent of the day it is made on; it lies in the same
    // year as the start date the history's print window is expected to propose.
    GLO::BOEKINGSDATUM = march12;
    // Both setters hand back what was installed before, which TearDown needs to put the
    // process-wide opener and devices back for the tests that follow.
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, and before the base takes down its own part.
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    OrderWorld::TearDown();
  }

  // One order line as text, turned into decimals by dec() on insertion. `id` is the ID of the
  // order it belongs to, `before` what was delivered earlier, `received` what came in now, and
  // `in_stock` is 0 while the line has not been received.
  struct Line {
    std::int32_t id;
    const char *article, *description, *ordered, *before, *received, *price, *amount;
    rt::DateNum in_stock;
  };
  // `number` and `sequence` together form the printed order number: 12345 and 1 read "12345-01".
  // In these tests status 9 is a processed order, 4 one to receive and 2 one to place. A rate of
  // "0" means the order has no rate of its own, and invoice 0 that none is booked, which is why
  // most rows leave it out.
  struct Order {
    std::int32_t id, number, sequence, supplier;
    std::uint8_t status;
    const char *currency, *rate;
    std::int32_t invoice = 0;
  };

  // Kweker: 12345-01 processed with two lines received on different days and one not received,
  // 120-03 in dollars to receive, 130-00 to place; oost: 140-00 processed and received, its
  // invoice booked; 150-00 processed with nothing received.
  static void world() {
    // The table's dollar rate, 0.8, differs on purpose from the 0.9 on order 2, so a result shows
    // which of the two was used.
    insert(Access::VALUTA, [] {
      VAL.CODE = "USD";
      VAL.MUNT = "$";
      VAL.KOERS = dec("0.8");
    });
    for (auto [number, name] : {std::pair{westland, "Zaadhandel Westland B.V."}, std::pair{oost, "Smederij Oost"}})
      insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "C";
        REL.NAAM = name;
        REL.PLAATS = "Naaldwijk";
      });
    for (const char* code : {"BOUT", "MOER", "RING"})
      insert(Access::ARTIKEL, [code] {
        ART.CODE = code;
        ART.OMSCHRIJVING = code;
      });
    for (const Order& o : {Order{1, 12345, 1, westland, 9, "EUR", "0"}, Order{2, 120, 3, westland, 4, "USD", "0.9"},
                           Order{3, 130, 0, westland, 2, "EUR", "0"}, Order{4, 140, 0, oost, 9, "EUR", "0", 77},
                           Order{5, 150, 0, oost, 9, "USD", "0"}})
      insert(Access::INKOOPORDER, [&] {
        IKO.ID = o.id;
        IKO.NUMMER = o.number;
        IKO.VOLGNUMMER = o.sequence;
        IKO.RELATIE = o.supplier;
        IKO.STATUS = o.status;
        IKO.VALUTA = o.currency;
        IKO.KOERS = dec(o.rate);
        IKO.FACTUUR = o.invoice;
        IKO.DATUM = march2;
        IKO.LEVERDATUM = march10;
        IKO.REFERENTIE = "Voorjaar";
      });
    // The line number runs on across the orders, giving 1 to 8, and does not restart for each
    // order. Tests that add lines start well above it, at 21 and 50.
    int n = 0;
    // The amount of the dollar BOUT line covers what is still to come: 10 ordered less 4 delivered
    // before, times 2.00, is 12.00. The expected totals further down build on that, not on 10
    // times 2.00.
    for (const Line& l : {Line{1, "BOUT", "Bout M8 verzinkt", "10", "0", "10", "1.50", "15.00", march10},
                          Line{1, "MOER", "Moer M8", "5", "0", "5", "0.40", "2.00", march12},
                          Line{1, "RING", "Ring M8", "3", "0", "0", "0.10", "0.30", 0},
                          Line{2, "BOUT", "Bout M8 verzinkt", "10", "4", "0", "2.00", "12.00", 0},
                          Line{2, "MOER", "Moer M8", "1", "0", "0", "1.00", "1.00", 0},
                          Line{3, "RING", "Ring M8", "2", "0", "0", "0.50", "1.00", 0},
                          Line{4, "BOUT", "Bout M10", "1", "0", "1", "3.00", "3.00", march10},
                          Line{5, "BOUT", "Bout M10", "1", "0", "0", "3.00", "3.00", 0}})
      insert(Access::REGEL, [&] {
        REG.INKOOPID = l.id;
        REG.INKOOPREGEL = rt::Decimal(++n);
        REG.ARTIKEL = l.article;
        REG.OMSCHRIJVING = l.description;
        REG.BESTELD = dec(l.ordered);
        REG.REEDSGELEVERD = dec(l.before);
        REG.GELEVERD = dec(l.received);
        REG.PRIJS = dec(l.price);
        REG.BEDRAG = dec(l.amount);
        REG.EENHEID = "st";
        REG.MAGAZIJNDATUM = l.in_stock;
      });
  }

  // Runs the report to its end and reads the first sheet of the last document it opened, or gives
  // nullopt when it opened none. A report that stops at a message box has to go through
  // says_nothing_found() instead, as nothing here answers a box.
  template <class F>
  std::optional<XlsxSheet> sheet(const char* name, F report) {
    auto run = driver_->start(name, [report] {
      report();
      return 0;
    });
    run.result();
    // `auto` makes a copy, so clearing the list on the next line leaves this one whole. Without
    // the clearing, a later report that opened nothing would be credited with this document.
    const auto opened = documents_->opened();
    documents_->clear();
    if (opened.empty()) return std::nullopt;
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  // A run that finds nothing says so, and opens no sheet.
  template <class F>
  bool says_nothing_found(const char* name, F report) {
    // The box must be answered before result() is asked for, since the report waits on it. Both
    // halves count: the right message, and no document opened beside it.
    auto run = driver_->start(name, [report] {
      report();
      return 0;
    });
    Screen box = run.screen();
    const bool told = box.message().text == "Er zijn geen gegevens gevonden voor verwerking.";
    box.answer(rt::MessageAnswer::Ok);
    run.result();
    const bool none = documents_->opened().empty();
    documents_->clear();
    return told && none;
  }

  // Gives the non-blank texts of the first page in reading order, and as a side effect refills
  // misplaced_. Later pages are not looked at, so the data has to fit on one page. The procedure
  // name is fixed; `title` only picks the preview window to wait for.
  template <class F>
  Texts printed(const std::string& title, F report) {
    auto run = driver_->start("ReportLopendeInkoopOrders", [report] {
      report();
      return 0;
    });
    Screen preview = driver_->wait_for("Afdrukvoorbeeld " + title);
    // The pages are looked up by the preview's window id, so they are read before that window is
    // closed.
    const auto pages = rt::report::preview_pages(preview.ref().id());
    Texts texts;
    misplaced_.clear();
    if (pages && pages->count() > 0) {
      const rt::report::Page& page = *pages->page(0);
      for (const std::string& t : rt::report::fixture::reading_order(page))
        if (!strip(t).empty()) texts.push_back(strip(t));
      // What prints over another text or past the right margin; a supplier's name longer than
      // its column runs on, as every list's long names do.
      for (std::string& o : rt::report::fixture::overlapping_texts(page, *rt::report::devices()->metrics()))
        if (o.find("Westland") == std::string::npos) misplaced_.push_back(std::move(o));
      // The limit is the page width less the right margin of a default PageFormat, so a report
      // with a margin of its own would be measured against the wrong line.
      for (const rt::report::TextItem& t : rt::report::fixture::texts(page))
        if (t.box.right() > page.width - rt::report::PageFormat{}.right) misplaced_.push_back(strip(t.text) + " (margin)");
    }
    preview.press("?Sluiten");
    run.result();
    return texts;
  }

  // The trimmed text of one browse column, a row each; at() throws when a row has fewer columns
  // than asked for.
  static Texts column_of(const Screen& s, std::size_t column) {
    Texts out;
    for (const std::vector<std::string>& r : s.rows("?Browse")) out.push_back(strip(r.at(column)));
    return out;
  }

  void history();
  void open_orders();
  void to_receive();

  Texts misplaced_;  // of the last print
  // Shared with the runtime, which calls it as the opener while the test reads the same object to
  // see what was opened.
  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

// Goes through the window in one run, from one article to all articles and then the searches, so
// each step starts from the state the previous one left.
void PurchaseHistory::history() {
  world();
  auto run = driver_->start("BrowseArtikelInkopen", [] {
    BrowseArtikelInkopen("500", "BOUT");
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Inkoophistorie | Zaadhandel Westland B.V.");
  // Article mode: the supplier's received lines of the article only (not oost's, not the open one).
  EXPECT_EQ(column_of(s, 9), Texts{"12345-01"});
  EXPECT_EQ(column_of(s, 5), Texts{""});
  EXPECT_TRUE(s.enabled("?Raadplegen"));
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_inkoophistorie.png"));
  // An article the supplier never delivered: nothing to show, nothing to print.
  s.type("?LOC:Artikel", "RING");
  s = run.screen();
  EXPECT_TRUE(s.rows("?Browse").empty());
  EXPECT_FALSE(s.enabled("?Raadplegen"));
  EXPECT_FALSE(s.enabled("?Button:Afdrukken"));
  // All articles of processed orders; a search in the descriptions as a pattern without case.
  s.check("?LOC:ToonAlles", true);
  s = run.screen();
  EXPECT_FALSE(s.enabled("?LOC:Artikel"));
  // The two received lines of 12345-01, BOUT and MOER. Its RING line never came in, and the
  // supplier's other orders, 120 and 130, are not processed.
  EXPECT_EQ(column_of(s, 0).size(), 2u);
  // "bout" is found in "Bout M8 verzinkt" whatever its case, the second pattern uses an anchor and
  // alternatives, and "m8 ver" matches across a space in the middle. "[m8" is no valid pattern, as
  // its bracket is never closed; it has to give an empty list and leave the window usable for the
  // next step.
  const struct {
    const char* search;
    Texts articles;
  } searches[] = {{"bout", {"BOUT"}}, {"^(moer|bout) m8", {"BOUT", "MOER"}}, {"m8 ver", {"BOUT"}}, {"[m8", {}}};
  for (const auto& c : searches) {
    SCOPED_TRACE(c.search);
    s.type("?LOC:Zoekstring", c.search);
    s.press("?Zoeken");
    s = run.screen();
    Texts articles = column_of(s, 0);
    // The searches are about which articles are found, not their order, so the rows are sorted to
    // match the alphabetical lists above.
    std::sort(articles.begin(), articles.end());
    EXPECT_EQ(articles, c.articles);
  }
  // Clearing the search also has to recover from the empty list the last pattern left: both lines
  // are back.
  s.press("?Wis");
  s = run.screen();
  EXPECT_EQ(column_of(s, 0).size(), 2u);
  s.close();
  run.result();
}

TEST_F(PurchaseHistory, TheHistoryShowsAnArticlesReceiptsOrEveryReceivedLineWithItsSearch) { history(); }

TEST_F(PurchaseHistory, TheHistoryReadsTheSameOnTheDataServer) {
  // Without a data server the test ends here and counts as passed. The switch comes before
  // history(), because that is where the tables are filled.
  if (!use_data_server()) return;
  history();
}

TEST_F(PurchaseHistory, TheHistorySheetHasItsNineColumnsAndATotalOnlyInOneCurrency) {
  world();
  // Received in the period: the two euro lines of 12345-01 (on its first and last date).
  auto s = sheet("ReportArtikelInkopen", [] { ReportArtikelInkopen(march10, march12, westland, "", 0, "E"); });
  ASSERT_TRUE(s.has_value());
  // Four rows: the headings, the two lines and the total. The newest receipt comes first, so MOER
  // of 12 March is row 1 and BOUT of 10 March row 2, with its amount of 15.
  const auto rows = ovcodes::testing::sheet_cells(*s, 4, 9);
  EXPECT_EQ(rows[0], (Texts{"Inkooporder", "Leverdatum", "Artikel", "Omschrijving", "Aantal", "Prijs", "%", "Bedrag", "-"}));
  EXPECT_EQ(rows[1][0], "12345-01");
  EXPECT_EQ(rows[2][2], "BOUT");
  EXPECT_EQ(rows[2][7], "15");
  // The amount has to be a number cell, or the SUM below it would pass over it.
  EXPECT_EQ(s->cell("H2")->type, "n");
  EXPECT_EQ(s->cell("F4")->value, "Totaal");
  ASSERT_NE(s->cell("H4"), nullptr);
  EXPECT_EQ(s->cell("H4")->formula, "SUM(H2:H3)");
  // A line of another currency takes the total away; one article alone.
  s = sheet("ReportArtikelInkopen", [] { ReportArtikelInkopen(0, march12, oost, "BOUT", 0, "E"); });
  ASSERT_TRUE(s.has_value());
  // A start date of 0 leaves the period open at the front. Of oost's two BOUT lines only the one
  // of 140-00 was received, so it is the first row under the headings.
  EXPECT_EQ(ovcodes::testing::sheet_cells(*s, 2, 1)[1][0], "140-00");
  // Nothing in the period: no sheet.
  EXPECT_TRUE(says_nothing_found("ReportArtikelInkopen",
                                 [] { ReportArtikelInkopen(march12 + 1, march12 + 9, westland, "", 0, "E"); }));
}

// By the supplier's invoice (none first), then the newest receipt first across the orders of
// one invoice, whatever the order of the orders and their lines.
TEST_F(PurchaseHistory, TheHistoryListsTheNewestReceiptFirstWithinEachInvoice) {
  world();
  const rt::DateNum march11 = rt::make_date(2026, 3, 11);
  // Order 6 carries invoice 88 and order 7 has none, so 170-00 has to land among the lines of
  // 12345-01, which has no invoice either, while 160-00 forms a group after them.
  for (const Order& o : {Order{6, 160, 0, westland, 9, "EUR", "0", 88}, Order{7, 170, 0, westland, 9, "EUR", "0"}})
    insert(Access::INKOOPORDER, [&] {
      IKO.ID = o.id;
      IKO.NUMMER = o.number;
      IKO.RELATIE = o.supplier;
      IKO.STATUS = o.status;
      IKO.VALUTA = o.currency;
      IKO.FACTUUR = o.invoice;
    });
  // The lines added here become 21 to 23, clear of the 1 to 8 that world() gave out.
  int n = 20;
  for (const auto& [order, article, day] : {std::tuple{6, "RING", march12}, std::tuple{6, "BOUT", march10},
                                            std::tuple{7, "RING", march11}})
    insert(Access::REGEL, [&] {
      REG.INKOOPID = order;
      REG.INKOOPREGEL = rt::Decimal(++n);
      REG.ARTIKEL = article;
      REG.GELEVERD = dec("1");
      REG.MAGAZIJNDATUM = day;
    });
  const auto s = sheet("ReportArtikelInkopen", [] { ReportArtikelInkopen(march10, march12, westland, "", 0, "E"); });
  ASSERT_TRUE(s.has_value());
  // Seven rows: the headings, which are dropped next, five lines and the total row, whose first
  // three cells are empty and read as "-".
  std::vector<Texts> lines = ovcodes::testing::sheet_cells(*s, 7, 3);
  lines.erase(lines.begin());
  // Dates are spreadsheet day numbers: 46091 is 10 March 2026 and 46093 the 12th. 12345-01 appears
  // both before and after 170-00, which shows that receipts are sorted across orders and not kept
  // together per order.
  EXPECT_EQ(lines, (std::vector<Texts>{{"12345-01", "46093", "MOER"},
                                       {"170-00", "46092", "RING"},
                                       {"12345-01", "46091", "BOUT"},
                                       {"160-00", "46093", "RING"},
                                       {"160-00", "46091", "BOUT"},
                                       {"-", "-", "-"}}));
}

void PurchaseHistory::open_orders() {
  world();
  // As the calls in these tests use them, the arguments are the status wanted (0 for both open
  // ones), 1 for the summary, the supplier (0 for all of them), and "E" for a sheet or "P" for
  // print.
  auto s = sheet("ReportLopendeInkoopOrders", [] { ReportLopendeInkoopOrders(0, 0, 0, "E"); });
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 5, 19);
  EXPECT_EQ(rows[0], (Texts{"Order", "Status", "Datum", "Leverdatum", "Leverancier", "Plaats", "Referentie", "Opmerking",
                            "Artikel", "Omschrijving", "Aantal", "Prijs in E", "Korting in %", "Totaal in E", "-",
                            "Prijs in v.v.", "Totaal v.v.", "-", "Koers"}));
  // Newest order first; the ordered quantity; a dollar line at the table's rate.
  EXPECT_EQ(rows[1], (Texts{"130-00", "P", "02-03-2026", "10-03-2026", "Zaadhandel Westland B.V.", "Naaldwijk", "Voorjaar",
                            "-", "RING", "Ring M8", "2", "0.5", "-", "1", "-", "-", "-", "-", "-"}));
  // Converted at the table's 0.8: the price 2 becomes 1.6 and the total 12 becomes 9.6. The
  // order's own 0.9 would have given 10.8. The quantity is the 10 ordered, though the total covers
  // the 6 still to come.
  EXPECT_EQ(rows[2], (Texts{"120-03", "O", "02-03-2026", "10-03-2026", "Zaadhandel Westland B.V.", "Naaldwijk", "Voorjaar",
                            "-", "BOUT", "Bout M8 verzinkt", "10", "1.6", "-", "9.6", "-", "2", "12", "$", "0.8"}));
  EXPECT_EQ(s->cell("M5")->value, "Totaal");
  // Rows 2 to 4 are the three open lines, one of 130-00 and two of 120-03; the processed orders
  // are absent.
  EXPECT_EQ(s->cell("N5")->formula, "SUM(N2:N4)");
  EXPECT_EQ(s->cell("N2")->number_format, "#,##0.00");
  // Only to receive, of one supplier; none of another.
  s = sheet("ReportLopendeInkoopOrders", [] { ReportLopendeInkoopOrders(4, 0, westland, "E"); });
  ASSERT_TRUE(s.has_value());
  // Both lines of 120-03 repeat the order number; the closing "-" is the total row's empty first
  // cell.
  EXPECT_EQ(ovcodes::testing::sheet_cells(*s, 4, 1), (std::vector<Texts>{{"Order"}, {"120-03"}, {"120-03"}, {"-"}}));
  // Both of oost's orders are processed, so none of them is open.
  EXPECT_TRUE(says_nothing_found("ReportLopendeInkoopOrders", [] { ReportLopendeInkoopOrders(0, 0, oost, "E"); }));
}

TEST_F(PurchaseHistory, TheOpenOrdersSheetHasALineARowAndTheSum) { open_orders(); }

TEST_F(PurchaseHistory, TheOpenOrdersSheetIsTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  open_orders();
}

TEST_F(PurchaseHistory, TheOpenOrdersPrintLinesStillToComeOrAnOrderALine) {
  world();
  const Texts full = printed("Lopende inkooporders", [] { ReportLopendeInkoopOrders(0, 0, 0, "P"); });
  // 10 ordered, 4 in: 6 to come; the dollar order's rate in its footer; 1,00 + 9,60 + 0,80.
  for (const char* text : {"120-03", "6", "Koers:", "0,800000", "Totaal generaal", "11,40"})
    EXPECT_NE(std::find(full.begin(), full.end(), text), full.end()) << text;
  // Checked before the next print, because printed() empties misplaced_ each time.
  EXPECT_EQ(misplaced_, Texts{});
  const Texts summary = printed("Lopende inkooporders", [] { ReportLopendeInkoopOrders(0, 1, 0, "P"); });
  EXPECT_EQ(misplaced_, Texts{});
  // The summary gives an order one entry: no line descriptions, and 120-03 once although it has
  // two lines.
  EXPECT_EQ(std::count(summary.begin(), summary.end(), "Bout M8 verzinkt"), 0);
  EXPECT_EQ(std::count(summary.begin(), summary.end(), "120-03"), 1);
  EXPECT_NE(std::find(summary.begin(), summary.end(), "Referentie"), summary.end());
}

// Starts from a row for order 1 that has no booking number yet, checks that the order is listed,
// then books that row and expects the report to find nothing.
void PurchaseHistory::to_receive() {
  world();
  insert(Access::TEONTVANGENFACTUREN, [] {
    TOF.INKOOPORDER = 1;
    TOF.RELATIE = westland;
  });
  // 12345-01's received lines (15,00 + 2,00); 140 invoiced, 150 received nothing, 120 not processed.
  auto s = sheet("ExcelTeOntvangenFacturen", [] { ExcelTeOntvangenFacturen(0); });
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 3, 6);
  EXPECT_EQ(rows[0], (Texts{"Order", "Datum", "Leverdatum", "Crediteur", "Naam", "Totaal in E"}));
  EXPECT_EQ(rows[1], (Texts{"12345-01", "02-03-2026", "10-03-2026", "500", "Zaadhandel Westland B.V.", "17"}));
  // With one order listed the sum runs over a single row, F2 to F2; the total still has to be a
  // formula.
  EXPECT_EQ(s->cell("F3")->formula, "SUM(F2:F2)");
  EXPECT_EQ(s->cell("D2")->type, "n");
  // Its booked row takes it away.
  Access::TEONTVANGENFACTUREN->open();
  // The key field is filled first and the fetch then loads the stored row, so the update below
  // changes that row's booking number and keeps its other fields. A failed ASSERT here returns
  // from to_receive() only.
  TOF.INKOOPORDER = 1;
  ASSERT_EQ(Access::TEONTVANGENFACTUREN->try_fetch(TOF.InkoopKey), rt::data::Status::Ok);
  TOF.BOEKSTUK = 9;
  ASSERT_EQ(Access::TEONTVANGENFACTUREN->update(), rt::Severity::Benign);
  Access::TEONTVANGENFACTUREN->close();
  // 12345-01 was the only order that qualified, so once it is booked the report has nothing left.
  EXPECT_TRUE(says_nothing_found("ExcelTeOntvangenFacturen", [] { ExcelTeOntvangenFacturen(0); }));
}

TEST_F(PurchaseHistory, TheInvoicesToReceiveAreTheProcessedOrdersWithGoodsAndNoInvoice) { to_receive(); }

TEST_F(PurchaseHistory, TheInvoicesToReceiveAreTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  to_receive();
}

TEST_F(PurchaseHistory, AnOrdersValueTakesItsOwnRateBeforeTheTables) {
  world();
  // Order 5 had nothing received; this line gives it one with a warehouse date and an amount of
  // 100.00. No received quantity is set, and the line still counts.
  insert(Access::REGEL, [] {
    REG.INKOOPID = 5;
    REG.INKOOPREGEL = rt::Decimal(50);
    REG.BEDRAG = dec("100.00");
    REG.MAGAZIJNDATUM = march10;
  });
  // For 100.00: the order's own rate gives 90.00, a rate of 0 falls back on the table's 0.8 and
  // gives 80.00, euros stay 100.00 even with a rate filled in, and a currency missing from the
  // table gives 0.00.
  const struct {
    const char *currency, *rate, *value;
  } cases[] = {{"USD", "0.9", "90.00"}, {"USD", "0", "80.00"}, {"EUR", "0.9", "100.00"}, {"XXX", "0", "0.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.currency) + " " + c.rate);
    // The function takes no arguments and works from the IKO buffer, so currency and rate are
    // varied there without writing the order; the ID ties it to the stored lines.
    IKO.clear();
    IKO.ID = 5;
    IKO.VALUTA = c.currency;
    IKO.KOERS = dec(c.rate);
    const auto value = ovtrade::purchasing::received_value_in_base();
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, dec(c.value));
  }
  // Order 3's one line has no warehouse date. The answer is then no value at all, which differs
  // from the 0.00 of an unknown currency.
  IKO.ID = 3;  // nothing received
  EXPECT_FALSE(ovtrade::purchasing::received_value_in_base().has_value());
}

TEST_F(PurchaseHistory, TheOptionsWindowsFollowTheirOutput) {
  world();
  // Open orders: Excel clears and disables the summary.
  auto run = driver_->start("PresetLopendeInkoopOrders", [] {
    PresetLopendeInkoopOrders(0);
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Lopende inkooporders");
  // Ticked first, so that the "0" expected after choosing Excel shows the box being cleared and
  // not merely its opening state.
  s.check("?LOC:VERKORT", true);
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_lopende_inkooporders.png"));
  s.choose("?Uitvoer", "Excel");
  s = run.screen();
  EXPECT_FALSE(s.enabled("?LOC:VERKORT"));
  EXPECT_EQ(s.value("?LOC:VERKORT"), "0");
  s.press("?Annuleren");
  run.result();

  run = driver_->start("PresetArtikelInkopen", [] {
    PresetArtikelInkopen(westland, "");
    return 0;
  });
  s = run.screen();
  EXPECT_EQ(s.caption(), "Inkoophistorie | Zaadhandel Westland B.V.");
  // The day is padded to two positions, hence the leading space.
  EXPECT_EQ(s.value("?LOC:Van"), " 1-01-2026");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_inkoophistorie_afdrukken.png"));
  s.press("?Annuleren");
  run.result();

  run = driver_->start("PresetTeOntvangenFacturen", [] {
    PresetTeOntvangenFacturen();
    return 0;
  });
  s = run.screen();
  EXPECT_EQ(s.caption(), "Afdrukken nog te ontvangen facturen");
  // The supplier field is closed when the window opens.
  EXPECT_FALSE(s.enabled("?LOC:Relatie"));
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_te_ontvangen_facturen.png"));
  s.press("?Annuleren");
  run.result();

  auto packing = driver_->start("PresetOntvangenGoederen", [] { return static_cast<int>(PresetOntvangenGoederen()); });
  s = packing.screen();
  EXPECT_EQ(s.caption(), "Magazijnpaklijst afdrukken");
  EXPECT_EQ(s.value("?LOC:VoorbeeldOpScherm"), "1");
  EXPECT_EQ(s.value("?LOC:Ontvangen"), "1");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_magazijnpaklijst_inkoop.png"));
  s.press("?Annuleren");
  // The window's answer is passed on as a number here, and cancelling has to give 0.
  EXPECT_EQ(packing.result(), 0);
}

}  // namespace
}  // namespace ovtrade::testing
