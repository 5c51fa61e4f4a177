// Processing a sales order on a small trading administration, on both stores: the cases a run
// tells apart as a table; a failed write at any point of a run leaves every table as it was;
// the neighbours (carrier, invoice finalisation) by name, after the commit only.
#include <future>
#include <set>
#include <thread>

#include "ovlogic/reservations.h"
#include "ovtrade/orders/tests/processing_world.h"

namespace ovtrade::orders::testing {
namespace {

// ---- the cases, one row each --------------------------------------------------------------

struct Case {
  const char* name;
  Order order;
  // The rows tell the invoice choices apart by collective: 0 expects a new invoice that bears the
  // reference; 1 extends an open invoice of the customer if discount and currency agree; 2 extends
  // only the open invoice that belongs to this order.
  ProcessArguments arguments;
  std::vector<Invoice> invoices;             // open before the run
  std::map<std::string, std::string> settings;
  // Each line reads number:delivered/delivered earlier/place on the slip/invoice/amount. Ten
  // delivered at 4 on invoice 1 is "1:10/0/1/1/40"; the backorder left by six of ten is
  // "2:0/6/0/0/16": nothing delivered now, six before, no slip or invoice yet, and 4 × 4 for what
  // is still open.
  std::vector<std::string> lines;            // the order's lines after the run
  // 9 when every line is delivered, 5 while a backorder line is still open; an order that no run
  // has processed is at 4.
  std::uint8_t status;                       // the order's after the run
  // A new invoice takes the number after the highest one stored, so a row that seeds 7 and 8 and
  // may extend neither expects 9.
  std::int32_t invoice;                      // the run's result (0: none)
  const char* shipping = "0";                // on that invoice
  // Rows that extend an open invoice leave this at its default: the order's reference is expected
  // on a new invoice only, and not on one made under choice 1.
  const char* reference = "";                // on that invoice
};

// A field left out of a row keeps its default, so an empty order stands for order 1 in status 4
// with one line of ten bolts at 4. A row needs to name only what makes it differ.
const Case cases[] = {
    {.name = "ANewInvoiceCarriesTheReferenceAndTheShippingCosts",
     .order = {},
     .arguments = {.collective = 0},
     .lines = {"1:10/0/1/1/40"},
     .status = 9,
     .invoice = 1,
     .shipping = "12.5",
     .reference = "Ref 1"},
    {.name = "AProductionOrderGetsNoInvoice",
     .order = {.production = true},
     .arguments = {},
     .lines = {"1:10/0/1/0/40"},
     .status = 9,
     .invoice = 0},
    {.name = "SixOfTenDeliveredLeaveABackorderLineForFour",
     .order = {.lines = {{.ordered = "10", .deliver = "6", .back_order = "4"}}},
     .arguments = {},
     .lines = {"1:6/0/1/1/24", "2:0/6/0/0/16"},
     .status = 5,
     .invoice = 1,
     .shipping = "12.5",
     .reference = "Ref 1"},
    {.name = "AWhollyBackorderedLineStaysUnderHideBackorderregels",
     .order = {.lines = {{.number = "1"}, {.number = "2", .deliver = "0", .back_order = "10"}}},
     .arguments = {},
     .settings = {{"HideBackorderregels", "1"}},
     .lines = {"1:10/0/1/1/40", "2:0/0/0/0/40"},
     .status = 5,
     .invoice = 1,
     .shipping = "12.5",
     .reference = "Ref 1"},
    {.name = "SubLinesKeepTheirPlaceOnTheSlipAndInTheBackorders",
     .order = {.lines = {{.number = "1", .deliver = "6", .back_order = "4"},
                         {.number = "1.01", .article = service, .deliver = "6", .back_order = "4"},
                         {.number = "1.02", .article = service},
                         {.number = "2"}}},
     .arguments = {},
     .lines = {"1:6/0/1/1/24", "1.01:6/0/1.01/1/24", "1.02:10/0/1.02/1/40", "2:10/0/2/1/40", "3:0/6/0/0/16",
               "3.01:0/6/0/0/16"},
     .status = 5,
     .invoice = 1,
     .shipping = "12.5",
     .reference = "Ref 1"},
    {.name = "ABackorderProcessedAgainAddsNoShippingCosts",
     .order = {.status = 5},
     .arguments = {.collective = 1},
     .invoices = {{.id = 7}},
     .lines = {"1:10/0/1/7/40"},
     .status = 9,
     .invoice = 7,
     .shipping = "0"},
    {.name = "TheCustomersOpenInvoiceIsExtendedOnChoiceOne",
     .order = {},
     .arguments = {.collective = 1},
     .invoices = {{.id = 7}},
     .lines = {"1:10/0/1/7/40"},
     .status = 9,
     .invoice = 7,
     .shipping = "12.5"},
    {.name = "AnOpenInvoiceOfAnotherDiscountOrCurrencyIsNeverExtended",
     .order = {},
     .arguments = {.collective = 1},
     .invoices = {{.id = 7, .discount = 5}, {.id = 8, .currency = "USD"}},
     .lines = {"1:10/0/1/9/40"},
     .status = 9,
     .invoice = 9,
     .shipping = "12.5"},
    {.name = "ChoiceTwoTakesOnlyThisOrdersOpenInvoice",
     .order = {},
     .arguments = {.collective = 2},
     .invoices = {{.id = 7}, {.id = 8, .order = 1}},
     .lines = {"1:10/0/1/8/40"},
     .status = 9,
     .invoice = 8,
     .shipping = "12.5"},
    // The price unit keeps its two decimals: 10.00 per 2.50 is 20.00 for five, per 0.50 it is
    // 100.00, and a unit of 0 counts as 1; the backorder is priced the same way.
    {.name = "APriceUnitWithDecimalsPricesTheInvoiceLineAsTheOrderDid",
     .order = {.lines = {{.number = "1", .ordered = "5", .deliver = "5", .price = "10", .unit = "2.50"},
                         {.number = "2", .ordered = "5", .deliver = "5", .price = "10", .unit = "0.50"},
                         {.number = "3", .ordered = "5", .deliver = "5", .price = "10", .unit = "0"},
                         {.number = "4", .ordered = "10", .deliver = "6", .back_order = "4", .price = "10",
                          .unit = "2.50"}}},
     .arguments = {},
     .lines = {"1:5/0/1/1/20", "2:5/0/2/1/100", "3:5/0/3/1/50", "4:6/0/4/1/24", "5:0/6/0/0/16"},
     .status = 5,
     .invoice = 1,
     .shipping = "12.5",
     .reference = "Ref 1"},
    {.name = "ChoiceOneMakesANewInvoiceWithoutReference",
     .order = {},
     .arguments = {.collective = 1},
     .invoices = {{.id = 7, .order = 99}},
     .lines = {"1:10/0/1/8/40"},
     .status = 9,
     .invoice = 8,
     .shipping = "12.5",
     .reference = ""},
};

// A suite name of its own lets the instantiation at the end of the tests run each one twice: with
// false on SQLite, with true on PostgreSQL.
class ProcessingCases : public Processing {};

TEST_P(ProcessingCases, EachCaseStoresWhatTheRunPromises) {
  if (IsSkipped()) return;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one test and reuse order 1 and slip 500, so what the previous row stored has
    // to go first; a slip number that is already in use would make the run refuse.
    start_again();
    for (const auto& [key, value] : c.settings) Ovlogic::PUTBASISVAR(1, key, value);
    for (const Invoice& i : c.invoices) open_invoice(i);
    order(c.order);
    const ProcessOutcome out = run(c.arguments);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.invoice, c.invoice);
    EXPECT_EQ(lines_of(1), c.lines);
    EXPECT_EQ(stored_status(1), c.status);
    if (c.invoice != 0) {
      // This loads the invoice into the shared record VKF, which the next two checks read. It
      // asserts because without a fetched row they would compare whatever the record held before.
      ASSERT_TRUE(invoice_read(c.invoice));
      EXPECT_EQ(VKF.VERZENDKOSTEN.value(), dec(c.shipping));
      EXPECT_EQ(VKF.REFERENTIE.str(), c.reference);
    } else {
      // A run without an invoice must not have made one on the side either: the table still holds
      // just the rows seeded for the case.
      EXPECT_EQ(count(*Access::VERKOOPFACTUUR), static_cast<std::int64_t>(c.invoices.size()));
    }
    // The pattern used for every lookup here: empty the shared record, fill in the key fields,
    // then fetch by that key into the same record. The production order is checked too, as it gets
    // a slip even though it gets no invoice.
    VKP.clear();
    VKP.NUMMER = 500;
    EXPECT_EQ(Access::VERKOOPPAKBON->try_fetch(VKP.NummerKey), Status::Ok);
  }
}

TEST_P(ProcessingCases, StockAndMemoJournalFollowTheDelivery) {
  if (IsSkipped()) return;
  Ovlogic::PUTBASISVAR(1, "RekeningSluitMateriaal", std::to_string(closing_account));
  order({.lines = {{.number = "1", .deliver = "6", .back_order = "4"}, {.number = "2", .article = service}}});
  const ProcessOutcome out = run({.parcel_number = ""});
  ASSERT_EQ(out.error, "");
  // Six bolts left the warehouse; four are still claimed by the backorder line.
  const ovlogic::testing::StockSums index = ovlogic::testing::index_rows();
  // The index is kept up to date by the run itself; adding up the order lines afresh must give the
  // same figures. Nothing was received beforehand, so the delivery takes the stock below zero, to
  // -6.
  EXPECT_EQ(index, ovlogic::testing::sums_over_lines());
  EXPECT_EQ(ovlogic::testing::figures_text(index.at({bolts, 1})), "-6.00/4.00/0.00/4.00");
  // 6 × 2.50 from the stock account onto the closing account, larger amount first.
  ASSERT_EQ(count(*Access::DAGBOEKJOURNAAL), 1);
  std::vector<std::string> booked;
  GBJ.clear();
  // Reading along the ID key gives the bookings a fixed order, which the comparison below relies
  // on. The two amounts, 15 and -15, cancel out as a memo entry must.
  Access::GROOTBOEKJOURNAAL->set(&GBJ.IDkey);
  while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok)
    booked.push_back(std::to_string(GBJ.REKENING.value()) + " " + GBJ.BEDRAG.value().normalized().to_string());
  EXPECT_EQ(booked, (std::vector<std::string>{"7100 15", "3000 -15"}));
  VKP.clear();
  VKP.NUMMER = 500;
  ASSERT_EQ(Access::VERKOOPPAKBON->try_fetch(VKP.NummerKey), Status::Ok);
  // The run was given an empty parcel number, so the slip carries the closing account in that
  // field instead.
  EXPECT_EQ(VKP.PAKKETNUMMER.str(), "SluitRek.7100");
}

TEST_P(ProcessingCases, ATypedParcelNumberIsKept) {
  if (IsSkipped()) return;
  // With the closing account set, the run has a text of its own for the parcel number field.
  // Without this setting the test could not show that the typed number wins over it.
  Ovlogic::PUTBASISVAR(1, "RekeningSluitMateriaal", std::to_string(closing_account));
  order({});
  ASSERT_EQ(run({.parcels = 3, .parcel_number = "3SABC123"}).error, "");
  VKP.clear();
  VKP.NUMMER = 500;
  ASSERT_EQ(Access::VERKOOPPAKBON->try_fetch(VKP.NummerKey), Status::Ok);
  EXPECT_EQ(VKP.PAKKETNUMMER.str(), "3SABC123");
  EXPECT_EQ(VKP.COLLI.value(), 3);
}

TEST_P(ProcessingCases, WithoutMaterialBookingTheAccountsAreStillChecked) {
  if (IsSkipped()) return;
  Ovlogic::PUTBASISVAR(1, "MateriaalVerbruikPakbon", "1");
  order({});
  ASSERT_EQ(run({}).error, "");
  EXPECT_EQ(count(*Access::DAGBOEKJOURNAAL), 0);

  start_again();
  // The setting goes in again because the fresh start resets the world. It switches the material
  // booking off, yet the group's account, changed below to one that does not exist, must still
  // stop the run before a slip is kept.
  Ovlogic::PUTBASISVAR(1, "MateriaalVerbruikPakbon", "1");
  GRP.clear();
  GRP.NUMMER = 10;
  ASSERT_EQ(Access::GROEP->open(), rt::Severity::Benign);
  ASSERT_EQ(Access::GROEP->try_fetch(GRP.NummerKey), Status::Ok);
  GRP.REKENING = 3999;  // not in the chart
  ASSERT_EQ(Access::GROEP->try_update(), Status::Ok);
  Access::GROEP->close();
  order({});
  EXPECT_EQ(run({}).error, "U heeft een ongeldige grootboekrekening opgegeven");
  EXPECT_EQ(count(*Access::VERKOOPPAKBON), 0);
}

TEST_P(ProcessingCases, AdvancesAreDeductedOnceAndAProductionOrderKeepsThem) {
  if (IsSkipped()) return;
  order({.lines = {{.deliver = "6", .back_order = "4"}}});
  advance(1, "100");
  advance(1, "50");
  ASSERT_EQ(run({}).error, "");
  std::int64_t sum = 0, deductions = 0;
  // The run does not alter the advances but adds a row that offsets them: 100 + 50 - 150 = 0. The
  // sum over the whole table therefore shows that the full amount was deducted, although only six
  // of the ten were delivered.
  Access::VOORSCHOTNOTA->set();
  while (Access::VOORSCHOTNOTA->try_next() == Status::Ok) sum += VSN.VOORSCHOT.value().round(0).to_int();
  EXPECT_EQ(sum, 0);
  REG.clear();
  Access::REGEL->set();
  // The deduction is an invoice line that belongs to no order, recognised by order number 0 and
  // the amount -150 for both advances together.
  while (Access::REGEL->try_next() == Status::Ok)
    if (REG.VERKOOPORDER.value() == 0 && REG.BEDRAG.value() == dec("-150")) ++deductions;
  EXPECT_EQ(deductions, 1);
  // The backorder's run finds nothing left to deduct.
  REG.clear();
  REG.VERKOOPORDER = 1;
  REG.VERKOOPORDERREGEL = 2;
  ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), Status::Ok);
  REG.GELEVERD = 4;
  REG.BACKORDER = 0;
  ASSERT_EQ(Access::REGEL->try_update(), Status::Ok);
  // The second delivery needs a slip number of its own, as 500 was used by the first run. The
  // three rows counted next are the two advances and the one deduction; a second deduction would
  // make it four.
  ASSERT_EQ(run({.slip = 501}).error, "");
  EXPECT_EQ(count(*Access::VOORSCHOTNOTA), 3);

  start_again();
  // A production order gets no invoice to deduct on, so its advance must stay as the only row.
  order({.production = true});
  advance(1, "100");
  ASSERT_EQ(run({}).error, "");
  EXPECT_EQ(count(*Access::VOORSCHOTNOTA), 1);
}

TEST_P(ProcessingCases, TheWarrantyRunsFromTheProcessingDateWithTheMonthCarried) {
  if (IsSkipped()) return;
  Ovlogic::PUTBASISVAR(1, "Garantiedatum", "P");
  order({.lines = {{.article = drill, .ordered = "1", .deliver = "1", .price = "300"}}});
  SER.clear();
  SER.NUMMER = "SN-1";
  SER.VERKOOPORDER = 1;
  SER.VERKOOPREGEL = 1;
  seed(*Access::SERIENUMMER);
  // The run refuses a date in a year the administration does not have, so the financial year 2027
  // is stored first.
  BAJ.clear();
  BAJ.NUMMER = 1;
  BAJ.JAAR = 2027;
  seed(*Access::BASISJAAR);
  ASSERT_EQ(run({.date = day(2027, 1, 31)}).error, "");
  SER.clear();
  SER.NUMMER = "SN-1";
  ASSERT_EQ(Access::SERIENUMMER->try_fetch(SER.NummerKey), Status::Ok);
  EXPECT_EQ(SER.VERKOOPGARANTIE.value(), 1);
  // One month after 31 January would be 31 February. 2027 has 28 days in that month, so the three
  // days left over carry on into March and give 3 March.
  EXPECT_EQ(static_cast<rt::DateNum>(SER.VERKOOPGARANTIEDATUM), day(2027, 3, 3));
}

TEST_P(ProcessingCases, TheCarrierAndTheFinalisationComeAfterTheCommitOnly) {
  if (IsSkipped()) return;
  order({.post = carrier_post});
  answer_yes_ = true;
  ASSERT_EQ(run({.collective = 2}).error, "");
  EXPECT_EQ(called_.shipments, std::vector<std::string>{"500"});
  EXPECT_EQ(asked_, std::vector<std::string>{"De factuur van deze order is compleet,|wilt u deze nu verwerken?"});
  EXPECT_EQ(called_.finalised, std::vector<std::string>{"1"});

  // A run that fails after the slip registers nothing; a blocked invoice is not finalised.
  start_again();
  // The unknown article makes the run fail. The fresh start also emptied the recorded calls, so
  // shipment 500 of the first part cannot hide or fake a registration here.
  order({.post = carrier_post, .lines = {{.article = "ONBEKEND"}}});
  EXPECT_EQ(run({}).error, "U heeft een ongeldige artikelcode opgegeven op regel 1");
  EXPECT_TRUE(called_.shipments.empty());

  start_again();
  order({});
  answer_yes_ = true;
  // Blocking the invoice is no error: the run succeeds and keeps the invoice, but it answers with
  // one message instead of finalising, even though the user would have said yes.
  const ProcessOutcome blocked = run({.collective = 2, .block = 1});
  ASSERT_EQ(blocked.error, "");
  EXPECT_TRUE(called_.finalised.empty());
  ASSERT_EQ(blocked.messages.size(), 1u);
  EXPECT_EQ(blocked.messages[0].text, "De factuur is geblokkeerd en kan niet direct worden verwerkt.");

  // Without the finalisation window nothing is asked.
  start_again();
  finalise_present_ = false;
  order({});
  ASSERT_EQ(run({.collective = 2}).error, "");
  EXPECT_TRUE(asked_.empty());
}

TEST_P(ProcessingCases, RefusalsWriteNothing) {
  if (IsSkipped()) return;
  struct Refusal {
    Order order;
    ProcessArguments arguments;
    const char* text;
  };
  // In the second row the only line already stands on slip 400, so nothing is left to deliver. In
  // the third the message must name the sub line as 3.01, not as a whole number. The last row
  // needs a line for the four in backorder, and that would be numbered 999 + 1.
  const Refusal refusals[] = {
      {{.lines = {{.deliver = "0", .back_order = "10"}}}, {}, "Er vindt geen levering plaats, mogelijk alles in backorder."},
      {{.lines = {{.slip = 400}}}, {}, "Er vindt geen levering plaats, mogelijk alles in backorder."},
      {{.lines = {{.number = "3.01", .article = "ONBEKEND"}}}, {}, "U heeft een ongeldige artikelcode opgegeven op regel 3.01"},
      {{}, {.date = day(2031, 1, 5)}, "Het boekjaar 2031 bestaat niet in deze administratie."},
      // Found inside the transaction: the backorder line would need number 1000.
      {{.lines = {{.number = "999", .deliver = "6", .back_order = "4"}}},
       {},
       "Een document heeft ten hoogste 999 regels; er kan geen regel meer bij."},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.text);
    start_again();
    order(r.order);
    const ProcessOutcome out = run(r.arguments);
    EXPECT_EQ(out.error, r.text);
    EXPECT_EQ(out.invoice, 0);
    EXPECT_EQ(count(*Access::VERKOOPPAKBON), 0);
    EXPECT_EQ(count(*Access::VERKOOPFACTUUR), 0);
    EXPECT_EQ(stored_status(1), 4);
  }
}

// The writes of the invoice and the order take the customer, currency and payment condition
// as found only where the run read them with the order's values: what their rules refused
// before, they still refuse, and nothing is written.
TEST_P(ProcessingCases, WhatTheRunDidNotFindIsStillLookedUp) {
  if (IsSkipped()) return;
  // The removal has to come after the order is stored, so that the order still names a condition
  // or currency that can no longer be found.
  enum class Removed { none, condition, currency };  // the order's, after the order was stored
  struct Refusal {
    const char* name;
    Order order;
    ProcessArguments arguments;
    std::vector<Invoice> invoices;
    Removed removed;
    const char* text;
  };
  // The text shows which write refused. A production order makes no invoice, so its missing
  // condition comes to light only when the order's status is written; with an open invoice of
  // other terms, it is the update of that invoice that refuses.
  const Refusal refusals[] = {
      {"TheNewInvoicesCondition", {}, {}, {}, Removed::condition, "Er kan geen factuur worden aangemaakt."},
      {"TheNewInvoicesCurrency", {}, {}, {}, Removed::currency, "Er kan geen factuur worden aangemaakt."},
      {"TheOrderOfAProduction", {.production = true}, {}, {}, Removed::condition,
       "Orderstatus kan niet worden bijgewerkt."},
      {"AnOpenInvoiceOfAnotherCondition", {}, {.collective = 1}, {{.id = 7, .terms = 2}}, Removed::none,
       "Factuur kan niet worden bijgewerkt."},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    start_again();
    for (const Invoice& i : r.invoices) open_invoice(i);
    order(r.order);
    if (r.removed != Removed::none) {
      rt::FileManager& table = r.removed == Removed::condition ? *Access::BETALINGSCONDITIE : *Access::VALUTA;
      ASSERT_EQ(table.open(), rt::Severity::Benign);
      // Both keys are filled in, but only the one belonging to the chosen table is used. The fetch
      // must come before the delete, which removes the row the table is positioned on.
      BTC.clear();
      BTC.CODE = 1;
      VAL.clear();
      VAL.CODE = "EUR";
      ASSERT_EQ(table.try_fetch(r.removed == Removed::condition ? BTC.CodeKey : VAL.CodeKey), Status::Ok);
      ASSERT_EQ(table.try_delete_record(), Status::Ok);
      table.close();
    }
    const ProcessOutcome out = run(r.arguments);
    EXPECT_EQ(out.error, r.text);
    EXPECT_EQ(count(*Access::VERKOOPPAKBON), 0);
    EXPECT_EQ(count(*Access::VERKOOPFACTUUR), static_cast<std::int64_t>(r.invoices.size()));
    EXPECT_EQ(stored_status(1), 4);
  }
}

// The memo entry's accounts were read as the lines were booked on them: one that expired is
// refused as the entry's own check refuses it.
TEST_P(ProcessingCases, AnExpiredAccountRefusesTheMemoEntry) {
  if (IsSkipped()) return;
  rt::FileManager& chart = *Access::SCHEMA;
  ASSERT_EQ(chart.open(), rt::Severity::Benign);
  SCH.clear();
  SCH.NUMMER = stock_account;
  ASSERT_EQ(chart.try_fetch(SCH.NummerKey), Status::Ok);
  SCH.VERVALLEN = 1;
  // The expired mark is written straight to the table's store for the row just fetched, not
  // through the file manager's try_update as in the other tests.
  ASSERT_EQ(chart.table_store()->update(chart.current_row(), SCH, nullptr), Status::Ok);
  chart.close();
  order({});
  EXPECT_EQ(run({}).error,
            "Er kan niet worden geboekt op de vervallen grootboekrekening " + std::to_string(stock_account));
  EXPECT_EQ(count(*Access::VERKOOPPAKBON), 0);
  EXPECT_EQ(count(*Access::DAGBOEKJOURNAAL), 0);
}

TEST_P(ProcessingCases, AnOpenInvoiceReservedByAnotherIsPassedOver) {
  if (IsSkipped()) return;
  open_invoice({.id = 7});
  order({});
  std::promise<void> reserved, done;
  // The reservation is held by a second thread so that it counts as someone else's. The two
  // promises fix the order: the run starts only once invoice 7 is reserved, and the reservation is
  // let go only after the run has ended.
  std::thread other([&] {
    ASSERT_TRUE(ovlogic::reserve_quietly("VKF", 7));
    reserved.set_value();
    done.get_future().wait();
    Ovlogic::UPDATEIPHOLD("VKF", 7, 3);
  });
  reserved.get_future().wait();
  const ProcessOutcome out = run({.collective = 1});
  // This must come before the join: the other thread waits for it and would otherwise never
  // finish.
  done.set_value();
  other.join();
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.invoice, 8);
  // Passing over a reserved invoice is silent: the run makes invoice 8 and does not bother the
  // user with a message about 7.
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(lines_of(1), std::vector<std::string>{"1:10/0/1/8/40"});
}

TEST_P(ProcessingCases, AnInvoiceCarriesOneAdvanceDeduction) {
  if (IsSkipped()) return;
  open_invoice({.id = 7});
  // Invoice 7 already carries a deduction, made for order 99. Order 1 has an advance of its own to
  // deduct, so it cannot join that invoice although choice 1 would otherwise extend it, and it
  // gets number 8.
  VSN.clear();
  VSN.VERKOOPORDER = 99;
  VSN.VERKOOPFACTUUR = 7;
  VSN.VOORSCHOT = dec("-20");
  seed(*Access::VOORSCHOTNOTA);
  order({});
  advance(1, "100");
  const ProcessOutcome out = run({.collective = 1});
  ASSERT_EQ(out.error, "");
  EXPECT_EQ(out.invoice, 8);
}

TEST_P(ProcessingCases, TwoOrdersOfOneCustomerProcessedAtOnceLoseNoLine) {
  if (IsSkipped()) return;
  order({.number = 1, .lines = {{.number = "1"}, {.number = "2", .article = service}}});
  order({.number = 2, .lines = {{.number = "1"}, {.number = "2", .article = service}}});
  ProcessOutcome outcomes[2];
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      // The table managers and their records belong to a thread, so each thread sets up its own
      // before the run and takes them down after it. Each one writes only its own element of
      // outcomes, which is read after both have been joined.
      ovbase::init_thread_managers(ovtest::program_errors());
      outcomes[i] = process_sales_order({.order = i + 1, .slip = 600 + i, .date = day(2026, 3, 10), .collective = 1},
                                        [](const rt::Message&) { return false; });
      ovbase::kill_thread_managers();
    });
  for (std::thread& t : threads) t.join();
  for (int number : {1, 2}) {
    SCOPED_TRACE(number);
    ASSERT_EQ(outcomes[number - 1].error, "");
    EXPECT_EQ(stored_status(number), 9);
    for (const std::string& line : lines_of(number)) {
      // Skips three slashes to reach the invoice: of "1:10/0/1/7/40" this leaves "7/40", and stoi
      // stops at the slash and gives 7. Whether the two orders share an invoice is left open; each
      // line must be on the invoice its own run reported, and that invoice must exist.
      const std::int32_t invoice = std::stoi(line.substr(line.find('/', line.find('/', line.find('/') + 1) + 1) + 1));
      EXPECT_EQ(invoice, outcomes[number - 1].invoice) << line;
      EXPECT_TRUE(invoice_read(invoice)) << line;
    }
  }
}

TEST_P(ProcessingCases, AUsedSlipNumberIsRefusedAndShownOnceUnderFout) {
  if (IsSkipped()) return;
  VKP.clear();
  VKP.NUMMER = 500;
  seed(*Access::VERKOOPPAKBON);
  order({});
  // Called through the outer function, a refusal comes back as 0 and the message is shown there,
  // once. The zeros for slip and invoice in the line below show that the order was left untouched.
  EXPECT_EQ(Ovtrade::PROCESSVERKOOPORDER(1, 500, day(2026, 3, 10), 0, 0, 0, 1, ""), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{"Fout: Er kan geen pakbon worden aangemaakt."});
  EXPECT_EQ(count(*Access::VERKOOPFACTUUR), 0);
  EXPECT_EQ(lines_of(1), std::vector<std::string>{"1:10/0/0/0/40"});
}

// A caller processing order after order keeps the tables open: each order is still read as it
// is stored then, the articles with it, and a refused one writes nothing.
TEST_P(ProcessingCases, OrderAfterOrderWithTheTablesKeptOpenReadsWhatIsStoredThen) {
  if (IsSkipped()) return;
  order({.number = 1});
  order({.number = 2, .lines = {{.number = "1"}, {.number = "2", .article = drill, .ordered = "1", .deliver = "1"}}});
  order({.number = 3, .lines = {{.number = "1"}, {.number = "2", .article = "ONBEKEND"}}});
  // Lists the warehouse price of each line, in line order: set_from starts at the first line of
  // the order, and the loop ends at the first row of another order or at the end of the table.
  const auto warehouse_prices = [](std::int32_t number) {
    std::vector<std::string> out;
    REG.clear();
    REG.VERKOOPORDER = number;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == number)
      out.push_back(REG.MAGAZIJNPRIJS.value().normalized().to_string());
    return out;
  };
  // Keeps the tables open until the end of the test, so the runs below share them instead of
  // opening them anew.
  const ProcessingTables tables;
  ASSERT_EQ(run({.order = 1, .slip = 501}).error, "");
  EXPECT_EQ(warehouse_prices(1), std::vector<std::string>{"25"});
  ART.clear();
  ART.CODE = bolts;
  ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
  // The price changes between two runs while the tables stay open. Ten bolts cost 10 × 2.50 = 25
  // in the first order and must cost 10 × 3 = 30 in the second; an article remembered from the
  // first run would give 25 again.
  ART.MAGAZIJNPRIJS = dec("3");
  ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
  ASSERT_EQ(run({.order = 2, .slip = 502}).error, "");
  EXPECT_EQ(warehouse_prices(2), (std::vector<std::string>{"30", "100"}));
  EXPECT_EQ(run({.order = 3, .slip = 503}).error, "U heeft een ongeldige artikelcode opgegeven op regel 2");
  EXPECT_EQ(stored_status(3), 4);
  EXPECT_EQ(count(*Access::VERKOOPPAKBON), 2);
  EXPECT_EQ(warehouse_prices(3), (std::vector<std::string>{"0", "0"}));
  // An order processed again finds the backorder line its first run wrote, and the delivery
  // entered on it since.
  order({.number = 4, .lines = {{.deliver = "6", .back_order = "4"}}});
  ASSERT_EQ(run({.order = 4, .slip = 504}).error, "");
  // Invoice 3 follows directly on those of orders 1 and 2: the refused order 3 used up no number.
  EXPECT_EQ(lines_of(4), (std::vector<std::string>{"1:6/0/1/3/24", "2:0/6/0/0/16"}));
  REG.clear();
  REG.VERKOOPORDER = 4;
  REG.VERKOOPORDERREGEL = 2;
  ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), Status::Ok);
  REG.GELEVERD = dec("4");
  REG.BACKORDER = 0;
  ASSERT_EQ(Access::REGEL->try_update(), Status::Ok);
  const ProcessOutcome again = run({.order = 4, .slip = 505});
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(again.status, 9);
  EXPECT_EQ(lines_of(4), (std::vector<std::string>{"1:6/0/1/3/24", "2:4/6/1/4/16"}));
  EXPECT_EQ(warehouse_prices(4), (std::vector<std::string>{"18", "12"}));
}

// ---- all or nothing -----------------------------------------------------------------------

TEST_P(ProcessingCases, AFailedWriteAnywhereLeavesEveryTableAsItWas) {
  if (IsSkipped()) return;
  // An order that writes every table of a run: a slip, an invoice, stock, a backorder line,
  // a warranty date, an advance deduction and a memo entry.
  const auto world = [this] {
    Ovlogic::PUTBASISVAR(1, "RekeningSluitMateriaal", std::to_string(closing_account));
    Ovlogic::PUTBASISVAR(1, "Garantiedatum", "P");
    order({.post = carrier_post,
           .lines = {{.number = "1", .deliver = "6", .back_order = "4"},
                     {.number = "2", .article = drill, .ordered = "1", .deliver = "1"},
                     {.number = "3", .article = service}}});
    advance(1, "100");
    SER.clear();
    SER.NUMMER = "SN-1";
    SER.VERKOOPORDER = 1;
    SER.VERKOOPREGEL = 2;
    seed(*Access::SERIENUMMER);
    // The deduction's text is kept once it was first asked for; that store of a default is not
    // the run's and falls back silently when it fails.
    Ovlogic::GETTEKSTTAAL("", "Mindering voorschot", customer);
  };
  world();
  const std::string before = tables_text();

  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  use_store(failing);
  // The limit lies far beyond what a run writes, so nothing fails here. This pass only counts the
  // writes and records the tables of a run that succeeded, as the measure for the loop below.
  failing->fail_at(1 << 20);
  ASSERT_EQ(run({}).error, "");
  const int writes = failing->writes();
  ASSERT_GT(writes, 10);
  const std::string after = tables_text();
  use_store(store_);

  std::set<std::string> errors;
  // Lets each write of the run fail in turn, the first to the last. The world is built again every
  // time and compared with the first one, as the count holds only for a run that starts from the
  // same tables.
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE(at);
    start_again();
    world();
    ASSERT_EQ(tables_text(), before);
    failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use_store(failing);
    failing->fail_at(at);
    const ProcessOutcome out = run({});
    EXPECT_TRUE(failing->failed());
    EXPECT_NE(out.error, "");
    errors.insert(out.error);
    EXPECT_EQ(out.invoice, 0);
    ASSERT_EQ(out.messages.size(), 1u);
    EXPECT_EQ(out.messages[0].title, "Fout");
    EXPECT_TRUE(called_.shipments.empty());
    // The plain store goes back before the tables are compared and the run is repeated, so that
    // the failing one plays no further part.
    use_store(store_);
    EXPECT_EQ(tables_text(), before);
    // Nothing was used up: the same run now goes through and stores the same.
    ASSERT_EQ(run({}).error, "");
    EXPECT_EQ(tables_text(), after);
  }
  // The backorder copies go together, their failure told when their answers come: as theirs.
  EXPECT_TRUE(errors.contains("Er kan geen backorder worden aangemaakt.")) << ::testing::PrintToString(errors);
}

// On a data server each answer waited for crosses the network: an order costs a few round trips
// a line and a few a run, not one for every table opened, every row read again and every stock
// movement written apart from its claims. The second of two such orders is counted, once the
// connection has its statements prepared.
TEST_P(ProcessingCases, AnOrderCostsAFewRoundTripsALine) {
  if (IsSkipped() || !GetParam()) return;
  constexpr int line_count = 20;
  // The lines keep only pointers to these texts, so the list is static and filled completely
  // before the first pointer is taken.
  static const std::vector<std::string> numbers = [] {
    std::vector<std::string> n;
    for (int i = 1; i <= line_count; ++i) n.push_back(std::to_string(i));
    return n;
  }();
  std::vector<Line> lines;
  for (int i = 0; i < line_count; ++i) {
    const std::string code = "STUK" + std::to_string(i);
    // Every fourth line is a service without stock; the other fifteen each get an article of their
    // own, so no line can profit from an article read for another line.
    if (i % 4 != 3) article(code.c_str(), true, "2.50", 0);
    lines.push_back({.number = numbers[static_cast<std::size_t>(i)].c_str(),
                     .article = i % 4 != 3 ? code : std::string(service),
                     .deliver = "6",
                     .back_order = "4"});
  }
  order({.number = 1, .lines = lines});
  order({.number = 2, .lines = lines});
  ASSERT_EQ(run({.order = 1, .slip = 501}).error, "");
  rt::data::Connection* connection = Access::REGEL->connection();
  ASSERT_NE(connection, nullptr);
  const std::uint64_t before = connection->round_trips();
  ASSERT_EQ(run({.order = 2, .slip = 502}).error, "");
  // The allowance grows with the lines: 8 × 20 = 160 round trips for the whole order, the fixed
  // costs of the run included.
  EXPECT_LE(connection->round_trips() - before, 8u * line_count);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ProcessingCases, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::orders::testing
