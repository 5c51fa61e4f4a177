/*
 * Builds the data a posting needs, runs one posting and turns what it stored into text. SetUp
 * opens the tables and seeds the master data; a test then writes invoices with open_invoice, posts
 * one with post and compares invoice_text or tables_text with what it expects. Records pass
 * through the global record buffers (VKF, REG, GRP and so on), which the helpers overwrite, so a
 * test fetches a record again before relying on its fields.
 */
#pragma once
// A small administration for the invoice posting tests, on either store: a customer in a debtor
// group, a chart with revenue, VAT, discount, shipping, material and an expired account, VAT
// codes of 9 % and 21 % (one with a G-account share), the base currency and a dollar, payment
// conditions with and without payment discount, a shipping method, the sales journal and the
// fiscal year, and open invoices written as the invoice form writes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"
#include "ovtrade/invoicing/posting.h"
#include "runtime/core/date.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"

namespace ovtrade::invoicing::testing {

using ovlogic::testing::dec;
using rt::data::Status;

inline constexpr std::int32_t debtor = 200;
inline constexpr std::int32_t debtors_account = 1300, expired_account = 8999, closing_account = 3100001,
                              cost_account = 7000;
inline constexpr std::uint8_t sales_journal = 60, shipping_method = 1;

inline rt::DateNum day(int year, int month, int d) { return rt::make_date(year, month, d); }

// Amounts are text so that dec turns them into exact decimals. The defaults make a line that can
// be posted: VAT code 2 and account 8000 are both seeded by SetUp.
struct InvoiceLine {
  const char* amount = "100.00";
  std::int16_t code = 2;
  std::int32_t account = 8000;
  // The default repeats, so an invoice with several lines gives each its own number, as
  // worked_example does.
  const char* number = "1";
  std::int32_t slip = 0;
  bool hidden = false;
  std::string article;
  const char* warehouse_price = "0";
  std::int32_t order = 0;
  const char* order_line = "0";
};

// Designated initializers must name the fields in the order declared here. A second invoice in the
// same test needs its own id.
struct OpenInvoice {
  std::int32_t id = 1;
  std::int16_t discount = 0;
  std::string currency = "EUR";
  std::uint8_t condition = 2;  // 30 days, 2 % payment discount
  const char* shipping = "0";
  std::uint8_t method = shipping_method;
  // Zero here and in number describes an open invoice; the finalise tests read a posted one back
  // with status 9 and its number.
  std::uint8_t status = 0;
  std::int32_t number = 0;
  // Naming lines in an initializer replaces this default line rather than adding to it.
  std::vector<InvoiceLine> lines{InvoiceLine{}};
};

// The example of the posting: two lines, 10 % discount, 5.00 shipping, 2 % payment discount.
inline OpenInvoice worked_example() {
  // Worked by hand: 150.00 less 10 % is 135.00, and 5.00 shipping makes 140.00 before VAT. The
  // lines differ in both VAT code and revenue account, while the shipping method shares code 2
  // with the first line.
  return {.discount = 10,
          .shipping = "5.00",
          .lines = {{.amount = "100.00", .code = 2, .account = 8000, .number = "1"},
                    {.amount = "50.00", .code = 1, .account = 8010, .number = "2"}}};
}

class PostingTest : public ovlogic::testing::TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    // A skip in the base SetUp only returns from that function, so each derived SetUp has to stop
    // by itself.
    if (IsSkipped()) return;
    // The helpers below fetch from these tables without opening them. REGEL is not among them, so
    // a test that reads it directly opens it first.
    for (rt::FileManager* file : tables()) ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
    GLO::ADMINVALUTA = "EUR";
    // The rows below are left out when copied() holds. The currency above is a global and not a
    // row, so it has to be set before this return.
    if (copied()) return;
    GRP.clear();
    GRP.NUMMER = 20;
    GRP.SOORT = "D";
    GRP.REKENING = debtors_account;
    seed(*Access::GROEP);
    // Without this clear, group 10 would keep the REKENING 1300 of group 20, since only the fields
    // assigned below are overwritten. The same goes for each record seeded here.
    GRP.clear();
    GRP.NUMMER = 10;
    GRP.SOORT = "A";
    GRP.REKENINGKOSTEN = cost_account;
    seed(*Access::GROEP);
    REL.clear();
    REL.NUMMER = debtor;
    REL.NAAM = "Afnemer";
    REL.SOORT = "D";
    REL.GROEP = 20;
    REL.KRINGLOOPWIJZER = 1;  // a nutrient message for an invoice that carries kilograms
    seed(*Access::RELATIE);
    ART.clear();
    ART.CODE = "VOER";
    ART.OMSCHRIJVING = "Voer";
    ART.GROEP = 10;
    seed(*Access::ARTIKEL);
    // Every account the other records name must be in this list. Account 4444 has to stay out of
    // it: the finalise tests use it to make a posting fail.
    for (const std::int32_t account : {debtors_account, 1500, 1510, 8000, 8010, 8050, 8091, 8092, expired_account,
                                       closing_account, cost_account}) {
      SCH.clear();
      SCH.NUMMER = account;
      SCH.NAAM = "Rekening";
      SCH.SOORT = "B";
      SCH.VERVALLEN = account == expired_account ? 1 : 0;
      seed(*Access::SCHEMA);
    }
    struct Code {
      std::uint8_t code;
      const char* percentage;
      std::int32_t account, discount;
      std::uint8_t g_share;
    };
    // Codes 2 and 3 share percentage and accounts and differ only in the last value, so an invoice
    // with both can show VAT lines kept per code while journal lines go per account.
    for (const Code& c : {Code{1, "9", 1510, 8091, 0}, Code{2, "21", 1500, 8092, 0}, Code{3, "21", 1500, 8092, 30}}) {
      BTW.clear();
      BTW.CODE = c.code;
      BTW.SOORT = "V";
      BTW.PERCENTAGE = dec(c.percentage);
      BTW.REKENING = c.account;
      BTW.REKENINGKORTING = c.discount;
      BTW.VERLEGDPERCENTAGE = c.g_share;
      seed(*Access::BTWCODE);
    }
    VAL.clear();
    VAL.CODE = "USD";
    VAL.MUNT = "$";
    VAL.KOERS = dec("1.234567");
    seed(*Access::VALUTA);
    BTC.clear();
    BTC.CODE = 2;
    // An invoice of 10 March 2026 falls due 30 days later, on 9 April, the date the finalise tests
    // expect in the payment request.
    BTC.TERMIJN = 30;
    BTC.KORTING = dec("2");
    BTC.KORTINGTERMIJN = 8;
    seed(*Access::BETALINGSCONDITIE);
    VZW.clear();
    VZW.NUMMER = shipping_method;
    VZW.OMSCHRIJVING = "Verzending";
    VZW.BTWCODE = 2;
    VZW.REKENING = 8050;
    seed(*Access::VERZENDWIJZE);
    DGB.clear();
    DGB.NUMMER = sales_journal;
    DGB.NAAM = "Verkoop";
    DGB.SOORT = "V";
    seed(*Access::DAGBOEK);
    BAJ.clear();
    BAJ.NUMMER = 1;
    // The only fiscal year seeded; the default date in post lies in it.
    BAJ.JAAR = 2026;
    seed(*Access::BASISJAAR);
    // Settings are stored as text, and this one must name the journal seeded above.
    Ovlogic::PUTBASISVAR(1, "DagboekVerkopen", std::to_string(sales_journal));
  }
  void TearDown() override {
    GLO::ADMINVALUTA = "";
    // SetUp does not set this or the next global; a test that does would otherwise pass its value
    // on to the next test.
    GLO::USERBEVOEGDHEID[219] = 0;
    GLO::AUTOFAVORIET = 0;
    TradeTest::TearDown();
  }

  static std::vector<rt::FileManager*> tables() {
    return {Access::VERKOOPFACTUUR, Access::VERKOOPFACTUURBTW, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL,
            Access::SERIENUMMER,    Access::FAVORIET,          Access::VERKOOPPAKBON,   Access::KRINGLOOPWIJZERLEVERINGSBERICHT};
  }

  // Writes no totals and no VAT lines, so those found afterwards come from the posting. The
  // customer is always debtor; a test that wants another updates the record afterwards.
  static void open_invoice(const OpenInvoice& i) {
    VKF.clear();
    VKF.ID = i.id;
    VKF.RELATIE = debtor;
    VKF.VALUTA = i.currency;
    VKF.KORTING = i.discount;
    VKF.BETALINGSCONDITIE = i.condition;
    VKF.VERZENDKOSTEN = dec(i.shipping);
    VKF.VERZENDWIJZE = i.method;
    VKF.STATUS = i.status;
    VKF.NUMMER = i.number;
    VKF.REFERENTIE = "Factuur " + std::to_string(i.id);
    seed(*Access::VERKOOPFACTUUR);
    for (const InvoiceLine& l : i.lines) {
      REG.clear();
      REG.VERKOOPFACTUUR = i.id;
      REG.VERKOOPPAKBON = l.slip;
      REG.VERKOOPPAKBONREGEL = dec(l.number);
      REG.ARTIKEL = l.article;
      REG.BEDRAG = dec(l.amount);
      REG.PRIJS = dec(l.amount);
      REG.GELEVERD = dec(l.amount).sign() < 0 ? dec("-1") : dec("1");
      // The cast keeps eight bits, so a code must lie in 0 to 255; 258 would be stored as 2.
      REG.BTWCODE = static_cast<std::uint8_t>(l.code);
      REG.REKENING = l.account;
      REG.VERBERGEN = l.hidden ? 1 : 0;
      REG.MAGAZIJNPRIJS = dec(l.warehouse_price);
      REG.VERKOOPORDER = l.order;
      REG.VERKOOPORDERREGEL = dec(l.order_line);
      seed(*Access::REGEL);
    }
  }

  // Posts invoice `id` as a caller does: its record in the buffer.
  static PostingOutcome post(std::int32_t id, std::int32_t number, rt::DateNum date = day(2026, 3, 10)) {
    VKF.clear();
    VKF.ID = id;
    // EXPECT and not ASSERT, because ASSERT cannot return from a function that has a result.
    EXPECT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
    return post_sales_invoice(number, date);
  }

  // Puts every table on `store` (TradeTest::use_store over the tables a posting holds open).
  static void use_store(const std::shared_ptr<rt::data::Store>& store) { TradeTest::use_store(store, held_open()); }
  // A table that a posting newly holds open must be added here or in tables(), or use_store will
  // not pass it on.
  static std::vector<rt::FileManager*> held_open() {
    std::vector<rt::FileManager*> out = tables();
    for (rt::FileManager* f : {Access::REGEL, Access::VERKOOPORDER, Access::INKOOPORDER, Access::REPARATIE,
                               Access::VOORRAAD, Access::VOORRAADSUB})
      out.push_back(f);
    return out;
  }
};

// What the posting stores, as text: the invoice, its VAT lines, its journal document with its
// lines (debtor line first), and the invoice's lines.
inline std::string invoice_text(std::int32_t id) {
  std::string out;
  VKF.clear();
  VKF.ID = id;
  // Returns before the journal is read, so this text says nothing about journal documents.
  if (Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) != Status::Ok) return "no invoice";
  const auto d = [](const rt::Decimal& v) { return v.to_string(); };
  out += "VKF " + std::to_string(VKF.NUMMER.value()) + " s" + std::to_string(VKF.STATUS.value()) + " " +
         d(VKF.SUBTOTAAL.value()) + "/" + d(VKF.TOTAALEXCLUSIEF.value()) + "/" + d(VKF.TOTAALINCLUSIEF.value()) +
         " bk" + d(VKF.BETALINGSKORTING.value().normalized()) + " koers" + d(VKF.KOERS.value().normalized()) + "\n";
  VKB.clear();
  VKB.FACTUUR = id;
  // Starts at the first VAT line with this key or a later one, so the loop itself must stop when
  // FACTUUR changes.
  Access::VERKOOPFACTUURBTW->set_from(VKB.FactuurKey);
  while (Access::VERKOOPFACTUURBTW->try_next() == Status::Ok && VKB.FACTUUR.value() == id)
    out += "VKB " + std::to_string(VKB.BTWCODE.value()) + ":" + d(VKB.BEDRAG.value()) + "/" + d(VKB.BEDRAGBTW.value()) +
           " @" + std::to_string(VKB.REKENING.value()) + " g" + std::to_string(VKB.VERLEGD.value()) + "\n";
  // Reads from the start of the key without a filter: after two postings the text holds the
  // documents of both invoices, whichever id was asked for.
  Access::DAGBOEKJOURNAAL->set(&DBJ.IDkey);
  std::vector<std::int32_t> documents;
  while (Access::DAGBOEKJOURNAAL->try_next() == Status::Ok) {
    out += "DBJ " + std::to_string(DBJ.BOEKJAAR.value()) + "/" + std::to_string(DBJ.DAGBOEK.value()) + "/" +
           std::to_string(DBJ.STUKNUMMER.value()) + " p" + std::to_string(DBJ.PERIODE.value()) + " " +
           DBJ.VALUTA.str() + "\n";
    // Collected first, so that all DBJ lines stand in the text before the first GBJ line.
    documents.push_back(static_cast<std::int32_t>(DBJ.ID.value()));
  }
  for (const std::int32_t document : documents) {
    GBJ.clear();
    GBJ.ID = document;
    Access::GROOTBOEKJOURNAAL->set_from(GBJ.IDkey);
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok && GBJ.ID.value() == document)
      out += "GBJ " + GBJ.REGEL.value().normalized().to_string() + " " + std::to_string(GBJ.REKENING.value()) + " " +
             d(GBJ.BEDRAG.value()) + "/" + d(GBJ.BEDRAGVV.value()) + "\n";
  }
  return out;
}

// Every record of the tables a posting writes, as text.
inline std::string tables_text() {
  // The qualification is needed because this function hides the one of the same name in ovlogic.
  // Comparing the text from before and after a failed posting shows whether anything was stored.
  return ovlogic::testing::tables_text({Access::VERKOOPFACTUUR, Access::VERKOOPFACTUURBTW, Access::REGEL,
                                        Access::FAVORIET, Access::SERIENUMMER, Access::DAGBOEKJOURNAAL,
                                        Access::GROOTBOEKJOURNAAL, Access::KRINGLOOPWIJZERLEVERINGSBERICHT,
                                        Access::IPHOLD});
}

}  // namespace ovtrade::invoicing::testing
