// The reminder run without its window, on both stores: the levels of a run and what each
// debtor gets sent, in order; the payment request's limit, currency and total; the address a
// mail goes to; the debtors a work table lists; the settings read back; every write of one
// debtor failed in turn (nothing of it kept, it is named, the others done); the work table built
// on a worker of its own, also when the window closes while it is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/procedures.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/receivables/dunning.h"
#include "ovledger/receivables/reminder_history.h"
#include "ovledger/receivables/reminder_run.h"
#include "ovlogic/windows.h"
#include "runtime/ui/driver.h"
#include "tests/wait.h"
#include "ovlogic/open_items.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/core/thread.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"

namespace ovledger::testing {
namespace {

namespace rv = ovledger::receivables;
using rt::Decimal;

rt::DateNum day(int month, int d) { return rt::make_date(2026, month, d); }
const rt::DateNum reference = day(6, 15);

// Records every document and message of a run, in order.
class Recorder : public rv::DunningDocuments {
public:
  std::vector<std::string> calls;

  bool invoice_copy(std::int32_t invoice, std::uint8_t layout) override {
    calls.push_back("factuur " + std::to_string(invoice) + " lay-out " + std::to_string(layout));
    return true;
  }
  ovprint::DocumentOutcome letter(const rv::LetterCall& c) override {
    std::string line = "aanmaning " + std::to_string(c.level) + " lay-out " + std::to_string(c.layout);
    if (c.copy) line += " kopie";
    if (!c.archive.empty()) line += " archief";
    if (!c.address.empty() || c.layout >= 50) line += " aan '" + c.address + "'" + (c.attach_invoices ? " met facturen" : "");
    calls.push_back(line);
    return fail_letters ? ovprint::DocumentOutcome::Failed : ovprint::DocumentOutcome::Printed;
  }
  void tell(const rt::Message& m) override { calls.push_back("melding " + m.title); }
  bool statement(const rv::StatementCall& c) override {
    calls.push_back("overzicht " + std::to_string(c.relation) + " lay-out " + std::to_string(c.layout) + " '" + c.target +
                    "'" + (c.payment_request ? " betaalverzoek" : "") + (c.overdue_only ? " vervallen" : "") +
                    (c.disputed ? " dispuut" : ""));
    return c.target == "ARCHIEF" || !cancelled.contains(c.relation);
  }
  bool fail_letters = false;
  std::set<std::int32_t> cancelled;
};

// Debtors, each with the open items the case gives it, in a work table of the test's own.
class Dunning : public JournalWorld, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    if (!start_ledger(std::string(GetParam()) == "postgres")) return;
    GLO::ADMINVALUTA = "EUR";
    GLO::USER = "JAN";
    GLO::TIKKIEACTIEF = 1;
    GLO::TIKKIEMAXAMOUNT = 100;
    // The follow-up activity's user and kind.
    put(Access::USERS, [] { USR.CODE = "JAN"; });
    put(Access::ACTIVITEITSOORT, [] {
      ASR.NUMMER = 2;
      ASR.OMSCHRIJVING = "Nabellen";
    });
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      if (name != "TIKKIEBETAALVERZOEK") return {};
      return [this](const std::vector<std::string>& a) {
        // The reminder is in the buffer while its request is asked.
        recorder_.calls.push_back("betaalverzoek " + a.at(2) + " " + a.at(4) + " voor " + std::to_string(AAN.ID.value()));
        return rt::ui::Result::of_text("TOKEN");
      };
    });
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    GLO::TIKKIEACTIEF = 0;
    GLO::TIKKIEMAXAMOUNT = 0;
    if (!name_.empty()) {
      ovlogic::OpenItemsFile file(name_);
      file.remove();
    }
    JournalWorld::TearDown();
  }

  struct Debtor {
    std::int32_t number;
    bool by_mail = false, payment_request = false;
    std::int32_t contact = 0;
    const char* mail = "";
    int invoice_layout = 0;
  };
  void debtor(const Debtor& d) {
    put(Access::RELATIE, [&] {
      REL.NUMMER = d.number;
      REL.SOORT = "D";
      REL.NAAM = "Debiteur " + std::to_string(d.number);
      REL.EMAILAANMANING = d.by_mail ? 1 : 0;
      REL.BETAALVERZOEKAANMANING = d.payment_request ? 1 : 0;
      REL.CONTACTAANMANING = d.contact;
      REL.EMAIL = d.mail;
      REL.LAYOUTFACTUUR = d.invoice_layout;
    });
  }
  struct Item {
    std::int32_t relation, invoice;
    const char* balance;
    int reminded = 0;  // levels already sent
    const char* foreign = "0";
    bool disputed = false;
  };
  // The work table of these items.
  rv::WorkTable table(const std::vector<Item>& items, std::int32_t one_time = 0) {
    name_ = "\\001\\OPPDUN";
    {
      ovlogic::OpenItemsFile file(name_);
      for (const Item& i : items) {
        OPP.clear();
        OPP.RELATIE = i.relation;
        OPP.ID = i.invoice * 10;
        OPP.FACTUUR = i.invoice;
        OPP.DATUM = day(3, 1);
        OPP.VERVALDATUM = day(3, 31);
        OPP.SALDO = *Decimal::parse(i.balance);
        OPP.SALDOVV = *Decimal::parse(i.foreign);
        for (int level = 1; level <= i.reminded; ++level) OPP.DATUMAANMANING[level] = day(4, level);
        EXPECT_TRUE(file.add(OPP));
        if (i.disputed)
          put(Access::MEMOSYSTEEM, [&] {
            MMS.CODE = "DVF";
            MMS.ID = i.invoice * 10;
          });
      }
    }
    return rv::read_work_table(name_, one_time);
  }

  static std::string due_text(rt::DateNum d) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", rt::day_of(d), rt::month_of(d), rt::year_of(d));
    return text;
  }
  // Debtors 1001 (printed) and 1002 (mailed to its own address), each with an invoice of 100 on 1 March.
  void ledger_of_two_debtors() {
    accounts({{1300, "Debiteuren"}, {8000, "Omzet"}});
    put(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "D";
      GRP.REKENING = 1300;
    });
    for (const std::int32_t number : {1001, 1002}) {
      debtor({.number = number, .by_mail = number == 1002, .mail = number == 1002 ? "info@akker.nl" : ""});
      for (int line = 1; line <= 2; ++line)
        put(Access::GROOTBOEKJOURNAAL, [&] {
          GBJ.ID = number;
          GBJ.REGEL = line;
          GBJ.BOEKJAAR = 2026;
          GBJ.DATUM = day(3, 1);
          GBJ.PERIODE = 3;
          GBJ.REKENING = line == 1 ? 1300 : 8000;
          GBJ.RELATIE = line == 1 ? number : 0;
          GBJ.FACTUUR = line == 1 ? number + 5000 : 0;
          GBJ.BEDRAG = Decimal(line == 1 ? 100 : -100);
        });
    }
  }

  // The stored reminders as "relation:level:due:invoice=balance,...", in number order.
  static std::vector<std::string> stored() {
    std::map<std::int32_t, std::string> out;
    rt::FileManager& heads = *Access::AANMANING;
    rt::FileManager& rows = *Access::AANMANINGFACTUUR;
    EXPECT_EQ(heads.open(), rt::Severity::Benign);
    EXPECT_EQ(rows.open(), rt::Severity::Benign);
    heads.set(&AAN.IDKey);
    while (heads.try_next() == rt::data::Status::Ok)
      out[static_cast<std::int32_t>(AAN.ID.value())] = std::to_string(AAN.RELATIE.value()) + ":" +
                                                      std::to_string(AAN.NUMMER.value()) + ":" +
                                                      due_text(static_cast<rt::DateNum>(AAN.VERVALDATUM));
    rows.set(&AAF.IDKey);
    while (rows.try_next() == rt::data::Status::Ok) {
      std::string& r = out[static_cast<std::int32_t>(AAF.ID.value())];
      r += (r.find('=') == std::string::npos ? ":" : ",") + std::to_string(AAF.FACTUUR.value()) + "=" +
           AAF.SALDO.value().to_string();
    }
    heads.close();
    rows.close();
    std::vector<std::string> lines;
    for (const auto& [id, line] : out) lines.push_back(line);
    return lines;
  }
  static int activities() {
    int n = 0;
    rt::FileManager& f = *Access::ACTIVITEIT;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    f.set(&ACT.NummerKey);
    while (f.try_next() == rt::data::Status::Ok) ++n;
    f.close();
    return n;
  }

  static rv::DunningSettings settings() {
    rv::DunningSettings s;
    for (int level = 1; level <= 4; ++level) {
      s.levels[static_cast<std::size_t>(level - 1)] = {.term = 7 * level,
                                                       .print_layout = static_cast<std::uint8_t>(level),
                                                       .mail_layout = static_cast<std::uint8_t>(50 + level)};
    }
    s.follow_up = {.on = false, .kind = 2, .marker = 3, .subject = "Nabellen", .date = day(6, 16)};
    return s;
  }

  Recorder recorder_;
  std::string name_;
};

TEST_P(Dunning, EachCaseOfARunStoresItsRemindersAndSendsItsDocumentsInOrder) {
  if (IsSkipped()) return;
  struct Case {
    const char* what;
    Debtor debtor;
    std::vector<Item> items;
    std::function<void(rv::DunningSettings&)> change;
    std::vector<std::string> reminders;  // relation:level:due:invoice=balance
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"levels 2 and 4 in one run, each with its own number, due date and layout",
       {.number = 1001},
       {{1001, 501, "10.00", 1}, {1001, 502, "20.00", 3}, {1001, 503, "5.00", 1}},
       {},
       {"1001:2:29-06-2026:501=10.00,503=5.00", "1001:4:13-07-2026:502=20.00"},
       {"aanmaning 2 lay-out 2", "aanmaning 4 lay-out 4"}},
      {"every item disputed or past level 4: nothing reminded, the follow-up made",
       {.number = 1002},
       {{1002, 601, "10.00", 0, "0", true}, {1002, 602, "10.00", 4}},
       [](rv::DunningSettings& s) { s.follow_up.on = true; },
       {},
       {}},
      {"the documents in their order: invoice copies, then per level letter, PDF, copy",
       {.number = 1003, .invoice_layout = 9},
       {{1003, 701, "10.00"}, {1003, 702, "12.00", 1}, {1003, 703, "-2.00"}},
       [](rv::DunningSettings& s) {
         s.pdf_copy = s.copy_letter = true;
         s.levels[0].invoice_copies = s.levels[1].invoice_copies = true;
       },
       {"1003:1:22-06-2026:701=10.00,703=-2.00", "1003:2:29-06-2026:702=12.00"},
       {"factuur 701 lay-out 9", "factuur 702 lay-out 9", "factuur 703 lay-out 9", "aanmaning 1 lay-out 1",
        "aanmaning 1 lay-out 1 archief", "aanmaning 1 lay-out 1 kopie", "aanmaning 2 lay-out 2",
        "aanmaning 2 lay-out 2 archief", "aanmaning 2 lay-out 2 kopie"}},
      {"a total at the limit asks a request, one unit over is refused; a copy letter on paper",
       {.number = 1004, .by_mail = true, .payment_request = true, .mail = "boekhouding@akker.nl"},
       {{1004, 801, "100.00"}, {1004, 802, "101.00", 1}},
       [](rv::DunningSettings& s) {
         s.copy_letter = true;
         s.levels[0].invoice_copies = true;
       },
       {"1004:1:22-06-2026:801=100.00", "1004:2:29-06-2026:802=101.00"},
       {"betaalverzoek Kenmerk 1004/5-1 100.00 voor 5", "aanmaning 1 lay-out 51 aan 'boekhouding@akker.nl' met facturen",
        "aanmaning 1 lay-out 1 kopie", "melding Overschrijding limiet", "aanmaning 2 lay-out 52 aan 'boekhouding@akker.nl'",
        "aanmaning 2 lay-out 2 kopie"}},
      {"a foreign item blocks its own level's request only; a total of 0 asks none",
       {.number = 1005, .by_mail = true, .payment_request = true, .mail = "info@veld.nl"},
       {{1005, 901, "30.00", 0, "33.00"}, {1005, 902, "40.00", 1}, {1005, 903, "25.00", 2}, {1005, 904, "-25.00", 2}},
       {},
       {"1005:1:22-06-2026:901=30.00", "1005:2:29-06-2026:902=40.00", "1005:3:06-07-2026:903=25.00,904=-25.00"},
       {"melding Vreemde valuta", "aanmaning 1 lay-out 51 aan 'info@veld.nl'", "betaalverzoek Kenmerk 1005/8-2 40.00 voor 8",
        "aanmaning 2 lay-out 52 aan 'info@veld.nl'", "aanmaning 3 lay-out 53 aan 'info@veld.nl'"}},
      {"by mail without any address: the mail form with no address, no request when switched off",
       {.number = 1006, .by_mail = true},
       {{1006, 950, "10.00"}},
       [](rv::DunningSettings& s) { s.levels[0].term = 14; },
       {"1006:1:29-06-2026:950=10.00"},
       {"aanmaning 1 lay-out 51 aan ''"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder_.calls.clear();
    debtor(c.debtor);
    rv::DunningSettings s = settings();
    if (c.change) c.change(s);
    const rv::WorkTable work = table(c.items);
    const int before = activities();
    const std::vector<std::string> earlier = stored();
    const auto outcomes = rv::run_reminders({c.debtor.number}, work, reference, s, recorder_);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].stored) << outcomes[0].failure;
    std::vector<std::string> added = stored();
    added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(earlier.size()));
    EXPECT_EQ(added, c.reminders);
    EXPECT_EQ(recorder_.calls, c.calls);
    EXPECT_EQ(activities() - before, s.follow_up.on ? 1 : 0);
    EXPECT_TRUE(rv::closing_lines(outcomes).empty());
    ovlogic::OpenItemsFile(name_).remove();
  }
}

// A letter that does not go out is named with its debtor and level; the reminder stays stored,
// for a reprint from the history.
TEST_P(Dunning, ALetterThatFailsIsNamedAndItsReminderKept) {
  if (IsSkipped()) return;
  debtor({.number = 1010});
  recorder_.fail_letters = true;
  const auto outcomes = rv::run_reminders({1010}, table({{1010, 100, "10.00", 1}}), reference, settings(), recorder_);
  EXPECT_EQ(rv::closing_lines(outcomes), std::vector<std::string>{"1010 Debiteur 1010: aanmaning 2 (brief): mislukt"});
  EXPECT_EQ(stored(), std::vector<std::string>{"1010:2:29-06-2026:100=10.00"});
}

// The statement run: a mailed statement asks its payment request, a printed one never; the
// archive copy comes whatever became of the print; a cancelled statement leaves its debtor
// undone, without a follow-up.
TEST_P(Dunning, TheStatementRunSendsOneStatementPerDebtorAndDoesThoseProduced) {
  if (IsSkipped()) return;
  debtor({.number = 1001, .invoice_layout = 0});
  debtor({.number = 1002, .by_mail = true, .payment_request = true, .mail = "info@akker.nl"});
  debtor({.number = 1003});
  recorder_.cancelled = {1003};
  rv::StatementSettings s{.print_layout = 4, .mail_layout = 5, .overdue_only = true, .disputed = false, .archive = true,
                          .follow_up = {.on = true, .kind = 2, .marker = 0, .subject = "Bellen", .date = day(6, 16)}};
  const std::vector<std::int32_t> done = rv::run_statements({1001, 1002, 1003}, reference, s, recorder_);
  EXPECT_EQ(done, (std::vector<std::int32_t>{1001, 1002}));
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"overzicht 1001 lay-out 4 '' vervallen",
                                                       "overzicht 1001 lay-out 4 'ARCHIEF' vervallen",
                                                       "overzicht 1002 lay-out 5 'info@akker.nl' betaalverzoek vervallen",
                                                       "overzicht 1003 lay-out 4 '' vervallen",
                                                       "overzicht 1003 lay-out 4 'ARCHIEF' vervallen"}));
  EXPECT_EQ(activities(), 2);
  // Without payment requests for the administration, none is asked.
  GLO::TIKKIEACTIEF = 0;
  recorder_.calls.clear();
  rv::run_statements({1002}, reference, s, recorder_);
  EXPECT_EQ(recorder_.calls, std::vector<std::string>{"overzicht 1002 lay-out 5 'info@akker.nl' vervallen"});
  rv::store_statement_settings(s);
  const rv::StatementSettings back = rv::read_statement_settings();
  EXPECT_EQ(back.print_layout, 4);
  EXPECT_EQ(back.mail_layout, 5);
  EXPECT_TRUE(back.overdue_only && back.archive && back.follow_up.on);
  EXPECT_FALSE(back.disputed);
  EXPECT_EQ(back.follow_up.subject, "Bellen");
}

// What the window lists and where a mail goes.
TEST_P(Dunning, TheWorkTableListsItsDebtorsAndTheAddressFollowsTheContacts) {
  if (IsSkipped()) return;
  const rv::WorkTable work = table({{1002, 2, "1.00"}, {1001, 3, "1.00"}, {999, 4, "1.00"}, {1002, 1, "1.00"}}, 999);
  EXPECT_TRUE(work.read);
  EXPECT_EQ(work.debtors, (std::vector<std::int32_t>{1002, 1001}));
  EXPECT_EQ(work.items.at(1002).front().invoice, 1);
  EXPECT_FALSE(work.items.contains(999));

  put(Access::PERSOON, [] {
    PER.NUMMER = 7;
    PER.EMAIL = "debiteuren@akker.nl";
  });
  put(Access::PERSOON, [] { PER.NUMMER = 8; });
  struct Case {
    std::int32_t reminder_contact, invoice_contact;
    const char* own;
    const char* address;
  };
  const Case cases[] = {{7, 0, "info@akker.nl", "debiteuren@akker.nl"},
                        {8, 7, "info@akker.nl", "debiteuren@akker.nl"},  // a contact without mail gives none
                        {99, 0, "info@akker.nl", "info@akker.nl"},       // nor does one that is not there
                        {0, 0, "", ""}};
  std::int32_t number = 3000;
  for (const Case& c : cases) {
    ++number;
    put(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = "D";
      REL.CONTACTAANMANING = c.reminder_contact;
      REL.CONTACTFACTUUR = c.invoice_contact;
      REL.EMAIL = c.own;
    });
    EXPECT_EQ(rv::reminder_address(number), c.address) << number;
  }
}

TEST_P(Dunning, TheSettingsReadBackATermOf0As14) {
  if (IsSkipped()) return;
  rv::DunningSettings s = settings();
  s.levels[1].term = 0;
  s.levels[2].invoice_copies = true;
  s.copy_letter = true;
  s.follow_up.on = true;
  rv::store_dunning_settings(s);
  const rv::DunningSettings back = rv::read_dunning_settings();
  EXPECT_EQ(back.levels[0].term, 7);
  EXPECT_EQ(back.levels[1].term, 14);
  EXPECT_EQ(back.levels[3].print_layout, 4);
  EXPECT_EQ(back.levels[3].mail_layout, 54);
  EXPECT_TRUE(back.levels[2].invoice_copies);
  EXPECT_FALSE(back.levels[1].invoice_copies);
  EXPECT_TRUE(back.copy_letter);
  EXPECT_FALSE(back.pdf_copy);
  EXPECT_TRUE(back.follow_up.on);
  EXPECT_EQ(back.follow_up.subject, "Nabellen");
  EXPECT_EQ(back.follow_up.marker, 3);
  EXPECT_EQ(back.follow_up.date, rt::today() + 1);
}

// Each write of the first debtor fails in turn: nothing of it is stored, it is named, the second
// is done, and no reminder number is given twice.
TEST_P(Dunning, EachFailedWriteOfADebtorStoresNothingOfItAndTheRunGoesOn) {
  if (IsSkipped()) return;
  debtor({.number = 1001});
  debtor({.number = 1002});
  const rv::WorkTable work =
      table({{1001, 501, "10.00"}, {1001, 502, "20.00", 1}, {1001, 503, "30.00", 1}, {1002, 601, "40.00"}});
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
  int failures = 0;
  bool second_at_last = false;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 40);
    recorder_.calls.clear();
    failing->fail_at(n);
    const auto outcomes = rv::run_reminders({1001, 1002}, work, reference, settings(), recorder_);
    const bool hit = failing->failed();
    failing->fail_at(0);
    ASSERT_EQ(outcomes.size(), 2u);
    if (outcomes[0].stored) {
      second_at_last = outcomes[1].stored;
      break;
    }
    ++failures;
    EXPECT_TRUE(hit);
    const std::vector<std::string> lines = rv::closing_lines(outcomes);
    ASSERT_EQ(lines.size(), 1u) << n;
    EXPECT_TRUE(lines[0].starts_with("1001 Debiteur 1001: niets vastgelegd")) << lines[0];
    EXPECT_TRUE(outcomes[1].stored) << n;
    // Only the second debtor's letter went out.
    EXPECT_EQ(recorder_.calls, std::vector<std::string>{"aanmaning 1 lay-out 1"}) << n;
    for (const std::string& r : stored()) EXPECT_FALSE(r.starts_with("1001:")) << "write " << n << ": " << r;
  }
  // Two reminders, three invoice rows and the commit.
  EXPECT_GE(failures, 6);
  // Each reminder of the second debtor holds its own item only: no number of a debtor rolled
  // back was given to another with rows of the first still on it.
  const std::vector<std::string> all = stored();
  std::vector<std::string> expected(static_cast<std::size_t>(failures + (second_at_last ? 1 : 0)),
                                    "1002:1:22-06-2026:601=40.00");
  expected.push_back("1001:1:22-06-2026:501=10.00");
  expected.push_back("1001:2:29-06-2026:502=20.00,503=30.00");
  std::vector<std::string> sorted_all = all;
  std::sort(sorted_all.begin(), sorted_all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_all, expected);
}

// The work table on a worker of its own: two at once keep apart, and one closed at once waits
// for its worker before its table goes.
TEST_P(Dunning, TheWorkTableIsBuiltOnAWorkerOfItsOwn) {
  if (IsSkipped()) return;
  ledger_of_two_debtors();
  std::string closed_name;
  {
    // Closed while it may still be written.
    const rv::OpenItemsWorker closed("A", reference);
    closed_name = closed.table_name();
  }
  {
    // Its table went only after the worker was done with it: no row of it is left behind.
    ovlogic::OpenItemsFile left(closed_name);
    int rows = 0;
    EXPECT_TRUE(left.each([&rows](const OPENPOSTEN&) { ++rows; }));
    EXPECT_EQ(rows, 0);
    left.remove();
  }
  const rv::OpenItemsWorker first("A", reference);
  const rv::OpenItemsWorker second("D", reference);
  EXPECT_NE(first.table_name(), second.table_name());
  EXPECT_NE(first.table_name(), closed_name);
  ASSERT_TRUE(first.wait());
  ASSERT_TRUE(second.wait());
  EXPECT_TRUE(first.done());
  for (const rv::OpenItemsWorker* w : {&first, &second}) {
    const rv::WorkTable work = rv::read_work_table(w->table_name(), 1002);
    EXPECT_EQ(work.debtors, std::vector<std::int32_t>{1001});
    EXPECT_EQ(work.items.at(1001).at(0).invoice, 6001);
  }
}

// A worker held in its reading of the ledger and told to stop there reads no further (no
// documents, no reminders) and leaves no table behind; the window closed while its worker is
// held closes without waiting for a table, and leaves none behind either.
TEST_P(Dunning, AWorkerStoppedMidBuildLeavesOffAndLeavesNothingBehind) {
  if (IsSkipped()) return;
  ledger_of_two_debtors();
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
  // The worker's reads: held at its first of the ledger until let go; what it reads after.
  struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, let_go = false;
    std::vector<std::string> after;
  };
  auto hold = std::make_shared<Hold>();
  failing->watch_reads([hold](const rt::TableDef& def, const rt::data::ReadSpec&) {
    if (rt::thread_name(rt::thread_number()) != "PROCESSOPENPOSTEN") return;
    std::unique_lock lock(hold->mutex);
    if (hold->held) {
      hold->after.emplace_back(def.info.label);
      return;
    }
    if (def.info.label != "GROOTBOEKJOURNAAL") return;
    hold->held = true;
    hold->changed.notify_all();
    hold->changed.wait(lock, [&] { return hold->let_go; });
  });
  const auto wait_held = [&hold] {
    std::unique_lock lock(hold->mutex);
    return hold->changed.wait_for(lock, std::chrono::seconds(20), [&] { return hold->held; });
  };
  const auto let_go = [&hold] {
    const std::scoped_lock lock(hold->mutex);
    hold->let_go = true;
    hold->changed.notify_all();
  };
  const auto table_left = [&failing](const std::string& name) {
    return failing->real().connection().exists(OPENPOSTEN::definition(), name);
  };

  std::string name;
  {
    rv::OpenItemsWorker worker("A", reference);
    name = worker.table_name();
    ASSERT_TRUE(wait_held());
    worker.stop();
    let_go();
    ASSERT_TRUE(worker.wait(std::chrono::seconds(20)));
  }
  EXPECT_FALSE(table_left(name));
  {
    const std::scoped_lock lock(hold->mutex);
    // Past the ledger's first account nothing more was read: not its documents, nor the reminders.
    for (const std::string& table : hold->after) EXPECT_NE(table, "DAGBOEKJOURNAAL");
    EXPECT_TRUE(std::find(hold->after.begin(), hold->after.end(), "AANMANING") == hold->after.end());
    hold->held = hold->let_go = false;
    hold->after.clear();
  }

  auto run = driver_->start("ProcessAanmaningen", [] {
    ovlogic::run_list(rv::reminder_run_list(reference), Ovledger::settings());
    // The name the window gave its worker's table.
    return std::string(BST::OPENPOSTEN);
  });
  rt::ui::testing::Screen s = run.screen();
  ASSERT_TRUE(wait_held());
  EXPECT_TRUE(s.rows("?Browse").empty());
  EXPECT_FALSE(s.enabled("?Start"));
  // The worker is let go once the window is gone: the window ends while it still builds.
  std::thread releaser([&s, &let_go] {
    while (s.open()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    let_go();
  });
  s.close();
  releaser.join();
  name = run.result();
  ASSERT_FALSE(name.empty());
  EXPECT_FALSE(table_left(name));
  rt::data::set_store(rt::Storage::Local, store_);
  rt::data::set_store(rt::Storage::Server, store_);
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
}

// The window: empty while its worker builds the work table, then its debtors with their items;
// ticks by a click and by "Alles aan" / "Alles uit"; the settings kept as it closes.
TEST_P(Dunning, TheWindowWaitsForItsWorkTableThenListsItsDebtorsAndTheirItems) {
  if (IsSkipped()) return;
  ledger_of_two_debtors();
  auto run = driver_->start("ProcessAanmaningen", [] {
    ovlogic::run_list(rv::reminder_run_list(reference), Ovledger::settings());
    return 0;
  });
  rt::ui::testing::Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Aanmaningen | Peildatum 15-06-2026");
  ASSERT_TRUE(ovtest::eventually([&] { return s.rows("?Browse").size() == 2; }));
  const auto icons = [&s] {
    const rt::ui::ListData l = s.list("?Browse");
    std::string out;
    for (const rt::ui::ListRow& r : l.rows)
      for (int c : {0, 1}) {
        const int i = r.cells.at(static_cast<std::size_t>(c)).icon;
        out += (out.empty() ? "" : " ") + (i > 0 ? l.icons.at(static_cast<std::size_t>(i - 1)).substr(7) : std::string("-"));
      }
    return out;
  };
  EXPECT_EQ(icons(), "check_box_off.ico print.ico check_box_off.ico email_go.ico");
  s.select_row("?Browse", 1);
  ASSERT_EQ(s.rows("?Browse2").size(), 1u);
  EXPECT_EQ(trimmed(s.rows("?Browse2")[0][0]), "6002");
  EXPECT_TRUE(s.enabled("?Factuur"));
  // The item's invoice is in the ledger only: no sales invoice to show.
  s.press("?Factuur");
  rt::ui::testing::Screen told = run.screen();
  EXPECT_EQ(told.message().text, "Verkoopfactuur niet gevonden");
  told.answer(rt::MessageAnswer::Ok);
  s.click_cell("?Browse", 1, 0);
  EXPECT_EQ(icons(), "check_box_off.ico print.ico check_box.ico email_go.ico");
  s.press("?AllesAan");
  EXPECT_EQ(icons(), "check_box.ico print.ico check_box.ico email_go.ico");
  s.press("?AllesUit");
  EXPECT_EQ(icons(), "check_box_off.ico print.ico check_box_off.ico email_go.ico");
  s.check("?AanmaningKopieBrief", true);
  s.close();
  run.result();
  EXPECT_TRUE(rv::read_dunning_settings().copy_letter);
}

// The items' legend under their list; the follow-up's marker on its button from the opening
// (the blank bullet for none), enabled with the follow-up, a colour picked shown and kept.
TEST_P(Dunning, TheLegendStandsUnderTheItemsAndTheMarkerButtonShowsTheMarker) {
  if (IsSkipped()) return;
  ledger_of_two_debtors();
  const auto open = [this] {
    return driver_->start("ProcessAanmaningen", [] {
      ovlogic::run_list(rv::reminder_run_list(reference), Ovledger::settings());
      return 0;
    });
  };
  const struct {
    int stored;
    const char* shown;
  } cases[] = {{0, "~Icons\\bullet_blanc.ico"}, {5, "Icons\\boloranje.ico"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    rv::DunningSettings stored = rv::read_dunning_settings();
    stored.follow_up.marker = static_cast<std::uint8_t>(c.stored);
    rv::store_dunning_settings(stored);
    auto run = open();
    rt::ui::testing::Screen s = run.screen();
    EXPECT_EQ(s.control("?AanmaningMarker").icon, c.shown);
    EXPECT_FALSE(s.enabled("?AanmaningMarker"));
    // The legend's texts in the items' column, the state icons' order.
    std::string legend;
    const auto snapshot = s.snapshot();
    const rt::ui::ControlId row = snapshot->find("?Legenda1")->parent;
    for (const rt::ui::Control& control : snapshot->controls)
      if (control.parent == row && control.kind == rt::ui::ControlKind::Prompt) legend += control.text + ";";
    EXPECT_EQ(legend, "= dispuut;= aanmaning 1;= aanmaning 2;= aanmaning 3;= aanmaning 4;= uit traject;");
    EXPECT_EQ(snapshot->control(row)->parent, snapshot->find("?Browse2")->parent);
    s.close();
    run.result();
  }
  auto run = open();
  rt::ui::testing::Screen s = run.screen();
  s.check("?AanmaningOpvolging", true);
  ASSERT_TRUE(s.enabled("?AanmaningMarker"));
  s.press("?AanmaningMarker");
  rt::ui::testing::Screen picker = run.screen();
  EXPECT_EQ(picker.caption(), "Kies een kleur");
  picker.select_row("?Kleuren", 3);
  picker.press("?Kiezen");
  EXPECT_EQ(s.control("?AanmaningMarker").icon, "Icons\\bolgroen.ico");
  s.press("?AanmaningMarker");
  picker = run.screen();
  picker.select_row("?Kleuren", 0);
  picker.press("?Kiezen");
  EXPECT_EQ(s.control("?AanmaningMarker").icon, "~Icons\\bullet_blanc.ico");
  s.press("?AanmaningMarker");
  picker = run.screen();
  picker.select_row("?Kleuren", 2);
  picker.press("?Kiezen");
  s.close();
  run.result();
  EXPECT_EQ(rv::read_dunning_settings().follow_up.marker, 2);
}

// The history: every reminder with its reference, the tab of one debtor taking the highlighted
// reminder's; an empty history prints nothing.
TEST_P(Dunning, TheHistoryListsTheRemindersAllOrOfTheHighlightedDebtor) {
  if (IsSkipped()) return;
  const auto open = [this] {
    return driver_->start("BrowseAanmaningen", [] {
      ovlogic::run_list(rv::reminder_history_list(), Ovledger::settings());
      return 0;
    });
  };
  {
    auto run = open();
    rt::ui::testing::Screen s = run.screen();
    EXPECT_TRUE(s.rows("?Browse").empty());
    EXPECT_FALSE(s.enabled("?AanmaningAfdrukken"));
    s.close();
    run.result();
  }
  debtor({.number = 1001});
  debtor({.number = 1002});
  for (const auto& [id, relation, level] : {std::tuple{1, 1001, 1}, std::tuple{2, 1002, 1}, std::tuple{3, 1001, 2}})
    put(Access::AANMANING, [&] {
      AAN.ID = id;
      AAN.RELATIE = relation;
      AAN.NUMMER = level;
      AAN.DATUM = day(5, id);
      AAN.VERVALDATUM = day(5, id + 14);
    });
  auto run = open();
  rt::ui::testing::Screen s = run.screen();
  const auto references = [&s] {
    std::vector<std::string> out;
    for (const auto& row : s.rows("?Browse")) out.push_back(trimmed(row.at(0)) + " " + trimmed(row.at(2)));
    return out;
  };
  EXPECT_EQ(references(), (std::vector<std::string>{"1001-1-1 Debiteur 1001", "1002-2-1 Debiteur 1002", "1001-3-2 Debiteur 1001"}));
  EXPECT_TRUE(s.enabled("?AanmaningAfdrukken"));
  s.select_row("?Browse", 2);
  s.choose_tab("?CurrentTab", "Debiteur");
  EXPECT_EQ(references(), (std::vector<std::string>{"1001-1-1 Debiteur 1001", "1001-3-2 Debiteur 1001"}));
  s.choose_tab("?CurrentTab", "Algemeen");
  EXPECT_EQ(references().size(), 3u);
  s.close();
  run.result();
}

// The statement run's window: the same debtors over its own work table, its options kept when
// it closes.
TEST_P(Dunning, TheStatementWindowListsTheDebtorsOfItsOwnWorkTable) {
  if (IsSkipped()) return;
  ledger_of_two_debtors();
  auto run = driver_->start("ProcessRekeningoverzichten", [] {
    ovlogic::run_list(rv::statement_run_list(reference), Ovledger::settings());
    return 0;
  });
  rt::ui::testing::Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Rekeningoverzicht | Peildatum 15-06-2026");
  ASSERT_TRUE(ovtest::eventually([&] { return s.rows("?Browse").size() == 2; }));
  s.select_row("?Browse", 0);
  ASSERT_EQ(s.rows("?Browse2").size(), 1u);
  EXPECT_EQ(trimmed(s.rows("?Browse2")[0][0]), "6001");
  EXPECT_NE(s.text("?Adres").find("Debiteur 1001"), std::string::npos) << s.text("?Adres");
  EXPECT_EQ(s.text("?Adres").find("E-mail: "), std::string::npos);
  s.select_row("?Browse", 1);
  EXPECT_NE(s.text("?Adres").find("Debiteur 1002"), std::string::npos) << s.text("?Adres");
  // The debtor's own address, once: the label names it, and the mail goes there.
  const std::string address = s.text("?Adres");
  EXPECT_NE(address.find("E-mail: info@akker.nl"), std::string::npos) << address;
  EXPECT_EQ(address.find("E-mail: ", address.find("E-mail: ") + 1), std::string::npos) << address;
  EXPECT_FALSE(s.enabled("?OverzichtOnderwerp"));
  s.check("?OverzichtOpvolging", true);
  EXPECT_TRUE(s.enabled("?OverzichtOnderwerp"));
  s.check("?OverzichtVervallen", true);
  s.close();
  run.result();
  const rv::StatementSettings back = rv::read_statement_settings();
  EXPECT_TRUE(back.overdue_only);
  EXPECT_TRUE(back.follow_up.on);
}

// Two statement runs at once, at two dates: each lists the debtors and items of its own work
// table, which outlives the other's, and each removes its own as it closes.
TEST_P(Dunning, TwoStatementRunsAtOnceKeepTheirWorkTablesApart) {
  if (IsSkipped()) return;
  ledger_of_two_debtors();
  // A second invoice of 1001 in May: at mid-April it is not there yet.
  for (int line = 1; line <= 2; ++line)
    put(Access::GROOTBOEKJOURNAAL, [&] {
      GBJ.ID = 3001;
      GBJ.REGEL = line;
      GBJ.BOEKJAAR = 2026;
      GBJ.DATUM = day(5, 5);
      GBJ.PERIODE = 5;
      GBJ.REKENING = line == 1 ? 1300 : 8000;
      GBJ.RELATIE = line == 1 ? 1001 : 0;
      GBJ.FACTUUR = line == 1 ? 7001 : 0;
      GBJ.BEDRAG = Decimal(line == 1 ? 50 : -50);
    });
  const auto open = [this](rt::DateNum date) {
    return driver_->start("ProcessRekeningoverzichten", [date] {
      ovlogic::run_list(rv::statement_run_list(date), Ovledger::settings());
      return std::string(BST::OPENPOSTEN);
    });
  };
  const auto items = [](const rt::ui::testing::Screen& s) {
    std::vector<std::string> out;
    for (const auto& row : s.rows("?Browse2")) out.push_back(trimmed(row.at(0)));
    return out;
  };
  const auto table_left = [](const std::string& name) {
    return rt::data::store(rt::Storage::Server)->connection().exists(OPENPOSTEN::definition(), name);
  };
  auto april = open(day(4, 15));
  auto june = open(reference);
  rt::ui::testing::Screen a = april.screen(), j = june.screen();
  EXPECT_EQ(a.caption(), "Rekeningoverzicht | Peildatum 15-04-2026");
  EXPECT_EQ(j.caption(), "Rekeningoverzicht | Peildatum 15-06-2026");
  ASSERT_TRUE(ovtest::eventually([&] { return a.rows("?Browse").size() == 2 && j.rows("?Browse").size() == 2; }));
  a.select_row("?Browse", 0);
  j.select_row("?Browse", 0);
  EXPECT_EQ(items(a), std::vector<std::string>{"6001"});
  EXPECT_EQ(items(j), (std::vector<std::string>{"6001", "7001"}));
  a.close();
  const std::string april_table = april.result();
  EXPECT_FALSE(table_left(april_table));
  // The June run reads its own table still, the April one gone.
  j.select_row("?Browse", 1);
  EXPECT_EQ(items(j), std::vector<std::string>{"6002"});
  j.select_row("?Browse", 0);
  EXPECT_EQ(items(j), (std::vector<std::string>{"6001", "7001"}));
  j.close();
  const std::string june_table = june.result();
  EXPECT_NE(april_table, june_table);
  EXPECT_FALSE(table_left(june_table));
}

// A statement run cancelled at its reference date opens no window and builds no work table,
// and answers that it was cancelled; one cancelled at its question sends nothing and plans
// nothing, its debtors still listed and ticked.
TEST_P(Dunning, ACancelledStatementRunLeavesNothingAndSaysSo) {
  if (IsSkipped()) return;
  ledger_of_two_debtors();
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  rt::data::set_store(rt::Storage::Local, failing);
  rt::data::set_store(rt::Storage::Server, failing);
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
  std::atomic<int> ledger_reads = 0;
  failing->watch_reads([&ledger_reads](const rt::TableDef& def, const rt::data::ReadSpec&) {
    if (def.info.label == "GROOTBOEKJOURNAAL") ++ledger_reads;
  });
  {
    auto run = driver_->start("ProcessRekeningoverzichten", [] {
      ProcessRekeningoverzichten();
      return static_cast<int>(GLOBALRESPONSE);
    });
    rt::ui::testing::Screen date = run.screen();
    EXPECT_EQ(date.caption(), "Peildatum");
    date.press("?Annuleren");
    EXPECT_EQ(run.result(), static_cast<int>(rt::ui::Response::Cancelled));
    EXPECT_EQ(ledger_reads.load(), 0);
  }
  failing->watch_reads(nullptr);
  rv::StatementSettings kept = rv::read_statement_settings();
  kept.follow_up.on = true;
  kept.follow_up.kind = 2;
  rv::store_statement_settings(kept);
  auto run = driver_->start("ProcessRekeningoverzichten", [] {
    ovlogic::run_list(rv::statement_run_list(reference), Ovledger::settings());
    return 0;
  });
  rt::ui::testing::Screen s = run.screen();
  ASSERT_TRUE(ovtest::eventually([&] { return s.rows("?Browse").size() == 2; }));
  s.press("?AllesAan");
  s.press("?Start");
  rt::ui::testing::Screen asked = run.screen();
  EXPECT_EQ(asked.message().text, "Weet u zeker dat u het proces wilt starten?");
  asked.answer(rt::MessageAnswer::No);
  EXPECT_EQ(s.rows("?Browse").size(), 2u);
  const rt::ui::ListData list = s.list("?Browse");
  for (const rt::ui::ListRow& r : list.rows)
    EXPECT_EQ(list.icons.at(static_cast<std::size_t>(r.cells.at(0).icon - 1)), "~Icons\\check_box.ico");
  EXPECT_EQ(activities(), 0);
  s.close();
  run.result();
  rt::data::set_store(rt::Storage::Local, store_);
  rt::data::set_store(rt::Storage::Server, store_);
  ovbase::kill_thread_managers();
  ovbase::init_thread_managers(ovcodes::testing::program_errors());
}

INSTANTIATE_TEST_SUITE_P(Stores, Dunning, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace ovledger::testing
