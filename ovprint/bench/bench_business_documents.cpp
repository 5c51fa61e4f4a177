// Business documents in a row, as order and reminder runs call them: 1,000 documents of 20
// lines each to PDF (the purchase order; the quote as the order window calls it by name, the
// account statement of a customer with 20 open items as the statement run calls it by name),
// the time per document and the memory after 10 and after all of them; then one purchase order
// of 10,000 lines to PDF and to the INSBOU003 message, against the 20-line order per line
// (linear when the ratio stays near 1). Aim: under 5 ms per one-page document, memory flat, the
// long order linear in its lines.
// OVRIM_BENCH_SMALL=1 (tests/bench_size.h): 20 documents and an order of 500 lines. Run by hand
// on a quiet machine:
//
//   cmake --build build --target bench_business_documents
//   build/ovprint/bench_business_documents
//   OVRIM_TEST_PG="host=127.0.0.1 ..." build/ovprint/bench_business_documents

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/open_items.h"
#include "ovlogic/settings.h"
#include "ovprint/purchase_documents.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "tests/bench_size.h"
#include "tests/temp_folder.h"

namespace ovprint::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using ovlogic::testing::customer;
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

// The desktop as the runs meet it: every mail taken, either as a draft or as the mail window's
// .eml file for the mail program, and forgotten (the file removed between two documents, off the
// clock), so that what the process and the temporary folder hold after 1,000 documents is the
// documents' own.
class ForgettingOpener final : public rt::office::DocumentOpener {
public:
  bool open(const std::filesystem::path& file) override {
    if (file.extension() == ".eml") {
      ++mails;
      drafts.push_back(file);
    }
    return true;
  }
  bool compose(const rt::office::MailDraft&) override {
    ++mails;
    return true;
  }
  void forget() {
    std::error_code ignored;
    for (const fs::path& f : drafts) fs::remove(f, ignored);
    drafts.clear();
  }
  int mails = 0;
  std::vector<fs::path> drafts;
};

// The processor time of the process, all its threads, in ms: on a loaded machine the clock
// also counts the time the documents wait for a processor, this does not.
double cpu_ms() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
  return ms(use.ru_utime) + ms(use.ru_stime);
}

// The time of the documents alone: what the bench does between two of them is off the clock.
class Stopwatch {
public:
  template <class F>
  void time(F&& f) {
    const auto start = Clock::now();
    const double cpu_start = cpu_ms();
    f();
    ms += ms_since(start);
    cpu += cpu_ms() - cpu_start;
  }
  double ms = 0, cpu = 0;
};

void print_row(const char* document, const Stopwatch& clock, long after_10, long at_end) {
  std::printf("%-28s %10.2f %10.2f %12ld %12ld %12d\n", document, clock.ms / documents, clock.cpu / documents, after_10,
              at_end, documents);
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
    opener_ = std::make_shared<ForgettingOpener>();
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
    seed_vat_codes();
    // The mails' texts, as an administration keeps them.
    std::ofstream(temp_.path() / "offerte.txt") << "Geachte klant,\nHierbij onze offerte.\n";
    std::ofstream(temp_.path() / "herinnering.txt") << "Geachte klant,\nHierbij uw rekeningoverzicht.\n";
    ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "DocOfferte", (temp_.path() / "offerte.txt").string()), 0);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, "DocHerinnering", (temp_.path() / "herinnering.txt").string()), 0);
    // The callers reach the documents by their exported names, through the program's finder.
    ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
      const ovbase::Export* e = Ovprint::find_export(name);
      if (e == nullptr) return {};
      return [e](const std::vector<std::string>& arguments) { return (*e)(arguments); };
    });
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    if (work_) work_->remove();
    BST::OPENPOSTEN.clear();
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
  // The open items of `customer` as the statement run gathers them: in this thread's work table.
  void open_items(int count) {
    work_ = std::make_unique<ovlogic::OpenItemsFile>("\\001\\OPPBENCH");
    ASSERT_TRUE(work_->usable());
    BST::OPENPOSTEN = work_->name();
    for (int i = 1; i <= count; ++i) {
      OPP.clear();
      OPP.RELATIE = customer;
      OPP.ID = 5000 + i;
      OPP.FACTUUR = 5000 + i;
      OPP.DATUM = rt::make_date(2026, 10, i);
      OPP.DAGENOUD = static_cast<std::int16_t>(80 - i);
      OPP.DAGENVERVALLEN = static_cast<std::int16_t>(i % 3 == 0 ? 0 : 50 - i);
      OPP.SALDO = dec("125.50");
      ASSERT_TRUE(work_->add(OPP));
    }
  }
  // The folder the documents go to, emptied: each run's file kept apart from the next, since
  // the counter of file names would otherwise probe them all; the mails' drafts forgotten.
  void empty_documents() {
    opener_->forget();
    fs::remove_all(temp_.path() / "doc");
    fs::create_directories(temp_.path() / "doc");
  }

  std::shared_ptr<ForgettingOpener> opener_;
  std::unique_ptr<ovlogic::OpenItemsFile> work_;
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_P(BusinessDocuments, InARowAndOneLongOrder) {
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
  purchase_lines(1, 20);
  std::printf("%-28s %10s %10s %12s %12s %12s\n", "document", "ms/doc", "cpu ms/doc", "kB after 10", "kB at end",
              "documents");
  double short_per_line = 0;  // the 20-line order's time per line, the measure of the long one
  {
    long after_10 = 0;
    Stopwatch clock;
    for (int i = 0; i < documents; ++i) {
      purchase_buffers(1);
      std::uint8_t sent = 0;
      clock.time([&] { sent = ReportInkooporder(0, 1, "M", "inkoop@leverancier.nl", 0); });
      ASSERT_EQ(sent, 1);
      if (i == 9) after_10 = resident_kb();
      empty_documents();
    }
    print_row("purchase order (20 lines)", clock, after_10, resident_kb());
    short_per_line = clock.ms / documents / 20;
  }
  // The quote as the order window prints it: the order in the buffer, mailed as a PDF.
  {
    seed_order(1);
    for (int i = 1; i <= 20; ++i)
      seed_line({.number = std::to_string(i).c_str(), .article = "BOUT", .text = "Bouten M8", .deliver = "10",
                 .price = "2.50", .vat = 1});
    long after_10 = 0;
    const int mails = opener_->mails;
    Stopwatch clock;
    for (int i = 0; i < documents; ++i) {
      order_header(1);
      std::uint8_t sent = 0;
      clock.time([&] { sent = ovbase::call_procedure("ReportOfferte", {"0", "1", "M", "klant@boer.nl"}).as_byte(); });
      ASSERT_EQ(sent, 1) << (shown().empty() ? std::string() : shown().back());
      if (i == 9) after_10 = resident_kb();
      empty_documents();
    }
    print_row("quote (20 lines)", clock, after_10, resident_kb());
    ASSERT_EQ(opener_->mails - mails, documents);
  }
  // The statement as the statement run prints it: its open items gathered in the work table,
  // the letter mailed as a PDF, disputed items looked up per item.
  {
    open_items(20);
    const std::string date = std::to_string(rt::make_date(2026, 12, 16));
    long after_10 = 0;
    const int mails = opener_->mails;
    const std::vector<std::string> arguments = {"0", "0", "0", "0", "0", date, "klant@boer.nl", std::to_string(customer), "0"};
    Stopwatch clock;
    for (int i = 0; i < documents; ++i) {
      std::uint8_t sent = 0;
      clock.time([&] { sent = ovbase::call_procedure("ReportRekeningOverzicht", arguments).as_byte(); });
      ASSERT_EQ(sent, 1) << (shown().empty() ? std::string() : shown().back());
      if (i == 9) after_10 = resident_kb();
      empty_documents();
    }
    print_row("account statement (20)", clock, after_10, resident_kb());
    ASSERT_EQ(opener_->mails - mails, documents);
  }

  // The long order.
  purchase_lines(2, long_lines);
  purchase_buffers(2);
  auto start = Clock::now();
  ASSERT_EQ(ReportInkooporder(0, 1, "M", "inkoop@leverancier.nl", 0), 1);
  const double pdf_ms = ms_since(start);
  purchase_buffers(2);
  start = Clock::now();
  ASSERT_EQ(ReportInkooporder(0, 0, "I", "", 0), 1);
  const double edi_ms = ms_since(start);
  empty_documents();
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
