// Finalising and sending invoices on a small administration, on both stores, with the document
// and the payment service as recording stand-ins: the bulk run's choice of invoices and of each
// customer's output and copies, a failure in the middle of a run, a document that did not go
// out, the mail settings checked once, and the single run with its payment link.
#include <mutex>
#include <set>
#include <utility>

#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/procedures.h"
#include "ovtrade/invoicing/finalise.h"
#include "ovtrade/invoicing/tests/posting_world.h"
#include "runtime/report/print_job.h"

namespace ovtrade::invoicing::testing {
namespace {

// Customers besides the posting world's `debtor` (who gets his invoices on paper).
constexpr std::int32_t edi_customer = 201, mail_customer = 202, no_address_customer = 203, copies_customer = 204;

class FinaliseRun : public PostingTest {
protected:
  void SetUp() override {
    PostingTest::SetUp();
    if (IsSkipped()) return;
    struct Customer {
      std::int32_t number;
      const char* id;
      std::uint8_t by_mail;
      std::int32_t contact;
      std::uint8_t copies;
      std::uint8_t layout;
    };
    for (const Customer& c : {Customer{edi_customer, "edi-4711", 0, 0, 0, 0}, Customer{mail_customer, "", 1, 0, 0, 7},
                              Customer{no_address_customer, "", 1, 90, 0, 0}, Customer{copies_customer, "", 0, 0, 2, 0}}) {
      REL.clear();
      REL.NUMMER = c.number;
      REL.NAAM = "Klant";
      REL.SOORT = "D";
      REL.GROEP = 20;
      REL.ID = c.id;
      REL.EMAIL = "factuur@klant.nl";
      REL.EMAILFACTUUR = c.by_mail;
      REL.CONTACTFACTUUR = c.contact;
      REL.KOPIEFACTUUR = c.copies;
      REL.LAYOUTFACTUUR = c.layout;
      seed(*Access::RELATIE);
    }
    PER.clear();
    PER.NUMMER = 90;
    PER.RELATIE = no_address_customer;
    PER.NAAM = "Zonder adres";
    seed(*Access::PERSOON);
    Ovlogic::PUTBASISVAR(1, "KopieFactuur", "0");
    SMTP::SERVER = "127.0.0.1";
    SMTP::PORT = 2525;
    SMTP::SENDERADDRESS = "verkoop@bedrijf.nl";
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      const std::string n(name);
      if (n == "ReportVerkoopFactuur")
        return [this](const std::vector<std::string>& a) {
          std::string line = std::to_string(VKF.NUMMER.value()) + ":";
          for (const std::string& s : a) line += " " + s;
          line += " @" + rt::report::current_printer();
          const std::scoped_lock lock(mutex_);
          calls_.push_back(line);
          const auto failing = failing_.find(static_cast<std::int32_t>(VKF.RELATIE.value()));
          return rt::ui::Result::of_byte(failing != failing_.end() && a[1] == "0" ? 0 : 1);
        };
      if (n == "TIKKIEBETAALVERZOEK" && payments_)
        return [this](const std::vector<std::string>& a) {
          std::string line = "TIKKIE";
          for (const std::string& s : a) line += " " + s;
          const std::scoped_lock lock(mutex_);
          calls_.push_back(line);
          return rt::ui::Result::of_text("TOKEN-1");
        };
      return {};
    });
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    SMTP::SERVER = "";
    SMTP::PORT = 0;
    SMTP::SENDERADDRESS = "";
    PostingTest::TearDown();
  }

  // An open invoice of one 100.00 line for `customer`, of sales order `order` (0: none).
  static void invoice(std::int32_t id, std::int32_t customer, std::int32_t order = 0, std::uint8_t blocked = 0,
                      std::int32_t account = 8000) {
    open_invoice({.id = id, .lines = {{.account = account}}});
    VKF.clear();
    VKF.ID = id;
    ASSERT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
    VKF.RELATIE = customer;
    VKF.VERKOOPORDER = order;
    VKF.BLOKKADE = blocked;
    ASSERT_EQ(Access::VERKOOPFACTUUR->try_update(), Status::Ok);
  }
  static std::pair<std::int32_t, std::uint8_t> stored(std::int32_t id) {
    VKF.clear();
    VKF.ID = id;
    EXPECT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
    return {static_cast<std::int32_t>(VKF.NUMMER.value()), VKF.STATUS.value()};
  }
  static SendChoices bulk() { return {.number = 500, .date = day(2026, 3, 10), .layout = 3, .printer = "Facturen"}; }

  std::vector<std::string> calls() {
    const std::scoped_lock lock(mutex_);
    return std::exchange(calls_, {});
  }

  std::mutex mutex_;
  std::vector<std::string> calls_;
  std::set<std::int32_t> failing_;
  bool payments_ = false;
};

// The run takes open, unblocked invoices whose order is complete, numbers them in turn and
// sends each as its customer wants: EDI for an identifier starting "edi" in any case, mail to
// his address (his own layout), printed when his invoice contact has no address, with copies.
TEST_P(FinaliseRun, TheBulkRunSendsEachInvoiceAsItsCustomerWantsAndPassesOverWhatMayNotGo) {
  if (IsSkipped()) return;
  sales_order(71, 9);
  sales_order(72, 4);
  invoice(1, debtor);
  invoice(2, edi_customer, 71);
  invoice(3, mail_customer);
  invoice(4, debtor, 72);  // its order is not complete
  invoice(5, debtor, 0, 1);  // blocked
  invoice(6, no_address_customer);
  invoice(7, copies_customer);

  const RunOutcome out = finalise_open_invoices(bulk());
  EXPECT_EQ(out.posted, 5);
  EXPECT_FALSE(out.stopped);
  EXPECT_TRUE(out.not_sent.empty());
  EXPECT_EQ(calls(), (std::vector<std::string>{"500: 3 0 1  @Facturen", "501: 3 0 1 I @Facturen",
                                               "502: 7 0 1 factuur@klant.nl @Facturen", "503: 3 0 1  @Facturen",
                                               "504: 3 0 1  @Facturen", "504: 3 1 1  @Facturen",
                                               "504: 3 1 1  @Facturen"}));
  EXPECT_EQ(stored(4), (std::pair<std::int32_t, std::uint8_t>{0, 0}));
  EXPECT_EQ(stored(5), (std::pair<std::int32_t, std::uint8_t>{0, 0}));
  EXPECT_EQ(stored(7), (std::pair<std::int32_t, std::uint8_t>{504, 9}));
  EXPECT_EQ(rt::report::current_printer(), "") << "the run's printer was its own";
}

// A posting that fails ends the run: the invoices before it are final and sent, it stays open
// and its number is free, the rest are not touched; it and a document that did not go out
// are in the list of those not sent.
TEST_P(FinaliseRun, AFailureMidRunEndsItWithoutUsingANumberAndEveryOutcomeIsKept) {
  if (IsSkipped()) return;
  failing_ = {copies_customer};
  invoice(1, copies_customer);
  invoice(2, debtor);
  invoice(3, debtor, 0, 0, 4444);  // an account that does not exist
  invoice(4, debtor);

  const RunOutcome out = finalise_open_invoices(bulk());
  EXPECT_EQ(out.posted, 2);
  EXPECT_TRUE(out.stopped);
  ASSERT_EQ(out.not_sent.size(), 2u);
  EXPECT_EQ(out.not_sent[0].number, 500);
  EXPECT_EQ(out.not_sent[0].customer, copies_customer);
  EXPECT_EQ(out.not_sent[0].why, "Mislukt");
  EXPECT_EQ(out.not_sent[1].number, 0);
  EXPECT_EQ(out.not_sent[1].why, "Niet verwerkt: U heeft een ongeldige grootboekrekening opgegeven op regel 1.");
  EXPECT_EQ(shown(), std::vector<std::string>{
                         "Fout tijdens verwerking: U heeft een ongeldige grootboekrekening opgegeven op regel 1."});
  EXPECT_EQ(stored(1), (std::pair<std::int32_t, std::uint8_t>{500, 9}));
  EXPECT_EQ(stored(2), (std::pair<std::int32_t, std::uint8_t>{501, 9}));
  EXPECT_EQ(stored(3), (std::pair<std::int32_t, std::uint8_t>{0, 0}));
  EXPECT_EQ(stored(4), (std::pair<std::int32_t, std::uint8_t>{0, 0}));
  EXPECT_EQ(calls().size(), 4u) << "the failing customer's two copies still printed";

  // Mended, the next run starts again with the number the failure left free.
  {
    const rt::OpenGuard use(*Access::REGEL);
    REG.clear();
    REG.VERKOOPFACTUUR = 3;
    REG.VERKOOPPAKBONREGEL = dec("1");
    ASSERT_EQ(Access::REGEL->try_fetch(REG.FactuurKey), Status::Ok);
    REG.REKENING = 8000;
    ASSERT_EQ(Access::REGEL->try_update(), Status::Ok);
  }
  const RunOutcome again = finalise_open_invoices({.number = 502, .date = day(2026, 3, 10), .layout = 3});
  EXPECT_EQ(again.posted, 2);
  EXPECT_EQ(stored(3), (std::pair<std::int32_t, std::uint8_t>{502, 9}));
}

// Mail settings that are not complete stop a run that would mail before anything is posted; a
// run that mails nobody does not ask.
TEST_P(FinaliseRun, IncompleteMailSettingsStopARunThatMailsBeforeItPostsAnything) {
  if (IsSkipped()) return;
  SMTP::SERVER = "";
  invoice(1, debtor);
  invoice(2, mail_customer);
  const RunOutcome out = finalise_open_invoices(bulk());
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.posted, 0);
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_EQ(stored(1), (std::pair<std::int32_t, std::uint8_t>{0, 0}));
  EXPECT_TRUE(calls().empty());

  VKF.clear();
  VKF.ID = 2;
  ASSERT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
  VKF.BLOKKADE = 1;
  ASSERT_EQ(Access::VERKOOPFACTUUR->try_update(), Status::Ok);
  EXPECT_EQ(finalise_open_invoices(bulk()).posted, 1);
}

// One invoice by mail with a payment request: the document gets the request's page, the copies
// none; a gone invoice is told and posts nothing; a failed posting sends nothing.
TEST_P(FinaliseRun, TheSingleRunMailsWithThePaymentLinkThenPrintsTheCopies) {
  if (IsSkipped()) return;
  payments_ = true;
  ASSERT_EQ(Access::TIKKIE->open(), rt::Severity::Benign);
  TIK.clear();
  TIK.PAYMENTREQUESTTOKEN = "TOKEN-1";
  TIK.URL = "https://betaal.example/f500";
  seed(*Access::TIKKIE);
  Access::TIKKIE->close();
  invoice(1, copies_customer);
  SendChoices c{.number = 500, .date = day(2026, 3, 10), .layout = 4, .printer = "Kantoor", .output = "M",
                .email = "jan@klant.nl", .payment_request = 1};
  RunOutcome out;
  EXPECT_TRUE(finalise_invoice(1, c, out));
  EXPECT_EQ(calls(), (std::vector<std::string>{"TIKKIE  F 500 EUR 121.00 " + std::to_string(day(2026, 4, 9)),
                                               "500: 4 0 1 jan@klant.nl https://betaal.example/f500 @Kantoor",
                                               "500: 4 1 1  @Kantoor", "500: 4 1 1  @Kantoor"}));
  EXPECT_TRUE(out.not_sent.empty());

  EXPECT_FALSE(finalise_invoice(99, c, out));
  EXPECT_EQ(shown().back(), ": Factuur niet gevonden");
  EXPECT_FALSE(finalise_invoice(1, c, out)) << "posted already";
  EXPECT_EQ(shown().back(), "Fout: Deze factuur is al verwerkt.");
  EXPECT_EQ(stored(1), (std::pair<std::int32_t, std::uint8_t>{500, 9}));
  invoice(2, debtor, 0, 0, 4444);
  EXPECT_FALSE(finalise_invoice(2, {.number = 501, .date = day(2026, 3, 10), .output = "I"}, out));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(out.posted, 1);
}

// A single invoice by mail: what it lacks is named in one message before anything is posted; put
// right, it is posted, goes out and the user is told it went. An electronic one is told as well.
TEST_P(FinaliseRun, AMailedInvoiceLacksNothingBeforeItIsPostedAndIsConfirmedWhenItWent) {
  if (IsSkipped()) return;
  SMTP::SERVER = "";
  SMTP::SENDERADDRESS = "";
  invoice(1, mail_customer);
  const SendChoices c{.number = 500, .date = day(2026, 3, 10), .layout = 4, .output = "M", .email = "jan@klant.nl"};
  RunOutcome out;
  EXPECT_FALSE(finalise_invoice(1, c, out));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0],
            "Factuur verzenden: De factuur kan niet worden verzonden. Vul eerst aan:|- de SMTP-server (Applicatie "
            "voorkeurinstellingen, tabblad Mail-server, of Administratie voorkeuren, tabblad Extra)|- het afzenderadres "
            "(Administratie voorkeuren, tabblad Extra)");
  EXPECT_EQ(stored(1), (std::pair<std::int32_t, std::uint8_t>{0, 0}));
  EXPECT_TRUE(calls().empty());

  SMTP::SERVER = "127.0.0.1";
  SMTP::SENDERADDRESS = "verkoop@bedrijf.nl";
  EXPECT_TRUE(finalise_invoice(1, c, out));
  EXPECT_EQ(stored(1), (std::pair<std::int32_t, std::uint8_t>{500, 9}));
  EXPECT_EQ(calls(), std::vector<std::string>{"500: 4 0 1 jan@klant.nl @"});
  EXPECT_EQ(shown().back(), "Voltooid: Factuur 500 is verzonden naar jan@klant.nl.");

  invoice(2, edi_customer);
  EXPECT_TRUE(finalise_invoice(2, {.number = 501, .date = day(2026, 3, 10), .output = "I"}, out));
  EXPECT_EQ(shown().back(), "Voltooid: Factuur 501 is elektronisch verzonden.");
  // One that did not go is not confirmed: it is listed as not sent.
  failing_.insert(debtor);
  invoice(3, debtor);
  const std::size_t before = shown().size();
  EXPECT_TRUE(finalise_invoice(3, {.number = 502, .date = day(2026, 3, 10), .output = "M", .email = "a@b.nl"}, out));
  EXPECT_EQ(shown().size(), before);
  ASSERT_FALSE(out.not_sent.empty());
  EXPECT_EQ(out.not_sent.back().number, 502);
}

TEST(DocumentAnswer, WhatTheDocumentAnswersTellsWhetherItWentOut) {
  using rt::ui::Result;
  const std::pair<Result, const char*> cases[] = {
      {Result(), ""},           {Result::of_byte(1), ""},  // printed
      {Result::of_byte(2), ""},  {Result::of_byte(3), ""},  // saved, mailed
      {Result::of_byte(4), ""},                             // sent
      {Result::of_byte(5), "Geannuleerd"},
      {Result::of_byte(0), "Mislukt"},
      {Result::of_byte(9), "Mislukt"},  // an answer it does not know
  };
  for (const auto& [answer, why] : cases) EXPECT_EQ(document_failure(answer), why);
}

INSTANTIATE_TEST_SUITE_P(Drivers, FinaliseRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::invoicing::testing
