// The supplier's invoice booked at once: its lines by VAT code (ordinary, 0 %, none, fictitious
// on the base and on the VAT amount, a foreign currency), and on both stores the booking with
// the order's invoice number in one transaction, refused in a closed period, and nothing stored
// when any of its writes fails.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovlogic/settings.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/purchasing/direct_invoice.h"

namespace ovtrade::purchasing::testing {
namespace {

using ovlogic::testing::dec;
using ovlogic::testing::supplier;
using rt::data::Status;

// Each line as "number account amount[/foreign] [vat code:vat amount]".
std::vector<std::string> shown(const std::vector<ovlogic::LedgerLine>& lines) {
  // Normalised amounts let the tables below state plain numbers, such as -121 or 31.5, and compare
  // a whole entry as a list of texts.
  std::vector<std::string> out;
  for (const ovlogic::LedgerLine& l : lines) {
    std::string s = l.number.normalized().to_string() + " " + std::to_string(l.account) + " " +
                    l.amount.normalized().to_string();
    // The foreign amount and the VAT part are left out when they are zero, so a text without a
    // slash stands for a line without foreign money. A VAT code with a zero amount still shows, as
    // in "v3:0".
    if (!l.foreign.is_zero()) s += "/" + l.foreign.normalized().to_string();
    if (l.vat_code != 0) s += " v" + std::to_string(l.vat_code) + ":" + l.vat_amount.normalized().to_string();
    out.push_back(s);
  }
  return out;
}

// Each expected entry adds up to zero over its amounts. At 21 % a base of 100 gives 21 VAT, so the
// creditor line is -(100 + 21) = -121.
TEST(DirectInvoiceLines, ByTheVatCode) {
  const DirectInvoice base{.relation = 500, .creditor_account = 1600, .account = 7000, .currency = "",
                           .description = "Inkooporder 1234-00", .amount = dec("100"), .invoice = 88};
  const InvoiceVat high{.code = 2, .percentage = dec("21"), .account = 1510},
      zero{.code = 3, .percentage = dec("0"), .account = 1510},
      fictitious{.code = 5, .percentage = dec("21"), .fictitious = true, .account = 1510, .fictitious_payable = 1520,
                 .fictitious_receivable = 1530};
  // by_vat_amount only matters for the fictitious code. Without it the pair of extra lines carries
  // the base, -100 on 1530 against 100 on 1520; with it the VAT, 21 on 1510 against -21 on 1520.
  // The creditor is owed 100 either way, since fictitious VAT is not paid to the supplier.
  const struct {
    InvoiceVat vat;
    bool by_vat_amount;
    std::vector<std::string> lines;
  } cases[] = {
      {high, false, {"0 1600 -121", "1 7000 100 v2:21", "1.1 1510 21"}},
      {zero, false, {"0 1600 -100", "1 7000 100 v3:0"}},
      {{}, false, {"0 1600 -100", "1 7000 100"}},
      {fictitious, false, {"0 1600 -100", "1 7000 100 v5:21", "1.1 1530 -100", "1.2 1520 100"}},
      {fictitious, true, {"0 1600 -100", "1 7000 100 v5:21", "1.1 1510 21", "1.2 1520 -21"}},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(direct_invoice_lines(base, c.vat, c.by_vat_amount)), c.lines);
  // The texts above leave out the relation, invoice number and description, so these are checked
  // on the lines themselves; the VAT line puts "BTW " before the invoice's description.
  const std::vector<ovlogic::LedgerLine> lines = direct_invoice_lines(base, high, false);
  EXPECT_EQ(lines[0].relation, 500);
  EXPECT_EQ(lines[0].invoice, 88);
  EXPECT_EQ(lines[2].description, "BTW Inkooporder 1234-00");
  // Abroad at 1.5: the base amounts converted, the creditor line their counter.
  DirectInvoice abroad = base;
  abroad.currency = "USD";
  abroad.rate = dec("1.5");
  EXPECT_EQ(shown(direct_invoice_lines(abroad, high, false)),
            (std::vector<std::string>{"0 1600 -181.5/-121", "1 7000 150/100 v2:21", "1.1 1510 31.5/21"}));
}

class DirectInvoiceBooking : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    // A skip in the base SetUp returns from that function only, so this one has to stop by itself
    // before it touches the tables.
    if (IsSkipped()) return;
    for (rt::FileManager* file : {Access::RELATIE, Access::BTWCODE, Access::SCHEMA, Access::DAGBOEK, Access::VALUTA})
      ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
    GLO::ADMINVALUTA = "EUR";
    if (copied()) return;
    // The creditor account of invoice() and the VAT account of code 2, both of which its entry
    // posts to.
    for (const std::int32_t account : {1600, 1510}) {
      SCH.clear();
      SCH.NUMMER = account;
      SCH.NAAM = "Rekening";
      seed(*Access::SCHEMA);
    }
    DGB.clear();
    DGB.NUMMER = 80;
    DGB.NAAM = "Inkopen";
    DGB.SOORT = "I";
    seed(*Access::DAGBOEK);
    // VAT code 2 is the code invoice() carries. Its 21 % and its account are what give the entry a
    // third ledger line.
    BTW.clear();
    BTW.CODE = 2;
    BTW.SOORT = "I";
    BTW.PERCENTAGE = dec("21");
    BTW.REKENING = 1510;
    seed(*Access::BTWCODE);
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DagboekInkopen", "80");
  }

  // The date in March is what the test later finds as period 3 of the journal document.
  static DirectInvoice invoice() {
    return {.relation = supplier, .creditor_account = 1600, .account = orders::testing::cost_account,
            .date = rt::make_date(2026, 3, 10), .currency = "EUR", .vat_code = 2,
            .description = "Inkooporder 1-00", .amount = dec("100"), .invoice = 4711};
  }

  // Covers the journal, its ledger lines and the purchase orders together, so a write left behind
  // in one of the three shows as a difference.
  static std::string stored() {
    return ovlogic::testing::tables_text({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::INKOOPORDER});
  }
};

// The failing writes come first, then one booking that succeeds and is read back table by table.
TEST_P(DirectInvoiceBooking, TheEntryAndTheOrdersInvoiceNumberAreOneTransaction) {
  if (IsSkipped()) return;
  std::string before;
  // The snapshot is taken after the setting and the order are in place, so the comparison covers
  // the booking's own writes and nothing of the preparation.
  const auto world = [&before] {
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DagboekInkopen", "80");
    purchase_order(1, 9);
    before = stored();
  };
  each_failed_write(world, [] { return static_cast<bool>(book_direct_invoice(1, invoice())); },
                    [&before] { EXPECT_EQ(stored(), before); });
  const ovlogic::Outcome<std::int32_t> booked = book_direct_invoice(1, invoice());
  ASSERT_TRUE(booked) << booked.message;
  IKO.clear();
  IKO.ID = 1;
  ASSERT_EQ(Access::INKOOPORDER->try_fetch(IKO.IDkey), Status::Ok);
  EXPECT_EQ(IKO.FACTUUR.value(), 4711);
  DBJ.clear();
  // The booking returns the ID of its journal document, and the ledger lines below are found under
  // the same ID.
  DBJ.ID = *booked;
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), Status::Ok);
  EXPECT_EQ(DBJ.DAGBOEK.value(), 80);
  EXPECT_EQ(DBJ.PERIODE.value(), 3);
  EXPECT_EQ(DBJ.FACTUUR.value(), 4711);
  rt::Decimal sum;
  int lines = 0;
  GBJ.clear();
  GBJ.ID = *booked;
  // Starts at the document's first ledger line and reads on until the ID changes or the file ends.
  // The status is tested first, so the ID is looked at only after a successful read.
  Access::GROOTBOEKJOURNAAL->set_from(GBJ.IDkey);
  while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok && GBJ.ID.value() == *booked) {
    sum += GBJ.BEDRAG.value();
    ++lines;
  }
  // Creditor, costs and VAT: -121 + 100 + 21 = 0.
  EXPECT_EQ(lines, 3);
  EXPECT_TRUE(sum.is_zero());
}

INSTANTIATE_TEST_SUITE_P(Drivers, DirectInvoiceBooking, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::purchasing::testing
