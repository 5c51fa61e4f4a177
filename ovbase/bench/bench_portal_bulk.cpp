// The portal's full upload of articles and prices ("ALL"): 50,000 articles on the portal and
// 200,000 sales prices, queued as messages of 100 articles and 200 prices, beside a raw read of
// the same rows in the same key order. Prints per store the time, the messages a second, the
// ratio to the read and the growth of the memory held at its peak against the size of two
// messages (the walk keeps one message in memory). On the embedded store, and on a PostgreSQL
// server when OVRIM_TEST_PG names one.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 1,000 articles, 4,000 prices.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "ovbase/connectors/b2b_producers.h"
#include "ovbase/connectors/tests/portal_fixture.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "runtime/data/transaction.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"

namespace ovbase::connectors {
namespace {

const int article_count = ovtest::bench_size(50000, 1000);
constexpr int prices_per_article = 4;

double seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class PortalBulkBench : public testing::PortalTest {
protected:
  // The articles, each with its prices in four currencies, written straight to the store in one
  // transaction each.
  void seed() {
    static const char* const currencies[prices_per_article] = {"EUR", "USD", "GBP", "CHF"};
    {
      ARTIKEL a;
      rt::FileManager f(a);
      ASSERT_EQ(f.open(), rt::Severity::Benign);
      rt::Transaction t({&f});
      for (int i = 0; i < article_count; ++i) {
        a.clear();
        a.CODE = code(i);
        a.ZOEKCODE = "ZOEK" + std::to_string(i);
        a.OMSCHRIJVING = "Kunstmest korrel 25 kg zak " + std::to_string(i);
        a.EENHEID = "ZAK";
        a.EENHEIDVERPAKKING = 40;
        a.GROEP = static_cast<std::int16_t>(i % 50);
        a.MERK = i % 20;
        a.EAN = 8712345000000.0 + i;
        a.ONLINE = 1;
        a.ONLINEVORIG = 1;
        a.PRODUCTINFORMATIE = std::string(300, 'p');
        a.AFBEELDING1 = "Artikelen\\" + code(i) + ".jpg";
        rt::data::RowId id = 0;
        ASSERT_EQ(f.table_store()->insert(a, id), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
      f.close();
    }
    PRIJSVERKOOP p;
    rt::FileManager f(p);
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    rt::Transaction t({&f});
    for (int i = 0; i < article_count; ++i)
      for (const char* currency : currencies) {
        p.clear();
        p.ARTIKEL = code(i);
        p.VALUTA = currency;
        p.PRIJS = rt::Decimal::from_scaled(1000 + i, 2);
        p.STAFFELS = "J";
        p.STAFFEL2 = 10;
        p.PRIJS2 = rt::Decimal::from_scaled(900 + i, 2);
        rt::data::RowId id = 0;
        ASSERT_EQ(f.table_store()->insert(p, id), rt::data::Status::Ok);
      }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    f.close();
  }
  static std::string code(int i) {
    std::string c = std::to_string(1000000 + i);
    c[0] = 'A';
    return c;
  }

  // Every row of the table in the key's order, as the walk reads it, without a message.
  template <class T>
  static int raw_read(T& buffer, const rt::Key& key) {
    rt::FileManager f(buffer);
    int n = 0;
    if (f.open() != rt::Severity::Benign) return n;
    f.set(&key);
    f.set_read_ahead(rt::FileManager::max_read_ahead);
    while (f.try_next() == rt::data::Status::Ok) ++n;
    f.close();
    return n;
  }

  struct Figures {
    double seconds = 0, peak_mb = 0, largest_mb = 0;
    int messages = 0;
  };
  Figures upload(const char* table) {
    const std::size_t before = rows().size();
    ovtest::PeakMemory peak;
    Figures f;
    f.seconds = seconds([&] { B2BUPDATETABEL(table, 1, "ALL"); });
    f.peak_mb = peak.growth_mb();
    const std::vector<testing::PortalRow> all = rows();
    f.messages = static_cast<int>(all.size() - before);
    for (std::size_t i = before; i < all.size(); ++i)
      f.largest_mb = std::max(f.largest_mb, static_cast<double>(all[i].message.size()) / (1024.0 * 1024.0));
    return f;
  }
};

TEST_P(PortalBulkBench, AllArticlesAndPricesAgainstARawRead) {
  if (!ready()) return;
  seed();
  ARTIKEL a;
  PRIJSVERKOOP p;
  int articles = 0, prices = 0;
  const double read_articles = seconds([&] { articles = raw_read(a, a.CodeKey); });
  const double read_prices = seconds([&] { prices = raw_read(p, p.ArtikelKey); });
  ASSERT_EQ(articles, article_count);
  ASSERT_EQ(prices, article_count * prices_per_article);
  const Figures art = upload("ART");
  const Figures prv = upload("PRV");
  EXPECT_EQ(art.messages, (article_count + portal_articles_per_message - 1) / portal_articles_per_message);
  EXPECT_EQ(prv.messages, (prices + portal_prices_per_message - 1) / portal_prices_per_message);
  EXPECT_TRUE(shown().empty());
  const char* store = GetParam();
  const auto line = [&](const char* what, int count, const Figures& f, double read) {
    std::printf("%-8s %-8s %7d rows: %7.2f s, %5d messages, %8.1f messages a second; raw read %6.2f s, "
                "ratio %5.1f; peak +%6.1f MB, two messages %5.1f MB\n",
                store, what, count, f.seconds, f.messages, f.messages / std::max(f.seconds, 1e-9), read,
                f.seconds / std::max(read, 1e-9), f.peak_mb, 2 * f.largest_mb);
  };
  line("articles", articles, art, read_articles);
  line("prices", prices, prv, read_prices);
}

INSTANTIATE_TEST_SUITE_P(Stores, PortalBulkBench, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace ovbase::connectors
