// The open items browse and the booking of ticked items, on both stores: the mode, the discount
// state, the lines a booking makes (signs, descriptions, the difference line or the last line
// adjusted, in the administration's and a foreign currency, and its refusals); a booking added
// whole into a bank entry, and every write of it failed in turn leaving the entry as it was; the
// window filled by its worker, in a currency, in tag mode booked by keyboard, two at once, and
// as a lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovtrade/accounts/open_items_booking.h"
#include "ovtrade/accounts/open_items_browse.h"
#include "ovtrade/accounts/tests/accounts_world.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/ui/driver.h"
#include "tests/wait.h"

namespace ovtrade::testing {
namespace {

namespace acc = ovtrade::accounts;
using rt::Decimal;
using rt::ui::testing::Screen;

using OpenItems = AccountsWorld;

TEST_P(OpenItems, TheModeDecodesIntoTagModeCurrencyAndDirectDebitFilters) {
  struct Case {
    const char* text;
    const char* mode;
    const char* currency;
    bool only, none;
  };
  for (const Case& c : {Case{"", "", "", false, false}, Case{"T", "T", "", false, false}, Case{"I", "T", "", true, false},
                        Case{"GI", "T", "", false, true}, Case{"VVUSD", "", "USD", false, false},
                        Case{"VTGBP", "T", "GBP", false, false}}) {
    const acc::OpenItemsMode m = acc::decode_mode(c.text);
    EXPECT_EQ(m.mode, c.mode) << c.text;
    EXPECT_EQ(m.currency, c.currency) << c.text;
    EXPECT_EQ(m.direct_debit_only, c.only) << c.text;
    EXPECT_EQ(m.no_direct_debit, c.none) << c.text;
  }
}

// The discount's expiry against today and the reference date, in either order.
TEST_P(OpenItems, TheDiscountStateFollowsItsExpiryAgainstTodayAndTheReferenceDate) {
  const rt::DateNum today = day(3, 10), later = day(3, 20);
  struct Case {
    rt::DateNum expiry, reference;
    int state;
  };
  for (const Case& c : {Case{0, later, 0}, Case{day(3, 25), later, 3}, Case{day(3, 20), later, 3},
                        Case{day(3, 15), later, 2}, Case{day(3, 15), day(3, 1), 3}, Case{day(3, 5), day(3, 1), 2}, Case{day(3, 10), later, 1},
                        Case{day(3, 5), later, 1}, Case{day(3, 1), day(3, 1), 1}})
    EXPECT_EQ(acc::discount_status(c.expiry, today, c.reference), c.state) << c.expiry << " " << c.reference;
  OPENPOSTEN item;
  item.BETALINGSKORTINGPERCENTAGE = dec("2");
  item.BETALINGSKORTINGVERVALDATUM = day(3, 20);
  item.BETALINGSKORTINGSALDO = dec("98.00");
  EXPECT_EQ(acc::discount_text(item), "Betalingskorting van 2% geldig tot 20-03-2026 €98,00");
  item.MUNT = "$";
  item.BETALINGSKORTINGSALDOVV = dec("1234.50");
  EXPECT_EQ(acc::discount_text(item), "Betalingskorting van 2% geldig tot 20-03-2026 €98,00 ($1.234,50)");
  item.BETALINGSKORTINGPERCENTAGE = dec("0");
  EXPECT_EQ(acc::discount_text(item), "");
}

std::string cents(const Decimal& d) { return d.round(2).to_string(); }

std::vector<std::string> shown(const std::vector<ovlogic::LedgerLine>& lines) {
  std::vector<std::string> out;
  for (const ovlogic::LedgerLine& l : lines)
    out.push_back(std::to_string(l.account) + "|" + std::to_string(l.relation) + "|" + std::to_string(l.invoice) + "|" +
                  cents(l.amount) + "|" + cents(l.foreign) + "|" + l.description);
  return out;
}

// The lines of a booking: the example of two invoices of 100.00 and 50.00 with 140.00 received,
// each way; nothing to book; the description rules; a foreign document.
TEST_P(OpenItems, ABookingsLinesFollowTheSignDescriptionAndDifferenceRules) {
  if (IsSkipped()) return;
  const acc::EntryHeader bank{.id = 50, .order = "", .description = "Bankafschrift 12"};
  const std::vector<acc::TickedItem> two = {{1001, 2026001, dec("100.00"), dec("100.00")},
                                            {1001, 2026002, dec("50.00"), dec("50.00")}};
  struct Case {
    const char* what;
    std::vector<acc::TickedItem> items;
    acc::BookingChoice choice;
    acc::EntryHeader entry;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"difference line", two, {.to_book = dec("140.00"), .difference_line = true, .account = 8990}, bank,
       {"1300|1001|2026001|-100.00|0.00|Ontvangst factuur 2026001", "1300|1001|2026002|-50.00|0.00|Ontvangst factuur 2026002",
        "8990|0|0|10.00|0.00|Bankafschrift 12"}},
      {"last line takes it", two, {.to_book = dec("140.00")}, bank,
       {"1300|1001|2026001|-100.00|0.00|Ontvangst factuur 2026001", "1300|1001|2026002|-40.00|0.00|Ontvangst factuur 2026002"}},
      {"nothing typed", two, {.difference_line = true, .account = 8990}, bank,
       {"1300|1001|2026001|-100.00|0.00|Ontvangst factuur 2026001", "1300|1001|2026002|-50.00|0.00|Ontvangst factuur 2026002"}},
      {"collection order", {{1001, 123456789, dec("10.00"), dec("0")}, {1001, 12345678, dec("5.00"), dec("0")}}, {},
       {.id = 50, .order = "I"},
       {"1300|1001|123456789|-10.00|0.00|Fact. 123456789", "1300|1001|12345678|-5.00|0.00|Factuur 12345678"}},
      {"payment order", {{2001, 7001, dec("-300.00"), dec("0")}, {1002, 7002, dec("-20.00"), dec("0")}}, {},
       {.id = 50, .order = "B"}, {"1600|2001|7001|300.00|0.00|K-77/7001", "1300|1002|7002|20.00|0.00|Factuur 7002"}},
      {"payment", {{2001, 7001, dec("-300.00"), dec("0")}}, {}, bank, {"1600|2001|7001|300.00|0.00|Betaling factuur 7001"}},
      {"no items, a difference", {}, {.to_book = dec("5.00"), .difference_line = true, .account = 8990}, bank,
       {"8990|0|0|-5.00|0.00|Bankafschrift 12"}},
      {"no items, no line", {}, {.to_book = dec("5.00")}, bank, {}},
      {"foreign difference line", {{1001, 2026003, dec("90.00"), dec("100.00")}},
       {.currency = "USD", .to_book = dec("95.00"), .difference_line = true, .account = 8990},
       {.id = 50, .description = "USD", .currency = "USD", .rate = dec("0.88")},
       {"1300|1001|2026003|-90.00|-100.00|Ontvangst factuur 2026003", "8990|0|0|4.50|5.00|USD"}},
      {"foreign last line", {{1001, 2026003, dec("90.00"), dec("100.00")}}, {.currency = "USD", .to_book = dec("95.00")},
       {.id = 50, .currency = "USD", .rate = dec("0.88")}, {"1300|1001|2026003|-85.60|-95.00|Ontvangst factuur 2026003"}},
  };
  for (const Case& c : cases) {
    const auto lines = acc::booking_lines(c.items, c.choice, c.entry);
    ASSERT_TRUE(lines) << c.what << ": " << lines.message;
    EXPECT_EQ(shown(*lines), c.lines) << c.what;
  }
  // Refused: a difference without an account, or on one the chart lacks, or in a currency of
  // unknown rate.
  for (const acc::BookingChoice& refused :
       {acc::BookingChoice{.to_book = dec("140.00"), .difference_line = true, .account = 0},
        acc::BookingChoice{.to_book = dec("140.00"), .difference_line = true, .account = 4711},
        acc::BookingChoice{.currency = "JPY", .to_book = dec("140.00"), .difference_line = true, .account = 8990}}) {
    const auto lines = acc::booking_lines(two, refused, bank);
    EXPECT_FALSE(lines) << refused.account << refused.currency;
    EXPECT_FALSE(lines.message.empty());
  }
  EXPECT_EQ(acc::booking_lines(two, {.currency = "JPY", .to_book = dec("140.00"), .difference_line = true, .account = 8990}, bank)
                .message,
            "Verschil kan niet in vreemde valuta worden geboekt.");
}

// Three items with a difference line go into the bank entry at once, balanced by its counter
// line; each write of that booking failed in turn leaves the entry as it was and says so once.
TEST_P(OpenItems, ABookingIsAddedWholeOrNotAtAll) {
  if (IsSkipped()) return;
  const std::int32_t id = bank_entry(1001);
  const std::vector<acc::TickedItem> three = {{1001, 2026001, dec("100.00"), dec("100.00")},
                                              {1001, 2026002, dec("50.00"), dec("50.00")},
                                              {1002, 2026004, dec("75.00"), dec("75.00")}};
  const acc::BookingChoice choice{.to_book = dec("220.00"), .difference_line = true, .account = 8990};
  const acc::EntryHeader entry{.id = id, .description = "Bankafschrift 12", .currency = "EUR", .rate = dec("1")};
  const std::vector<std::string> before = lines_of(id);

  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
  int failures = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 60);
    failing->fail_at(n);
    const auto booked = acc::book_items(three, choice, entry);
    const bool hit = failing->failed();
    failing->fail_at(0);
    if (!hit) {
      ASSERT_TRUE(booked) << booked.message;
      break;
    }
    ++failures;
    EXPECT_FALSE(booked) << n;
    EXPECT_FALSE(booked.message.empty()) << n;
    EXPECT_EQ(lines_of(id), before) << "write " << n;
  }
  EXPECT_GT(failures, 3);
  const std::vector<std::string> after = lines_of(id);
  ASSERT_EQ(after.size(), 5u);  // the counter line and four
  Decimal sum(0);
  for (const std::string& l : after) {
    const std::size_t a = l.find('|', l.find('|', l.find('|', l.find('|') + 1) + 1) + 1);
    sum += *Decimal::parse(l.substr(a + 1, l.find('|', a + 1) - a - 1));
  }
  EXPECT_EQ(sum, Decimal(0));
  EXPECT_EQ(after[0].substr(0, 7), "0|1100|");
  EXPECT_EQ(after[4], "4|8990|0|0|5.00|0.00|Bankafschrift 12");
}

// The browse on its own thread, its request in GLOBALREQUEST and the entry it books into in the
// thread's buffer.
rt::ui::testing::Run<int> browse(rt::ui::testing::Driver& d, std::string who, std::string mode, int request = 0,
                                 std::int32_t entry = 0) {
  return d.start("BrowseOpenposten", [who, mode, request, entry] {
    DBJ.clear();
    if (entry != 0) {
      rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
      f.open();
      DBJ.ID = entry;
      (void)f.try_fetch(DBJ.IDkey);
      f.close();
    }
    GLOBALREQUEST = static_cast<std::uint8_t>(request);
    BrowseOpenposten(who, std::to_string(day(3, 10)), mode);
    return request == 4 ? static_cast<int>(OPP.FACTUUR.value()) * 10 + GLOBALRESPONSE : int{GLOBALRESPONSE};
  });
}

std::vector<std::string> column(const Screen& s, std::size_t c) {
  std::vector<std::string> out;
  for (const auto& row : s.rows("?Browse")) out.push_back(strip(row.at(c)));
  return out;
}

// The list shows nothing until its worker is done, then the debtors' items and their total;
// two windows at once each read their own table.
TEST_P(OpenItems, TheBrowseFillsFromItsOwnWorkTableAndTwoKeepTheirTablesApart) {
  if (IsSkipped()) return;
  auto debtors = browse(*driver_, "D", "");
  auto creditors = browse(*driver_, "C", "");
  Screen d = debtors.screen();
  Screen c = creditors.screen();
  ASSERT_TRUE(ovtest::eventually([&] { return d.rows("?Browse").size() == 4 && c.rows("?Browse").size() == 1; }))
      << d.rows("?Browse").size() << " " << c.rows("?Browse").size();
  EXPECT_EQ(d.caption(), "Openstaande posten debiteuren per 10-03-2026");
  EXPECT_EQ(c.caption(), "Openstaande posten crediteuren per 10-03-2026");
  // Relation, then invoice.
  EXPECT_EQ(column(d, 1), (std::vector<std::string>{"1001", "1001", "1001", "1002"}));
  EXPECT_EQ(column(d, 5), (std::vector<std::string>{"2026001", "2026002", "2026003", "2026004"}));
  EXPECT_EQ(strip(d.text("?LOC:TOTAAL")), "315,00");
  EXPECT_EQ(strip(c.text("?LOC:TOTAAL")), "-300,00");
  EXPECT_FALSE(c.hidden("?Dispuut"));
  EXPECT_TRUE(c.hidden("?Factuur"));
  EXPECT_FALSE(d.hidden("?Factuur"));
  d.close();
  c.close();
  debtors.result();
  creditors.result();
}

// What the window shows for one relation: a creditor's items without the invoice button, a
// debtor's disputed item with the dispute's mark, a relation without items with its buttons off.
TEST_P(OpenItems, OneRelationsWindowFollowsItsKindItsDisputesAndItsRows) {
  if (IsSkipped()) return;
  // Disputes on the debtor's first invoice and the creditor's invoice, each item known by its
  // first document (1 and 4), each under its side's code; the creditor's code on the debtor's
  // second invoice marks nothing.
  for (const auto& [code, id] : std::vector<std::pair<const char*, int>>{{"DVF", 1}, {"DIF", 4}, {"DIF", 2}}) {
    MMS.clear();
    MMS.CODE = code;
    MMS.ID = id;
    seed(*Access::MEMOSYSTEEM);
  }
  struct Case {
    const char* who;
    std::size_t rows;
    bool invoice_button;
    const char* total;
    std::vector<bool> disputed;
  };
  for (const Case& c : {Case{"2001", 1, false, "-300,00", {true}}, Case{"1001", 3, true, "240,00", {true, false, false}},
                        Case{"2002", 0, false, "0,00", {}}}) {
    SCOPED_TRACE(c.who);
    auto run = browse(*driver_, c.who, "");
    Screen s = run.screen();
    ASSERT_TRUE(ovtest::eventually(
        [&] { return s.rows("?Browse").size() == c.rows && strip(s.text("?LOC:TOTAAL")) == c.total; }));
    EXPECT_EQ(!s.hidden("?Factuur"), c.invoice_button);
    EXPECT_EQ(s.enabled("?Dispuut"), c.rows > 0);
    EXPECT_EQ(s.enabled("?PrintOpenposten"), c.rows > 0);
    const rt::ui::ListData list = s.list("?Browse");
    std::vector<bool> disputed;
    for (const rt::ui::ListRow& r : list.rows) {
      const int icon = r.cells.at(0).icon;
      disputed.push_back(icon > 0 && list.icons.at(static_cast<std::size_t>(icon - 1)) == "~Icons\\bookmark_red.ico");
    }
    EXPECT_EQ(disputed, c.disputed);
    // The days overdue in red, over the rows' stripes.
    const auto overdue = std::find_if(list.columns.begin(), list.columns.end(),
                                      [](const rt::ui::ListColumn& col) { return col.header == "Verv."; });
    ASSERT_NE(overdue, list.columns.end());
    const auto at = static_cast<std::size_t>(overdue - list.columns.begin());
    for (std::size_t k = 0; k < list.rows.size(); ++k) {
      const rt::ui::Colours& colours = list.rows[k].cells.at(at).colours;
      EXPECT_EQ(colours.text, 0x0000FF) << k;
      EXPECT_EQ(colours.background, k % 2 == 1 ? 16247003 : rt::ui::no_colour) << k;
    }
    s.close();
    run.result();
  }
}

// Closed at once, before its worker may be done: the thread names its own work table again,
// and the window's table has gone with it.
TEST_P(OpenItems, ClosedWhileItsWorkerRunsTheWindowLeavesTheCallersTableNamed) {
  if (IsSkipped()) return;
  auto run = driver_->start("BrowseOpenposten", [] {
    BST::OPENPOSTEN = "EIGEN-WERKTABEL";
    BrowseOpenposten("D", std::to_string(day(3, 10)), "");
    return BST::OPENPOSTEN;
  });
  Screen s = run.screen();
  s.close();
  EXPECT_EQ(run.result(), "EIGEN-WERKTABEL");
}

// One relation's items in dollars: only those, their own column and total; the relation's own
// currency box, unlocked by its key, shows all of them again.
TEST_P(OpenItems, AForeignViewListsTheItemsOfItsCurrency) {
  if (IsSkipped()) return;
  auto run = browse(*driver_, "1001", "VVUSD");
  Screen s = run.screen();
  ASSERT_TRUE(ovtest::eventually([&] { return s.rows("?Browse").size() == 1; }));
  EXPECT_EQ(s.caption(), "Openstaande posten Relatie 1001 per 10-03-2026");
  EXPECT_EQ(strip(s.text("?LOC:TOTAAL")), "100,00");
  bool header = false;
  for (const rt::ui::ListColumn& col : s.list("?Browse").columns)
    if (col.header == "Saldo in USD") header = col.width > 0;
  EXPECT_TRUE(header);
  // The relation's currency box is ticked, and locked until Ctrl+Shift+V; cleared, every item
  // shows in the administration's currency.
  EXPECT_EQ(s.value("?LOC:TOONINVREEMDEVALUTA"), "1");
  EXPECT_FALSE(s.enabled("?LOC:TOONINVREEMDEVALUTA"));
  s.key("?Browse", {rt::ui::letter('V'), rt::ui::modifier::Ctrl | rt::ui::modifier::Shift});
  ASSERT_TRUE(s.enabled("?LOC:TOONINVREEMDEVALUTA"));
  s.check("?LOC:TOONINVREEMDEVALUTA", false);
  ASSERT_TRUE(ovtest::eventually([&] { return s.rows("?Browse").size() == 3; }));
  EXPECT_EQ(strip(s.text("?LOC:TOTAAL")), "240,00");
  for (const rt::ui::ListColumn& col : s.list("?Browse").columns)
    if (col.header.starts_with("Saldo in") || col.header == "Saldo VV") {
      EXPECT_EQ(col.width, 0) << col.header;
    }
  s.close();
  run.result();
}

// Tag mode for the debtor of a bank entry: two items ticked with a click, 145.00 typed with the
// difference account, "OK": three lines, the entry balanced.
TEST_P(OpenItems, TickedItemsAreBookedIntoTheEntryWithTheirDifference) {
  if (IsSkipped()) return;
  const std::int32_t id = bank_entry(1001);
  auto run = browse(*driver_, "1001", "T", 0, id);
  Screen s = run.screen();
  ASSERT_TRUE(ovtest::eventually([&] { return s.rows("?Browse").size() == 3; }));
  // No name column for one relation: the tick, the state, the number, the search name ...
  s.click_cell("?Browse", 0, 0);
  s.click_cell("?Browse", 1, 0);
  ASSERT_TRUE(ovtest::eventually([&] { return strip(s.text("?LOC:GESELECTEERD")) == "150,00"; }));
  s.select_row("?Browse", 0);
  EXPECT_EQ(s.text("?Taggen"), "De-selecteer");
  s.type("?LOC:BOEKEN", "145,00");
  EXPECT_EQ(strip(s.text("?LOC:VERSCHIL")), "-5,00");
  EXPECT_FALSE(s.enabled("?LOC:REKENING"));
  s.check("?LOC:VERSCHILBOEKEN", true);
  EXPECT_TRUE(s.enabled("?LOC:REKENING"));
  s.type("?LOC:REKENING", "0");
  s.press("?OK");
  // Refused without an account: one message, the window and its ticks stay.
  Screen m = run.screen();
  EXPECT_FALSE(m.message().text.empty());
  m.answer(rt::MessageAnswer::Ok);
  s = run.screen();
  EXPECT_EQ(strip(s.text("?LOC:GESELECTEERD")), "150,00");
  EXPECT_EQ(lines_of(id).size(), 0u);
  s.type("?LOC:REKENING", "8990");
  s.press("?OK");
  run.result();
  EXPECT_EQ(lines_of(id), (std::vector<std::string>{"0|1100|1001|0|145.00|0.00|Bankafschrift 12",
                                                     "1|1300|1001|2026001|-100.00|0.00|Ontvangst factuur 2026001",
                                                     "2|1300|1001|2026002|-50.00|0.00|Ontvangst factuur 2026002",
                                                     "3|8990|0|0|5.00|0.00|Bankafschrift 12"}));
}

// As a lookup the chosen item stands in the caller's buffer.
TEST_P(OpenItems, ALookupLeavesTheChosenItemInTheBuffer) {
  if (IsSkipped()) return;
  auto run = browse(*driver_, "1001", "", 4);
  Screen s = run.screen();
  ASSERT_TRUE(ovtest::eventually([&] { return s.rows("?Browse").size() == 3; }));
  s.select_row("?Browse", 1);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), 2026002 * 10 + 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, OpenItems, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace ovtrade::testing
