// What the web shop's queue costs. Three steps on the embedded store:
//   1. 10,000 price changes of an article on the web shop, each through the change triggers,
//      with the channel on (each queues its message and the cache reset) against off; aim: on
//      under 5 s and within 3 times off.
//   2. A picture of 25 MB queued for upload in blocks of a megabyte; aim: the memory held while
//      it is queued grows by less than 16 MB.
//   3. 10,000 queued rows sent to a stand-in service on the loopback address by the console's
//      send run on the worker of its window, against a loop of the bare requests; aim: 500 rows
//      a second, within 2 times the loop. Beside it 1,000 rows each from a posting window of
//      its own, as WebSoapExport sends one.
// OVRIM_BENCH_SMALL=1 (tests/bench_size.h) runs 200 changes, a picture of 3 MB, 100 and 20 rows. Run
// by hand on a quiet machine:
//
//   cmake --build build --target bench_web_queue
//   build/ovbase/bench_web_queue

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/web_producers.h"
#include "ovbase/connectors/web_sender.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/change_triggers.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/net/http.h"
#include "runtime/ui/driver.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/http_server.h"
#include "tests/temp_folder.h"

namespace ovbase::connectors {
namespace {

using rt::data::Status;

const int changes = ovtest::bench_size(10000, 200);
const std::size_t picture_mb = ovtest::bench_size<std::size_t>(25, 3);
const int sent_rows = ovtest::bench_size(10000, 100);
const int window_rows = ovtest::bench_size(1000, 20);

const std::string confirmed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><ns1:Antwoord "
    "xmlns:ns1=\"urn:kwt\"><ResultOK>T</ResultOK></ns1:Antwoord></SOAP-ENV:Body></SOAP-ENV:Envelope>";

class WebQueueBenchmark : public ::testing::Test {
protected:
  void SetUp() override {
    register_all_tables();
    store_ = std::make_shared<rt::data::SqliteStore>(folder_.path());
    rt::data::set_store(rt::Storage::Local, store_);
    rt::data::set_store(rt::Storage::Server, store_);
#define OVBASE_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
    OVBASE_ADMINISTRATION_TABLES(OVBASE_NAME_FILE)
#undef OVBASE_NAME_FILE
    GLO::WEBSERVICE = "urn:kwt";
    GLO::WEBLICENTIE = "L-0042";
    GLO::WEBGEBRUIKERSNAAM = "winkel";
    GLO::WEBWACHTWOORD = "Geheim!9";
    GLO::USER = "JAN";
  }
  void TearDown() override {
    GLO::WEBSYNCOUTDIRECT = 0;
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
  }

  static std::int64_t queued() {
    WEBSYNCOUT row;
    rt::FileManager f(row);
    if (f.try_open() != Status::Ok) return -1;
    std::int64_t n = 0;
    f.set(&row.IDkey);
    while (f.try_next() == Status::Ok) ++n;
    f.close();
    return n;
  }

  static void empty_queue() {
    WEBSYNCOUT row;
    rt::FileManager f(row);
    if (f.try_open() != Status::Ok) return;
    f.set(&row.IDkey);
    while (f.try_next() == Status::Ok) (void)f.try_delete_record();
    f.close();
  }

  ovtest::TempFolder folder_{"ovrim-bench-web"};
  std::shared_ptr<rt::data::Store> store_;
};

TEST_F(WebQueueBenchmark, PriceChangesPictureAndSendRun) {
  // ---- 1. Price changes through the change triggers ----------------------------------------
  register_change_triggers();
  const auto previous = set_sync_producers(std::make_shared<WebShopProducers>());
  {
    rt::FileManager articles(ART);
    ASSERT_EQ(articles.try_open(), Status::Ok);
    articles.prime_record();
    ART.CODE = "A-WEB";
    ART.WEB = 1;
    ART.WEBVORIG = 1;
    ASSERT_EQ(articles.try_insert_unchecked(), Status::Ok);
  }
  rt::FileManager prices(PRV);
  ASSERT_EQ(prices.try_open(), Status::Ok);
  PRV.clear();
  PRV.ARTIKEL = "A-WEB";
  PRV.VALUTA = "EUR";
  PRV.STAFFELS = "G";
  PRV.PRIJS = rt::Decimal::parse("10.00").value();
  ASSERT_EQ(prices.try_insert_unchecked(), Status::Ok);
  const auto change_prices = [&](int from) {
    for (int i = 0; i < changes; ++i) {
      PRV.PRIJS = rt::Decimal(from + i);
      ASSERT_EQ(prices.try_update(), Status::Ok) << prices.refused_text();
    }
  };
  GLO::WEBSYNCOUTDIRECT = 0;
  const std::int64_t before_off = queued();
  const double off_ms = ovtest::best_of(1, [&] { change_prices(0); });
  const std::int64_t queued_off = queued() - before_off;
  GLO::WEBSYNCOUTDIRECT = 1;
  const double on_ms = ovtest::best_of(1, [&] { change_prices(changes); });
  const std::int64_t queued_on = queued() - before_off - queued_off;
  GLO::WEBSYNCOUTDIRECT = 0;
  prices.close();
  set_sync_producers(previous);
  std::printf("%d price changes: channel off %8.0f ms (%lld queued), on %8.0f ms (%lld queued), ratio on / off %.1f\n",
              changes, off_ms, static_cast<long long>(queued_off), on_ms, static_cast<long long>(queued_on),
              on_ms / off_ms);
  EXPECT_EQ(queued_off, 0);
  EXPECT_EQ(queued_on, 2LL * changes);  // each message and its cache reset
  empty_queue();

  // ---- 2. A large picture queued for upload -------------------------------------------------
  const std::filesystem::path pictures = folder_.path() / "beelden";
  std::filesystem::create_directories(pictures);
  GLO::MAPAFBEELDING = pictures.string();
  {
    std::ofstream out(pictures / "groot.jpg", std::ios::binary);
    std::string block(1 << 20, '\0');
    for (std::size_t mb = 0; mb < picture_mb; ++mb) {
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 7919 + mb) & 0xFF);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  double upload_ms = 0, growth_mb = 0;
  {
    ovtest::PeakMemory peak;
    const auto start = ovtest::BenchClock::now();
    WEBUPDATEBESTAND("groot.jpg");
    upload_ms = ovtest::ms_since(start);
    growth_mb = peak.growth_mb();
  }
  std::printf("picture of %zu MB queued: %lld blocks in %8.0f ms, memory held grew by %.1f MB peak\n", picture_mb,
              static_cast<long long>(queued()), upload_ms, growth_mb);
  EXPECT_GE(queued(), static_cast<std::int64_t>(picture_mb));
  empty_queue();

  // ---- 3. The send run against the stand-in --------------------------------------------------
  ovtest::HttpTestServer server(
      [](const ovtest::HttpTestServer::Request&) { return ovtest::HttpTestServer::response(200, "text/xml", confirmed); });
  GLO::WEBSERVER = server.url("/soap");
  const std::string envelope =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><soapenv:Envelope "
      "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><urn:KWT_SYNC_Prijzen "
      "xmlns:urn=\"urn:kwt\"><Login><LIC>L-0042</LIC><GN>winkel</GN><PWD></PWD><Actie>UPD</Actie></Login>"
      "</urn:KWT_SYNC_Prijzen></soapenv:Body></soapenv:Envelope>";
  {
    WEBSYNCOUT row;
    rt::FileManager out(row);
    for (int i = 0; i < sent_rows; ++i)
      ASSERT_TRUE(queue_message(out, {.description = "Verkoopprijs wijzigen", .message = envelope}));
  }
  // The bare requests, one after the other.
  const auto raw_start = ovtest::BenchClock::now();
  for (int i = 0; i < sent_rows; ++i) {
    const rt::net::HttpReply r = rt::net::http_post({.url = server.url("/soap"), .body = envelope,
                                                     .content_type = "text/xml; charset=ISO-8859-1"});
    ASSERT_EQ(r.status, 200) << r.error;
  }
  const double raw_ms = ovtest::ms_since(raw_start);
  // The console's run, on the worker of its window: each row posted as it comes.
  SendSummary summary;
  const auto run_start = ovtest::BenchClock::now();
  std::thread console([&summary] {
    const std::atomic<bool> stop{false};
    WEBSYNCOUT buffer;
    rt::FileManager out(buffer);
    summary = run_send(out, {.purge_days = 0,
                             .send = [&buffer, &stop](std::int64_t) {
                               return web_post_envelope(buffer.BERICHT.get_text(), &stop);
                             },
                             .stop = &stop,
                             .clock = send_clock(&stop)});
  });
  console.join();
  const double run_ms = ovtest::ms_since(run_start);
  std::printf("%d rows sent: send run %8.0f ms (%.0f a second), bare requests %8.0f ms (%.0f a second), ratio %.1f\n",
              summary.sent, run_ms, summary.sent * 1000.0 / run_ms, raw_ms, sent_rows * 1000.0 / raw_ms,
              run_ms / raw_ms);
  EXPECT_EQ(summary.sent, sent_rows) << summary.error;

  // Row by row, each from a posting window of its own (WebSoapExport's way), on the driver's
  // procedure thread.
  {
    WEBSYNCOUT row;
    rt::FileManager out(row);
    for (int i = 0; i < window_rows; ++i)
      ASSERT_TRUE(queue_message(out, {.description = "Verkoopprijs wijzigen", .message = envelope}));
  }
  rt::ui::testing::Driver driver(std::chrono::minutes(10));
  const auto windows_start = ovtest::BenchClock::now();
  const SendSummary by_window = driver.start("WebSyncOut", [] {
    WEBSYNCOUT buffer;
    rt::FileManager out(buffer);
    return run_send(out, {.purge_days = 0,
                          .send = [&buffer](std::int64_t number) {
                            return web_send_envelope(buffer.BERICHT.get_text(), number);
                          },
                          .clock = send_clock(nullptr)});
  }).result();
  const double windows_ms = ovtest::ms_since(windows_start);
  std::printf("%d rows sent each from its own posting window: %8.0f ms (%.0f a second)\n", by_window.sent, windows_ms,
              by_window.sent * 1000.0 / windows_ms);
  EXPECT_EQ(by_window.sent, window_rows) << by_window.error;
}

}  // namespace
}  // namespace ovbase::connectors
