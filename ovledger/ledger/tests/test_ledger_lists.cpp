// The journal entries list, the quick booking of a purchase invoice, the copy of an entry and
// the ledger cards, through the headless driver on both stores; each scenario ends with every
// entry summing to 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/screens_support.h"
#include "ovledger/ledger/browse_journal.h"
#include "ovledger/ledger/copy_entry.h"
#include "ovledger/ledger/ledger_card.h"
#include "ovledger/ledger/quick_entry.h"
#include "ovledger/ovledger.h"
#include "ovlogic/ledger.h"
#include "ovlogic/periods.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/kit/list.h"

namespace ovledger::testing {
namespace ledger_lists_test {

using ovcodes::testing::FinanceTest;
using ovcodes::testing::strip;
using rt::Decimal;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Dereferences the parse result without checking it, so the text must be a valid decimal literal.
// Amounts with cents are written as text to stay exact: "150.01" is compared as just that, without
// passing through a binary float.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// Journals of every kind, a creditor with its cost account and VAT code, a debtor, a creditor
// in dollars, VAT codes of 21 %, 0 % and fictitious, and a dollar bank account.
class LedgerListsWorld : public FinanceTest {
protected:
  // The plain world stays on the local store. The screenshot suite at the end uses it as it is,
  // while LedgerLists overrides it to let its parameter choose the store.
  void SetUp() override { set_up(false); }
  // Builds the world in dependency order: the base fixture, then the chosen store, then the
  // module, and only then the rows. When the data server cannot be used it returns before started_
  // is set, so TearDown does not shut down a module that was never loaded.
  void set_up(bool on_server) {
    FinanceTest::SetUp();
    if (on_server && !use_data_server()) return;
    started_ = true;
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    GLO::ADMINVALUTA = "EUR";
    GLO::BOEKJAAR = 2026;
    // Many expectations hang on this date. The journal list opens on its month, so entries of
    // period 3 show at first and one of period 5 does not, and closing March is what stops the
    // quick booking started from the list.
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 10);
    accounts({{1100, "Bank"}, {1200, "Bank dollars"}, {1300, "Debiteuren"}, {1500, "BTW inkoop"},
              {1510, "BTW fictief af"}, {1520, "BTW fictief vord"}, {1600, "Crediteuren"}, {1900, "Vraagposten"},
              {4000, "Kantoorkosten"}, {8000, "Omzet"}});
    // Needs the account rows inserted just above, because it fetches the account before changing
    // it. The currency on 1200 is what makes the ledger card offer its foreign view.
    set_account_currency(1200, "USD");
    // Each row gives the number, the name, the kind and, for bank, cash and telebanking, the
    // journal's own account 1100. That account is why the quick booking refuses 1100 as a cost
    // account.
    journals({{1, "Inkoop", "I"}, {2, "Bank", "B", 1100}, {3, "Kas", "K", 1100}, {4, "Verkoop", "V"},
              {5, "Telebankieren", "T", 1100}, {6, "Memoriaal", "M"}, {7, "Beginbalans", "O"}});
    vat_codes({{.code = 1, .omschrijving = "Hoog", .soort = "I", .percentage = "21", .rekening = 1500},
               {.code = 2, .omschrijving = "Nul", .soort = "I", .percentage = "0", .rekening = 1500},
               {.code = 3, .omschrijving = "Fictief", .soort = "I", .percentage = "21", .rekening = 1500, .fictief = 1,
                .afdracht = 1510, .vordering = 1520}});
    // A rate of 2 keeps the sums easy to follow: 100 dollars are 200 in the base currency. entry()
    // writes the same rate into the header of an entry in another currency, so the two must change
    // together.
    insert(Access::VALUTA, [] {
      VAL.CODE = "USD";
      VAL.KOERS = Decimal(2);
    });
    insert(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.KOERS = Decimal(1);
    });
    // The group supplies what the relation itself lacks: its ledger account and its VAT code.
    // Creditor 2001 is in group 1, so a quick booking for it is credited to 1600 and proposes VAT
    // code 1; the dollar creditor 2002 is in group 3 with the 0 % code.
    for (const auto& [number, kind, account, vat] :
         {std::tuple{1, "C", 1600, 1}, std::tuple{2, "D", 1300, 0}, std::tuple{3, "C", 1600, 2}})
      insert_unchecked(Access::GROEP, [&] {
        GRP.NUMMER = static_cast<std::int16_t>(number);
        GRP.SOORT = kind;
        GRP.REKENING = account;
        GRP.BTWCODE = static_cast<std::uint8_t>(vat);
      });
    for (const auto& [number, kind, group, name, currency] :
         {std::tuple{2001, "C", 1, "Veevoer Oost", ""}, std::tuple{1001, "D", 2, "Boerderij De Hoeve", ""},
          std::tuple{2002, "C", 3, "Feed Inc.", "USD"}})
      insert_unchecked(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = kind;
        REL.GROEP = static_cast<std::int16_t>(group);
        REL.NAAM = name;
        REL.VALUTA = currency;
        // The cost account that the quick booking form fills in as soon as the creditor is typed.
        // Debtor 1001 gets it too, as the rows share one fill.
        REL.REKENING = 4000;
      });
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", "1900");
  }
  void TearDown() override {
    if (started_) {
      // Undoes set_up in reverse: the module is closed, then unloaded, and only then does the base
      // fixture take down what lies beneath it. The base TearDown runs even when the module was
      // never started.
      Ovledger::KILL();
      Ovledger::unload();
    }
    FinanceTest::TearDown();
  }
  bool started_ = false;

  // Rows whose relations the test leaves out (a group's VAT code, a relation's account).
  template <class Fill>
  static void insert_unchecked(rt::FileManager* file, Fill fill) {
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    // The fill writes into the file's shared record buffer, such as GRP or REL. Clearing it first
    // keeps fields of the row inserted before from ending up in this one.
    file->buffer().clear();
    fill();
    EXPECT_EQ(file->try_insert_unchecked(), rt::data::Status::Ok);
    file->close();
  }

  static void set_account_currency(std::int32_t account, const char* currency) {
    change_account(account, [currency] { SCH.VALUTA = currency; });
  }
  template <class Change>
  static void change_account(std::int32_t account, Change change) {
    // Fetches the row by its number before applying the change, so that the update writes back all
    // other fields as they were. The change works on the SCH buffer and must leave NUMMER alone,
    // since that is how the row was found.
    rt::FileManager& f = *Access::SCHEMA;
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    SCH.clear();
    SCH.NUMMER = account;
    ASSERT_EQ(f.try_fetch(SCH.NummerKey), rt::data::Status::Ok);
    change();
    EXPECT_EQ(f.update(), rt::Severity::Benign);
    f.close();
  }

  // Filled by position, so the order of the fields matters: {1200, "200", 0, "100"} is 200 in base
  // and 100 in dollars, and {4000, "100", 0, "0", 7} puts the line on cost centre 7.
  struct Line {
    std::int32_t account;
    const char* amount;
    std::uint8_t period = 0;  // 0: the entry's
    const char* foreign = "0";
    std::int16_t cost_centre = 0;
  };
  // An entry of `journal` in `year` and `period` with these lines, line 0 made by the core.
  static std::int32_t entry(int journal, std::vector<Line> lines, std::int32_t relation = 0, std::int16_t year = 2026,
                            std::uint8_t period = 3, std::int32_t invoice = 0, const char* currency = "") {
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) EXPECT_EQ(f->open(), rt::Severity::Benign);
    DBJ.clear();
    DBJ.BOEKJAAR = year;
    DBJ.DAGBOEK = static_cast<std::uint8_t>(journal);
    // The period serves as the month, with the two periods outside the calendar moved to its ends:
    // period 0 is dated 1 January and period 13 is dated 1 December. PERIODE itself keeps the 0 or
    // 13.
    DBJ.DATUM = rt::make_date(year, period == 0 ? 1 : (period > 12 ? 12 : period), 1);
    // Dates count in days, so this gives a term of 30 days; an entry of 1 March falls due on 31
    // March.
    DBJ.VERVALDATUM = DBJ.DATUM.get_int() + 30;
    DBJ.PERIODE = period;
    DBJ.RELATIE = relation;
    DBJ.FACTUUR = invoice;
    DBJ.OMSCHRIJVING = "Afschrift";
    if (*currency != '\0') {
      DBJ.VALUTA = currency;
      DBJ.KOERS = Decimal(2);
    }
    if (journal == 2 || journal == 3) DBJ.REKENING = 1100;
    const ovlogic::Outcome<std::int32_t> id = ovlogic::create_entry();
    EXPECT_TRUE(id) << id.message;
    for (const Line& l : lines) {
      const ovlogic::Outcome<Decimal> saved = ovlogic::save_entry_line(
          *id, {.account = l.account, .amount = dec(l.amount), .foreign = dec(l.foreign),
                .period = l.period == 0 ? std::optional<std::uint8_t>() : std::optional<std::uint8_t>(l.period),
                .cost_centre = l.cost_centre},
          {});
      EXPECT_TRUE(saved) << saved.message;
    }
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
    return *id;
  }

  // The stored lines of entry `id` as "regel:rekening:bedrag[:vreemd]", line 0 included.
  static std::vector<std::string> stored_lines(std::int32_t id) {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    GBJ.clear();
    GBJ.ID = id;
    f.set_from(GBJ.IDkey);
    while (f.try_next() == rt::data::Status::Ok && GBJ.ID.value() == id) {
      std::string row = GBJ.REGEL.value().normalized().to_string() + ":" + std::to_string(GBJ.REKENING.value()) + ":" +
                        GBJ.BEDRAG.value().normalized().to_string();
      // The foreign part is added only when it is not zero, so a line of a base currency entry
      // reads "1:4000:100" and one of 200 with 100 dollars reads "1:4000:200:100".
      if (!GBJ.BEDRAGVV.value().is_zero()) row += ":" + GBJ.BEDRAGVV.value().normalized().to_string();
      out.push_back(row);
    }
    f.close();
    return out;
  }
  // The IDs of the stored entries, in ID order.
  static std::vector<std::int32_t> entry_ids() {
    std::vector<std::int32_t> out;
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    // Walks the whole file on its ID key, whatever the year or journal. Tests use the size of the
    // result to show that a refused, cancelled or failed action stored nothing.
    f.set(&DBJ.IDkey);
    while (f.try_next() == rt::data::Status::Ok) out.push_back(static_cast<std::int32_t>(DBJ.ID.value()));
    f.close();
    return out;
  }
  static void read_header(std::int32_t id) {
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    // Leaves the header in the DBJ buffer after closing the file, and callers read the fields from
    // there. Another fetch or walk of the file replaces it, so what is needed from DBJ has to be
    // checked before entry_ids or expect_balanced runs.
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    DBJ.clear();
    DBJ.ID = id;
    ASSERT_EQ(f.try_fetch(DBJ.IDkey), rt::data::Status::Ok);
    f.close();
  }
  // Every entry sums to 0 in its base amounts, and one in another currency in its foreign
  // amounts too.
  static void expect_balanced() {
    for (const std::int32_t id : entry_ids()) {
      read_header(id);
      // Decided from the header's currency, not from the lines. A memorial entry without a
      // currency may hold 200 / 100 dollars on 1200 against -200 / 0 on 8000: those base amounts
      // cancel and the foreign ones do not, which is allowed there.
      const bool in_foreign = ovlogic::balances_in_foreign(DBJ.VALUTA.str());
      Decimal base(0), foreign(0);
      rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
      ASSERT_EQ(f.open(), rt::Severity::Benign);
      GBJ.clear();
      GBJ.ID = id;
      f.set_from(GBJ.IDkey);
      while (f.try_next() == rt::data::Status::Ok && GBJ.ID.value() == id) {
        base += GBJ.BEDRAG.value();
        foreign += GBJ.BEDRAGVV.value();
      }
      f.close();
      EXPECT_TRUE(base.is_zero() && (!in_foreign || foreign.is_zero())) << "entry " << id << ": " << base.to_string() << " / "
                                                       << foreign.to_string();
    }
  }

  // Starts the form with a DBJ buffer that holds nothing but the year and the journal, so what the
  // form shows beyond that is its own proposal. The tests expect a result of 1 after OK and 2
  // after cancelling.
  rt::ui::testing::Run<int> quick_booking(int journal = 1) {
    return run("InsertDagboekJournaal", [] { InsertDagboekJournaal(0); }, 1, [journal] {
      Relate::DAGBOEKJOURNAAL->open();
      DBJ.clear();
      DBJ.BOEKJAAR = 2026;
      DBJ.DAGBOEK = static_cast<std::uint8_t>(journal);
    });
  }
  // journal_entries_list takes no argument: the journal to show is the one in the DGB buffer. The
  // preparation therefore opens the files the list works with and fetches that journal before the
  // list starts.
  rt::ui::testing::Run<int> journal_list(int journal) {
    return run("BrowseDagboekJournaal", [] { ovlogic::run_list(journal_entries_list(), Ovledger::settings()); }, 0,
               [journal] {
                 for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::DAGBOEK,
                                            Access::RELATIE, Access::MEMOSYSTEEM})
                   f->open();
                 DGB.clear();
                 DGB.NUMMER = static_cast<std::uint8_t>(journal);
                 Access::DAGBOEK->fetch(DGB.NummerKey);
               });
  }
};

// Gives each TEST_P of this suite one run per store named at the instantiation below. The same
// expectations then hold for both, including row order and the text of amounts.
class LedgerLists : public LedgerListsWorld, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override { set_up(std::string(GetParam()) == "postgres"); }
};

// ---- Quick booking ------------------------------------------------------------------------

TEST(QuickBookingLines, FollowTheCodeTheCurrencyAndTheFictitiousSetting) {
  // The two codes carry only the accounts that their kind of booking uses: the ordinary one books
  // on 1500, the fictitious one also on the pair 1510 and 1520. The case without a code passes an
  // empty VatOfLine, whose code is 0.
  const ovlogic::VatOfLine high{.code = 1, .account = 1500};
  const ovlogic::VatOfLine fictitious{.code = 3, .fictitious = true, .account = 1500, .fictitious_payable = 1510,
                                      .fictitious_receivable = 1520};
  struct Case {
    const char* name;
    ovlogic::VatOfLine vat;
    bool by_vat_amount, foreign;
    const char* rate;
    std::vector<std::string> lines;  // "regel:rekening:bedrag:vreemd"
  };
  const std::vector<Case> cases = {
      {"21 % included", high, false, false, "1", {"0:1600:-121:0", "1:4000:100:0", "1.1:1500:21:0"}},
      {"in dollars at 2", high, false, true, "2", {"0:1600:-242:-121", "1:4000:200:100", "1.1:1500:42:21"}},
      {"no code", {}, false, false, "1", {"0:1600:-121:0", "1:4000:121:0"}},
      // A fictitious code books no VAT of its own, so that the entry balances.
      {"fictitious on the base", fictitious, false, false, "1",
       {"0:1600:-121:0", "1:4000:121:0", "1.1:1520:-121:0", "1.2:1510:121:0"}},
      {"fictitious by VAT amount", fictitious, true, false, "1", {"0:1600:-121:0", "1:4000:121:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The amount counts as including VAT, so 21 % of it is 121 x 21 / 121 = 21 and not 25.41.
    const Decimal vat = quick_vat_amount(Decimal(121), Decimal(21), true, c.vat.fictitious);
    const ovlogic::Outcome<std::vector<ovlogic::LedgerLine>> lines = quick_booking_lines(
        {.creditor_account = 1600, .relation = 2001, .invoice = 77, .account = 4000, .amount = Decimal(121),
         .inclusive = c.vat.code != 0 && !c.vat.fictitious, .vat_amount = c.vat.code != 0 ? vat : Decimal(0),
         .vat = c.vat, .fictitious_by_vat_amount = c.by_vat_amount, .foreign = c.foreign, .rate = dec(c.rate),
         .description = "Kantoor"});
    ASSERT_TRUE(lines) << lines.message;
    std::vector<std::string> shown;
    // Foreign amounts have to cancel as well. In the cases without a currency they are all 0, so
    // the check has weight only for the dollar case: -121 + 100 + 21.
    Decimal base(0), foreign(0);
    for (const ovlogic::LedgerLine& l : *lines) {
      shown.push_back(l.number.normalized().to_string() + ":" + std::to_string(l.account) + ":" +
                      l.amount.normalized().to_string() + ":" + l.foreign.normalized().to_string());
      base += l.amount;
      foreign += l.foreign;
    }
    EXPECT_EQ(shown, c.lines);
    EXPECT_TRUE(base.is_zero() && foreign.is_zero());
    EXPECT_EQ(lines->front().invoice, 77);
    EXPECT_EQ(lines->front().relation, 2001);
  }
  // The conversion of each line at an odd rate leaves no cent unbalanced.
  const auto odd = quick_booking_lines({.creditor_account = 1600, .account = 4000, .amount = dec("10.01"),
                                        .vat_amount = dec("2.10"), .vat = high, .foreign = true, .rate = dec("1.333333")});
  ASSERT_TRUE(odd);
  Decimal base(0);
  // 10.01 x 1.333333 = 13.34666333 and 2.10 x 1.333333 = 2.7999993: neither is a whole number of
  // cents. Lines rounded one by one could add up to a cent more or less than the creditor's line,
  // so the sum is tested for exactly 0.
  for (const ovlogic::LedgerLine& l : *odd) base += l.amount;
  EXPECT_TRUE(base.is_zero());
}

// Drives the form the way a user would, with each refusal before the accepted value, and then
// checks the stored entry. Every message has to be answered before the form takes input again, and
// a refused value is gone from its field, so it must be typed anew.
TEST_P(LedgerLists, AQuickBookingProposesTheCreditorsDefaultsAndBooksTheWholeEntry) {
  auto form = quick_booking();
  Screen f = form.screen();
  EXPECT_EQ(f.caption(), "Snelboeken inkoopfactuur");
  EXPECT_EQ(f.focus(), "?DBJ:RELATIE");
  // A debtor is no creditor.
  f.type("?DBJ:RELATIE", "1001");
  Screen refused = form.screen();
  EXPECT_EQ(refused.message().text, "U heeft een ongeldige crediteur opgegeven");
  refused.answer(MessageAnswer::Ok);
  EXPECT_EQ(strip(f.value("?DBJ:RELATIE")), "");
  f.type("?DBJ:RELATIE", "2001");
  // The three proposals have different sources: 4000 is the creditor's own account, VAT code 1
  // comes from group 1, and EUR is the administration's currency because the creditor has none.
  // The account is compared as a number, so that its layout on the screen does not matter.
  EXPECT_EQ(std::stol(strip(f.value("?LOC:REKENING"))), 4000);
  EXPECT_EQ(strip(f.value("?LOC:BTWCODE")), "1");
  EXPECT_EQ(strip(f.value("?DBJ:VALUTA")), "EUR");
  EXPECT_EQ(f.focus(), "?DBJ:FACTUUR");
  // The bank journal's account is no cost account.
  f.type("?LOC:REKENING", "1100");
  Screen bank = form.screen();
  EXPECT_TRUE(bank.message().text.ends_with("dagboek.")) << bank.message().text;
  bank.answer(MessageAnswer::Ok);
  f.type("?LOC:REKENING", "4000");
  // A date in the next year goes with its due date.
  f.type("?DBJ:DATUM", "05-01-2027");
  Screen year = form.screen();
  EXPECT_EQ(year.message().text, "De boekingsdatum valt niet binnen het huidige boekjaar");
  year.answer(MessageAnswer::Ok);
  EXPECT_EQ(strip(f.value("?DBJ:DATUM")), "");
  EXPECT_EQ(strip(f.value("?DBJ:VERVALDATUM")), "");
  f.type("?DBJ:DATUM", "10-03-2026");
  f.type("?DBJ:FACTUUR", "555");
  f.type("?DBJ:OMSCHRIJVING", "Kantoorartikelen");
  f.type("?LOC:BEDRAG", "121,00");
  f.check("?LOC:BTWINCLUSIEF", true);
  // Ticking the box turns 121,00 into an amount that includes VAT: 121 x 21 / 121 = 21. The stored
  // lines below follow from it, 100 on the cost account and 21 on 1500.
  EXPECT_EQ(strip(f.value("?LOC:BTWBEDRAG")), "21,00");
  f.press("?OK");
  EXPECT_EQ(form.result(), 1);
  const std::vector<std::int32_t> ids = entry_ids();
  ASSERT_EQ(ids.size(), 1U);
  EXPECT_EQ(stored_lines(ids[0]), (std::vector<std::string>{"0:1600:-121", "1:4000:100", "1.1:1500:21"}));
  // Has to come before expect_balanced, which reads headers into the same buffer. Document number
  // 1 is the first of this journal and year, and period 3 follows from the date typed, 10 March.
  read_header(ids[0]);
  EXPECT_EQ(DBJ.RELATIE.value(), 2001);
  EXPECT_EQ(DBJ.FACTUUR.value(), 555);
  EXPECT_EQ(DBJ.STUKNUMMER.value(), 1);
  EXPECT_EQ(DBJ.PERIODE.value(), 3);
  expect_balanced();
  // Ctrl+H in a header field puts back the value of the entry saved last.
  auto next = quick_booking();
  Screen n = next.screen();
  n.focus("?DBJ:FACTUUR");
  n.key("?DBJ:FACTUUR", rt::ui::ctrl(rt::ui::letter('H')));
  EXPECT_EQ(strip(n.value("?DBJ:FACTUUR")), "555");
  n.press("?Annuleren");
  EXPECT_EQ(next.result(), 2);
}

// Uses the dollar creditor, so the form also has to take over the currency of a relation that has
// one. The amount is typed first so that there is something to lose when the form is cancelled.
TEST_P(LedgerLists, ACancelledQuickBookingStoresNothing) {
  auto form = quick_booking();
  Screen f = form.screen();
  f.type("?DBJ:RELATIE", "2002");
  EXPECT_EQ(strip(f.value("?DBJ:VALUTA")), "USD");
  f.type("?LOC:BEDRAG", "50,00");
  f.press("?Annuleren");
  // Cancelling a changed form may either close it at once or ask first. The question is answered
  // only when the form is still open, so the test holds for both.
  if (!form.ended()) form.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(form.result(), 2);
  EXPECT_TRUE(entry_ids().empty());
}

// ---- Copy -----------------------------------------------------------------------------------

TEST(CopiedDueDate, KeepsTheTermButNeverComesBeforeTheDate) {
  EXPECT_EQ(copied_due_date(rt::make_date(2026, 6, 10), rt::make_date(2026, 3, 1), rt::make_date(2026, 3, 31)),
            rt::make_date(2026, 7, 10));
  // Here the source's due date lies 28 days before its own date. Carried over, that would give 13
  // May 2026 for a copy of 10 June, so the new date itself is used.
  EXPECT_EQ(copied_due_date(rt::make_date(2026, 6, 10), rt::make_date(2026, 3, 1), rt::make_date(2026, 2, 1)),
            rt::make_date(2026, 6, 10));
}

TEST_P(LedgerLists, ACopyTakesEveryLineWithTheNewInvoiceAndDescription) {
  const std::int32_t source = entry(1, {{4000, "100"}, {1500, "21"}}, 2001, 2026, 3, 1234);
  // A sub-line keeps its number; the year-end marks stay the source's.
  {
    Relate::GROOTBOEKJOURNAAL->open();
    ASSERT_TRUE(ovlogic::save_single_line(source, {.number = dec("2.1"), .account = 4000, .amount = Decimal(5)}, Decimal(0)));
    Relate::GROOTBOEKJOURNAAL->close();
  }
  {
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    read_header(source);
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    // Puts a value other than 0 in the source. Without it the later check that the copy has status
    // 0 would pass even if the copy took the field over.
    DBJ.STATUS = 8;
    ASSERT_EQ(f.update(), rt::Severity::Benign);
    f.close();
  }
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) ASSERT_EQ(f->open(), rt::Severity::Benign);
  std::int32_t copy = 0;
  {
    // copy_entry does not commit; that is left to its caller, who needs both files open and both
    // in the transaction. The ID is kept outside the block, so that the checks run on what was
    // stored after the commit.
    rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
    const ovlogic::Outcome<std::int32_t> id =
        copy_entry(source, {.year = 2027, .period = 6, .date = rt::make_date(2027, 6, 10),
                            .due = rt::make_date(2027, 7, 10), .invoice = 4321, .description = "Huur juni"});
    ASSERT_TRUE(id) << id.message;
    ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
    copy = *id;
  }
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
  read_header(copy);
  EXPECT_EQ(DBJ.BOEKJAAR.value(), 2027);
  EXPECT_EQ(DBJ.STUKNUMMER.value(), 1) << "the first of its year and journal";
  EXPECT_EQ(DBJ.PERIODE.value(), 6);
  EXPECT_EQ(DBJ.FACTUUR.value(), 4321);
  EXPECT_EQ(DBJ.RELATIE.value(), 2001);
  EXPECT_EQ(DBJ.STATUS.value(), 0);
  EXPECT_EQ(DBJ.VERVALDATUM.get_int(), rt::make_date(2027, 7, 10));
  // Compares number, account and amounts. Period, year, description and invoice are not part of
  // that text and do differ from the source, which is why the loop below reads the copy's lines
  // once more.
  EXPECT_EQ(stored_lines(copy), stored_lines(source));
  rt::FileManager& lines = *Access::GROOTBOEKJOURNAAL;
  ASSERT_EQ(lines.open(), rt::Severity::Benign);
  GBJ.clear();
  GBJ.ID = copy;
  lines.set_from(GBJ.IDkey);
  while (lines.try_next() == rt::data::Status::Ok && GBJ.ID.value() == copy) {
    EXPECT_EQ(strip(GBJ.OMSCHRIJVING.str()), "Huur juni");
    EXPECT_EQ(GBJ.PERIODE.value(), 6);
    EXPECT_EQ(GBJ.BOEKJAAR.value(), 2027);
    if (GBJ.REGEL.value().is_zero()) {
      EXPECT_EQ(GBJ.FACTUUR.value(), 4321);
    }
  }
  lines.close();
  expect_balanced();
}

TEST_P(LedgerLists, TheCopyWindowAsksForADateOutsideThePeriodAndRefusesReceivedInvoices) {
  const std::int32_t memorial = entry(6, {{4000, "100"}, {8000, "-100"}});
  // The order of the answers matters, as both rounds work on the same store. After No there is
  // still only the source, 1 + 0 entries; after Yes there are 1 + 1, and the copy gets document
  // number 2 because the source has number 1.
  for (const auto& [answer, copies] : {std::pair{MessageAnswer::No, 0U}, std::pair{MessageAnswer::Yes, 1U}}) {
    auto form = run("CopyDagboekjournaal", [memorial] { CopyDagboekjournaal(memorial); }, 0);
    Screen f = form.screen();
    EXPECT_EQ(f.caption(), "Journaalpost kopiëren");
    // Without a relation neither due date nor invoice.
    EXPECT_TRUE(f.hidden("?LOC:FACTUUR"));
    EXPECT_TRUE(f.hidden("?LOC:VERVALDATUM"));
    EXPECT_TRUE(f.hidden("?LOC:VERVALDATUMKalender"));
    // The window proposes the period of the source, 3. The date of 10 May chosen next does not fit
    // that period, and this is what brings up the question.
    EXPECT_EQ(strip(f.value("?LOC:PERIODE")), "3");
    // The date typed, or picked in its calendar: the same date to the window.
    if (answer == MessageAnswer::No) {
      f.type("?LOC:DATUM", "10-05-2026");
    } else {
      f.press("?LOC:DATUMKalender");
      form.screen().choose_day("?Maand", rt::make_date(2026, 5, 10));
      EXPECT_EQ(f.value("?LOC:DATUM"), "10-05-2026");
    }
    f.press("?OK");
    Screen question = form.screen();
    EXPECT_EQ(question.message().text,
              "De opgegeven datum valt niet binnen het geselecteerd boekjaar, wilt u toch doorgaan?");
    question.answer(answer);
    if (answer == MessageAnswer::Yes) {
      Screen done = form.screen();
      EXPECT_EQ(done.message().text, "De journaalpost is gekopieerd. U kunt deze terug vinden onder stuknummer 2");
      done.answer(MessageAnswer::Ok);
    }
    form.result();
    EXPECT_EQ(entry_ids().size(), 1U + copies);
  }
  // An entry with a line booked from a received invoice would clear that account twice.
  insert_unchecked(Access::TEONTVANGENFACTUREN, [memorial] {
    TOF.INKOOPORDER = 9;
    TOF.BOEKSTUK = memorial;
    TOF.REGEL = Decimal(1);
    TOF.REKENING = 1900;
  });
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::TEONTVANGENFACTUREN})
    ASSERT_EQ(f->open(), rt::Severity::Benign);
  {
    // The refused copy never reaches a commit, so the transaction ends with nothing stored. The
    // third file is open as well, because the refusal rests on its row, but it is not part of the
    // transaction.
    rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
    const ovlogic::Outcome<std::int32_t> id =
        copy_entry(memorial, {.year = 2026, .period = 4, .date = rt::make_date(2026, 4, 1), .description = "x"});
    EXPECT_FALSE(id);
  }
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::TEONTVANGENFACTUREN}) f->close();
  // The two are the memorial entry and the one copy made after answering Yes; the refused copy
  // added none.
  EXPECT_EQ(entry_ids().size(), 2U);
  expect_balanced();
}

// Each write of a copy and of a quick booking failing in turn leaves the store as it was.
TEST_P(LedgerLists, EachFailingWriteOfACopyOrAQuickBookingLeavesNothing) {
  const std::int32_t source = entry(1, {{4000, "100"}, {1500, "21"}}, 2001, 2026, 3, 1234);
  // Wraps the store the fixture already set up, so the operations still reach the real one until
  // the chosen write is made to fail. It is set for both kinds of storage, so the test need not
  // know which of them the parameter selected.
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  // The file managers were made while the old store was in place. They are dropped and made again
  // so that they work through the failing one, and the files have to be opened after that, not
  // before.
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
  for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::SCHEMA})
    ASSERT_EQ(f->open(), rt::Severity::Benign);
  struct Operation {
    const char* name;
    std::function<bool()> run;
  };
  // Both operations run inside a transaction of the loop below and report success as a bool.
  // Neither commits by itself, which lets the loop treat a failing commit the same as a failing
  // write.
  const Operation operations[] = {
      {"a copy",
       [source] {
         return static_cast<bool>(copy_entry(source, {.year = 2026, .period = 4, .date = rt::make_date(2026, 4, 2),
                                                      .invoice = 99, .description = "Kopie"}));
       }},
      {"a quick booking",
       [] {
         const auto lines = quick_booking_lines({.creditor_account = 1600, .relation = 2001, .invoice = 5,
                                                 .account = 4000, .amount = Decimal(121), .inclusive = true,
                                                 .vat_amount = Decimal(21), .vat = {.code = 1, .account = 1500}});
         // post_journal_entry is given only the lines; the header comes from the DBJ buffer. It is
         // filled anew on each attempt, because an earlier one and the reading of entry_ids leave
         // other values in it.
         DBJ.clear();
         DBJ.BOEKJAAR = 2026;
         DBJ.DAGBOEK = 1;
         DBJ.PERIODE = 3;
         DBJ.RELATIE = 2001;
         return lines && static_cast<bool>(ovlogic::post_journal_entry(*lines));
       }},
  };
  for (const Operation& op : operations) {
    const std::vector<std::int32_t> before = entry_ids();
    // Fails the first write, then the second, and so on, until n is higher than the number of
    // writes. For an operation with 5 writes, rounds 1 to 5 must fail and leave no entry, and
    // round 6 meets no failure, must succeed and ends the loop. The limit of 60 stops a loop that
    // would never get there.
    for (int n = 1;; ++n) {
      failing->fail_at(n);
      bool done = false;
      {
        // The inner block ends the transaction before the entries are counted. Without a commit
        // its writes are undone at that point, so the count sees the state a user would be left
        // with.
        rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
        done = tx.status() == rt::data::Status::Ok && op.run() && tx.commit() == rt::data::Status::Ok;
      }
      // Asked before the store is set back to working, and the store is set back before entry_ids
      // reads it. That way the check itself cannot run into the planned failure.
      const bool hit = failing->failed();
      failing->fail_at(0);
      if (!hit) {
        EXPECT_TRUE(done) << op.name;
        break;
      }
      EXPECT_FALSE(done) << op.name << ", write " << n;
      EXPECT_EQ(entry_ids(), before) << op.name << ", write " << n;
      ASSERT_LT(n, 60) << op.name;
    }
  }
  // The source, one copy and one quick booking: each operation got through exactly once, in its
  // last round.
  EXPECT_EQ(entry_ids().size(), 3U);
  expect_balanced();
}

// ---- The entries list -----------------------------------------------------------------------

TEST(JournalRows, ShowLineZeroTheStatementDifferenceAndTheFlags) {
  // A foreign purchase entry shows the foreign amount of line 0.
  const JournalRowAmounts foreign = journal_row_amounts(dec("-242"), dec("-121"), true);
  // The sign chooses the column and is then dropped: -121 shows as 121 under credit, and debit
  // stays empty.
  EXPECT_EQ(foreign.credit, dec("121"));
  EXPECT_TRUE(foreign.debit.is_zero());
  EXPECT_EQ(journal_row_amounts(dec("50"), Decimal(0), false).debit, dec("50"));
  // The counter-booking equal to the closing less the opening balance is no difference.
  EXPECT_FALSE(counter_booking_differs(dec("100"), dec("250"), dec("150"), Decimal(0)));
  // Closing less opening is 250 - 100 = 150, so a counter-booking of 150.01 already counts as a
  // difference of one cent.
  EXPECT_TRUE(counter_booking_differs(dec("100"), dec("250"), dec("150.01"), Decimal(0)));
  // The statement moved by 10 - 0 = 10. The foreign amount of 10 agrees with that, and the base
  // amount of 20 is not looked at, because a foreign amount is present.
  EXPECT_FALSE(counter_booking_differs(dec("0"), dec("10"), dec("20"), dec("10"))) << "the foreign amount first";
  // Marker 4 is yellow and 5 orange, not in the icons' order.
  EXPECT_EQ(journal_marker_icon(4), 7);
  EXPECT_EQ(journal_marker_icon(5), 4);
  // No marker, and a number past the known markers, both give icon 0, so the lookup has to keep to
  // its range.
  EXPECT_EQ(journal_marker_icon(0), 0);
  EXPECT_EQ(journal_marker_icon(7), 0);
}

TEST_P(LedgerLists, TheListShowsTheJournalPerPeriodAndItsKindsLayout) {
  entry(1, {{4000, "100"}}, 2001, 2026, 3);
  entry(1, {{4000, "40"}}, 2001, 2026, 5);
  const std::int32_t foreign = entry(1, {{4000, "200", 0, "100"}}, 2002, 2026, 3, 0, "USD");
  {
    read_header(foreign);
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    DBJ.VALUTA = "USD";
    DBJ.KOERS = Decimal(2);
    DBJ.MARKER = 4;
    ASSERT_EQ(f.update(), rt::Severity::Benign);
    f.close();
  }
  auto list = journal_list(1);
  Screen l = list.screen();
  EXPECT_EQ(l.caption(), "Journaalposten");
  // The booking date's month first.
  std::vector<std::vector<std::string>> rows = l.rows("?Browse");
  // Only the two March entries show; the one of 40 is in period 5. The dollar entry is 200 in base
  // and 100 in dollars, so the 100,00 in its row can only be the foreign amount.
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(strip(rows[0][7]), "100,00") << "line 0 of a purchase is credit";
  EXPECT_EQ(strip(rows[1][7]), "100,00") << "the foreign amount of a dollar entry";
  const rt::ui::ListData data = l.list("?Browse");
  EXPECT_EQ(data.columns[4].header, "Crediteur");
  EXPECT_EQ(data.columns[11].width, 0);
  EXPECT_EQ(data.rows[1].cells[0].icon, 7) << "marker 4 is the yellow flag";
  EXPECT_FALSE(l.hidden("?Snelboeken"));
  EXPECT_FALSE(l.hidden("?OntvangenFacturen"));
  EXPECT_TRUE(l.hidden("?Importeren"));
  EXPECT_TRUE(l.enabled("?Kopieren"));
  l.choose_tab("?CurrentTab", "Jaar");
  // The year tab holds the two March entries and the one of May, whereas the May tab shows the
  // latter alone.
  EXPECT_EQ(l.rows("?Browse").size(), 3U);
  l.choose_tab("?CurrentTab", "Mei");
  EXPECT_EQ(l.rows("?Browse").size(), 1U);
  l.press("?Sluiten");
  list.result();
}

TEST_P(LedgerLists, ASalesJournalNeverCopiesAndAnOpeningBalanceHasNoMonths) {
  entry(4, {{8000, "-100"}}, 1001, 2026, 3);
  // Period 0 belongs to no month. A list that opened on March, as the purchase journal does, would
  // not show this entry, so for an opening balance the month must be left out of the selection.
  entry(7, {{4000, "100"}, {8000, "-100"}}, 0, 2026, 0);
  {
    auto list = journal_list(4);
    Screen l = list.screen();
    ASSERT_EQ(l.rows("?Browse").size(), 1U);
    EXPECT_EQ(l.list("?Browse").columns[4].header, "Debiteur");
    EXPECT_FALSE(l.enabled("?Kopieren"));
    EXPECT_TRUE(l.hidden("?Snelboeken"));
    // Selecting a row lets the list set its buttons again. The check is repeated afterwards,
    // because a button that was off only for lack of a selected row would come on here.
    l.select_row("?Browse", 0);
    EXPECT_FALSE(l.enabled("?Kopieren"));
    l.press("?Sluiten");
    list.result();
  }
  auto list = journal_list(7);
  Screen l = list.screen();
  EXPECT_EQ(l.rows("?Browse").size(), 1U) << "all of the year, whatever the booking date's month";
  EXPECT_TRUE(l.enabled("?Kopieren"));
  l.press("?Sluiten");
  list.result();
}

TEST_P(LedgerLists, QuickBookingInAClosedPeriodDoesNothing) {
  insert_unchecked(Access::BASISJAAR, [] {
    BAJ.NUMMER = GLO::ADMIN.load();
    BAJ.JAAR = 2026;
    // The index is one higher than the period, since period 0 takes the first place: period 3 is
    // at 3 + 1 = 4. The assertion after the insert confirms that this is the period closed.
    BAJ.PERIODEGESLOTEN[4] = 1;  // March
  });
  ASSERT_NE(Ovlogic::CHECKBOEKINGSPERIODE(2026, 3), 0);
  auto list = journal_list(1);
  Screen l = list.screen();
  l.press("?Snelboeken");
  // The period check tells why; the list books nothing.
  Screen told = list.screen();
  EXPECT_EQ(told.caption(), "Boekingsperiode gesloten!");
  told.answer(MessageAnswer::Ok);
  Screen still = list.screen();
  EXPECT_EQ(still.caption(), "Journaalposten");
  still.press("?Sluiten");
  list.result();
  EXPECT_TRUE(entry_ids().empty());
}

TEST_P(LedgerLists, DeletingTheOpeningBalanceEntryTakesItsYearEndKeysOnlyWhenDone) {
  const std::int32_t opening = entry(7, {{4000, "100"}, {8000, "-100"}}, 0, 2026, 0);
  const std::int16_t admin = GLO::ADMIN.load();
  // Joins both variables in one text, so that a single comparison covers them. With both present
  // it reads the entry's ID, a bar and 1; with both gone only the bar is left.
  const auto keys = [admin] {
    return Ovlogic::GETBASISVAR(admin, "BalanspostID2026") + "|" + Ovlogic::GETBASISVAR(admin, "BalanspostConcept2026");
  };
  Ovlogic::PUTBASISVAR(admin, "BalanspostID2026", std::to_string(opening));
  Ovlogic::PUTBASISVAR(admin, "BalanspostConcept2026", "1");
  EXPECT_EQ(year_end_keys_of(opening, 2026, 0, 0),
            (std::vector<std::string>{"BalanspostID2026", "BalanspostConcept2026"}));
  // Another entry's ID does not match the stored BalanspostID2026, yet the 8 in the last argument
  // brings in all three keys, the result's included. With 0 there, as in the next check, an entry
  // that does not match has none.
  EXPECT_EQ(year_end_keys_of(opening + 1, 2026, 0, 8),
            (std::vector<std::string>{"ResultaatpostID2026", "BalanspostID2026", "BalanspostConcept2026"}));
  EXPECT_TRUE(year_end_keys_of(opening + 1, 2026, 0, 0).empty());
  // No goes first because it leaves the entry in place for the second round. The keys may
  // disappear only with the entry itself; dropping them when the question is asked would lose them
  // after a No.
  for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
    auto list = journal_list(7);
    Screen l = list.screen();
    l.select_row("?Browse", 0);
    l.press("?Verwijderen");
    Screen question = list.screen();
    question.answer(answer);
    EXPECT_EQ(keys(), answer == MessageAnswer::No ? std::to_string(opening) + "|1" : "|");
    list.screen().press("?Sluiten");
    list.result();
  }
  EXPECT_TRUE(entry_ids().empty());
}

// ---- The cards ------------------------------------------------------------------------------

TEST_P(LedgerLists, TheCardsFiguresPerTab) {
  // Lines on 4000 in periods 0, 1, 3, 12 and 13.
  entry(7, {{4000, "1000"}, {8000, "-1000"}}, 0, 2026, 0);
  entry(6, {{4000, "200"}, {8000, "-200"}}, 0, 2026, 1);
  entry(6, {{4000, "-50"}, {8000, "50"}}, 0, 2026, 3);
  // The line of 0 is there to show that it changes no figure; the period still counts only the 30
  // as debit.
  entry(6, {{4000, "0"}, {4000, "30"}, {8000, "-30"}}, 0, 2026, 12);
  entry(6, {{4000, "999"}, {8000, "-999"}}, 0, 2026, 13);
  for (rt::FileManager* f : {Access::GROOTBOEKJOURNAAL}) ASSERT_EQ(f->open(), rt::Severity::Benign);
  struct Case {
    std::size_t tab;
    const char *brought, *debit, *credit, *balance;
  };
  // Tab 0 is the year over periods 0 to 12: debit 1000 + 200 + 30 = 1230, credit 50, balance 1180,
  // with the 999 of period 13 left out. A month starts from all that precedes it in the year: tab
  // 3 brings forward 1000 + 200 = 1200 and ends at 1200 - 50 = 1150, which tab 12 brings forward
  // in turn.
  for (const Case& c : {Case{0, "0", "1230", "50", "1180"}, Case{1, "1000", "200", "0", "1200"},
                        Case{3, "1200", "0", "50", "1150"}, Case{12, "1150", "30", "0", "1180"}}) {
    SCOPED_TRACE(c.tab);
    const CardFigures f = account_card_figures(2026, 4000, card_periods(c.tab), false);
    EXPECT_EQ(f.brought_forward, dec(c.brought));
    EXPECT_EQ(f.debit, dec(c.debit));
    EXPECT_EQ(f.credit, dec(c.credit));
    EXPECT_EQ(f.balance, dec(c.balance));
  }
  Access::GROOTBOEKJOURNAAL->close();
  // A line of 0 is credit and shows blank; the foreign amount keeps the base amount's side.
  const CardAmounts zero = card_amounts(Decimal(0), Decimal(0), false);
  EXPECT_TRUE(zero.debit.is_zero() && zero.credit.is_zero());
  const CardAmounts shown = card_amounts(dec("-90"), dec("-100"), true);
  EXPECT_EQ(shown.credit, dec("100"));
  EXPECT_EQ(card_amounts(dec("-90"), dec("-100"), false).credit, dec("90"));
  expect_balanced();
}

TEST_P(LedgerLists, TheCardShowsAMonthWithItsBalanceBroughtForwardAndTheForeignView) {
  // The foreign amounts are chosen so that the two views cannot be mistaken for each other: after
  // both entries the account stands at 200 - 90 = 110 in base and at 100 - 100 = 0 in dollars.
  entry(6, {{1200, "200", 0, "100"}, {8000, "-200"}}, 0, 2026, 1);
  entry(6, {{1200, "-90", 0, "-100"}, {8000, "90"}}, 0, 2026, 3);
  entry(6, {{4000, "10"}, {8000, "-10"}}, 0, 2026, 3);
  auto card = run("BrowseGrootboekkaart", [] { BrowseGrootboekkaart("1200"); }, 0);
  Screen c = card.screen();
  EXPECT_EQ(c.caption(), "Grootboekkaart");
  EXPECT_EQ(strip(c.text("?SCH:NAAM")), "Bank dollars");
  EXPECT_EQ(c.text("?CurrentTab"), c.text("?CurrentTab"));
  EXPECT_EQ(c.rows("?Browse").size(), 2U) << "the year: periods 0 to 12";
  EXPECT_FALSE(c.hidden("?LOC:VREEMDEVALUTA"));
  c.choose_tab("?CurrentTab", "&Mrt");
  std::vector<std::vector<std::string>> rows = c.rows("?Browse");
  ASSERT_EQ(rows.size(), 1U);
  // Column 6 is the credit side and shows the -90 without its sign. The balance brought forward is
  // the 200 of January, and the balance is 200 - 90 = 110.
  EXPECT_EQ(strip(rows[0][6]), "90,00");
  EXPECT_EQ(strip(c.text("?LOC:SALDOVORIG")), "200,00");
  EXPECT_EQ(strip(c.text("?LOC:SALDO")), "110,00");
  c.check("?LOC:VREEMDEVALUTA", true);
  rows = c.rows("?Browse");
  EXPECT_EQ(strip(rows[0][6]), "100,00");
  // The balance brought forward in the same currency as the lines shown.
  EXPECT_EQ(strip(c.text("?LOC:SALDOVORIG")), "100,00");
  EXPECT_EQ(strip(c.text("?LOC:SALDO")), "0,00");
  // Another account keeps the month tab; without a currency the box goes.
  c.type("?LOC:REKENING", "4000");
  EXPECT_TRUE(c.hidden("?LOC:VREEMDEVALUTA"));
  rows = c.rows("?Browse");
  ASSERT_EQ(rows.size(), 1U);
  // Column 5 is the debit side. The box for the foreign view was still ticked when the account
  // changed, so seeing 10,00 here also shows that the card went back to base amounts.
  EXPECT_EQ(strip(rows[0][5]), "10,00");
  c.press("?Sluiten");
  card.result();
}

TEST_P(LedgerLists, TheAccountsWindowShowsTheSelectedAccountsCardKeepingYearTabAndView) {
  entry(6, {{1200, "200", 0, "100"}, {8000, "-200"}}, 0, 2026, 1);
  entry(6, {{1200, "-90", 0, "-100"}, {8000, "90"}}, 0, 2026, 3);
  entry(6, {{4000, "25"}, {8000, "-25"}}, 0, 2026, 2);
  entry(6, {{4000, "10"}, {8000, "-10"}}, 0, 2026, 3);
  entry(6, {{4000, "7"}, {8000, "-7"}}, 0, 2025, 3);
  // Returns the first row with the number anywhere in one of its cells, or -1. It is a search
  // within the text, so it suits numbers such as 1200 that occur nowhere else in the rows.
  const auto row_of = [](Screen& a, const char* number) {
    const std::vector<std::vector<std::string>> rows = a.rows("?Browse");
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (const std::string& cell : rows[i])
        if (strip(cell).find(number) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  auto accounts = run("BrowseGrootboekkaartMulti", [] { BrowseGrootboekkaartMulti(); }, 0);
  Screen a = accounts.screen();
  EXPECT_EQ(a.caption(), "Grootboekkaart");
  const int dollars = row_of(a, "1200"), costs = row_of(a, "4000");
  ASSERT_GE(dollars, 0);
  ASSERT_GE(costs, 0);
  a.select_row("?Browse", dollars);
  EXPECT_EQ(a.rows("?Browse2").size(), 2U) << "the year: periods 0 to 12";
  a.choose_tab("?CurrentTab2", "&2026");  // "Jaar" shows the year
  EXPECT_FALSE(a.hidden("?LOC:VREEMDEVALUTA"));
  a.choose_tab("?CurrentTab2", "&Mrt");
  ASSERT_EQ(a.rows("?Browse2").size(), 1U);
  EXPECT_EQ(strip(a.text("?LOC:SALDOVORIG")), "200,00");
  a.check("?LOC:VREEMDEVALUTA", true);
  EXPECT_EQ(strip(a.rows("?Browse2")[0][6]), "100,00");
  EXPECT_EQ(strip(a.text("?LOC:SALDOVORIG")), "100,00");
  // Moving to another account keeps the month; without a currency the foreign view ends.
  a.select_row("?Browse", costs);
  std::vector<std::vector<std::string>> rows = a.rows("?Browse2");
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(strip(rows[0][5]), "10,00");
  EXPECT_TRUE(a.hidden("?LOC:VREEMDEVALUTA"));
  // The lines of 4000 in 2026 are 25 in February and 10 in March. On the March tab 25 is brought
  // forward, and the balance is 25 + 10 = 35.
  EXPECT_EQ(strip(a.text("?LOC:SALDOVORIG")), "25,00");
  EXPECT_EQ(strip(a.text("?LOC:SALDO")), "35,00");
  EXPECT_TRUE(a.enabled("?Wijzigen2"));
  // Another year is read for the same account; the accounts' own order is not touched by the card's tabs.
  a.type("?LOC:BOEKJAAR", "2025");
  // The March tab is still chosen, and only the entry of 7 lies in March 2025. The row number of
  // 4000 is then compared with the one found at the start, to show that the upper list kept its
  // order.
  rows = a.rows("?Browse2");
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(strip(rows[0][5]), "7,00");
  EXPECT_EQ(row_of(a, "4000"), costs);
  a.press("?Sluiten");
  accounts.result();
  expect_balanced();
}

TEST_P(LedgerLists, TheAccountsWindowHidesExpiredAccountsAndFollowsTheRights) {
  entry(6, {{4000, "10"}, {8000, "-10"}}, 0, 2026, 3);
  change_account(8000, [] { SCH.VERVALLEN = 1; });
  // A 1 takes a right away. Index 2 turns off adding, changing and deleting accounts but not
  // printing, and index 101 keeps the user from opening the entries behind the card's lines.
  GLO::USERBEVOEGDHEID[2] = 1;
  GLO::USERBEVOEGDHEID[101] = 1;
  auto accounts = run("BrowseGrootboekkaartMulti", [] { BrowseGrootboekkaartMulti(); }, 0);
  Screen a = accounts.screen();
  const auto listed = [&a](const char* number) {
    for (const std::vector<std::string>& row : a.rows("?Browse"))
      for (const std::string& cell : row)
        if (strip(cell).find(number) != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(listed("8000"));
  a.check("?ToonVervallen", true);
  EXPECT_TRUE(listed("8000"));
  for (const char* button : {"?Toevoegen", "?Wijzigen", "?Verwijderen"}) EXPECT_FALSE(a.enabled(button)) << button;
  EXPECT_TRUE(a.enabled("?Afdrukken"));
  // The card shows the lines, but opens no entry without right 101.
  std::vector<std::vector<std::string>> rows = a.rows("?Browse");
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (strip(rows[i][1]).find("4000") != std::string::npos) a.select_row("?Browse", static_cast<int>(i));
  EXPECT_EQ(a.rows("?Browse2").size(), 1U);
  EXPECT_FALSE(a.enabled("?Wijzigen2"));
  EXPECT_FALSE(a.enabled("?Raadplegen2"));
  a.press("?Sluiten");
  accounts.result();
  // The rights are globals that outlive the window, so they are put back; otherwise tests that run
  // later would find their buttons disabled.
  GLO::USERBEVOEGDHEID[2] = 0;
  GLO::USERBEVOEGDHEID[101] = 0;
}

TEST_P(LedgerLists, TheCostCentreCardCountsEveryPeriodOfItsYearOnly) {
  insert(Access::KOSTENPLAATS, [] {
    KST.NUMMER = 7;
    KST.NAAM = "Stal";
  });
  entry(6, {{4000, "100", 0, "0", 7}, {8000, "-100"}}, 0, 2026, 0);
  entry(6, {{8000, "-250", 0, "0", 7}, {4000, "250"}}, 0, 2026, 13);
  entry(6, {{4000, "999", 0, "0", 7}, {8000, "-999"}}, 0, 2025, 5);
  ASSERT_EQ(Access::GROOTBOEKJOURNAAL->open(), rt::Severity::Benign);
  // Both 2026 lines count, the 100 of period 0 and the 250 of period 13, which the account card
  // leaves out of its year. The 999 belongs to 2025. Only lines that carry the cost centre are
  // added, not the lines opposite them.
  const std::optional<ovlogic::CardTotals> t = ovlogic::cost_centre_card_totals(7, 2026);
  Access::GROOTBOEKJOURNAAL->close();
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->debit, dec("100"));
  EXPECT_EQ(t->credit, dec("250"));
  // The list is run directly, so the files it reads are opened in the preparation.
  auto card = run("BrowseGrootboekKostenplaats",
                  [] { ovlogic::run_list(cost_centre_card_list(7), Ovledger::settings()); }, 0, [] {
                    for (rt::FileManager* f : {Access::GROOTBOEKJOURNAAL, Access::DAGBOEKJOURNAAL, Access::DAGBOEK,
                                               Access::SCHEMA, Access::KOSTENPLAATS})
                      f->open();
                  });
  Screen c = card.screen();
  EXPECT_EQ(c.caption(), "Kostenplaats");
  EXPECT_EQ(strip(c.text("?KST:NAAM")), "Stal");
  const std::vector<std::vector<std::string>> rows = c.rows("?Browse");
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(strip(rows[1][6]), "250,00");
  EXPECT_EQ(strip(rows[1][8]), "Omzet");
  // 100 debit less 250 credit gives -150: more credit than debit shows as a negative balance.
  EXPECT_EQ(strip(c.text("?LOC:SALDO")), "-150,00");
  c.type("?LOC:BOEKJAAR", "2025");
  EXPECT_EQ(c.rows("?Browse").size(), 1U);
  c.press("?Sluiten");
  card.result();
}

INSTANTIATE_TEST_SUITE_P(Stores, LedgerLists, ::testing::Values("sqlite", "postgres"));

using LedgerListScreens = ovcodes::testing::ScreensOn<LedgerListsWorld>;

// Opens each window in turn on the local store and saves a picture of it after settle(), so that
// the screen is at rest. It checks that the windows open and can be captured; the figures are
// covered by the tests above.
TEST_F(LedgerListScreens, JournalListQuickBookingCopyAndCard) {
  const std::int32_t source = entry(1, {{4000, "100"}, {1500, "21"}}, 2001, 2026, 3, 1234);
  entry(1, {{4000, "40"}}, 2001, 2026, 3, 1235);
  {
    auto list = journal_list(1);
    Screen l = list.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(l.ref().id(), "ovledger_journaalposten.png"));
    l.press("?Sluiten");
    list.result();
  }
  {
    auto form = quick_booking();
    Screen f = form.screen();
    f.type("?DBJ:RELATIE", "2001");
    settle();
    EXPECT_TRUE(app_->save_screenshot(f.ref().id(), "ovledger_snelboeken.png"));
    f.press("?Annuleren");
    form.result();
  }
  {
    auto form = run("CopyDagboekjournaal", [source] { CopyDagboekjournaal(source); }, 0);
    Screen f = form.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(f.ref().id(), "ovledger_kopieren.png"));
    f.press("?Annuleren");
    form.result();
  }
  {
    auto card = run("BrowseGrootboekkaart", [] { BrowseGrootboekkaart("4000"); }, 0);
    Screen c = card.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(c.ref().id(), "ovledger_grootboekkaart.png"));
    c.press("?Sluiten");
    card.result();
  }
  {
    auto accounts = run("BrowseGrootboekkaartMulti", [] { BrowseGrootboekkaartMulti(); }, 0);
    Screen a = accounts.screen();
    // The cost account, whose lines the card beside it shows.
    const std::vector<std::vector<std::string>> rows = a.rows("?Browse");
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (strip(rows[i][1]).find("4000") != std::string::npos) a.select_row("?Browse", static_cast<int>(i));
    EXPECT_FALSE(a.rows("?Browse2").empty());
    settle();
    EXPECT_TRUE(app_->save_screenshot(a.ref().id(), "ovledger_grootboekkaart_multi.png"));
    a.press("?Sluiten");
    accounts.result();
  }
  {
    insert(Access::KOSTENPLAATS, [] {
      KST.NUMMER = 7;
      KST.NAAM = "Stal";
    });
    // This entry adds a line to 4000, so it is made last, after the pictures of the account cards
    // have been taken, and does not show in them.
    entry(6, {{4000, "100", 0, "0", 7}, {8000, "-100"}}, 0, 2026, 3);
    auto card = run("BrowseGrootboekKostenplaats",
                    [] { ovlogic::run_list(cost_centre_card_list(7), Ovledger::settings()); }, 0, [] {
                      for (rt::FileManager* f : {Access::GROOTBOEKJOURNAAL, Access::DAGBOEKJOURNAAL, Access::DAGBOEK,
                                                 Access::SCHEMA, Access::KOSTENPLAATS})
                        f->open();
                    });
    Screen c = card.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(c.ref().id(), "ovledger_kostenplaatskaart.png"));
    c.press("?Sluiten");
    card.result();
  }
}

}  // namespace ledger_lists_test
}  // namespace ovledger::testing
