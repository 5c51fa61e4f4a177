// What the payment files cost: a document of 10,000 orders (OVRIM_BENCH_SMALL=1: 1,000) written
// as a SEPA credit transfer and as a SEPA direct debit, each checked against its schema before
// it takes its name, beside the bare XML writer emitting the same elements into a file of its
// own in the same run; lines a second, the ratio to the bare writer, and the peak memory the
// process grew by. A tenth of the orders at 1,000 lines gives the memory's slope. Aim: 10,000
// lines a second, within 3 times the bare writer, memory flat with the lines. Run by hand:
//
//   cmake --build build --target bench_payment_files
//   build/ovledger/bench_payment_files

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovledger/ovledger.h"
#include "ovledger/receivables/sepa_file.h"
#include "runtime/core/date.h"
#include "runtime/office/xml_writer.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/temp_folder.h"

namespace ovledger::testing {
namespace {

namespace fs = std::filesystem;
using ovtest::best_of;

// The highest resident size the process has had so far, in kilobytes on Linux. It never falls, so
// a difference of two readings shows only growth beyond every earlier peak.
long peak_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

std::vector<sepa::Order> orders(int count, bool collection) {
  std::vector<sepa::Order> out;
  out.reserve(static_cast<std::size_t>(count));
  // The two lists are read with the same index, i % 3, and must stay in step. The first BIC is
  // empty, so a third of the orders take the path without one.
  const char* ibans[] = {"NL20INGB0001234567", "DE89370400440532013000", "BE68539007547034"};
  const char* bics[] = {"", "DEUTDEFF", "GEBABEBB"};
  for (int i = 0; i < count; ++i) {
    sepa::Order o;
    o.line = rt::Decimal(i + 1);
    o.relation = 1000 + i % 5000;
    o.invoice = 2026000 + i;
    o.description = "Factuur " + std::to_string(2026000 + i);
    // Scatters the amounts between 1.00 and 10,000.99; i = 1 gives 80.19. At 10,000 orders the
    // product stays near 79 million, well inside an int.
    const rt::Decimal amount = rt::Decimal::from_scaled(100 + (i * 7919) % 1000000, 2);
    // A collection carries negative amounts, which is why the bare writer and the batch total take
    // the absolute value.
    o.amount = collection ? -amount : amount;
    o.name = "Relatie " + std::to_string(o.relation) + " B.V.";
    o.iban = ibans[i % 3];
    o.bic = bics[i % 3];
    o.mandate = "M-" + std::to_string(o.relation);
    o.mandate_date = rt::make_date(2024, 1, 1) + i % 700;
    o.address = "Markt " + std::to_string(i % 100);
    o.postcode = "9471 AA";
    o.place = "Zuidlaren";
    o.country = "NL";
    out.push_back(std::move(o));
  }
  return out;
}

// The same elements through the bare writer, nothing checked, nothing converted.
void bare(const fs::path& file, const std::vector<sepa::Order>& lines, bool collection) {
  rt::office::XmlWriter x;
  x.create(file, {});
  x.start("Document");
  x.start(collection ? "CstmrDrctDbtInitn" : "CstmrCdtTrfInitn");
  x.start("PmtInf");
  for (const sepa::Order& o : lines) {
    const std::string amount = o.amount.abs().round(2).to_string();
    x.start(collection ? "DrctDbtTxInf" : "CdtTrfTxInf");
    x.start("PmtId");
    if (collection) x.element("InstrId", std::to_string(o.relation) + "-" + std::to_string(o.invoice));
    x.element("EndToEndId", o.description);
    x.end();
    // A credit transfer wraps the amount in Amt, a direct debit does not. The matching end below
    // hangs on the same condition; changing one alone would shift the nesting of all that follows.
    if (!collection) x.start("Amt");
    x.start("InstdAmt");
    x.attribute("Ccy", "EUR");
    x.text(amount);
    x.end();
    if (!collection) x.end();
    if (collection) {
      x.start("DrctDbtTx");
      x.start("MndtRltdInf");
      x.element("MndtId", o.mandate);
      // A fixed text in place of the order's mandate_date, so no date conversion enters the bare
      // time.
      x.element("DtOfSgntr", "2024-01-01");
      x.end();
      x.start("CdtrSchmeId"), x.start("Id"), x.start("PrvtId"), x.start("Othr");
      x.element("Id", "NL69ZZZ123456780000");
      x.start("SchmeNm"), x.element("Prtry", "SEPA"), x.end();
      // Five ends, for Othr, PrvtId, Id, CdtrSchmeId and the DrctDbtTx opened at the top of this
      // block.
      x.end(), x.end(), x.end(), x.end(), x.end();
    }
    // The other party is the debtor in a collection and the creditor in a transfer. Without a BIC
    // the FinInstnId element is still written, but empty.
    x.start(collection ? "DbtrAgt" : "CdtrAgt"), x.start("FinInstnId");
    if (!o.bic.empty()) x.element("BIC", o.bic);
    x.end(), x.end();
    x.start(collection ? "Dbtr" : "Cdtr");
    x.element("Nm", o.name);
    if (collection) {
      x.start("PstlAdr"), x.element("Ctry", o.country), x.element("AdrLine", o.address);
      x.element("AdrLine", o.postcode + " " + o.place), x.end();
    }
    x.end();
    x.start(collection ? "DbtrAcct" : "CdtrAcct"), x.start("Id"), x.element("IBAN", o.iban), x.end(), x.end();
    x.start("RmtInf"), x.element("Ustrd", o.description), x.end();
    x.end();
  }
  x.commit();
}

class PaymentFilesBenchmark : public ovcodes::testing::FinanceTest {
protected:
  void SetUp() override {
    FinanceTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    BST::LAND = std::string("LAND");
    // The countries of the three IBANs that orders() hands out; an IBAN from another country added
    // there needs its row here.
    for (const char* code : {"NL", "DE", "BE"})
      insert(Access::LAND, [&] {
        LND.CODE = code;
        LND.NAAM = code;
      });
  }
  void TearDown() override {
    Ovledger::KILL();
    Ovledger::unload();
    FinanceTest::TearDown();
  }
};

TEST_F(PaymentFilesBenchmark, SepaFilesOfTenThousandLinesBesideTheBareWriter) {
  const int lines = ovtest::bench_small() ? 1000 : 10000;
  ovtest::TempFolder folder("ovrim-bench-sepa");
  std::printf("\n| %d lines | SEPA file, checked | lines a second | bare writer | ratio | peak memory grew |\n", lines);
  std::printf("| --- | ---: | ---: | ---: | ---: | ---: |\n");
  // Credit transfers go first, so the memory shown for direct debits is only what they need beyond
  // the peak already reached.
  for (const bool collection : {false, true}) {
    // The tenth must run before the full count: after the larger run the peak would already stand
    // high and the small one would show little or no growth.
    for (const int n : {lines / 10, lines}) {
      const std::vector<sepa::Order> o = orders(n, collection);
      // Added up from the same orders, so that the count and total in the batch agree with the
      // lines written.
      rt::Decimal total;
      for (const sepa::Order& l : o) total += l.amount.abs();
      const sepa::Batch b{.collection = collection, .date = rt::make_date(2026, 12, 14), .number = 1,
                          .batch_booking = true, .admin = 1, .count = n, .total = total,
                          .comment = "bench_payment_files"};
      const sepa::Declarant d{.name = "Handel De Vries BV", .address = "Dorpsstraat 1", .place = "9401 AB Assen",
                              .country = "NL", .iban = "NL91ABNA0417164300", .bic = "ABNANL2A", .kvk = 12345678};
      const fs::path file = folder / (collection ? "SDD0001.XML" : "SCT0001.XML");
      // Read after the orders are made, so their own memory stays out of the growth; the second
      // reading likewise comes before the bare writer runs.
      const long before = peak_kb();
      std::string why;
      // An empty answer means the file was written, anything else is the reason it was not, and
      // the check below then shows it. The rounds write to the same path.
      const double written = best_of(3, [&] { why = sepa::write(file, b, d, o); });
      const long grew = peak_kb() - before;
      ASSERT_EQ(why, "");
      const double plain = best_of(3, [&] { bare(folder / "bare.xml", o, collection); });
      // Times are in milliseconds, hence the division by 1000: 10,000 lines in 500 ms are 20,000 a
      // second. A ratio above 1 means slower than the bare writer.
      std::printf("| %s, %d lines | %.0f ms | %.0f | %.0f ms | %.1f | %ld kB |\n",
                  collection ? "direct debit" : "credit transfer", n, written, n / (written / 1000.0), plain,
                  written / plain, grew);
    }
  }
}

}  // namespace
}  // namespace ovledger::testing
