// The CLIEOP03 payment file: its records byte for byte against files written out from the
// record tables, the identification per day, the file number, the refusals found before
// anything is written, and a write that fails at any record leaving neither file nor number.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/screens_support.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/receivables/clieop03.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/registry.h"
#include "tests/temp_folder.h"

#ifndef OVLEDGER_CLIEOP03_DATA
#error "the folder of the expected files is given by the build"
#endif

namespace ovledger::testing {
namespace clieop03_test {

namespace fs = std::filesystem;
namespace cl = ovledger::clieop03;
using rt::Decimal;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What is left in a folder, by name.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Rules without tables.
TEST(Clieop03Rules, AccountsIdentificationsAndFileNumbers) {
  const struct {
    const char* account;
    std::optional<std::int64_t> number;
    bool giro;
  } accounts[] = {
      {"123456789", 123456789, false}, {"P1234567", 1234567, true}, {"p42", 42, true},
      {" 0417164300 ", 417164300, false}, {"", std::nullopt, false}, {"P", std::nullopt, false},
      {"NL91ABNA04", std::nullopt, false}, {"12 34", std::nullopt, false},
  };
  for (const auto& c : accounts) {
    EXPECT_EQ(cl::account_number(c.account), c.number) << c.account;
    EXPECT_EQ(cl::is_giro(c.account), c.giro) << c.account;
  }
  // Two files on the 26th, the next day's first; a stored identification of nothing usable.
  const struct {
    const char* stored;
    int day;
    const char* next;
  } ids[] = {{"", 26, "2601"}, {"2601", 26, "2602"}, {"2602", 27, "2701"}, {"0709", 7, "0710"},
             {"2609", 3, "0301"}, {"x1", 5, "0501"}, {"2699", 26, "2601"}};
  for (const auto& c : ids) EXPECT_EQ(cl::next_day_id(c.stored, c.day), c.next) << c.stored << " " << c.day;
  const struct {
    const char* stored;
    std::int16_t next;
  } numbers[] = {{"", 1}, {"7", 8}, {"998", 999}, {"999", 1}, {"abc", 1}};
  for (const auto& c : numbers) EXPECT_EQ(cl::next_file_number(c.stored), c.next) << c.stored;
}

TEST(Clieop03Rules, WhatABankWouldRefuseIsNamedByRelationAndLine) {
  const auto order = [](int line, const char* amount, std::int32_t relation, const char* bank) {
    return cl::Order{.line = Decimal(line), .amount = *Decimal::parse(amount), .relation = relation, .bank = bank,
                     .name = "Veevoer Oost"};
  };
  EXPECT_EQ(cl::faults(false, "123456789", {order(1, "10", 2001, "P1234567"), order(2, "5", 2001, "9999999999")}), "");
  EXPECT_EQ(cl::faults(true, "P7654321", {order(1, "-10", 1001, "417164300")}), "");
  EXPECT_EQ(cl::faults(false, "123456788", {order(1, "10", 2001, ""), order(2, "10", 2002, "123456780"),
                                            order(3, "-4", 2003, "NL91ABNA04"), order(4, "0", 2004, "P12")}),
            "De opdrachten kunnen niet worden aangemaakt:\n"
            "- de eigen rekening 123456788 is geen binnenlands rekeningnummer dat de elfproef doorstaat\n"
            "- relatie 2001 Veevoer Oost op regel 1 heeft geen binnenlandse bankrekening\n"
            "- relatie 2002 Veevoer Oost op regel 2: rekening 123456780 is geen binnenlands rekeningnummer dat de "
            "elfproef doorstaat\n"
            "- relatie 2003 Veevoer Oost op regel 3: rekening NL91ABNA04 is geen binnenlands rekeningnummer dat de "
            "elfproef doorstaat\n"
            "- relatie 2003 Veevoer Oost op regel 3 is geen geldige betaling\n"
            "- relatie 2004 Veevoer Oost op regel 4 is geen geldige betaling");
  EXPECT_EQ(cl::faults(true, "123456789", {order(1, "10", 1001, "P1")}),
            "De opdrachten kunnen niet worden aangemaakt:\n- relatie 1001 Veevoer Oost op regel 1 is geen geldige incasso");
}

// A telebanking journal with its own account, creditors and debtors of every kind of account,
// the files in a folder of their own, today fixed at 26 December 2026.
class Clieop03Files : public JournalWorld {
protected:
  void SetUp() override { set_up(false); }
  void set_up(bool on_server) {
    if (!start_ledger(on_server)) GTEST_SKIP() << "no data server";
    journals({{5, "Telebankieren", "T", 1100, "123456789"}});
    relation(2001, "C", "Veevoer Oost", "9999999999", "", "", "Zwolle", "");
    relation(2002, "C", "Loonbedrijf Müller & Zn.", "P1234567", "L. Müller-Ødegård", "", "", "Dalfsen");
    relation(1001, "D", "Boerderij De Hoeve", "P7654321", "Fam. De Hoeve", "", "Raalte", "");
    relation(1002, "D", "Café 't Hoekje – Melkveehouderij Ommen", "417164300", "", "Ommen", "Lemelerveld", "");
    relation(1003, "D", "Zonder Rekening", "", "", "", "Hellendoorn", "");
    GLO::ADMINNAME = "Veehandel Jansen BV";
    cl::set_today([this] { return today_; });
    rt::data::set_store(rt::Storage::Dos, dos_);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ClieOp03Folder", folder_.path().string()), 0);
  }
  void TearDown() override {
    cl::set_today(nullptr);
    rt::data::set_store(rt::Storage::Dos, nullptr);
    JournalWorld::TearDown();
  }

  static void relation(std::int32_t number, const char* kind, const char* name, const char* bank, const char* holder,
                       const char* holder_place, const char* place, const char* place2) {
    put(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = kind;
      REL.NAAM = name;
      REL.BANK = bank;
      REL.NAAMREKENINGHOUDER = holder;
      REL.PLAATSREKENINGHOUDER = holder_place;
      REL.PLAATS = place;
      REL.PLAATS2 = place2;
    });
  }

  struct Order {
    std::int32_t relation;
    const char* amount;
    const char* description;
  };
  // An entry of the telebanking journal with these orders on lines 1, 2, ... after line 0.
  static std::int32_t entry(const char* kind, const std::vector<Order>& orders) {
    // The header and its line 0 as the ledger core makes them.
    const std::int32_t id = book_entry([kind] {
      DBJ.DAGBOEK = 5;
      DBJ.DATUM = rt::make_date(2026, 12, 1);
      DBJ.PERIODE = 12;
      DBJ.OPDRACHT = kind;
    });
    const auto line = [id](int number, std::int32_t relation, const char* amount, const char* description) {
      rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
      ASSERT_EQ(f.open(), rt::Severity::Benign);
      GBJ.clear();
      GBJ.ID = id;
      GBJ.REGEL = Decimal(number);
      GBJ.BOEKJAAR = 2026;
      GBJ.REKENING = relation < 2000 ? 1300 : 1600;
      GBJ.RELATIE = relation;
      GBJ.BEDRAG = *Decimal::parse(amount);
      GBJ.OMSCHRIJVING = description;
      f.keep_number(GBJ.REGEL);
      EXPECT_EQ(f.try_insert_unchecked(), rt::data::Status::Ok);
      f.close();
    };
    int number = 0;
    for (const Order& o : orders) line(++number, o.relation, o.amount, o.description);
    return id;
  }
  std::int32_t payments() {
    return entry("B", {{2001, "1234.50", "Factuur 2026-0042 voer"}, {2002, "80", "Loon november"}});
  }
  std::int32_t collections() {
    return entry("I", {{1001, "-125.50", "Contributie 2027"}, {1002, "-45", "Melk & kaas"}});
  }

  // The entry and its journal in the buffers, as the options window leaves them.
  static void position(std::int32_t id) {
    Relate::DAGBOEKJOURNAAL->open();
    Relate::DAGBOEK->open();
    Relate::GROOTBOEKJOURNAAL->open();
    Relate::RELATIE->open();
    DBJ.clear();
    DBJ.ID = id;
    Access::DAGBOEKJOURNAAL->fetch(DBJ.IDkey);
    DGB.clear();
    DGB.NUMMER = DBJ.DAGBOEK.value();
    Access::DAGBOEK->fetch(DGB.NummerKey);
  }
  // The writer on entry `id` into `name` in the folder, paying on 15 January 2027.
  rt::ui::testing::Run<int> write(std::int32_t id, const std::string& name) {
    const std::string target = (folder_.path() / name).string();
    return driver_->start("ProcessTelebankierenClieOp03", [id, target] {
      position(id);
      BST::EXPORT = target;
      return int{ProcessTelebankierenClieOp03(rt::make_date(2027, 1, 15))};
    });
  }
  // The options window on entry `id`.
  rt::ui::testing::Run<int> options(std::int32_t id) {
    return driver_->start("PresetTelebankierenClieop03", [id] {
      position(id);
      return int{PresetTelebankierenClieop03(2, Decimal(0))};
    });
  }
  static std::string setting(const char* key) { return Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key); }

  ovtest::TempFolder folder_{"clieop03"};
  std::shared_ptr<rt::data::DosStore> real_dos_ = std::make_shared<rt::data::DosStore>();
  std::shared_ptr<rt::data::testing::FailingStore> dos_ = std::make_shared<rt::data::testing::FailingStore>(real_dos_);
  rt::DateNum today_ = rt::make_date(2026, 12, 26);
};

// On the embedded store and on the PostgreSQL test server.
class Clieop03World : public Clieop03Files, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override { set_up(std::string(GetParam()) == "postgres"); }
};

// Payments to a bank account (1,234.50, type 0005) and to a giro number whose account holder
// and second place fill the name and place; collections from a giro number (type 1002, the
// debtor's account first) and from a bank account, a name cut at 35 and accents and signs in
// the banks' set. The payments' hash, 10248148144, keeps its last ten digits.
TEST_P(Clieop03World, TheFilesEqualTheirRecordsByteForByte) {
  const struct {
    const char* kind;
    bool collections;
    const char* expected;
  } cases[] = {{"betalingen", false, "payments.txt"}, {"incasso's", true, "collections.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each file the first of its day.
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ClieOp03DagID", "2509"), 0);
    const std::int32_t id = c.collections ? collections() : payments();
    EXPECT_EQ(write(id, c.expected).result(), 0);
    EXPECT_EQ(file_text(folder_ / c.expected), file_text(fs::path(OVLEDGER_CLIEOP03_DATA) / c.expected));
  }
  EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"collections.txt", "payments.txt"}));
}

// The identification: day and sequence, stored as the writing starts.
TEST_P(Clieop03World, TwoFilesOfADayAreItsFirstAndSecondAndTheNextDayStartsAgain) {
  const std::int32_t id = payments();
  const auto identification = [this](const char* name) { return file_text(folder_ / name).substr(24, 4); };
  EXPECT_EQ(write(id, "a").result(), 0);
  EXPECT_EQ(identification("a"), "2601");
  EXPECT_EQ(write(id, "b").result(), 0);
  EXPECT_EQ(identification("b"), "2602");
  EXPECT_EQ(setting("ClieOp03DagID"), "2602");
  today_ = rt::make_date(2026, 12, 27);
  EXPECT_EQ(write(id, "c").result(), 0);
  EXPECT_EQ(identification("c"), "2701");
}

TEST_P(Clieop03World, AnAccountABankWouldRefuseIsNamedAndNothingIsWritten) {
  const std::int32_t id = entry("I", {{1001, "-10", "Een"}, {1003, "-20", "Twee"}});
  auto run = write(id, "ClieOp03.001");
  Screen told = run.screen();
  EXPECT_EQ(told.caption(), "Fout");
  EXPECT_EQ(told.message().text, "De opdrachten kunnen niet worden aangemaakt:\n"
                                 "- relatie 1003 Zonder Rekening op regel 2 heeft geen binnenlandse bankrekening");
  told.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), 3);
  EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{});
  EXPECT_EQ(setting("ClieOp03DagID"), "");
}

// Each of the thirteen records failing in turn, through the options window: the writer tells
// the store's failure, the window that the file was not made, and neither the file (nor any
// part of it) nor a moved file number is left.
TEST_P(Clieop03World, ARecordThatCannotBeWrittenLeavesNoFileAndNoNumber) {
  const std::int32_t id = payments();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ClieOp03Teller", "6"), 0);
  for (int n = 1; n <= 13; ++n) {
    SCOPED_TRACE(n);
    dos_->fail_at(n);
    auto run = options(id);
    Screen w = run.screen();
    EXPECT_EQ(w.value("?LOC:BESTAND"), (folder_ / "ClieOp03.007").string());
    w.press("?OK");
    Screen failed = run.screen();
    EXPECT_EQ(failed.caption(), "Fout");
    EXPECT_EQ(failed.message().text, "Foutcode: 90 " + std::string(rt::data::status_text(rt::data::Status::StoreError)));
    failed.answer(MessageAnswer::Ok);
    Screen told = run.screen();
    EXPECT_EQ(told.caption(), "Export mislukt");
    EXPECT_EQ(told.message().text, "De opdrachten zijn niet juist aangemaakt, probeer het opnieuw.");
    told.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 0);
    EXPECT_TRUE(dos_->failed());
    EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{});
    EXPECT_EQ(setting("ClieOp03Teller"), "6");
  }
  // With every write passing, the same window makes the file and counts it.
  dos_->fail_at(0);
  auto run = options(id);
  run.screen().press("?OK");
  EXPECT_EQ(run.result(), 7);
  EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{"ClieOp03.007"});
  EXPECT_EQ(setting("ClieOp03Teller"), "7");
}

// "Annuleren" of the window the writing shows, pressed after the first order: the writer says
// the export was stopped, the options window that the file was not made; no file, nor any part
// of it, and the file number as it was.
TEST_P(Clieop03World, AnnulerenOfTheProgressWindowLeavesNoFileAndNoNumber) {
  const std::int32_t id = payments();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ClieOp03Teller", "6"), 0);
  std::string seen;
  rt::ui::WorkProgress::set_step_watch([&seen](std::int64_t done, std::int64_t of) {
    if (done != 1) return;
    for (const rt::ui::WindowRef& w : rt::ui::open_windows()) {
      const auto s = w.snapshot();
      const rt::ui::Control* cancel = s->find(rt::ui::progress_cancel_name);
      if (cancel == nullptr || cancel->hidden) continue;
      seen = s->caption + " | " + cancel->tooltip + " | " + std::to_string(of);
      w.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = cancel->id});
    }
  });
  auto run = options(id);
  run.screen().press("?OK");
  Screen stopped = run.screen();
  EXPECT_EQ(stopped.caption(), "Export mislukt");
  EXPECT_EQ(stopped.message().text, "De export is afgebroken.");
  stopped.answer(MessageAnswer::Ok);
  Screen told = run.screen();
  EXPECT_EQ(told.message().text, "De opdrachten zijn niet juist aangemaakt, probeer het opnieuw.");
  told.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), 0);
  rt::ui::WorkProgress::set_step_watch({});
  EXPECT_EQ(seen, "Betalingsopdrachten exporteren | Opdracht annuleren | 2");
  EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{});
  EXPECT_EQ(setting("ClieOp03Teller"), "6");
}

// The orders are checked before the first record and written in a second pass over them: a
// relation that goes while the file is being written (another workstation) leaves its line
// without an account, which stops the file; neither the file nor a file number is left.
TEST_P(Clieop03World, AnAccountGoneAfterTheChecksLeavesNoFileAndNoNumber) {
  const std::int32_t id = payments();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ClieOp03Teller", "6"), 0);
  rt::data::Status changed = rt::data::Status::StoreError;
  rt::ui::WorkProgress::set_step_watch([&changed](std::int64_t done, std::int64_t) {
    if (done != 1) return;
    REL.clear();
    REL.NUMMER = 2002;
    changed = Access::RELATIE->try_fetch(REL.NummerKey);
    if (changed == rt::data::Status::Ok) changed = Access::RELATIE->try_delete_record();
  });
  auto run = options(id);
  run.screen().press("?OK");
  Screen stopped = run.screen();
  EXPECT_EQ(stopped.caption(), "Fout");
  EXPECT_EQ(stopped.message().text,
            "De regels van de journaalpost zijn gewijzigd terwijl het bestand werd aangemaakt; er is geen bestand gemaakt.");
  stopped.answer(MessageAnswer::Ok);
  run.screen().answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), 0);
  rt::ui::WorkProgress::set_step_watch({});
  EXPECT_EQ(changed, rt::data::Status::Ok);
  EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{});
  EXPECT_EQ(setting("ClieOp03Teller"), "6");
}

TEST_P(Clieop03World, TheOptionsWindowChecksItsValuesOnOkAndCountsTheFileAfterIt) {
  const std::int32_t id = collections();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ClieOp03Teller", "999"), 0);
  auto run = options(id);
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Incasso-opdrachten exporteren");
  EXPECT_EQ(w.text("?LOC:DATUM:Prompt"), "&Incassodatum:");
  EXPECT_EQ(w.value("?DGB:BANKREKENING"), "123456789");
  EXPECT_EQ(w.value("?LOC:DATUM"), "26-12-2026");  // the entry's date raised to today
  EXPECT_EQ(w.value("?LOC:BESTAND"), (folder_ / "ClieOp03.001").string());
  EXPECT_EQ(w.tooltip("?OK"), "Opdrachten bestand aanmaken");
  EXPECT_EQ(w.tooltip("?Annuleren"), "Opdracht annuleren");
  // An account failing the eleven test is cleared as the field is left.
  w.type("?DGB:BANKREKENING", "123456788");
  EXPECT_EQ(w.value("?DGB:BANKREKENING"), "");
  EXPECT_EQ(w.focus(), "?DGB:BANKREKENING");
  w.press("?OK");
  Screen told = run.screen();
  EXPECT_EQ(told.message().text, "U heeft uw eigen bankrekening niet opgegeven.");
  told.answer(MessageAnswer::Ok);
  w = run.screen();
  w.type("?DGB:BANKREKENING", "P7654321");
  w.type("?LOC:DATUM", "25-12-2026");
  w.press("?OK");
  told = run.screen();
  EXPECT_EQ(told.message().text, "De opgegeven datum ligt in het verleden.");
  told.answer(MessageAnswer::Ok);
  w = run.screen();
  EXPECT_EQ(w.focus(), "?LOC:DATUM");
  w.type("?LOC:DATUM", "15-01-2027");
  // A file of that name is kept until the new one is complete; No keeps it and the window.
  { std::ofstream(folder_ / "ClieOp03.001") << "oud"; }
  w.press("?OK");
  Screen asked = run.screen();
  EXPECT_EQ(asked.caption(), "Bestand bestaat al");
  EXPECT_EQ(asked.message().text, "Het bestand " + (folder_ / "ClieOp03.001").string() +
                                      " bestaat al, wilt u dit overschrijven?");
  asked.answer(MessageAnswer::No);
  w = run.screen();
  EXPECT_EQ(w.focus(), "?LOC:BESTAND");
  EXPECT_EQ(file_text(folder_ / "ClieOp03.001"), "oud");
  w.press("?OK");
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 1);  // 999 is followed by 1
  EXPECT_EQ(setting("ClieOp03Teller"), "1");
  const std::string written = file_text(folder_ / "ClieOp03.001");
  ASSERT_EQ(written.size(), 13U * 52U);
  // The own account typed serves this file (a giro number, ten digits), the journal keeps its own.
  EXPECT_EQ(written.substr(52 + 7, 10), "0007654321");
  EXPECT_EQ(written.substr(5, 6), "150127");
  rt::FileManager& journals = *Access::DAGBOEK;
  ASSERT_EQ(journals.open(), rt::Severity::Benign);
  DGB.clear();
  DGB.NUMMER = 5;
  ASSERT_EQ(journals.try_fetch(DGB.NummerKey), rt::data::Status::Ok);
  EXPECT_EQ(rt::stripped(DGB.BANKREKENING.str()), "123456789");
  journals.close();
}

// The entry form's road: "OK" on a telebanking entry of payments, the format chosen, the
// options window's "OK", and the file's number kept with the entry.
TEST_P(Clieop03World, TheEntryFormKeepsTheNumberOfTheFileWritten) {
  accounts({{1100, "Bank"}, {1300, "Debiteuren"}, {1600, "Crediteuren"}});
  const std::int32_t id = entry("B", {{2001, "1234.50", "Factuur 2026-0042"}});
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ClieOp03Teller", "41"), 0);
  struct Finder {
    ~Finder() { ovbase::set_procedure_finder(nullptr); }
  } const uninstalled_after;
  ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
    if (name == "KeuzeTelebankierenExport")
      return [](const std::vector<std::string>&) { return rt::ui::Result::of_text("C"); };
    if (name == "PresetTelebankierenClieop03")
      return [](const std::vector<std::string>& a) {
        return rt::ui::run_declared(*rt::ui::declared_window("PresetTelebankierenClieop03"), a);
      };
    return {};
  });
  auto form = open_entry(id, 2);
  form.screen().press("?OK");
  Screen w = form.screen();
  ASSERT_EQ(w.caption(), "Betalingsopdrachten exporteren");
  EXPECT_EQ(w.value("?LOC:BESTAND"), (folder_ / "ClieOp03.042").string());
  w.press("?OK");
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{"ClieOp03.042"});
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->open(), rt::Severity::Benign);
  DBJ.clear();
  DBJ.ID = id;
  ASSERT_EQ(Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey), rt::data::Status::Ok);
  EXPECT_EQ(DBJ.OPDRACHTBATCH.value(), 42);
  Access::DAGBOEKJOURNAAL->close();
}

INSTANTIATE_TEST_SUITE_P(Stores, Clieop03World, ::testing::Values("sqlite", "postgres"));

using Clieop03Screens = ovcodes::testing::ScreensOn<Clieop03Files>;

TEST_F(Clieop03Screens, TheOptionsWindowOfPaymentsAndOfCollections) {
  for (const auto& [collections, file] :
       {std::pair{false, "ovledger_clieop03_betalingen.png"}, std::pair{true, "ovledger_clieop03_incasso.png"}}) {
    auto run = options(collections ? this->collections() : payments());
    Screen w = run.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(w.ref().id(), file)) << file;
    w.press("?Annuleren");
    EXPECT_EQ(run.result(), 0);
  }
}

}  // namespace clieop03_test
}  // namespace ovledger::testing
