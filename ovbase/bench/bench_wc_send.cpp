// What the WooCommerce connector costs beside the requests themselves, against the stand-in shop
// on the loopback address: 10,000 queued stock changes of 100 products sent by the send run
// (each read, posted, and its reply and status written back) beside a raw loop of the same
// 10,000 requests, and a fetch of 5,000 waiting orders in pages of 100 (each order read,
// turned into its document and stored in WCIN) beside a raw loop of the same page requests.
// Aims: 300 rows a second and 200 orders a second, each within twice its raw loop. On the
// PostgreSQL test server as well when OVRIM_TEST_PG is set. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_wc_send
//   build/ovbase/bench_wc_send
//   source tools/pg.sh && pg_start && build/ovbase/bench_wc_send   # also PostgreSQL
//
// OVRIM_BENCH_SMALL=1 (tests/bench_size.h) runs it in seconds: 300 rows and 250 orders.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/wc_mapping.h"
#include "ovbase/connectors/wc_producers.h"
#include "ovbase/connectors/wc_sender.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/base64.h"
#include "runtime/core/messages.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/net/http.h"
#include "tests/bench_timing.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"
#include "tests/wc_shop_server.h"

namespace ovbase::connectors {
namespace {

using Json = nlohmann::ordered_json;

const int rows = ovtest::bench_size(10000, 300), orders = ovtest::bench_size(5000, 250);
constexpr int products = 100, per_page = 100;

std::string body_of(int i) { return R"({"manage_stock":true,"stock_quantity":")" + std::to_string(i) + "\"}"; }

void run_on(const char* name, const std::shared_ptr<rt::data::Store>& store) {
  rt::data::set_store(rt::Storage::Local, store);
  rt::data::set_store(rt::Storage::Server, store);
  const auto messages = std::make_shared<rt::RecordingMessageService>();
  const auto before = rt::set_message_service(messages);
  WC::KEY = "ck_bench";
  WC::SECRET = "cs_bench";
  WCCREATEAUTH();
  ovtest::WcShopServer shop(rt::base64("ck_bench:cs_bench"), per_page);
  WC::URL = shop.base();

  // The queue, and the products the shop and the mapping know.
  {
    WcMapping mapping;
    for (int p = 0; p < products; ++p) {
      shop.add_product(1000 + p, Json{{"sku", "A" + std::to_string(p)}});
      ASSERT_TRUE(mapping.add(WcMapping::Kind::Article, "A" + std::to_string(p), 1000 + p));
    }
    WCOUT row;
    rt::FileManager queue(row);
    ASSERT_EQ(queue.try_open(), rt::data::Status::Ok);
    rt::Transaction t({&queue});
    for (int i = 0; i < rows; ++i) {
      const Queued q = queue_message(queue, {.description = "Voorraad artikel", .message = body_of(i), .fill = [i](rt::Record& r) {
                                               auto& w = static_cast<WCOUT&>(r);
                                               w.TABEL = "VRD";
                                               w.ACTIE = 2;
                                               w.ID = 1000 + i % products;
                                             }});
      ASSERT_TRUE(q) << q.detail;
    }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    queue.close();
  }

  const double raw_send = ovtest::best_of(1, [&] {
    for (int i = 0; i < rows; ++i) {
      rt::net::HttpRequest r{.method = "PUT",
                             .url = shop.base() + "/products/" + std::to_string(1000 + i % products),
                             .headers = {"Authorization: Basic " + WC::AUTH.get()},
                             .body = body_of(i),
                             .content_type = "application/json"};
      const rt::net::HttpReply reply = rt::net::http_request(r);
      ASSERT_EQ(reply.status, 200) << reply.error;
    }
  });
  WcSendSummary summary;
  const double sent = ovtest::best_of(1, [&] { summary = wc_send_run({.tell = false}); });
  ASSERT_FALSE(summary.run.failed) << summary.run.error;
  ASSERT_EQ(summary.run.sent, rows);
  std::printf("%s: %d rows sent in %.0f ms, %.0f a second; raw request loop %.0f a second; ratio %.2f\n", name, rows,
              sent, rows * 1000.0 / sent, rows * 1000.0 / raw_send, sent / raw_send);

  for (int id = 1; id <= orders; ++id)
    shop.add_order(Json{{"id", id},
                        {"number", std::to_string(id)},
                        {"status", "processing"},
                        {"currency", "EUR"},
                        {"date_created", "2026-12-24T13:45:10"},
                        {"total", "121.00"},
                        {"billing", {{"first_name", "Jan"}, {"last_name", "de Vries"}, {"city", "Dalfsen"}}},
                        {"shipping", {{"first_name", "Jan"}, {"last_name", "de Vries"}}},
                        {"line_items", Json::array({{{"id", 1}, {"name", "Kuilvoer"}, {"quantity", 2}, {"price", "50.00"}},
                                                    {{"id", 2}, {"name", "Hooi"}, {"quantity", 1}, {"price", "21.00"}}})},
                        {"tax_lines", Json::array({{{"id", 9}, {"total", "21.00"}, {"subtotal", "21.00"}}})}});
  const int pages = (orders + per_page - 1) / per_page;
  const double raw_fetch = ovtest::best_of(1, [&] {
    for (int page = 1; page <= pages; ++page) {
      rt::net::HttpRequest r{.url = shop.base() + "/orders?status=processing&per_page=100&page=" + std::to_string(page),
                             .headers = {"Authorization: Basic " + WC::AUTH.get()}};
      const rt::net::HttpReply reply = rt::net::http_request(r);
      ASSERT_EQ(reply.status, 200) << reply.error;
    }
  });
  WcFetch fetch;
  const double fetched = ovtest::best_of(1, [&] { fetch = wc_fetch_orders(); });
  ASSERT_EQ(fetch.error, "");
  ASSERT_EQ(fetch.stored, orders);
  std::printf("%s: %d orders fetched in %d pages in %.0f ms, %.0f a second; raw page loop %.0f a second; ratio %.2f\n",
              name, orders, fetch.pages, fetched, orders * 1000.0 / fetched, orders * 1000.0 / raw_fetch,
              fetched / raw_fetch);

  WC::URL = "";
  WC::KEY = "";
  WC::SECRET = "";
  WC::AUTH = "";
  rt::set_message_service(before);
  rt::data::set_store(rt::Storage::Local, nullptr);
  rt::data::set_store(rt::Storage::Server, nullptr);
}

void name_tables() {
  register_all_tables();
#define OVBASE_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
  OVBASE_ADMINISTRATION_TABLES(OVBASE_NAME_FILE)
#undef OVBASE_NAME_FILE
  GLO::USER = "bench";
}

TEST(BenchWcSend, EmbeddedStore) {
  name_tables();
  const std::filesystem::path folder = ovtest::make_temp_folder("ovrim-bench-wc");
  run_on("sqlite", std::make_shared<rt::data::SqliteStore>(folder));
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

TEST(BenchWcSend, PostgreSql) {
  if (std::getenv("OVRIM_TEST_PG") == nullptr) GTEST_SKIP() << "OVRIM_TEST_PG is not set";
  name_tables();
  std::shared_ptr<rt::data::Store> store = rt::data::pg_test::make_store();
  if (!store) return;
  run_on("postgres", store);
}

}  // namespace
}  // namespace ovbase::connectors
