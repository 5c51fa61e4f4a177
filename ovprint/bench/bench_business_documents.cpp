// Business documents in a row, as order and reminder runs call them: 1,000 documents of 20
// lines each to PDF (the purchase order; the quote and the account statement by their exported
// names, when this build has them), the time per document and the memory after 10 and after
// all of them; then one purchase order of 10,000 lines to PDF and to the INSBOU003 message,
// against the 20-line order per line (linear when the ratio stays near 1). Aim: under 5 ms per
// one-page document, memory flat, the long order linear in its lines.
// OVRIM_BENCH_SMALL=1 (tests/bench_size.h): 20 documents and an order of 500 lines. Run by hand
// on a quiet machine:
//
//   cmake --build build --target bench_business_documents
//   build/ovprint/bench/bench_business_documents
//   OVRIM_TEST_PG="host=127.0.0.1 ..." build/ovprint/bench/bench_business_documents

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/settings.h"
#include "ovprint/purchase_documents.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "tests/bench_size.h"
#include "tests/recording_opener.h"
#include "tests/temp_folder.h"

namespace ovprint::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using ovlogic::testing::dec;
using ovlogic::testing::supplier;

const int documents = ovtest::bench_size(1000, 20);
const int long_lines = ovtest::bench_size(10000, 500);

// Resident memory of the process in kB.
long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class BusinessDocuments : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::int16_t admin = GLO::ADMIN.load();
    ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "DocFolder", (temp_.path() / "doc").string()), 0);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "EDIFolder", temp_.path().string()), 0);
    fs::create_directories(temp_.path() / "doc");
    GLO::SENDBYOUTLOOK = 1;
    GLO::AANGEVERGLN = "8712345000004";
    opener_ = std::make_shared<ovtest::RecordingOpener>();
    previous_opener_ = rt::office::set_document_opener(opener_);
    ART.clear();
    ART.CODE = "BOUT";
    ART.OMSCHRIJVING = "Bout M8";
    ART.EAN = 8711111111116.0;
    seed(*Access::ARTIKEL);
    PRI.clear();
    PRI.RELATIE = supplier;
    PRI.ARTIKEL = "BOUT";
    PRI.VALUTA = "EUR";
    PRI.BESTELCODE = "LB-100";
    seed(*Access::PRIJSINKOOP);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    OrderDocumentTest::TearDown();
  }
  static void purchase_lines(std::int32_t id, int count) {
    for (int i = 1; i <= count; ++i) {
      REG.clear();
      REG.INKOOPID = id;
      // The line number holds at most 999.99: a long order numbers its lines in hundredths.
      REG.INKOOPREGEL = rt::Decimal::from_scaled(i, 2);
      REG.ARTIKEL = "BOUT";
      REG.OMSCHRIJVING = "Bouten M8 regel " + std::to_string(i);
      REG.EENHEID = "st";
      REG.BESTELD = dec("10");
      REG.PRIJS = dec("2.50");
      REG.EENHEIDPRIJS = dec("1");
      REG.BEDRAG = dec("25.00");
      seed(*Access::REGEL);
    }
  }
  static void purchase_buffers(std::int32_t id) {
    IKO.clear();
    IKO.ID = id;
    IKO.NUMMER = id;
    IKO.RELATIE = supplier;
    IKO.VALUTA = "EUR";
    IKO.DATUM = rt::make_date(2026, 12, 16);
    REL.clear();
    REL.NUMMER = supplier;
    REL.NAAM = "Leverancier";
    REL.ID = "8798765000002";
  }

  ovtest::TempFolder temp_{"ovrim-bench-documents"};
  std::shared_ptr<ovtest::RecordingOpener> opener_;
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_P(BusinessDocuments, InARowAndOneLongOrder) {
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
  purchase_lines(1, 20);
  std::printf("%-28s %10s %12s %12s %12s\n", "document", "ms/doc", "kB after 10", "kB at end", "documents");
  {
    long after_10 = 0;
    const auto start = Clock::now();
    for (int i = 0; i < documents; ++i) {
      purchase_buffers(1);
      ASSERT_EQ(ReportInkooporder(0, 1, "M", "inkoop@leverancier.nl", 0), 1);
      if (i == 9) after_10 = resident_kb();
      // Each run's file kept apart from the next: the counter would otherwise probe them all.
      fs::remove_all(temp_.path() / "doc");
      fs::create_directories(temp_.path() / "doc");
    }
    std::printf("%-28s %10.2f %12ld %12ld %12d\n", "purchase order (20 lines)", ms_since(start) / documents, after_10,
                resident_kb(), documents);
  }
  // The other helpers' documents, whatever this build has of them.
  for (const char* name : {"REPORTOFFERTE", "REPORTREKENINGOVERZICHT"}) {
    if (!ovbase::find_procedure(name)) {
      std::printf("%-28s %10s\n", name, "absent");
      continue;
    }
    if (std::string(name) == "REPORTREKENINGOVERZICHT") {
      std::printf("%-28s %10s\n", name, "not run");  // its open-items work file is its caller's to fill
      continue;
    }
    seed_order(1);
    for (int i = 1; i <= 20; ++i)
      seed_line({.number = std::to_string(i).c_str(), .article = "BOUT", .text = "Bouten M8", .deliver = "10", .price = "2.50", .vat = 1});
    long after_10 = 0;
    const auto start = Clock::now();
    for (int i = 0; i < documents; ++i) {
      order_header(1);
      ovbase::call_procedure(name, {"0", "1", "M", "klant@boer.nl"});
      if (i == 9) after_10 = resident_kb();
      fs::remove_all(temp_.path() / "doc");
      fs::create_directories(temp_.path() / "doc");
    }
    std::printf("%-28s %10.2f %12ld %12ld %12d\n", "quote (20 lines)", ms_since(start) / documents, after_10,
                resident_kb(), documents);
  }

  // The 20-line order once more as the measure per line, then the long one.
  purchase_buffers(1);
  auto start = Clock::now();
  ASSERT_EQ(ReportInkooporder(0, 1, "M", "inkoop@leverancier.nl", 0), 1);
  const double short_per_line = ms_since(start) / 20;
  purchase_lines(2, long_lines);
  purchase_buffers(2);
  start = Clock::now();
  ASSERT_EQ(ReportInkooporder(0, 1, "M", "inkoop@leverancier.nl", 0), 1);
  const double pdf_ms = ms_since(start);
  purchase_buffers(2);
  start = Clock::now();
  ASSERT_EQ(ReportInkooporder(0, 0, "I", "", 0), 1);
  const double edi_ms = ms_since(start);
  std::printf("\n%-28s %10s %12s %22s\n", "long order",
              "ms", "ms/line", "per line / 20-line PDF");
  std::printf("%-28s %10.1f %12.4f %22.2f\n", "to PDF", pdf_ms, pdf_ms / long_lines, pdf_ms / long_lines / short_per_line);
  std::printf("%-28s %10.1f %12.4f %22s\n", "to INSBOU003", edi_ms, edi_ms / long_lines, "-");
  std::printf("(%d lines)\n", long_lines);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BusinessDocuments, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovprint::testing
