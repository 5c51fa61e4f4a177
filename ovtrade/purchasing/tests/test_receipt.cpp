// The goods receipt on both stores: the journal entry at its figures (50/20/70, and with the
// mixed price 70/70), the lines booked in stock units (ratio 12), the mixed warehouse price with
// its history row and the refusal on negative stock, the backorder documents of a partial
// receipt, and all of it or nothing when the store refuses any of its writes; after each
// receipt the stock index is still the sum of the lines and every journal entry balances.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/purchasing/purchase_form.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "ovtrade/purchasing/receipt.h"
#include "ovtrade/purchasing/receipt_window.h"
#include "runtime/data/transaction.h"
#include "tests/program.h"

namespace ovtrade::purchasing::testing {
namespace {

using orders::testing::bolts;
using orders::testing::closing_account;
using orders::testing::cost_account;
using orders::testing::memo_journal;
using orders::testing::service;
using orders::testing::stock_account;
using ovlogic::testing::dec;
using ovlogic::testing::supplier;
using rt::data::Status;

// An account of this test's own, put into the chart of accounts by SetUp because the preview shows
// the account's name.
constexpr std::int32_t to_receive_account = 1600;
// Price differences borrow the closing account of the shared world, which is the 7100 in the
// expected journal lines.
constexpr std::int32_t difference_account = closing_account;

TEST(ReceiptOptions, MixingAndTheMutationPriceExcludeEachOther) {
  // The inputs are the two boxes, whether there is a price difference, whether mixing is refused,
  // whether it is allowed, and whether it was ticked before. With a difference and nothing ticked
  // both boxes are offered, unless refused; without permission only the mutation price is. In the
  // last row mixing had been on and the mutation price is ticked now: the new choice wins and
  // mixing is closed.
  const struct {
    bool mix, mutation, difference, refused, allowed, was;
    PriceOptions want;
  } cases[] = {
      // No difference: nothing offered, a ticked mixing box stays usable to clear it.
      {false, false, false, false, true, false, {false, false, false, false}},
      {true, false, false, false, true, true, {true, false, true, false}},
      {false, false, true, true, true, false, {false, false, false, false}},
      {false, false, true, false, true, false, {false, false, true, true}},
      {false, false, true, false, false, false, {false, false, false, true}},
      {true, false, true, false, true, true, {true, false, true, false}},
      {false, true, true, false, true, true, {false, true, false, true}},
  };
  for (const auto& c : cases) {
    const PriceOptions o = price_options(c.mix, c.mutation, c.difference, c.refused, c.allowed, c.was);
    EXPECT_EQ(o.mix, c.want.mix);
    EXPECT_EQ(o.mutation, c.want.mutation);
    EXPECT_EQ(o.mix_enabled, c.want.mix_enabled) << c.mix << c.mutation << c.difference << c.refused << c.allowed;
    EXPECT_EQ(o.mutation_enabled, c.want.mutation_enabled);
  }
  EXPECT_EQ(receipt_failure("Orderregel 2 kan niet worden verwerkt").text,
            "Orderregel 2 kan niet worden verwerkt, probeer opnieuw.");
  // The advice to try again is added only when the text does not end in it already, so a message
  // from deeper down is not given it twice.
  EXPECT_EQ(receipt_failure("Backorderregel 2 kan niet worden aangemaakt., probeer opnieuw.").text,
            "Backorderregel 2 kan niet worden aangemaakt., probeer opnieuw.");
  EXPECT_EQ(receipt_failure("x").title, "Fout tijdens verwerking");
}

// By default a line received in full, 10 pieces at 7, which against the warehouse price of 5 gives
// the figures 50, 20 and 70.
struct RLine {
  // A bare pointer that owns nothing: a number built at run time must live in a string that
  // outlasts the call to order().
  const char* number = "1";
  std::string article = bolts;
  const char* ordered = "10";
  const char* received = "10";
  const char* earlier = "0";
  // Not derived from the other quantities; it is stored as given, like a figure entered on the
  // form.
  const char* back_order = "0";
  const char* price = "7";
};

class Receipt : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    // These tables come on top of those the base opens. on_store() has the same list, and the two
    // must be kept equal.
    for (rt::FileManager* file : {Access::RELATIE, Access::ARTIKEL, Access::PRIJSINKOOP, Access::VALUTA,
                                  Access::ARTIKELMUTATIEMAGAZIJNPRIJS, Access::TEONTVANGENFACTUREN, Access::MEMOSYSTEEM,
                                  Access::GROEP, Access::SCHEMA, Access::DAGBOEK})
      ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
    GLO::ADMINVALUTA = "EUR";
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 10);
    // The globals above live in memory and are set for each test; what follows only writes rows,
    // and is passed over when copied() is true.
    if (copied()) return;
    SCH.clear();
    SCH.NUMMER = to_receive_account;
    SCH.NAAM = "Te ontvangen facturen";
    seed(*Access::SCHEMA);
    // A warehouse price of 5 against the default purchase price of 7 makes a difference of 2 a
    // piece.
    set_warehouse_price(bolts, "5");
  }

  static void set_warehouse_price(const char* article, const char* price) {
    // The update writes the whole record, so the article is read first; otherwise its other fields
    // would be emptied.
    ART.clear();
    ART.CODE = article;
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    ART.MAGAZIJNPRIJS = dec(price);
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
  }

  // An order to receive, `id` numbered 1234 (the first) or 1000 + id, with `sequence` and its lines.
  static void order(std::int32_t id, const std::vector<RLine>& lines, std::uint8_t sequence = 0) {
    IKO.clear();
    IKO.ID = id;
    IKO.NUMMER = id == 1 ? 1234 : 1000 + id;
    IKO.VOLGNUMMER = sequence;
    IKO.RELATIE = supplier;
    IKO.VALUTA = "EUR";
    IKO.STATUS = status_to_receive;
    IKO.REFERENTIE = "Voorjaar";
    IKO.LEVERDATUM = rt::make_date(2026, 3, 20);
    ASSERT_EQ(Access::INKOOPORDER->try_insert(), Status::Ok);
    for (const RLine& l : lines) {
      REG.clear();
      REG.INKOOPID = id;
      REG.INKOOPREGEL = dec(l.number);
      REG.ARTIKEL = l.article;
      // The service article is not kept in stock, so its line has no warehouse.
      REG.MAGAZIJN = l.article == service ? 0 : 1;
      REG.BESTELD = dec(l.ordered);
      REG.GELEVERD = dec(l.received);
      REG.REEDSGELEVERD = dec(l.earlier);
      REG.BACKORDER = dec(l.back_order);
      REG.PRIJS = dec(l.price);
      REG.EENHEIDPRIJS = dec("1");
      // The amount follows the received quantity, so a line with nothing received starts at 0.
      REG.BEDRAG = dec(l.price) * dec(l.received);
      ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
    }
    for (const auto& [article, warehouse] : stock_pairs(id)) ASSERT_TRUE(ovlogic::refresh_stock_row(article, warehouse));
    // Neither the preview nor the booking is given an order number: they work on the order in IKO.
    // It is therefore read back here, and a test can book straight after this call.
    IKO.clear();
    IKO.ID = id;
    ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
  }

  // Moment 'M' books the journal at the receipt and needs the account and journal given here; the
  // tests that pass 'I' leave both out, since then no journal is written.
  static ReceiptChoices at_receipt(bool mix = false) {
    return {.date = rt::make_date(2026, 3, 10), .moment = 'M', .to_receive_account = to_receive_account,
            .journal = memo_journal, .description = "Inkooporder 1234", .mix = mix};
  }

  // Sets only the ratio of stock units to ordered units; the price stays empty in this row, so the
  // price on the order line is the one that counts.
  static void supplier_ratio(const char* article, std::int64_t ratio) {
    PRI.clear();
    PRI.RELATIE = supplier;
    PRI.VALUTA = "EUR";
    PRI.ARTIKEL = article;
    PRI.STAFFELS = "G";
    PRI.BESTELVERHOUDING = ratio;
    seed(*Access::PRIJSINKOOP);
  }

  // Each document as "number-sequence status" and its lines "n:ordered/received/earlier amount booked?".
  static std::vector<std::string> documents() {
    std::vector<std::string> out;
    const auto n = [](const rt::Decimal& d) { return d.normalized().to_string(); };
    IKO.clear();
    Access::INKOOPORDER->set_from(IKO.IDkey);
    std::vector<std::int64_t> ids;
    while (Access::INKOOPORDER->try_next() == Status::Ok) {
      ids.push_back(IKO.ID.value());
      out.push_back(shown_number(IKO.NUMMER.value(), IKO.VOLGNUMMER.value()) + " " + std::to_string(IKO.STATUS.value()));
    }
    for (const std::int64_t id : ids) {
      REG.clear();
      REG.INKOOPID = id;
      Access::REGEL->set_from(REG.InkoopKey);
      while (Access::REGEL->try_next() == Status::Ok && REG.INKOOPID.value() == id)
        out.push_back(n(REG.INKOOPREGEL.value()) + ":" + n(REG.BESTELD.value()) + "/" + n(REG.GELEVERD.value()) + "/" +
                      n(REG.REEDSGELEVERD.value()) + " " + n(REG.BEDRAG.value()) +
                      (REG.MAGAZIJNDATUM.get_int() != 0 ? " geboekt" : ""));
    }
    return out;
  }

  // Every journal entry's lines as "account:amount", and whether each entry sums to 0.
  static std::vector<std::string> journal_lines(bool& balanced) {
    std::vector<std::string> out;
    std::map<std::int64_t, rt::Decimal> sums;
    GBJ.clear();
    Access::GROOTBOEKJOURNAAL->set_from(GBJ.IDkey);
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok) {
      out.push_back(std::to_string(GBJ.REKENING.value()) + ":" + GBJ.BEDRAG.value().normalized().to_string());
      sums[GBJ.ID.value()] += GBJ.BEDRAG.value();
    }
    balanced = true;
    for (const auto& [id, sum] : sums) balanced = balanced && sum.is_zero();
    return out;
  }

  // Every table the receipt writes, on `store`.
  static void on_store(const std::shared_ptr<rt::data::Store>& store) {
    std::vector<rt::FileManager*> held = held_open();
    held.insert(held.end(), {Access::RELATIE, Access::ARTIKEL, Access::PRIJSINKOOP, Access::VALUTA,
                             Access::ARTIKELMUTATIEMAGAZIJNPRIJS, Access::TEONTVANGENFACTUREN, Access::MEMOSYSTEEM,
                             Access::GROEP, Access::SCHEMA, Access::DAGBOEK});
    TradeTest::use_store(store, held);
  }
  // The receipt refused at each of its writes in turn, from a fresh `world` each time.
  void each_refused_write(const std::function<void()>& world, const std::function<bool()>& write,
                          const std::function<void()>& failed) {
    world();
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    on_store(failing);
    // A number far beyond any write of a receipt, so this first run goes through and serves only
    // for counting.
    failing->fail_at(1 << 20);
    ASSERT_TRUE(write());
    const int writes = failing->writes();
    on_store(store_);
    // With a single write there would be nothing to leave half done, and the loop would prove
    // nothing about all or nothing.
    ASSERT_GE(writes, 2);
    for (int at = 1; at <= writes; ++at) {
      SCOPED_TRACE(at);
      start_again();
      // The world is written while the tables are still on the real store, so its own writes are
      // neither counted nor refused; the failing store comes in after it.
      world();
      on_store(failing);
      failing->fail_at(at);
      EXPECT_FALSE(write());
      // Back to the real store before looking, so the check reads what was really kept.
      on_store(store_);
      failed();
    }
    // Leaves a fresh, unbooked world behind, on which the caller can still do the receipt that
    // succeeds.
    start_again();
    world();
  }

  static bool index_sound() { return ovlogic::testing::index_rows() == ovlogic::testing::sums_over_lines(); }

  // A snapshot of the tables as one text: comparing it before and after shows any changed field,
  // not only those a test thinks of.
  static std::string all_tables() {
    return ovlogic::testing::tables_text({Access::INKOOPORDER, Access::REGEL, Access::ARTIKEL, Access::VOORRAAD,
                                          Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL,
                                          Access::TEONTVANGENFACTUREN, Access::ARTIKELMUTATIEMAGAZIJNPRIJS,
                                          Access::MEMOSYSTEEM});
  }
};

TEST_P(Receipt, TheJournalBooksTheWarehouseValueThePriceDifferenceAndWhatIsToBeInvoiced) {
  if (IsSkipped()) return;
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningPrijsverschillen", std::to_string(difference_account));
  // The empty braces are one line with all defaults: 10 pieces at 7. Stock takes 10 x 5 = 50, the
  // price difference is 70 - 50 = 20, and the account for invoices to come takes -70, so the entry
  // sums to 0.
  order(1, {{}});
  JournalPreview p = journal_preview(at_receipt());
  ASSERT_EQ(p.entries.size(), 3u);
  EXPECT_EQ(p.entries[0].account, stock_account);
  EXPECT_EQ(p.entries[0].amount, dec("50"));
  EXPECT_EQ(p.entries[1].account, difference_account);
  EXPECT_EQ(p.entries[1].amount, dec("20"));
  EXPECT_EQ(p.entries[2].account, to_receive_account);
  EXPECT_EQ(p.entries[2].amount, dec("-70"));
  EXPECT_EQ(p.entries[2].name, "Te ontvangen facturen");
  EXPECT_EQ(p.difference, dec("20"));
  EXPECT_EQ(p.total, dec("70"));
  // Nothing was in stock, so the mixed price is simply the 7 paid; stock takes the full 70 and no
  // difference entry is left.
  p = journal_preview(at_receipt(true));
  ASSERT_EQ(p.entries.size(), 2u);
  EXPECT_EQ(p.entries[0].amount, dec("70"));
  EXPECT_TRUE(p.difference.is_zero());

  const ReceiptOutcome out = book_receipt(at_receipt());
  ASSERT_TRUE(out.written) << out.error;
  bool balanced = false;
  // The booking must write the same three figures the preview showed; the two are checked against
  // one set of numbers so they cannot drift apart.
  EXPECT_EQ(journal_lines(balanced), (std::vector<std::string>{"3000:50", "7100:20", "1600:-70"}));
  EXPECT_TRUE(balanced);
  EXPECT_EQ(IKO.STATUS.value(), status_processed);
  EXPECT_EQ(IKO.GEBOEKT.value(), dec("-70"));
  TOF.clear();
  TOF.INKOOPORDER = 1;
  // The invoice to come is recorded per purchase order with the same sign as in the journal, -70,
  // and with the account it was booked on.
  ASSERT_EQ(Access::TEONTVANGENFACTUREN->try_fetch(TOF.InkoopKey), Status::Ok);
  EXPECT_EQ(TOF.GEBOEKT.value(), dec("-70"));
  EXPECT_EQ(TOF.REKENING.value(), to_receive_account);
  EXPECT_TRUE(index_sound());
  // Booked at the invoice: no journal at all.
  order(2, {{}});
  ASSERT_TRUE(book_receipt({.date = rt::make_date(2026, 3, 10), .moment = 'I'}).written);
  // Still the three lines of the first order, so the second receipt added none.
  EXPECT_EQ(journal_lines(balanced).size(), 3u);
}

// An order of many articles has its order ratios read together, and its articles written as
// read with its lines: each line still in the stock units of its own article's ratio, each
// mixed price from that article's own figures.
TEST_P(Receipt, ManyArticlesTakeEachTheirOwnRatioAndMixedPrice) {
  if (IsSkipped()) return;
  std::vector<RLine> lines;
  for (int i = 1; i <= 10; ++i) {
    const std::string code = "R" + std::to_string(10 + i);
    article(code.c_str(), true, "5", 0);
    // Odd articles get ratio 12 and even ones no supplier row, so neighbouring lines differ and a
    // ratio carried over to the next article would show.
    if (i % 2 == 1) supplier_ratio(code.c_str(), 12);
    lines.push_back({.number = "1", .article = code, .ordered = "2", .received = "2", .price = "10"});
  }
  std::vector<std::string> numbers;
  // The strings are all made before any pointer to them is taken: push_back can move the strings
  // of a growing vector, and pointers taken on the way would then point at freed memory.
  for (std::size_t i = 0; i < lines.size(); ++i) numbers.push_back(std::to_string(i + 1));
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i].number = numbers[i].c_str();
  order(1, lines);
  const ReceiptOutcome out = book_receipt({.date = rt::make_date(2026, 3, 10), .moment = 'I', .mix = true});
  ASSERT_TRUE(out.written) << out.error;
  std::vector<std::string> want{"1234-00 9"};
  // With ratio 12 the 2 ordered become 24 stock units, without it they stay 2. The amount is 2 x
  // 10 = 20 in both cases, as it comes from the quantity ordered.
  for (int i = 1; i <= 10; ++i)
    want.push_back(std::to_string(i) + (i % 2 == 1 ? ":24/24/0" : ":2/2/0") + " 20 geboekt");
  EXPECT_EQ(documents(), want);
  for (int i = 1; i <= 10; ++i) {
    ART.clear();
    ART.CODE = "R" + std::to_string(10 + i);
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    // Without stock beforehand the old price of 5 carries no weight: the new one is 10 / 12 = 0.83
    // rounded, or 10 where there is no ratio.
    EXPECT_EQ(ART.MAGAZIJNPRIJS.value(), dec(i % 2 == 1 ? "0.83" : "10")) << i;
  }
  int history = 0;
  Access::ARTIKELMUTATIEMAGAZIJNPRIJS->set();
  while (Access::ARTIKELMUTATIEMAGAZIJNPRIJS->try_next() == Status::Ok) ++history;
  // One history row for each article whose price was mixed, neither doubled nor skipped.
  EXPECT_EQ(history, 10);
  EXPECT_TRUE(index_sound());
}

TEST_P(Receipt, ARatioBooksStockUnitsAndTheAmountFromThePriceAsOrdered) {
  if (IsSkipped()) return;
  supplier_ratio(bolts, 12);
  // Two boxes of 12 at 10.00 a box: 24 in stock, 0.83 a piece, the amount 20.00 as paid.
  order(1, {{.ordered = "2", .received = "2", .price = "10"}});
  const ReceiptOutcome out = book_receipt({.date = rt::make_date(2026, 3, 10), .moment = 'I'});
  ASSERT_TRUE(out.written) << out.error;
  // Ordered and received are both turned into stock units, so the line still reads as received in
  // full and makes no backorder.
  EXPECT_EQ(documents(), (std::vector<std::string>{"1234-00 9", "1:24/24/0 20 geboekt"}));
  REG.clear();
  REG.INKOOPID = 1;
  REG.INKOOPREGEL = dec("1");
  ASSERT_EQ(Access::REGEL->try_fetch(REG.InkoopKey), Status::Ok);
  // The rounded price per piece is stored, but the amount is not worked out from it: 24 x 0.83
  // would be 19.92, not the 20.00 paid.
  EXPECT_EQ(REG.PRIJS.value(), dec("0.83"));
  EXPECT_EQ(Ovlogic::GETVOORRAADNEW(1, bolts, 0, 1).technical, dec("24"));
  EXPECT_TRUE(index_sound());
}

TEST_P(Receipt, AMixedWarehousePriceWeighsTheStockBeforeAndTheReceipt) {
  if (IsSkipped()) return;
  // 10 in stock at 5.00 from an earlier receipt.
  order(9, {{.price = "5"}});
  ASSERT_TRUE(book_receipt({.date = rt::make_date(2026, 3, 1), .moment = 'I'}).written);
  order(1, {{.price = "7"}});
  const ReceiptOutcome out = book_receipt({.date = rt::make_date(2026, 3, 10), .moment = 'I', .mix = true});
  ASSERT_TRUE(out.written) << out.error;
  ART.clear();
  ART.CODE = bolts;
  ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
  // The weighted mean of both lots: (10 x 5 + 10 x 7) / 20 = 6.
  EXPECT_EQ(ART.MAGAZIJNPRIJS.value(), dec("6"));
  AMM.clear();
  AMM.ARTIKEL = bolts;
  Access::ARTIKELMUTATIEMAGAZIJNPRIJS->set_from(AMM.ArtikelKey);
  ASSERT_EQ(Access::ARTIKELMUTATIEMAGAZIJNPRIJS->try_next(), Status::Ok);
  EXPECT_EQ(AMM.MAGAZIJNPRIJSOUD.value(), dec("5"));
  EXPECT_EQ(AMM.MAGAZIJNPRIJSNIEUW.value(), dec("6"));
  // The mutation price instead: recorded on the article, the warehouse price kept.
  order(2, {{.price = "8"}});
  // The mutation price takes the 8 paid as it is, without weighing it against the stock.
  const ReceiptOutcome mutation = book_receipt({.date = rt::make_date(2026, 3, 10), .moment = 'I', .mutation = true});
  ASSERT_TRUE(mutation.written);
  EXPECT_TRUE(mutation.mutation_changed);
  ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
  EXPECT_EQ(ART.MUTATIEPRIJS.value(), dec("8"));
  EXPECT_EQ(ART.MAGAZIJNPRIJS.value(), dec("6"));
  EXPECT_TRUE(index_sound());
}

TEST_P(Receipt, MixingOnNegativeStockWritesNothing) {
  if (IsSkipped()) return;
  // 12 went out on a packing slip before anything came in: the stock before the receipt is -2.
  REG.clear();
  // A sales line on a packing slip with a warehouse date counts as gone out; it is written
  // directly, so the index row has to be refreshed by hand below.
  REG.VERKOOPORDER = 77;
  REG.VERKOOPORDERREGEL = dec("1");
  REG.VERKOOPPAKBON = 1;
  REG.ARTIKEL = bolts;
  REG.MAGAZIJN = 1;
  REG.BESTELD = dec("12");
  REG.GELEVERD = dec("12");
  REG.MAGAZIJNDATUM = rt::make_date(2026, 3, 1);
  ASSERT_EQ(Access::REGEL->try_insert(), Status::Ok);
  ASSERT_TRUE(ovlogic::refresh_stock_row(bolts, 1));
  order(1, {{.price = "7"}});
  // Taken after the order is written, so the snapshot holds everything but the receipt itself.
  const std::string before = all_tables();
  const ReceiptOutcome out = book_receipt({.date = rt::make_date(2026, 3, 10), .moment = 'I', .mix = true});
  EXPECT_FALSE(out.written);
  EXPECT_EQ(out.error, "Mengprijs niet mogelijk bij negatieve voorraad");
  EXPECT_EQ(all_tables(), before);
}

TEST_P(Receipt, WhatIsStillOpenGoesToABackorderUnderTheNextSequence) {
  if (IsSkipped()) return;
  MMS.clear();
  MMS.CODE = "IKO";
  // The memo hangs on the id of order 1; further down the same text is looked up under the id of
  // the backorder, which shows that it was copied along.
  MMS.ID = 1;
  MMS.MEMO = "Levering via achteringang";
  seed(*Access::MEMOSYSTEEM);
  order(1, {{.number = "1", .ordered = "10", .received = "10"},
            {.number = "2", .ordered = "5", .received = "0"},
            {.number = "3", .ordered = "10", .received = "4", .earlier = "3", .back_order = "3"}});
  const ReceiptOutcome out = book_receipt({.date = rt::make_date(2026, 3, 10), .moment = 'I'});
  ASSERT_TRUE(out.written) << out.error;
  ASSERT_NE(out.backorder_id, 0);
  EXPECT_EQ(documents(), (std::vector<std::string>{"1234-00 9", "1234-01 4", "1:10/10/0 70 geboekt", "2:5/0/0 0",
                                                   "3:10/4/3 28 geboekt", "2:5/0/0 35", "3:10/0/7 21"}));
  IKO.clear();
  IKO.ID = out.backorder_id;
  ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
  EXPECT_EQ(trimmed(IKO.REFERENTIE.get_text()), "Voorjaar");
  EXPECT_EQ(IKO.LEVERDATUM.get_int(), rt::make_date(2026, 3, 20));
  MMS.clear();
  MMS.CODE = "IKO";
  MMS.ID = static_cast<std::int32_t>(out.backorder_id);
  ASSERT_EQ(Access::MEMOSYSTEEM->try_fetch(MMS.CodeKey), Status::Ok);
  EXPECT_EQ(trimmed(MMS.MEMO.get_text()), "Levering via achteringang");
  EXPECT_TRUE(index_sound());
  // A line received in full leaves no backorder; a 256th document under one number is refused.
  order(5, {{.ordered = "4", .received = "0"}}, 255);
  const ReceiptOutcome last = book_receipt({.date = rt::make_date(2026, 3, 10), .moment = 'I'});
  EXPECT_FALSE(last.written);
  EXPECT_EQ(last.error, "Er kan geen backorder worden aangemaakt.");
}

TEST_P(Receipt, AReceiptIsKeptWholeOrNotAtAll) {
  if (IsSkipped()) return;
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningPrijsverschillen", std::to_string(difference_account));
  std::string before;
  const auto world = [&before] {
    // The price and the setting are written again in each world, so a pass does not depend on what
    // start_again() leaves of them.
    set_warehouse_price(bolts, "5");
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningPrijsverschillen", std::to_string(difference_account));
    order(1, {{.number = "1", .received = "6", .back_order = "4"}, {.number = "2", .article = service, .price = "3"}});
    // Taken anew for each world, since every failed pass is compared with the start it had itself.
    before = all_tables();
  };
  each_refused_write(world, [] { return book_receipt(at_receipt(true)).written; }, [&before] {
    EXPECT_EQ(all_tables(), before);
    EXPECT_TRUE(index_sound());
  });
  ASSERT_TRUE(book_receipt(at_receipt(true)).written);
  bool balanced = false;
  journal_lines(balanced);
  EXPECT_TRUE(balanced);
  EXPECT_TRUE(index_sound());
}

// A second workstation (a thread of its own, on a connection of its own) holds the order: this
// one can neither change nor delete it, is told why, and the order stays as it was; once the
// other lets go, the delete goes through.
TEST_P(Receipt, AnOrderReservedOnAnotherWorkstationIsRefused) {
  if (IsSkipped()) return;
  order(1, {{.number = "1", .received = "6", .back_order = "4"}});
  const std::string before = all_tables();
  // The two promises set the order: reserved tells this thread that the hold is in place, done
  // tells the other to let go. Without them the windows might open before the order was held.
  std::promise<std::uint8_t> reserved;
  std::promise<void> done;
  std::thread other([&reserved, &done] {
    // The new thread needs table managers of its own before it touches any table, and gives them
    // up at its end.
    ovbase::init_thread_managers(ovtest::program_errors());
    reserved.set_value(Ovlogic::UPDATEIPHOLD("IKO", 1, 1));
    done.get_future().wait();
    Ovlogic::UPDATEIPHOLD("IKO", 1, 3);
    ovbase::kill_thread_managers();
  });
  // The value 0 means the other workstation got its hold; any other result would make the refusals
  // below meaningless.
  ASSERT_EQ(reserved.get_future().get(), 0);
  for (const rt::ui::Request request : {rt::ui::Request::Change, rt::ui::Request::Delete}) {
    IKO.clear();
    IKO.ID = 1;
    ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
    EXPECT_EQ(ovlogic::call_window([] { UpdateInkoopOrder(); }, request), rt::ui::Response::Cancelled);
  }
  // Must come before the join, because the other thread waits for it before it releases the order
  // and ends.
  done.set_value();
  other.join();
  // Exactly two messages, one for the change and one for the delete: each attempt tells the user
  // why, and neither tells it twice.
  EXPECT_EQ(shown(), (std::vector<std::string>(2, "Geen toegang: Dit document wordt bewerkt door een andere gebruiker of proces.")));
  EXPECT_EQ(all_tables(), before);
}

// A receipt waits a second at most for another workstation's transaction: past that it writes
// nothing and says so; once the other has committed it goes through.
TEST_P(Receipt, AReceiptWaitingPastOneSecondWritesNothing) {
  if (IsSkipped()) return;
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningPrijsverschillen", std::to_string(difference_account));
  order(1, {{.number = "1", .received = "6", .back_order = "4"}, {.number = "2", .article = service, .price = "3"}});
  const std::string before = all_tables();
  std::promise<void> writing, done;
  std::thread other([&writing, &done] {
    ovbase::init_thread_managers(ovtest::program_errors());
    {
      // Holds a transaction on the lines table, which the receipt needs as well, until this thread
      // says it is done; the longer wait of 5 seconds is only for getting it.
      rt::Transaction tx({Access::REGEL}, std::chrono::seconds(5));
      EXPECT_EQ(tx.status(), Status::Ok);
      writing.set_value();
      done.get_future().wait();
      EXPECT_EQ(tx.commit(), Status::Ok);
    }
    ovbase::kill_thread_managers();
  });
  writing.get_future().wait();
  const auto start = std::chrono::steady_clock::now();
  const ReceiptOutcome out = book_receipt(at_receipt());
  // The time is taken before the other thread is released, so it covers the refused attempt alone.
  const auto waited = std::chrono::steady_clock::now() - start;
  done.set_value();
  other.join();
  EXPECT_FALSE(out.written);
  EXPECT_EQ(out.error, "Er kan geen transactieframe worden gestart.");
  // The lower bound shows that the receipt did wait and did not give up at once; it is a little
  // under a second to allow for coarse timers. The upper bound leaves room for a slow machine.
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::seconds(4));
  EXPECT_EQ(all_tables(), before);
  // The same order is booked again without a fetch, so the failed attempt must have left IKO fit
  // for another try.
  const ReceiptOutcome later = book_receipt(at_receipt());
  EXPECT_TRUE(later.written) << later.error;
  EXPECT_TRUE(index_sound());
}

// Runs each test of the fixture on both stores, named sqlite and postgres; the plain TEST on the
// price options is not repeated.
INSTANTIATE_TEST_SUITE_P(Drivers, Receipt, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::purchasing::testing
