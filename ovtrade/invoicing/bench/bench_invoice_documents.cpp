// What finalising and sending invoices costs: the bulk run over 1,000 open invoices of 10
// lines (two VAT codes, feed lines with kilograms, a serial-numbered line each) for customers
// who take their invoices by mail, one PDF file each, the mail taken by a stand-in mail
// window that removes the file. The document is called by name, as the run calls it: the
// printing library's own when it exports one. It prints invoices a second end to end, the
// documents alone (sent once more for the posted invoices) and the peak memory after 100 and
// after all invoices. Aim: 200 invoices a second end to end on SQLite, the peak within 10 MB
// of the one after 100. Run by hand on a quiet machine:
//
//   cmake -S . -B build -DOVRIM_BENCHMARKS=ON && cmake --build build --target bench_invoice_documents
//   build/ovtrade/bench_invoice_documents
//   source tools/pg.sh && pg_start && build/ovtrade/bench_invoice_documents   # also PostgreSQL
//
// OVRIM_BENCH_INVOICES sets another number of invoices; OVRIM_BENCH_SMALL runs 20, as CI does.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/procedures.h"
#include "ovprint/ovprint.h"
#include "ovtrade/invoicing/finalise.h"
#include "ovtrade/invoicing/tests/posting_world.h"
#include "runtime/data/transaction.h"
#include "runtime/qt/application.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/devices.h"
#include "tests/bench_size.h"

namespace ovtrade::invoicing::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

constexpr int lines_per_invoice = 10, customers = 100, first_customer = 3000;

int invoice_count() {
  const char* text = std::getenv("OVRIM_BENCH_INVOICES");
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : ovtest::bench_size(1000, 20);
}

// The process's peak resident memory in kilobytes (VmHWM).
long peak_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  return 0;
}

class InvoiceDocumentsBenchmark : public PostingTest {
protected:
  void seed_customers() {
    const rt::OpenGuard use(*Access::RELATIE);
    rt::Transaction t({Access::RELATIE}, std::chrono::seconds(300));
    for (int c = 0; c < customers; ++c) {
      REL.clear();
      REL.NUMMER = first_customer + c;
      REL.NAAM = "Klant " + std::to_string(c);
      REL.SOORT = "D";
      REL.GROEP = 20;
      REL.EMAIL = "klant" + std::to_string(c) + "@voorbeeld.nl";
      REL.EMAILFACTUUR = 1;
      rt::data::RowId id = 0;
      ASSERT_EQ(Access::RELATIE->table_store()->insert(REL, id), Status::Ok);
    }
    ASSERT_EQ(t.commit(), Status::Ok);
  }

  // Open invoices 1 .. count as order processing leaves them; not measured.
  void seed_invoices(int count) {
    rt::Transaction t({Access::VERKOOPFACTUUR, Access::REGEL, Access::SERIENUMMER}, std::chrono::seconds(300));
    for (int i = 0; i < count; ++i) {
      const std::int32_t id = 1 + i;
      rt::data::RowId row = 0;
      VKF.clear();
      VKF.ID = id;
      VKF.RELATIE = first_customer + i % customers;
      VKF.VALUTA = "EUR";
      VKF.BETALINGSCONDITIE = 2;
      VKF.VERZENDWIJZE = shipping_method;
      VKF.REFERENTIE = "Bestelling " + std::to_string(id);
      ASSERT_EQ(Access::VERKOOPFACTUUR->table_store()->insert(VKF, row), Status::Ok);
      for (int l = 1; l <= lines_per_invoice; ++l) {
        REG.clear();
        REG.VERKOOPFACTUUR = id;
        REG.VERKOOPPAKBONREGEL = l;
        REG.ARTIKEL = "VOER";
        REG.OMSCHRIJVING = "Voer, zak van 25 kg";
        REG.AANTALKG = 25 * l;
        REG.PRIJS = rt::Decimal::from_scaled(1000 + (i * 37 + l * 101) % 20000, 2);
        REG.BEDRAG = REG.PRIJS.value();
        REG.GELEVERD = 1;
        REG.BTWCODE = static_cast<std::uint8_t>(1 + l % 2);
        REG.REKENING = l % 2 == 0 ? 8000 : 8010;
        if (l == 1) {
          REG.VERKOOPORDER = 900000 + id;
          REG.VERKOOPORDERREGEL = 1;
        }
        ASSERT_EQ(Access::REGEL->table_store()->insert(REG, row), Status::Ok);
      }
      SER.clear();
      SER.NUMMER = "SN" + std::to_string(id);
      SER.VERKOOPORDER = 900000 + id;
      SER.VERKOOPREGEL = 1;
      ASSERT_EQ(Access::SERIENUMMER->table_store()->insert(SER, row), Status::Ok);
    }
    ASSERT_EQ(t.commit(), Status::Ok);
  }
};

TEST_P(InvoiceDocumentsBenchmark, InvoicesASecond) {
  if (IsSkipped()) return;
  const char* store = GetParam() ? "postgres" : "sqlite";
  const int invoices = invoice_count();
  const int first_part = std::min(invoices, ovtest::bench_size(100, 5));
  seed_customers();
  seed_invoices(invoices);

  const rt::qt::Application app({.offscreen = true});
  const std::shared_ptr<rt::report::Devices> devices_before = rt::report::set_devices(rt::qt::make_report_devices());
  std::atomic<int> mails{0};
  const fs::path documents = folder_ / "Documenten";
  fs::create_directories(documents);
  Ovlogic::PUTBASISVAR(1, "DocFolder", documents.string());
  // Complete mail settings, as a run that mails asks first; the stand-in never uses them.
  SMTP::SERVER = "127.0.0.1";
  SMTP::PORT = 2525;
  SMTP::SENDERADDRESS = "verkoop@bedrijf.nl";
  Ovprint::INIT(nullptr, nullptr);
  // The document by name, the printing library's own; the mail window a stand-in that takes
  // the mail and removes its PDF.
  ovbase::set_procedure_finder([&mails](std::string_view name) -> ovbase::NamedProcedure {
    const std::string called = rt::upper(name);
    if (called == "WINDOWSENDMAIL")
      return [&mails](const std::vector<std::string>&) {
        std::error_code ec;
        fs::remove(std::string(rt::rtrim(BST::EXPORT)), ec);
        ++mails;
      };
    if (called != "REPORTVERKOOPFACTUUR") return {};
    const ovbase::Export* e = Ovprint::find_export("REPORTVERKOOPFACTUUR");
    if (e == nullptr) return {};
    return [e](const std::vector<std::string>& a) { return (*e)(std::span<const std::string>(a)); };
  });

  // The run in two parts, as two bulk runs: the peak memory after the first and after all.
  const SendChoices choices{.number = 100000, .date = day(2026, 3, 10), .layout = 0};
  const Clock::time_point start = Clock::now();
  RunOutcome first = finalise_open_invoices([&] {
    // Only the first part's invoices are open for the first run: the rest wait blocked.
    rt::Transaction t({Access::VERKOOPFACTUUR}, std::chrono::seconds(60));
    for (int i = first_part; i < invoices; ++i) {
      VKF.clear();
      VKF.ID = 1 + i;
      EXPECT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
      VKF.BLOKKADE = 1;
      EXPECT_EQ(Access::VERKOOPFACTUUR->table_store()->update(Access::VERKOOPFACTUUR->position().row, VKF, nullptr),
                Status::Ok);
    }
    EXPECT_EQ(t.commit(), Status::Ok);
    return choices;
  }());
  const double first_ms = ms_since(start);
  const long peak_first = peak_kb();
  {
    rt::Transaction t({Access::VERKOOPFACTUUR}, std::chrono::seconds(60));
    for (int i = first_part; i < invoices; ++i) {
      VKF.clear();
      VKF.ID = 1 + i;
      EXPECT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
      VKF.BLOKKADE = 0;
      EXPECT_EQ(Access::VERKOOPFACTUUR->table_store()->update(Access::VERKOOPFACTUUR->position().row, VKF, nullptr),
                Status::Ok);
    }
    EXPECT_EQ(t.commit(), Status::Ok);
  }
  const Clock::time_point rest = Clock::now();
  RunOutcome second = finalise_open_invoices({.number = 100000 + first_part, .date = day(2026, 3, 10)});
  const double run_ms = first_ms + ms_since(rest);
  const long peak_all = peak_kb();
  EXPECT_EQ(first.posted + second.posted, invoices);
  EXPECT_TRUE(first.not_sent.empty() && second.not_sent.empty());

  // The documents alone, once more for every posted invoice.
  const int mailed = mails;
  const Clock::time_point alone = Clock::now();
  {
    const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::RELATIE});
    for (int i = 0; i < invoices; ++i) {
      VKF.clear();
      VKF.ID = 1 + i;
      ASSERT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
      REL.clear();
      REL.NUMMER = VKF.RELATIE.value();
      ASSERT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), Status::Ok);
      (void)ovbase::call_procedure("ReportVerkoopFactuur", {"0", "0", "1", std::string(rt::rtrim(REL.EMAIL.str()))});
    }
  }
  const double documents_ms = ms_since(alone);

  std::printf("%s: %d invoices of %d lines posted and mailed in %.0f ms: %.0f invoices a second (%d mails)\n", store,
              invoices, lines_per_invoice, run_ms, invoices * 1000.0 / run_ms, mailed);
  std::printf("%s: the documents alone in %.0f ms: %.0f a second; posting takes %.0f %% of the run\n", store,
              documents_ms, invoices * 1000.0 / documents_ms, 100.0 * (run_ms - documents_ms) / run_ms);
  std::printf("%s: peak memory %.1f MB after %d invoices, %.1f MB after %d (%+.1f MB)\n", store, peak_first / 1024.0,
              first_part, peak_all / 1024.0, invoices, (peak_all - peak_first) / 1024.0);

  ovbase::set_procedure_finder(nullptr);
  SMTP::SERVER = "";
  SMTP::PORT = 0;
  SMTP::SENDERADDRESS = "";
  rt::report::set_devices(devices_before);
}

INSTANTIATE_TEST_SUITE_P(Drivers, InvoiceDocumentsBenchmark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::invoicing::testing
