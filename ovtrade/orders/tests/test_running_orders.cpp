// The running orders report as the order list's print button reaches it: the options window's
// modes and captions, the printed full and short lists (bands, the foreign order's rate and
// totals), the sheet of lines and the short sheet of orders with their number cells and sum,
// and which lines each selection (status, customer, region, delivery date, period) lists, on
// both stores; the options window and the preview as the Qt front end draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/settings.h"
#include "ovtrade/orders/running_orders.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/data/driver.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::orders::testing {
namespace {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using ovcodes::testing::raw_insert;
using ovtrade::testing::dec;
using ovtrade::testing::strip;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// The dates sit close together on purpose: nothing is delivered on april11, so an exact match on
// it finds no order while "that date and before" still reaches april10, and april12 lies just past
// it.
constexpr std::int32_t jansen = 1001, smith = 1002;
const rt::DateNum march1 = rt::make_date(2026, 3, 1), march5 = rt::make_date(2026, 3, 5),
                  feb1 = rt::make_date(2026, 2, 1), june1 = rt::make_date(2026, 6, 1),
                  april10 = rt::make_date(2026, 4, 10), april11 = rt::make_date(2026, 4, 11),
                  april12 = rt::make_date(2026, 4, 12);

// Fixture for the report and its options window. The opener and the devices are replaced by ones
// that keep what they receive, so a test can read a sheet back from documents_ and the printed
// pages from the preview. Tests call world() themselves, after any switch of store, because it
// writes its rows into the store in use at that moment.
class RunningOrdersTest : public ovtrade::testing::TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    // Both setters return what was installed before. TearDown needs those two values, or later
    // tests in the same process would go on using this fixture's objects.
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  void TearDown() override {
    TradeTest::TearDown();
    // The devices and the opener go back in the reverse of the order in which SetUp replaced them,
    // and the globals are emptied because they outlive the fixture.
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    GLO::ADMINVALUTA = "";
  }

  // One order line as plain text; dec turns the figures into decimals, so 2.50 is stored exactly.
  // The amount is stored as given and not worked out here, so it has to agree with the other
  // columns by hand: 10 at 2.50 is 25.00, and 5 at 1.00 less 10 percent is 4.50. A slip of 0 means
  // the line is on no slip yet.
  struct Line {
    std::int32_t order;
    int line;
    const char *article, *description, *ordered, *delivered_before, *to_deliver, *price, *discount, *amount;
    std::int32_t slip = 0;
  };

  // Orders 101 (two lines and one already on a slip), 102 in dollars, backorder 103, closed
  // 104, quote 105 and 106 without a delivery date.
  static void world() {
    raw_insert(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.MUNT = "E";
      VAL.KOERS = dec("1");
    });
    // A dollar is worth 0.9 of the administration's currency. With a line of 1.25 this gives
    // 1.125, a half cent, so the totals show whether rounding happens per line or per order.
    raw_insert(Access::VALUTA, [] {
      VAL.CODE = "USD";
      VAL.MUNT = "$";
      VAL.KOERS = dec("0.9");
    });
    // The orders hold the region's code, while the title and the sheet show the name found here.
    for (auto [code, name] : {std::pair{"AB", "Noord"}, std::pair{"CD", "Zuid"}})
      raw_insert(Access::RAYON, [&] {
        RAY.CODE = code;
        RAY.NAAM = name;
      });
    for (auto [number, name, place] : {std::tuple{jansen, "Jansen", "Emmen"}, std::tuple{smith, "Smith", "Boston"}})
      raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = "D";
        REL.NAAM = name;
        REL.PLAATS = place;
      });
    struct Order {
      std::int32_t number;
      std::uint8_t status;
      std::int32_t customer;
      const char *currency, *region, *reference;
      rt::DateNum date, delivery;
      int closed = 0;
    };
    // Sorted by date the running ones come as 106, 102, 101, 103, which differs from their order
    // by number, so the expected lists prove the sort. 104 would match 101 in most selections and
    // is kept out by its closed mark, 105 by its status 0. 106 has no delivery date and drops out
    // as soon as one is asked for.
    for (const Order& o : {Order{101, 4, jansen, "EUR", "AB", "Ref A", march1, april10},
                           Order{102, 4, smith, "USD", "CD", "Ref B", march5, april12},
                           Order{103, 5, jansen, "EUR", "AB", "Ref C", feb1, april10},
                           Order{104, 4, jansen, "EUR", "AB", "Dicht", march1, april10, 1},
                           Order{105, 0, jansen, "EUR", "AB", "Offerte", march1, april10},
                           Order{106, 4, jansen, "EUR", "AB", "Zonder", june1, 0}})
      raw_insert(Access::VERKOOPORDER, [&] {
        VKO.NUMMER = o.number;
        VKO.STATUS = o.status;
        VKO.RELATIE = o.customer;
        VKO.VALUTA = o.currency;
        VKO.RAYON = o.region;
        VKO.REFERENTIE = o.reference;
        VKO.OPMERKING = "Let op";
        VKO.DATUM = o.date;
        VKO.LEVERDATUM = o.delivery;
        VKO.SLUITEN = o.closed;
      });
    // The first line of 101 has 10 - 2 = 8 still open and nothing going now, so it lists 8; the
    // second has 5 open but 6 going now, so it lists 6. The third carries slip 7 and must appear
    // nowhere. Order 102 has two equal lines because one line alone could not show a difference
    // between rounding lines and rounding the order.
    for (const Line& l : {Line{101, 1, "A1", "Haver", "10", "2", "0", "2.50", "0", "25.00"},
                          Line{101, 2, "A2", "Rogge", "5", "0", "6", "1.00", "10", "4.50"},
                          Line{101, 3, "A3", "Gerst", "1", "0", "1", "9.00", "0", "9.00", 7},
                          Line{102, 1, "B1", "Mais", "1", "0", "0", "1.25", "0", "1.25"},
                          Line{102, 2, "B2", "Soja", "1", "0", "0", "1.25", "0", "1.25"},
                          Line{103, 1, "A1", "Haver", "2", "0", "0", "3.50", "0", "7.00"},
                          Line{104, 1, "A1", "Haver", "1", "0", "0", "5.00", "0", "5.00"},
                          Line{105, 1, "A1", "Haver", "1", "0", "0", "8.00", "0", "8.00"},
                          Line{106, 1, "A2", "Rogge", "1", "0", "0", "1.00", "0", "1.00"}})
      raw_insert(Access::REGEL, [&] {
        REG.VERKOOPORDER = l.order;
        REG.VERKOOPORDERREGEL = rt::Decimal(l.line);
        REG.VERKOOPPAKBON = l.slip;
        REG.ARTIKEL = l.article;
        REG.OMSCHRIJVING = l.description;
        REG.BESTELD = dec(l.ordered);
        REG.REEDSGELEVERD = dec(l.delivered_before);
        REG.GELEVERD = dec(l.to_deliver);
        REG.PRIJS = dec(l.price);
        REG.KORTING = dec(l.discount);
        REG.BEDRAG = dec(l.amount);
      });
  }

  // The first page of the report's print preview, its texts in reading order.
  template <class F>
  Texts printed(const std::string& title, F report, rt::report::Page* first_page = nullptr) {
    // The report stays in its preview until that window is closed, so it is started through the
    // driver and the test works the window meanwhile.
    auto run = driver_->start("ReportLopendeOrders", [report] {
      report();
      return 0;
    });
    // Waiting for the caption with the title in it also checks the title the report gives its
    // preview.
    Screen preview = driver_->wait_for("Afdrukvoorbeeld " + title);
    // The pages are looked up by the preview window's id, so they are read before the window is
    // closed.
    const auto pages = rt::report::preview_pages(preview.ref().id());
    Texts texts;
    if (pages && pages->count() > 0) {
      // Blank texts are dropped. An empty column, such as a delivery date of zero or a discount of
      // zero, therefore gives no entry, and the expected lists are shorter there than the row of
      // headings.
      for (const std::string& t : rt::report::fixture::reading_order(*pages->page(0)))
        if (!strip(t).empty()) texts.push_back(strip(t));
      // The page is copied out because the caller measures it after the preview has gone.
      if (first_page != nullptr) *first_page = *pages->page(0);
    }
    preview.press("?Sluiten");
    // Waits until the report has ended, so that it does not run on into the caller's next step.
    run.result();
    return texts;
  }

  // The sheet the report opened; none when it opened none.
  template <class F>
  std::optional<XlsxSheet> sheet(F report) {
    auto run = driver_->start("ReportLopendeOrders", [report] {
      report();
      return 0;
    });
    // The report must have ended before the opened files are looked at; until then the list may
    // still be empty.
    run.result();
    const auto opened = documents_->opened();
    // Emptied after each reading, so the next call sees just its own file and a report that opens
    // nothing gives no sheet instead of the previous one.
    documents_->clear();
    if (opened.empty()) return std::nullopt;
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  // A cell that does not exist reads as "-", which keeps it apart from a cell holding an empty
  // text.
  static std::string at(const XlsxSheet& s, const std::string& ref) {
    const auto* c = s.cell(ref);
    return c == nullptr ? "-" : c->value;
  }
  // Column A's values from row 2 on, where the rows are.
  static Texts orders_of(const std::optional<XlsxSheet>& s) {
    // No sheet at all and a sheet without rows both give an empty list, which is what a selection
    // without matches expects.
    Texts out;
    if (!s) return out;
    // Stops at the first row without a cell in column A. The sum row has none there, so it is not
    // taken for an order. In the full sheet an order with two lines appears twice.
    for (int row = 2; s->cell("A" + std::to_string(row)) != nullptr; ++row) out.push_back(at(*s, "A" + std::to_string(row)));
    return out;
  }

  // These two bodies are shared: one test runs them on the default store and another on the data
  // server, with the same expectations.
  void full_list();
  void selections();

  // Shared ownership, because the runtime holds the opener too while the tests read the files from
  // it.
  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

// The texts from `first` on, `n` of them.
Texts after(const Texts& texts, const std::string& first, std::size_t n) {
  // Looks for a text that is equal as a whole, so "102" is not found inside a date or an amount.
  // When it is absent the result is a sentence instead of an empty list, which makes the failed
  // comparison say what was not printed.
  const auto it = std::find(texts.begin(), texts.end(), first);
  if (it == texts.end()) return {"(" + first + " not printed)"};
  return Texts(it, std::min(texts.end(), it + static_cast<std::ptrdiff_t>(n)));
}

// `n` texts from `from`, sorted: the texts of one printed line, which reading order may give in
// any order where their boxes start a little apart.
Texts sorted(const Texts& texts, std::size_t from, std::size_t n) {
  // A range running past the end gives a marker text that no expectation holds, so the comparison
  // fails and nothing is read out of bounds.
  if (from + n > texts.size()) return {"(short)"};
  Texts part(texts.begin() + static_cast<std::ptrdiff_t>(from), texts.begin() + static_cast<std::ptrdiff_t>(from + n));
  std::sort(part.begin(), part.end());
  return part;
}
// For the expected side: both sides are put in the same order before they are compared. It takes
// the list by value and sorts its own copy.
Texts sorted(Texts texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

void RunningOrdersTest::full_list() {
  world();
  rt::report::Page first;
  // Status 4 to 4 keeps backorder 103 and quote 105 out; the 0 after it asks for the full list and
  // "P" for the printer. What remains is 106, 102 and 101.
  const Texts page = printed("Lopende orders", [] { ReportLopendeOrders(4, 4, 0, 0, "", 0, 0, "P"); }, &first);
  // The totals end where the amounts above them end.
  const auto right_edge = [&first](const char* text) {
    // Takes the first text on the page that matches, so the texts asked for below are ones whose
    // first occurrence is the wanted one.
    for (const rt::report::TextItem& t : rt::report::fixture::texts(first))
      if (strip(t.text) == text) return t.box.right();
    return -1;
  };
  EXPECT_EQ(right_edge("29,50"), right_edge("25,00"));
  EXPECT_EQ(right_edge("32,76"), right_edge("25,00"));
  // "10" can stand for the discount column because it is the Rogge line's 10 percent; the Haver
  // line ordered 10 but prints 8. The currency sign of the totals ends at that column's edge.
  EXPECT_EQ(right_edge("E"), right_edge("10"));
  EXPECT_EQ(after(page, "Lopende orders", 1), Texts{"Lopende orders"});
  EXPECT_EQ(after(page, "Order", 10),
            (Texts{"Order", "Datum", "Leverdatum", "Klant", "Artikel", "Omschrijving", "Aantal", "Prijs", "%", "Bedrag"}));
  // Newest order first; the order's columns on its first line only; the larger of what is
  // still open and what goes now; the line on a slip left out.
  EXPECT_EQ(after(page, "106", 8), (Texts{"106", "01-06-2026", "Jansen", "A2", "Rogge", "1", "1,00", "1,00"}));
  // Nine texts for the first line with the order's columns, five for the second, and five for the
  // footer with the rate make 19. Neither line has a discount, so the percentage column adds
  // nothing.
  const Texts order102 = after(page, "102", 19);
  EXPECT_EQ(Texts(order102.begin(), order102.begin() + 14),
            (Texts{"102", "05-03-2026", "12-04-2026", "Smith", "B1", "Mais", "1", "1,25", "1,25", "B2", "Soja", "1",
                   "1,25", "1,25"}));
  // The foreign order's footer: its rate, and its total in its own currency.
  EXPECT_EQ(sorted(order102, 14, 5), sorted({"$", "0,900000", "2,50", "Koers:", "Totaal"}));
  // Nine texts for the first line, six for the second, which does have a discount, three for the
  // order's total and three for the grand total make 21. The grand total follows directly because
  // 101 is the oldest order listed. Its 29,50 is 25,00 + 4,50, without the 9,00 of the line on a
  // slip.
  const Texts order101 = after(page, "101", 21);
  EXPECT_EQ(Texts(order101.begin(), order101.begin() + 15),
            (Texts{"101", "01-03-2026", "10-04-2026", "Jansen", "A1", "Haver", "8", "2,50", "25,00", "A2", "Rogge", "6",
                   "1,00", "10", "4,50"}));
  EXPECT_EQ(sorted(order101, 15, 3), sorted({"E", "29,50", "Totaal"}));
  // 1,00 + each dollar line at 0,9 rounded to cents (1,13 + 1,13, where the order's 2,50 would
  // give 2,25) + 29,50.
  EXPECT_EQ(sorted(order101, 18, 3), sorted({"E", "32,76", "Totaal generaal"}));
  // Orders in the administration's own currency print no rate, so 102 is the one order that has
  // it.
  EXPECT_EQ(std::count(page.begin(), page.end(), "Koers:"), 1);
  EXPECT_EQ(std::count(page.begin(), page.end(), "Gerst"), 0);
}

TEST_F(RunningOrdersTest, TheFullListPrintsEachOrdersLinesItsTotalAndTheGrandTotalInTheAdministrationsCurrency) {
  full_list();
}

TEST_F(RunningOrdersTest, TheFullListPrintsTheSameOnTheDataServer) {
  // When the data server cannot be used the test ends here without comparing anything. The switch
  // comes before full_list because that fills the store then in use.
  if (!use_data_server()) return;
  full_list();
}

TEST_F(RunningOrdersTest, TheShortListPrintsALinePerOrderWithItsReferenceAndTotal) {
  world();
  // Status 4 to 5 brings in backorder 103, the 1 asks for the short list, and the customer leaves
  // out the dollar order 102, so each amount here is in the administration's currency.
  const Texts page = printed("Lopende orders (Jansen)", [] { ReportLopendeOrders(4, 5, 1, jansen, "", 0, 0, "P"); });
  EXPECT_EQ(after(page, "Lopende orders (Jansen)", 1), Texts{"Lopende orders (Jansen)"});
  EXPECT_EQ(after(page, "Order", 6), (Texts{"Order", "Datum", "Leverdatum", "Klant", "Referentie", "Bedrag"}));
  // Order 106 has six texts, as its delivery date is blank, and 101 follows at once with the first
  // six of its seven. Nothing of the order lines is printed between them.
  EXPECT_EQ(after(page, "106", 12), (Texts{"106", "01-06-2026", "Jansen", "Zonder", "E", "1,00", "101", "01-03-2026",
                                          "10-04-2026", "Jansen", "Ref A", "E"}));
  EXPECT_EQ(after(page, "103", 7), (Texts{"103", "01-02-2026", "10-04-2026", "Jansen", "Ref C", "E", "7,00"}));
  EXPECT_EQ(std::count(page.begin(), page.end(), "Haver"), 0);
  // "7,00" is the amount of 103, the last order, so the three texts behind it are the grand total:
  // 1,00 + 29,50 + 7,00 = 37,50.
  const Texts end = after(page, "7,00", 4);
  EXPECT_EQ(sorted(end, 1, 3), sorted({"Totaal", "E", "37,50"}));
}

TEST_F(RunningOrdersTest, TheTitleNamesTheRegionElseTheCustomer) {
  world();
  // The region wins when both are given: customer Smith with region AB gives "Noord". A status
  // without a name of its own, such as 7, gives just a point. The names come from the tables, so
  // world() has to run first.
  const struct {
    std::uint8_t first;
    std::int32_t customer;
    const char *region, *title;
  } cases[] = {{0, 0, "", "Lopende offertes"},        {4, 0, "", "Lopende orders"},
               {5, 0, "", "Lopende backorders"},      {7, 0, "", "."},
               {4, smith, "", "Lopende orders (Smith)"}, {5, smith, "AB", "Lopende backorders (Noord)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(running_orders_title({.first = c.first, .last = c.first, .customer = c.customer, .region = c.region}),
              c.title);
  }
}

TEST_F(RunningOrdersTest, TheSheetHoldsALineARowWithNumberCellsTheForeignColumnsAndASumFormula) {
  world();
  // The same selection as the full printed list, with "E" for the sheet instead of "P".
  const auto s = sheet([] { ReportLopendeOrders(4, 4, 0, 0, "", 0, 0, "E"); });
  ASSERT_TRUE(s.has_value());
  const Texts titles = {"Order", "Datum", "Leverdatum", "Klant", "Plaats", "Referentie", "Opmerking", "Rayon/verkoper",
                        "Artikel", "Omschrijving", "Aantal", "Prijs in E", "Korting in %", "Totaal in E", "-",
                        "Totaal in v.v.", "-", "Koers"};
  // Seven rows: the titles, one line of 106, two of 102, two of 101, and the sum. Cells that do
  // not exist come back as "-".
  const auto rows = ovcodes::testing::sheet_cells(*s, 7, 18);
  EXPECT_EQ(rows[0], titles);
  // The first dollar line: price and total are converted, 1.25 x 0.9 = 1.125 rounded to 1.13,
  // while the amount in dollars, its sign and the rate stand in the columns behind.
  EXPECT_EQ(rows[2], (Texts{"102", "05-03-2026", "12-04-2026", "Smith", "Boston", "Ref B", "Let op", "Zuid", "B1", "Mais",
                            "1", "1.13", "-", "1.13", "-", "1.25", "$", "0.9"}));
  // A line in the administration's own currency leaves the foreign columns without cells, and here
  // the discount cell is filled.
  EXPECT_EQ(rows[5], (Texts{"101", "01-03-2026", "10-04-2026", "Jansen", "Emmen", "Ref A", "Let op", "Noord", "A2",
                            "Rogge", "6", "1", "10", "4.5", "-", "-", "-", "-"}));
  // Row 3 is a dollar line, so order, quantity, price, total, foreign total and rate are all
  // present. They must be number cells, since a spreadsheet's SUM passes over numbers stored as
  // text.
  for (const char* ref : {"A3", "K3", "L3", "N3", "P3", "R3"}) {
    SCOPED_TRACE(ref);
    // Stops the test before the pointer is used when the cell does not exist.
    ASSERT_NE(s->cell(ref), nullptr);
    EXPECT_EQ(s->cell(ref)->type, "n");
  }
  EXPECT_EQ(s->cell("D2")->type, "s");
  ASSERT_NE(s->cell("N7"), nullptr);
  // The range has to end on the last line's row: five lines occupy rows 2 to 6 and the formula
  // stands in row 7.
  EXPECT_EQ(s->cell("N7")->formula, "SUM(N2:N6)");
  EXPECT_EQ(s->cell("N2")->number_format, "#,##0.00");
}

TEST_F(RunningOrdersTest, TheShortSheetHasAnOrderARowWithItsTotalInTheAdministrationsCurrency) {
  world();
  const auto s = sheet([] { ReportLopendeOrders(4, 5, 1, 0, "", 0, 0, "E"); });
  ASSERT_TRUE(s.has_value());
  const auto rows = ovcodes::testing::sheet_cells(*s, 6, 10);
  EXPECT_EQ(rows[0], (Texts{"Order", "Datum", "Leverdatum", "Klant", "Plaats", "Referentie", "Opmerking",
                            "Rayon/verkoper", "Totaal", "-"}));
  EXPECT_EQ(rows[1], (Texts{"106", "01-06-2026", "-", "Jansen", "Emmen", "Zonder", "Let op", "Noord", "1", "-"}));
  // 1.13 + 1.13; converting the order's 2.50 in one go would give 2.25.
  EXPECT_EQ(rows[2][8], "2.26");  // the dollar lines at their rate, each rounded
  EXPECT_EQ(rows[3][8], "29.5");
  EXPECT_EQ(rows[4][8], "7");
  EXPECT_EQ(s->cell("I6")->formula, "SUM(I2:I5)");
}

void RunningOrdersTest::selections() {
  world();
  // Points the table settles: region "ab" finds orders stored under "AB". A delivery date of zero
  // does not count as earlier than april11, so 106 stays out there. The period runs to march 4 and
  // so misses 102 of march 5. A start without an end finds nothing, whereas an end without a start
  // does not limit the list at all.
  const struct {
    const char* what;
    std::uint8_t first, last;
    std::int32_t customer;
    const char* region;
    rt::DateNum delivery;
    std::uint8_t earlier;
    rt::DateNum from, to;
    Texts orders;
  } cases[] = {
      {"orders and backorders", 4, 5, 0, "", 0, 0, 0, 0, {"106", "102", "102", "101", "101", "103"}},
      {"quotes", 0, 0, 0, "", 0, 0, 0, 0, {"105"}},
      {"one customer", 4, 5, smith, "", 0, 0, 0, 0, {"102", "102"}},
      {"one region", 4, 5, 0, "ab", 0, 0, 0, 0, {"106", "101", "101", "103"}},
      {"that delivery date", 4, 5, 0, "", april10, 0, 0, 0, {"101", "101", "103"}},
      {"no order on that date", 4, 5, 0, "", april11, 0, 0, 0, {}},
      {"that date and before", 4, 5, 0, "", april11, 1, 0, 0, {"101", "101", "103"}},
      {"a later date and before", 4, 5, 0, "", april12, 1, 0, 0, {"102", "102", "101", "101", "103"}},
      {"dated in the period", 4, 5, 0, "", 0, 0, march1, rt::make_date(2026, 3, 4), {"101", "101"}},
      {"a period without its end", 4, 5, 0, "", 0, 0, march1, 0, {}},
      {"no period start", 4, 5, 0, "", 0, 0, 0, march1, {"106", "102", "102", "101", "101", "103"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The third argument is 0, the full sheet, so the expected lists count lines and not orders.
    // The world is filled once for all cases, as sheet() clears the opened files after each run.
    EXPECT_EQ(orders_of(sheet([&c] {
                ReportLopendeOrders(c.first, c.last, 0, c.customer, c.region, c.delivery, c.earlier, "E", c.from, c.to);
              })),
              c.orders);
  }
}

TEST_F(RunningOrdersTest, EachSelectionListsItsLines) { selections(); }

TEST_F(RunningOrdersTest, EachSelectionListsItsLinesOnTheDataServer) {
  if (!use_data_server()) return;
  selections();
}

TEST_F(RunningOrdersTest, TheOptionsWindowFollowsItsCallerAndHandsTheReportItsSelection) {
  world();
  // The caller's arguments choose the mode. A single status gives its own caption, with no name in
  // it for an unknown one such as 9. An upper status of 5 shows the delivery date fields, and a
  // customer shows the status choice instead.
  const struct {
    std::uint8_t status, upper;
    std::int32_t customer;
    const char* caption;
    bool status_shown, delivery_shown;
  } modes[] = {{0, 0, 0, "Lopende offertes afdrukken", false, false},
               {4, 0, 0, "Lopende orders afdrukken", false, false},
               {5, 0, 0, "Lopende backorders afdrukken", false, false},
               {9, 0, 0, "Lopende afdrukken", false, false},
               {4, 5, 0, "Lopende orders en backorders afdrukken", false, true},
               {4, 0, jansen, "Lopende offertes, orders en backorders afdrukken", true, false}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.caption);
    auto run = driver_->start("PresetLopendeOrders", [&m] {
      // The delivery date and its "before" mark are passed in each mode, which shows that the mode
      // and not the values decides whether their fields appear.
      PresetLopendeOrders(m.status, m.upper, m.customer, "", april11, 1);
      return 0;
    });
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), m.caption);
    EXPECT_EQ(!s.hidden("?LOC:STATUS"), m.status_shown);
    EXPECT_EQ(!s.hidden("?LOC:DATUM"), m.delivery_shown);
    EXPECT_EQ(!s.hidden("?LOC:DATUMVORIGE"), m.delivery_shown);
    // The period stays hidden in all modes because its setting has not been stored in this test.
    EXPECT_TRUE(s.hidden("?LOC:TIJDVAK"));
    if (m.status_shown) {
      EXPECT_EQ(s.value("?LOC:STATUS"), "4");
    }
    // Cancelling must not run the report; the check after the loop that no file was opened covers
    // all six modes at once.
    s.press("?Annuleren");
    run.result();
  }
  EXPECT_TRUE(documents_->opened().empty());

  // The delivery-date tab: "Beide" lists orders and backorders up to the date; the sheet
  // takes the short list's box away, the printer gives it back unticked.
  auto run = driver_->start("PresetLopendeOrders", [] {
    PresetLopendeOrders(4, 5, 0, "", april11, 1);
    return 0;
  });
  Screen s = run.screen();
  // 6 is no order status but the window's value for "Beide", taken from the range 4 to 5 that the
  // caller passed.
  EXPECT_EQ(s.value("?LOC:STATUS"), "6");
  EXPECT_EQ(strip(s.value("?LOC:DATUM")), "11-04-2026");
  // Ticked first, so the next steps can show that choosing Excel clears the box as well as
  // disabling it, and that going back to the printer does not restore the tick.
  s.check("?LOC:VERKORT", true);
  s.choose("?Uitvoer", "Excel");
  EXPECT_FALSE(s.enabled("?LOC:VERKORT"));
  EXPECT_EQ(s.value("?LOC:VERKORT"), "0");
  s.choose("?Uitvoer", "Printer");
  EXPECT_TRUE(s.enabled("?LOC:VERKORT"));
  EXPECT_EQ(s.value("?LOC:VERKORT"), "0");
  // Back to Excel, so that OK leaves a file whose rows show which selection the window handed
  // over.
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  run.result();
  const auto opened = documents_->opened();
  documents_->clear();
  ASSERT_EQ(opened.size(), 1u);
  // The orders delivered on april10 are in; 102 is due a day after the chosen date and 106 has no
  // date.
  EXPECT_EQ(orders_of(rt::office::testing::read_xlsx(opened.back()).at(0)), (Texts{"101", "101", "103"}));
}

TEST_F(RunningOrdersTest, ThePeriodIsOfferedBySettingAndStartsToday) {
  world();
  // Stored before the window starts, since the window shows the period or hides it by this
  // setting.
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "TijdvakSelectieLopendeOrders", "1");
  auto run = driver_->start("PresetLopendeOrders", [] {
    PresetLopendeOrders(4, 0, 0, "", 0, 0);
    return 0;
  });
  Screen s = run.screen();
  EXPECT_FALSE(s.hidden("?LOC:TIJDVAK"));
  // The period is on offer but not in use: its dates open up when the box is ticked, and both then
  // start at today.
  EXPECT_FALSE(s.enabled("?LOC:DATUMVAN"));
  s.check("?LOC:TIJDVAK", true);
  EXPECT_TRUE(s.enabled("?LOC:DATUMVAN"));
  // The expected text is made with a date picture from today's date, so it does not depend on the
  // day the test runs.
  EXPECT_EQ(strip(s.value("?LOC:DATUMVAN")), strip(rt::Picture::parse("@d6-")->format_date(rt::today())));
  EXPECT_EQ(s.value("?LOC:DATUMTOT"), s.value("?LOC:DATUMVAN"));
  s.type("?LOC:DATUMVAN", "1-3-2026");
  s.type("?LOC:DATUMTOT", "4-3-2026");
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  run.result();
  const auto opened = documents_->opened();
  ASSERT_EQ(opened.size(), 1u);
  // March 1 to 4 holds 101. Order 102 of march 5 falls just outside, and 103 would fail on its
  // status as well as on its date.
  EXPECT_EQ(orders_of(rt::office::testing::read_xlsx(opened.back()).at(0)), (Texts{"101", "101"}));
}

// The options window and the full list's preview as the Qt front end draws them, offscreen
// (ovtrade_lopende_orders_*.png beside the test program).
class RunningOrdersShots : public ovcodes::testing::ScreensOn<RunningOrdersTest> {};

TEST_F(RunningOrdersShots, TheOptionsWindowAndTheFullListsPreview) {
  world();
  auto run = driver_->start("PresetLopendeOrders", [] {
    PresetLopendeOrders(4, 0, 0, "", 0, 0);
    return 0;
  });
  Screen s = run.screen();
  // Lets the drawing finish before the window is saved as a picture.
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_lopende_orders_afdrukken.png"));
  // No output is chosen here, so OK goes by the window's starting choice, which leads to the print
  // preview.
  s.press("?OK");
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Lopende orders");
  settle();
  EXPECT_TRUE(app_->save_screenshot(preview.ref().id(), "ovtrade_lopende_orders_voorbeeld.png"));
  // The options window's procedure is still waiting on the preview; closing it lets that procedure
  // end, and result() waits for this.
  preview.press("?Sluiten");
  run.result();
}

}  // namespace
}  // namespace ovtrade::orders::testing
