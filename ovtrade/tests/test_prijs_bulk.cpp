// The bulk price change: its options window, the two walks in one transaction on both stores,
// what they take and leave, and a failing store failing each write of a run in turn.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <tuple>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovtrade/prices/prijs_bulk.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// The shops' messages, as the table's write rules hand them on.
struct BulkMessages final : ovbase::SyncProducers {
  std::mutex lock;
  std::vector<std::string> taken;
  void WEBUPDATETABEL(std::string_view table, std::uint8_t action) override {
    const std::lock_guard l(lock);
    taken.push_back("web " + std::string(table) + " " + std::to_string(action));
  }
  std::vector<std::string> all() {
    const std::lock_guard l(lock);
    return taken;
  }
};

class BulkTest : public OnEitherStore {
protected:
  void SetUp() override {
    OnEitherStore::SetUp();
    if (::testing::Test::IsSkipped()) return;
    GLO::ADMINVALUTA = "EUR";
    GLO::WEBSYNCOUTDIRECT = 1;
    previous_ = ovbase::set_sync_producers(messages_);
    seed();
  }
  void TearDown() override {
    if (previous_) ovbase::set_sync_producers(previous_);
    GLO::WEBSYNCOUTDIRECT = 0;
    GLO::ADMINVALUTA = "";
    OnEitherStore::TearDown();
  }

  // Articles A1 (group 3, supplier 30 in USD), A2 (group 4, supplier 31 without a currency of
  // its own) and A3 (group 3, no supplier); a price of an article that does not exist (X9),
  // one in another currency; a net-price agreement with breaks, a discount agreement and a
  // group agreement.
  void seed() {
    for (const auto& [nummer, valuta] : {std::pair{30, "USD"}, std::pair{31, ""}})
      stored_undated(Access::RELATIE, [&] {
        REL.NUMMER = nummer;
        REL.SOORT = "C";
        REL.VALUTA = valuta;
      });
    stored_undated(Access::RELATIE, [] {
      REL.NUMMER = 10;
      REL.SOORT = "D";
    });
    for (const auto& [code, groep, leverancier] :
         {std::tuple{"A1", 3, 30}, std::tuple{"A2", 4, 31}, std::tuple{"A3", 3, 0}})
      stored_undated(Access::ARTIKEL, [&] {
        ART.CODE = code;
        ART.GROEP = groep;
        ART.LEVERANCIER = leverancier;
      });
    for (const auto& [artikel, valuta, prijs, p2] :
         {std::tuple{"A1", "EUR", "9.99", "8.00"}, std::tuple{"A2", "EUR", "20.00", "0"},
          std::tuple{"A3", "EUR", "12.50", "0"}, std::tuple{"X9", "EUR", "5.00", "0"},
          std::tuple{"A1", "USD", "7.00", "0"}})
      stored_undated(Access::PRIJSVERKOOP, [&] {
        PRV.ARTIKEL = artikel;
        PRV.VALUTA = valuta;
        PRV.PRIJS = dec(prijs);
        PRV.KORTING = dec("5");
        PRV.ADVIESPRIJS = dec("30");
        PRV.STAFFELS = std::string(p2) == "0" ? "G" : "P";
        PRV.STAFFEL2 = std::string(p2) == "0" ? 0 : 10;
        PRV.PRIJS2 = dec(p2);
      });
    stored_undated(Access::PRIJSAFSPRAAK, [] {
      PRA.RELATIE = 10;
      PRA.VALUTA = "EUR";
      PRA.ARTIKEL = "A1";
      PRA.PRIJS = dec("9.99");
      PRA.STAFFELS = "P";
      PRA.STAFFEL2 = 10;
      PRA.PRIJS2 = dec("8.00");
    });
    stored_undated(Access::PRIJSAFSPRAAK, [] {
      PRA.RELATIE = 10;
      PRA.ARTIKEL = "A2";
      PRA.KORTING = dec("5");
      PRA.STAFFELS = "G";
    });
    stored_undated(Access::PRIJSAFSPRAAK, [] {
      PRA.RELATIE = 10;
      PRA.GROEP = 3;
      PRA.KORTING = dec("4");
      PRA.STAFFELS = "G";
    });
    messages_->taken.clear();
  }

  // A row stored past the table's write rules, without a mutation date, so that a write shows.
  template <class Fill>
  static void stored_undated(rt::FileManager* file, Fill fill) {
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->buffer().clear();
    fill();
    rt::data::RowId id = 0;
    EXPECT_EQ(file->table_store()->insert(file->buffer(), id), rt::data::Status::Ok);
    file->close();
  }

  // The prices as "article|currency|price|p2|discount|advice|dated today", in key order.
  std::vector<std::string> prices() {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::PRIJSVERKOOP;
    if (f.open() != rt::Severity::Benign) return out;
    f.set(&PRV.ArtikelKey);
    while (f.try_next() == rt::data::Status::Ok)
      out.push_back(strip(PRV.ARTIKEL.to_display()) + "|" + strip(PRV.VALUTA.to_display()) + "|" +
                    PRV.PRIJS.value().to_string() + "|" + PRV.PRIJS2.value().to_string() + "|" +
                    PRV.KORTING.value().to_string() + "|" + PRV.ADVIESPRIJS.value().to_string() +
                    (PRV.MUTATIEDATUM.get_int() == rt::today() ? "|today" : "|before"));
    f.close();
    return out;
  }
  std::vector<std::string> agreements() {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::PRIJSAFSPRAAK;
    if (f.open() != rt::Severity::Benign) return out;
    f.set(&PRA.RelatieKey);
    while (f.try_next() == rt::data::Status::Ok)
      out.push_back(strip(PRA.ARTIKEL.to_display()) + "|" + std::to_string(PRA.GROEP.value()) + "|" +
                    strip(PRA.VALUTA.to_display()) + "|" + PRA.PRIJS.value().to_string() + "|" +
                    PRA.PRIJS2.value().to_string() + "|" + PRA.KORTING.value().to_string());
    f.close();
    return out;
  }

  // The walks on a thread of their own; the messages they show are answered and kept.
  struct Ran {
    BulkUitkomst uitkomst;
    std::vector<std::string> told;
  };
  Ran bulk(const BulkPrijs& run, bool afspraken, bool cancel = false) {
    auto r = driver_->start("PresetPrijsVerkoopBulk", [run, afspraken] { return run_prijs_bulk(run, afspraken); });
    Ran out;
    for (int waited = 0; !r.ended() && waited < 1500; ++waited) {
      std::optional<Screen> shown;
      try {
        shown.emplace(r.screen());
      } catch (const rt::ui::testing::DriverError&) {
        // The run ended meanwhile, or the window went between the progress and the message
        // that follows it: only the first ends the watch.
        if (r.ended()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      Screen& s = *shown;
      if (s.kind() == rt::ui::WindowKind::Message) {
        out.told.push_back(s.message().title + ": " + s.message().text);
        s.answer(MessageAnswer::Ok);
        continue;
      }
      if (cancel && s.open() && s.caption().find("Prijswijziging") == 0) {
        s.press("?Progress:Cancel");
        cancel = false;
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    out.uitkomst = r.result();
    return out;
  }

  static BulkPrijs plus(const char* percentage, const char* step = "0.01") {
    return {.valuta = "EUR", .percentage = dec(percentage), .afronding = dec(step)};
  }

  std::shared_ptr<BulkMessages> messages_ = std::make_shared<BulkMessages>();
  std::shared_ptr<ovbase::SyncProducers> previous_;
};

TEST_P(BulkTest, BothWalksTakeEveryRowOfTheCurrencyAndLeaveTheRestAlone) {
  const Ran r = bulk(plus("10"), true);
  EXPECT_EQ(r.told, std::vector<std::string>{});
  EXPECT_EQ(r.uitkomst.einde, BulkEinde::Klaar);
  EXPECT_EQ(r.uitkomst.prijzen, 4);
  EXPECT_EQ(r.uitkomst.afspraken, 1);
  // Break prices of 0 stay 0; discounts and advice prices never change; a price of an article
  // that does not exist is taken when no filter is set; another currency is not.
  EXPECT_EQ(prices(), (std::vector<std::string>{"A1|EUR|10.99|8.80|5.00|30.00|today", "A1|USD|7.00|0.00|5.00|30.00|before",
                                                "A2|EUR|22.00|0.00|5.00|30.00|today", "A3|EUR|13.75|0.00|5.00|30.00|today",
                                                "X9|EUR|5.50|0.00|5.00|30.00|today"}));
  // Only the net price has a currency: the discount and the group's agreement stay.
  EXPECT_EQ(agreements(), (std::vector<std::string>{"|3||0.00|0.00|4.00", "A2|0||0.00|0.00|5.00",
                                                    "A1|0|EUR|10.99|8.80|0.00"}));
  const std::vector<std::string> told = messages_->all();
  EXPECT_EQ(std::count(told.begin(), told.end(), "web PRV 2"), 4);
  EXPECT_EQ(std::count(told.begin(), told.end(), "web PRA 2"), 1);
}

TEST_P(BulkTest, TheFiltersTakeTheArticlesOwnGroupAndItsSuppliersCurrency) {
  struct Case {
    const char* what;
    std::int16_t groep;
    const char* vreemd;
    std::vector<std::string> prices;
    std::string agreement;  // A1's, last in the key's order
  };
  const Case cases[] = {
      {"group 3: A3 without supplier too, not the article that does not exist",
       3, "", {"A1|EUR|10.99|8.80", "A2|EUR|20.00|0.00", "A3|EUR|13.75|0.00", "X9|EUR|5.00|0.00"}, "A1|0|EUR|10.99|8.80|0.00"},
      {"bought in USD: A1 only", 0, "USD",
       {"A1|EUR|10.99|8.80", "A2|EUR|20.00|0.00", "A3|EUR|12.50|0.00", "X9|EUR|5.00|0.00"}, "A1|0|EUR|10.99|8.80|0.00"},
      {"group 4 bought in USD: none", 4, "USD",
       {"A1|EUR|9.99|8.00", "A2|EUR|20.00|0.00", "A3|EUR|12.50|0.00", "X9|EUR|5.00|0.00"}, "A1|0|EUR|9.99|8.00|0.00"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    BulkPrijs run = plus("10");
    run.groep = c.groep;
    run.vreemde_valuta = c.vreemd;
    const Ran r = bulk(run, true);
    std::vector<std::string> shown;
    for (const std::string& p : prices()) {
      if (p.find("|EUR|") == std::string::npos) continue;
      std::size_t end = 0;
      for (int i = 0; i < 4; ++i) end = p.find('|', end + 1);
      shown.push_back(p.substr(0, end));
    }
    EXPECT_EQ(shown, c.prices);
    EXPECT_EQ(agreements().at(2), c.agreement);
    // Nothing passed: said once per walk, and nothing written.
    if (c.groep == 4)
      EXPECT_EQ(r.told, (std::vector<std::string>{"Geen items: Er zijn geen gegevens gevonden voor verwerking.",
                                                  "Geen items: Er zijn geen gegevens gevonden voor verwerking."}));
    else
      EXPECT_EQ(r.told, std::vector<std::string>{});
  }
}

TEST_P(BulkTest, MinusAHundredPercentMakesEveryTakenPriceZero) {
  bulk(plus("-100", "10"), false);
  EXPECT_EQ(prices(), (std::vector<std::string>{"A1|EUR|0.00|0.00|5.00|30.00|today", "A1|USD|7.00|0.00|5.00|30.00|before",
                                                "A2|EUR|0.00|0.00|5.00|30.00|today", "A3|EUR|0.00|0.00|5.00|30.00|today",
                                                "X9|EUR|0.00|0.00|5.00|30.00|today"}));
  // The agreements were not asked for.
  EXPECT_EQ(agreements().at(2), "A1|0|EUR|9.99|8.00|0.00");
}

TEST_P(BulkTest, ACancelRollsBothWalksBackAndSaysSo) {
  const std::vector<std::string> before = prices();
  const Ran r = bulk(plus("10"), true, true);
  EXPECT_EQ(r.uitkomst.einde, BulkEinde::Geannuleerd);
  EXPECT_EQ(r.told, std::vector<std::string>{"Geannuleerd: De prijswijziging is geannuleerd.|Er is niets gewijzigd."});
  EXPECT_EQ(prices(), before);
  EXPECT_TRUE(messages_->all().empty());
}

// Every write of a run failed in turn: each leaves every row, mutation date and message as
// they were, and says so.
TEST_P(BulkTest, AFailedWriteAnywhereLeavesEverythingAsItWas) {
  const std::vector<std::string> prices_before = prices(), agreements_before = agreements();
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  failing->fail_at(1 << 20);
  ASSERT_EQ(bulk(plus("10"), true).uitkomst.einde, BulkEinde::Klaar);
  const int writes = failing->writes();
  ASSERT_GE(writes, 6);  // four prices, one agreement, the commit
  const std::string store_name(store_->driver_name());
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE(at);
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    TearDown();
    SetUp();
    if (::testing::Test::IsSkipped()) return;
    failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    rt::data::set_store(rt::Storage::Local, failing);
    rt::data::set_store(rt::Storage::Server, failing);
    messages_->taken.clear();
    failing->fail_at(at);
    const Ran r = bulk(plus("10"), true);
    ASSERT_TRUE(failing->failed());
    EXPECT_EQ(r.uitkomst.einde, BulkEinde::Mislukt);
    ASSERT_EQ(r.told.size(), 1u);
    EXPECT_NE(r.told[0].find("Er is niets gewijzigd."), std::string::npos) << r.told[0];
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
    EXPECT_EQ(prices(), prices_before);
    EXPECT_EQ(agreements(), agreements_before);
    // The messages are handed on inside the transaction, just before the stores commit: a
    // producer writes its queue there, and a failed commit takes that back with the rest.
    if (at < writes) {
      EXPECT_TRUE(messages_->all().empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, BulkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

// The options window: what OK refuses, Ctrl+B and the agreements, and a run that the price
// form reads back.
class BulkWindowTest : public BulkTest {};

TEST_P(BulkWindowTest, OkRefusesWithoutPercentageOrGroupAndCtrlBOffersTheAgreements) {
  auto run = driver_->start("PresetPrijsVerkoopBulk", [] {
    PresetPrijsVerkoopBulk("EUR", 0);
    return 0;
  });
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Prijswijzigingen (bulk) doorvoeren");
  EXPECT_FALSE(w.enabled("?LOC:BULKUPDATEAFSPRAKEN"));
  EXPECT_FALSE(w.enabled("?LOC:Groep"));
  EXPECT_FALSE(w.enabled("?LOC:VreemdeValuta"));
  EXPECT_EQ(w.tooltip("?LOC:BULKUPDATEAFSPRAKEN"), "Prijswijziging doorvoeren op alle netto prijsafspraken");
  w.press("?OK");
  EXPECT_EQ(w.focus(), "?LOC:Percentage");
  w.type("?LOC:Percentage", "10");
  w.check("?LOC:FilterGroep", true);
  EXPECT_TRUE(w.enabled("?LOC:Groep"));
  w.press("?OK");
  EXPECT_EQ(w.focus(), "?LOC:Groep");
  w.check("?LOC:FilterGroep", false);
  w.key(rt::ui::ctrl(rt::ui::letter('B')));
  EXPECT_TRUE(w.enabled("?LOC:BULKUPDATEAFSPRAKEN"));
  w.check("?LOC:BULKUPDATEAFSPRAKEN", true);
  w.key(rt::ui::ctrl(rt::ui::letter('B')));
  EXPECT_FALSE(w.enabled("?LOC:BULKUPDATEAFSPRAKEN"));
  EXPECT_EQ(w.value("?LOC:BULKUPDATEAFSPRAKEN"), "0");
  w.key(rt::ui::ctrl(rt::ui::letter('B')));
  w.check("?LOC:BULKUPDATEAFSPRAKEN", true);
  w.choose("?LOC:AFRONDING", "1");
  w.press("?OK");
  run.result();
  EXPECT_EQ(prices().at(0), "A1|EUR|11.00|9.00|5.00|30.00|today");
  EXPECT_EQ(agreements().at(2), "A1|0|EUR|11.00|9.00|0.00");
}

INSTANTIATE_TEST_SUITE_P(Stores, BulkWindowTest, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "sqlite"; });

}  // namespace
}  // namespace ovtrade::testing
