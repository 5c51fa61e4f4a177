// The ledger statements: the account run's rules on figures alone (groups, what prints, the
// opening's zero, the result's label), then over the store on both drivers the printed
// balance sheet, profit and loss and column balance (preview and PDF), the sheets with their
// formula rows, the options window, and a seeded run of random balanced entries booked through
// the posting core whose statements must agree with each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/statements/account_run.h"
#include "ovledger/statements/statements.h"
#include "ovlogic/ledger.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/thread.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/ui/process_manager.h"
#include "tests/seed.h"
#include "tests/xlsx_reader.h"

namespace ovledger::statements {
namespace statements_test {

using rt::Decimal;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// Dereferences the parse result at once, so the text must be a well-formed number with a decimal
// point, such as "12.5". The Dutch notation "1.053,00" occurs only in the texts expected from a
// printed page.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// ---- The account run on figures

// A line as "number name" or "S key", then its nonzero figures (a subtotal's or the totals'
// opening also when it shows 0,00).
std::string told(const StatementLine& l, bool columns) {
  // A subtotal is told by its group key, an account by its number, with the name after it when
  // there is one. The accounts made by acc have no name, so their lines read "1000 d=100".
  std::string s = l.subtotal ? "S " + l.group : std::to_string(l.number) + (l.name.empty() ? "" : " " + l.name);
  // Leaves out a figure of zero unless `anyway` is set, so a figure missing from the text stands
  // for zero and a test line need name only what counts.
  const auto put = [&s](const char* tag, const Decimal& v, bool anyway = false) {
    if (!v.is_zero() || anyway) s += std::string(" ") + tag + "=" + v.normalized().to_string();
  };
  // The opening alone can show at zero: opening_shown tells openings that cancel out (100 and
  // -100, told as "o=0") from a group that had no opening at all.
  put("o", l.opening, l.opening_shown);
  // The column balance tells the signed balance and then a debit and credit pair for each side: vd
  // and vc for the profit and loss, bd and bc for the balance sheet. The other two statements have
  // one plain pair.
  if (columns) {
    put("s", l.balance);
    put("vd", l.pl_debit);
    put("vc", l.pl_credit);
    put("bd", l.bs_debit);
    put("bc", l.bs_credit);
  } else {
    put("d", l.debit);
    put("c", l.credit);
  }
  return s;
}

// One run of account_run: the statement, subtotal level and account figures that go in, and the
// told text of the lines and totals that must come out.
struct RunCase {
  const char* what;
  Statement statement;
  int level;
  std::vector<AccountFigures> accounts;
  Texts lines;
  // The column balance ends in two numbers, difference and then balance_difference, also when the
  // label is empty ("T | 0 0"). The other statements add their difference only behind a label, so
  // a balanced run ends in "| ".
  std::string totals;  // the totals line, then "| label difference"
};

// Account and number are the same here, as for an account that is in the chart. The balance is
// signed: positive lands in a debit column, negative in a credit column.
AccountFigures acc(std::int32_t n, char kind, const char* balance, const char* opening = "0") {
  return {.account = n, .number = n, .name = {}, .kind = kind, .opening = dec(opening), .balance = dec(balance)};
}

// The difference is debit less credit, and its meaning depends on the statement: 2500 against 1000
// gives 1500, a profit in the balance sheet and a loss in the profit and loss. In the column
// balance the label goes by the profit-and-loss pair, so 0 against 800 gives -800, a profit.
TEST(AccountRun, GroupsPrintedLinesTotalsAndTheResultFollowTheStatementsRules) {
  // The level is the length of the group key. With "@n04" and level 2, accounts 1000 and 1010
  // share key 10 and 1200 has key 12, so a subtotal falls between 1010 and 1200 and another after
  // the last line.
  const std::vector<RunCase> cases = {
      {"level 0: no subtotals, the totals still",
       Statement::Balance, 0, {acc(1000, 'B', "100"), acc(1010, 'B', "-40"), acc(1200, 'B', "-60")},
       {"1000 d=100", "1010 c=40", "1200 c=60"}, "T d=100 c=100 | "},
      {"level 2 of a four-digit picture: groups 10 and 12, each closed by its subtotal",
       Statement::Balance, 2, {acc(1000, 'B', "100"), acc(1010, 'B', "-40"), acc(1200, 'B', "-60")},
       {"1000 d=100", "1010 c=40", "S 10 d=100 c=40", "1200 c=60", "S 12 c=60"},
       "T d=100 c=100 | "},
      {"a group whose accounts net to zero prints neither its lines nor its subtotal",
       Statement::Balance, 2, {acc(1000, 'B', "0"), acc(1010, 'B', "0"), acc(1200, 'B', "5")},
       {"1200 d=5", "S 12 d=5"}, "T d=5 | Saldo winst: 5"},
      {"an account at zero prints in the balance sheet for its opening",
       Statement::Balance, 0, {acc(1000, 'B', "0", "500"), acc(1100, 'B', "0")},
       {"1000 o=500"}, "T o=500 | "},
      {"an account at zero does not print in the profit and loss",
       Statement::ProfitLoss, 0, {acc(4000, 'V', "0", "500"), acc(8000, 'W', "-10")},
       {"8000 c=10"}, "T c=10 | Saldo winst: -10"},
      {"the balance sheet's debit surplus is a profit",
       Statement::Balance, 0, {acc(1000, 'B', "2500"), acc(1600, 'B', "-1000")},
       {"1000 d=2500", "1600 c=1000"}, "T d=2500 c=1000 | Saldo winst: 1500"},
      {"the same surplus in the profit and loss is a loss",
       Statement::ProfitLoss, 0, {acc(4000, 'V', "2500"), acc(8000, 'W', "-1000")},
       {"4000 d=2500", "8000 c=1000"}, "T d=2500 c=1000 | Saldo verlies: 1500"},
      {"openings that cancel out in a group show 0,00 in its subtotal and the total",
       Statement::Balance, 1, {acc(1000, 'B', "100", "100"), acc(1100, 'B', "-100", "-100"), acc(2000, 'B', "0")},
       {"1000 o=100 d=100", "1100 o=-100 c=100", "S 1 o=0 d=100 c=100"},
       "T o=0 d=100 c=100 | "},
      {"the next group's opening starts blank again",
       Statement::Balance, 1, {acc(1000, 'B', "100", "100"), acc(2000, 'B', "-100")},
       {"1000 o=100 d=100", "S 1 o=100 d=100", "2000 c=100", "S 2 c=100"},
       "T o=100 d=100 c=100 | "},
      {"column balance: a balance-sheet credit and a revenue credit each in its pair",
       Statement::Columns, 0, {acc(1000, 'B', "-250"), acc(8000, 'W', "-800")},
       {"1000 s=-250 bc=250", "8000 s=-800 vc=800"},
       "T s=-1050 vc=800 bc=250 | Saldo winst: -800 -250"},
      {"column balance: a balanced ledger with openings totals 0,00 both",
       Statement::Columns, 0, {acc(1000, 'B', "100", "100"), acc(2000, 'B', "-100", "-100")},
       {"1000 o=100 s=100 bd=100", "2000 o=-100 s=-100 bc=100"},
       "T o=0 bd=100 bc=100 | 0 0"},
      {"column balance: opening 500 and movements -500 prints at a balance of zero",
       Statement::Columns, 0, {acc(1000, 'B', "0", "500")}, {"1000 o=500"}, "T o=500 | 0 0"},
      {"column balance: an account the chart lacks counts in the profit-and-loss pair as number 0",
       Statement::Columns, 0, {{.account = 7777, .number = 0, .kind = ' ', .balance = dec("12.5")}},
       {"0 s=12.5 vd=12.5"}, "T s=12.5 vd=12.5 | Saldo verlies: 12.5 0"},
      {"no accounts: zero totals and no label", Statement::Columns, 2, {}, {}, "T | 0 0"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    const bool columns = c.statement == Statement::Columns;
    // The picture is fixed at four digits for the whole table; other pictures are covered by the
    // group key test.
    const StatementResult r = account_run(c.statement, c.accounts, c.level, "@n04");
    Texts lines;
    for (const StatementLine& l : r.lines) lines.push_back(told(l, columns));
    EXPECT_EQ(lines, c.lines);
    StatementLine totals = r.totals;
    // Dressed as a subtotal with an empty group, the totals start with "S " and nothing else. The
    // substr(2) below cuts those two characters off and "T" takes their place, giving "T d=100
    // c=100".
    totals.subtotal = true;
    totals.group = "";
    std::string t = "T" + told(totals, columns).substr(2) + " | " + r.label;
    // The blank before the first number depends on the label because " | " already ends in one: "|
    // Saldo winst: -800 -250" with a label, "| 0 0" without.
    if (columns) t += std::string(r.label.empty() ? "" : " ") + r.difference.normalized().to_string() + " " +
                      r.balance_difference.normalized().to_string();
    else if (!r.label.empty()) t += " " + r.difference.normalized().to_string();
    EXPECT_EQ(t, c.totals);
  }
}

// The key is cut from the number as formatted, leading zeros included: 42 under "@n06" shows as
// 000042, so level 3 gives "000". Level 0 gives an empty key, and level 7 still yields five
// characters, "12345".
TEST(AccountRun, TheGroupKeyIsTheLeadingCharactersOfTheNumberAsThePictureShowsIt) {
  struct Case {
    std::int32_t account;
    const char* picture;
    int level;
    const char* key;
  } cases[] = {{1000, "@n04", 0, ""},        {1000, "@n04", 2, "10"},       {1010, "@n04", 4, "1010"},
               {123456, "@n06", 7, "12345"}, {42, "@n06", 3, "000"},         {42, "@n04b", 1, "0"}};
  for (const Case& c : cases) EXPECT_EQ(group_key(c.account, c.picture, c.level), c.key) << c.account << " " << c.level;
}

// ---- Over the store

class StatementsTest : public testing::JournalWorld {
protected:
  // Left empty because the driver is chosen per test: each test calls start itself, with false or
  // with true for the data server.
  void SetUp() override {}
  // Returns false when the ledger does not start, which the data server tests turn into a skip. It
  // returns before any opener or device is replaced, so there is nothing to put back in that case.
  bool start(bool on_server) {
    if (!start_ledger(on_server)) return false;
    GLO::BOEKJAAR = 2026;
    GLO::ADMINNAME = "Handel BV";
    // Account numbers of four digits.
    EXPECT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PositiesSchema", "4"), 0);
    // Opener and devices are shared by the whole process, so the earlier ones are kept for
    // TearDown. From here on a finished workbook ends up in documents_, where the tests read it
    // back.
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<ovcodes::testing::KeptDevices>());
    (void)rt::default_ini().put("Uitvoer", "Balans", "P");
    return true;
  }
  // The previous opener and devices are still empty pointers if start gave up early, hence the
  // check before they are put back. The base class takes down its own part last.
  void TearDown() override {
    if (started_) {
      rt::report::set_devices(previous_devices_);
      rt::office::set_document_opener(previous_opener_);
      GLO::ADMINNAME = "";
    }
    JournalWorld::TearDown();
  }

  // A row of the chart of accounts. Kind "B" puts the account in the balance sheet; "V" (costs)
  // and "W" (revenue) put it in the profit and loss.
  struct Account {
    std::int32_t number;
    const char* name;
    const char* kind;
  };
  // May be called again later in a test to add accounts, as statement_sheets does with 1100. Each
  // row is filled in the SCH record inside the insert's callback.
  static void chart(std::initializer_list<Account> rows) {
    for (const Account& a : rows)
      ovcodes::testing::raw_insert(Access::SCHEMA, [&] {
        SCH.NUMMER = a.number;
        SCH.NAAM = a.name;
        SCH.SOORT = a.kind;
      });
  }
  // A ledger line: a positive amount is a debit, a negative one a credit. Period 0 holds the
  // opening balance.
  struct Line {
    int period;
    std::int32_t account;
    const char* amount;
    std::int16_t year = 2026;
  };
  // Writes the ledger lines straight to the table, past the posting core, so nothing here checks
  // that they balance; that is up to the caller.
  void lines(std::initializer_list<Line> rows) {
    for (const Line& l : rows)
      ovcodes::testing::raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
        GBJ.ID = 1;
        // The entry number is 1 on each row, so the running line number is what tells the rows
        // apart. It is a member and carries on over later calls within the same test.
        GBJ.REGEL = Decimal(++line_);
        GBJ.BOEKJAAR = l.year;
        GBJ.PERIODE = static_cast<std::uint8_t>(l.period);
        GBJ.REKENING = l.account;
        GBJ.BEDRAG = dec(l.amount);
      });
  }

  // Cash and capital with openings, a creditor, costs and revenue over 2026; a line of 2025 and
  // one on an account the chart lacks.
  void world() {
    // Accounts are listed out of number order on purpose of no test; the statements print them by
    // number, 900 first.
    chart({{1000, "Kas", "B"}, {1010, "Bank", "B"}, {1600, "Crediteuren", "B"}, {900, "Eigen vermogen", "B"},
           {4000, "Kantoorkosten", "V"}, {8000, "Omzet", "W"}});
    // The lines of 2026 add up to zero: 1000 at 300, 1010 at 1053, 1600 at -210, 900 at -500, 4000
    // at 350, 8000 at -1000 and 5555 at 7. Balance sheet and profit and loss therefore both come
    // to 643. Keep that balance when adding a line, or the two results drift apart.
    lines({{0, 1000, "500.00"}, {0, 900, "-500.00"}, {2, 1000, "-200.00"}, {2, 4000, "200.00"},
           {3, 1010, "1210.00"}, {3, 8000, "-1000.00"}, {3, 1600, "-210.00"}, {5, 4000, "150.00"},
           {5, 1010, "-150.00"}, {4, 5555, "7.00"}, {4, 1010, "-7.00"}, {6, 1000, "99.00", 2025}});
  }

  // The title must be the report's own, since the preview is looked up by its caption,
  // "Afdrukvoorbeeld " and then the title.
  Texts printed(const std::string& title, const std::function<void()>& report) {
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld " + title, report);
  }
  // Empty when the report opened no workbook, which is what a period without lines has to give.
  std::optional<rt::office::testing::XlsxSheet> sheet(const std::function<void()>& report) {
    return ovcodes::testing::opened_sheet(*driver_, *documents_, report);
  }

  void printed_statements();
  void statement_sheets();

  // The last line number handed out by lines().
  int line_ = 0;
  std::shared_ptr<ovcodes::testing::KeptFiles> documents_ = std::make_shared<ovcodes::testing::KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

// The run of n texts that starts with the first match, the match itself counted. If it is missing,
// the answer is a single text saying so, which makes the failed comparison name what was not
// printed.
Texts after(const Texts& texts, const std::string& first, std::size_t n) {
  const auto it = std::find(texts.begin(), texts.end(), first);
  if (it == texts.end()) return {"(" + first + " not printed)"};
  return Texts(it, std::min(texts.end(), it + static_cast<std::ptrdiff_t>(n)));
}
// Compares whole texts, so "Balans" is not found inside a longer text such as "Openingsbalans".
bool has(const Texts& texts, const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); }

// Runs on either driver; both tests expect exactly the same texts. A figure of zero leaves no text
// on the page, so the figure after a name may belong to any column, and the expected number is
// what tells which.
void StatementsTest::printed_statements() {
  world();
  // The balance sheet: period 0 as the opening; costs and revenue stay out, so does 2025.
  Texts page = printed("Balans", [] { ReportBalans(2026, 0, 12, 1); });
  EXPECT_TRUE(has(page, "Balans"));
  EXPECT_EQ(after(page, "Periode:", 4), (Texts{"Periode:", "00", "t/m", "12"}));
  // The opening keeps its sign, while the closing balance of -500 stands unsigned in the credit
  // column.
  EXPECT_EQ(after(page, "Eigen vermogen", 3), (Texts{"Eigen vermogen", "-500,00", "500,00"}));
  // The balance includes the opening: 500 less the 200 of period 2 leaves 300 in debit.
  EXPECT_EQ(after(page, "Kas", 3), (Texts{"Kas", "500,00", "300,00"}));
  // 1210 less 150 and 7. The account has no line in period 0, so the figure follows the name
  // directly.
  EXPECT_EQ(after(page, "Bank", 2), (Texts{"Bank", "1.053,00"}));
  // Group 1: its opening subtotal, debit and credit.
  EXPECT_EQ(after(page, "Crediteuren", 5), (Texts{"Crediteuren", "210,00", "1", "Subtotaal", "500,00"}));
  // Neither the cost account nor the 99.00 booked on Kas in 2025 may reach this page.
  EXPECT_FALSE(has(page, "Kantoorkosten"));
  EXPECT_FALSE(has(page, "99,00"));
  // Assets 1.353,00 against 710,00: the year's profit.
  EXPECT_EQ(after(page, "Saldo winst:", 2), (Texts{"Saldo winst:", "643,00"}));

  // The profit and loss: the same result; the line on an account the chart lacks with its
  // number and no name.
  page = printed("Verlies- & winstrekening", [] { ReportVerliesWinst(2026, 0, 12, 0); });
  // The 200 of period 2 and the 150 of period 5 together.
  EXPECT_EQ(after(page, "Kantoorkosten", 2), (Texts{"Kantoorkosten", "350,00"}));
  EXPECT_EQ(after(page, "5555", 2), (Texts{"5555", "7,00"}));
  EXPECT_EQ(after(page, "Omzet", 2), (Texts{"Omzet", "1.000,00"}));
  // Level 0 asks for no groups.
  EXPECT_FALSE(has(page, "Subtotaal"));
  EXPECT_EQ(after(page, "Saldo winst:", 2), (Texts{"Saldo winst:", "643,00"}));

  // From period 1: no opening column figures in the balance sheet.
  page = printed("Balans", [] { ReportBalans(2026, 1, 12, 0); });
  // Its one line is in period 0, so from period 1 the account has neither an opening nor a balance
  // and drops out.
  EXPECT_FALSE(has(page, "Eigen vermogen"));
  // Only the -200 of period 2 is left, which moves Kas from the debit to the credit column.
  EXPECT_EQ(after(page, "Kas", 2), (Texts{"Kas", "200,00"}));
  EXPECT_EQ(after(page, "Periode:", 2), (Texts{"Periode:", "01"}));

  // The column balance: every account, each balance in the pair of its kind; the unknown
  // account as number 0 among the costs.
  page = printed("Kolommenbalans", [] { ReportKolommenbalans(2026, 0, 12, 0, "P"); });
  // Opening, signed balance and the debit of the balance-sheet pair, in that order.
  EXPECT_EQ(after(page, "Kas", 4), (Texts{"Kas", "500,00", "300,00", "300,00"}));
  // The signed balance first, then the same amount unsigned in the credit of the profit-and-loss
  // pair.
  EXPECT_EQ(after(page, "Omzet", 3), (Texts{"Omzet", "-1.000,00", "1.000,00"}));
  EXPECT_TRUE(has(page, "Verlies- & winstrekening"));
  // The profit-and-loss pair gives 357 - 1000 = -643 and the balance-sheet pair 1353 - 710 = 643;
  // both are printed without a sign.
  EXPECT_EQ(after(page, "Saldo winst:", 3), (Texts{"Saldo winst:", "643,00", "643,00"}));

  // A year without lines: the header and a total band with an empty label.
  page = printed("Balans", [] { ReportBalans(2027, 0, 12, 2); });
  EXPECT_TRUE(has(page, "Rekening"));
  EXPECT_FALSE(has(page, "Saldo winst:"));
  EXPECT_FALSE(has(page, "Saldo verlies:"));
}

TEST_F(StatementsTest, TheStatementsPrintTheirAccountsGroupsAndOneResult) {
  ASSERT_TRUE(start(false));
  printed_statements();
}

TEST_F(StatementsTest, TheStatementsPrintTheSameOnTheDataServer) {
  // A machine without the data server skips this test instead of failing it.
  if (!start(true)) GTEST_SKIP() << "no data server";
  printed_statements();
}

// Declared ahead because statement_sheets uses it; it is defined further down, next to the test
// with random entries.
Decimal evaluated(const rt::office::testing::XlsxSheet& s, const std::string& formula);

// The cells of a sheet's row, columns A to `last`, "-" for none.
Texts row_of(const rt::office::testing::XlsxSheet& s, int row, char last) {
  // A missing cell reads "-", so an expected row can tell it from a cell that holds a zero or an
  // empty text.
  Texts out;
  for (char c = 'A'; c <= last; ++c) {
    const auto* cell = s.cell(std::string(1, c) + std::to_string(row));
    // The formula goes before the value, with "=" in front, so a total written as a plain number
    // would not pass for a formula.
    out.push_back(cell == nullptr ? "-" : !cell->formula.empty() ? "=" + cell->formula : cell->value);
  }
  return out;
}

// Shared by the tests of both drivers. The order matters: the profit and loss is read first, then
// account 1100 is added, and the row numbers expected after that count it.
void StatementsTest::statement_sheets() {
  world();
  // The sheet procedures take the year and periods as text, where the printed ones take numbers.
  auto s = sheet([] { ExcelVerliesWinst("2026", "0", "12"); });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(row_of(*s, 1, 'C'), (Texts{"Verlies- & Winstrekening", "Handel BV", "2026 periode 0 t/m 12"}));
  EXPECT_EQ(row_of(*s, 3, 'D'), (Texts{"Rekening", "Naam", "Debet", "Credit"}));
  EXPECT_EQ(row_of(*s, 4, 'D'), (Texts{"4000", "Kantoorkosten", "350", "-"}));
  // The account missing from the chart keeps its number in this sheet and has no name cell.
  EXPECT_EQ(row_of(*s, 5, 'D'), (Texts{"5555", "-", "7", "-"}));
  EXPECT_EQ(row_of(*s, 6, 'D'), (Texts{"8000", "Omzet", "-", "1000"}));
  // The sums span exactly the account rows, 4 to 6, and move along with the number of accounts.
  EXPECT_EQ(row_of(*s, 7, 'D'), (Texts{"Totaal", "-", "=SUM(C4:C6)", "=SUM(D4:D6)"}));
  // Credit less debit, 1000 - 357, so a positive outcome is a profit here. This is the opposite
  // sign of the difference that account_run gives.
  EXPECT_EQ(row_of(*s, 8, 'D'), (Texts{"-", "-", "=IF(D8>0,\"Saldo winst\",\"Saldo verlies\")", "=SUM(D7-C7)"}));
  // Credit over debit: the result row's difference is positive, which names the profit.
  EXPECT_EQ(evaluated(*s, s->cell("D8")->formula), dec("643"));
  EXPECT_EQ(s->cell("C4")->number_format, "#,##0.00");
  // The account number is written as a numeric cell, not as text.
  EXPECT_EQ(s->cell("A4")->type, "n");
  EXPECT_TRUE(s->cell("A7")->bold);
  EXPECT_NEAR(s->columns.at(2).width, 28, 1);

  // The balance sheet: the opening beside, an account at zero still a row, no result row.
  chart({{1100, "Kruisposten", "B"}});
  // The two lines cancel out, so 1100 has neither balance nor opening. A printed balance sheet
  // would leave it out; the sheet must keep its row.
  lines({{4, 1100, "25.00"}, {4, 1100, "-25.00"}});
  s = sheet([] { ExcelBalans("2026", "0", "12"); });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(row_of(*s, 3, 'E'), (Texts{"Rekening", "Naam", "Openingsbalans", "Debet", "Credit"}));
  // In number order 900 comes first, at row 4. With 1000, 1010, 1100 and 1600 behind it the
  // accounts end at row 8, which puts the totals on row 9.
  EXPECT_EQ(row_of(*s, 4, 'E'), (Texts{"900", "Eigen vermogen", "-500", "-", "500"}));
  EXPECT_EQ(row_of(*s, 7, 'E'), (Texts{"1100", "Kruisposten", "-", "-", "-"}));
  EXPECT_EQ(row_of(*s, 9, 'E'), (Texts{"Totaal", "-", "=SUM(C4:C8)", "=SUM(D4:D8)", "=SUM(E4:E8)"}));
  // Five missing cells: unlike the other two sheets, this one has nothing under its totals.
  EXPECT_EQ(row_of(*s, 10, 'E'), Texts(5, "-"));

  // The column balance: two heading rows, the accounts from row 6, both result formulas.
  s = sheet([] { ExcelKolommenbalans("2026", "0", "12"); });
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(row_of(*s, 1, 'G'), (Texts{"Kolommenbalans", "-", "Handel BV", "-", "-", "-", "2026 periode 0 t/m 12"}));
  EXPECT_EQ(row_of(*s, 3, 'H'),
            (Texts{"Rekening", "Naam", "Openingsbalans", "Saldibalans", "Verlies- & Winst", "-", "Balans", "-"}));
  EXPECT_EQ(row_of(*s, 4, 'H'), (Texts{"-", "-", "-", "-", "Debet", "Credit", "Debet", "Credit"}));
  EXPECT_EQ(row_of(*s, 5, 'H'), Texts(8, "-"));
  // Eight accounts fill rows 6 to 13. The one the chart lacks shows number 0 but keeps the place
  // of 5555, between 4000 on row 11 and 8000 on row 13.
  EXPECT_EQ(row_of(*s, 9, 'H'), (Texts{"1100", "Kruisposten", "-", "-", "-", "-", "-", "-"}));
  // The account the chart lacks: number 0, among the costs.
  EXPECT_EQ(row_of(*s, 12, 'H'), (Texts{"0", "-", "-", "7", "7", "-", "-", "-"}));
  EXPECT_EQ(row_of(*s, 14, 'H'),
            (Texts{"Totaal", "-", "-", "-", "=SUM(E6:E13)", "=SUM(F6:F13)", "=SUM(G6:G13)", "=SUM(H6:H13)"}));
  // The first formula is credit less debit (1000 - 357), the second debit less credit (1353 -
  // 710), so both give 643 and a balanced ledger shows the same figure twice.
  EXPECT_EQ(row_of(*s, 15, 'H'), (Texts{"-", "-", "-", "-", "=IF(F15>0,\"Saldo winst\",\"Saldo verlies\")",
                                        "=SUM(F14-E14)", "Verschil", "=SUM(G14-H14)"}));

  // Nothing in the periods: no workbook.
  EXPECT_FALSE(sheet([] { ExcelBalans("2026", "7", "12"); }).has_value());
}

TEST_F(StatementsTest, TheSheetsWriteARowPerAccountAndTheirTotalsAsFormulas) {
  ASSERT_TRUE(start(false));
  statement_sheets();
}

TEST_F(StatementsTest, TheSheetsAreTheSameOnTheDataServer) {
  if (!start(true)) GTEST_SKIP() << "no data server";
  statement_sheets();
}

// "Annuleren" of the progress window, pressed after the first account: a printed statement
// shows nothing and answers cancelled; a sheet is finished with the rows so far and their
// totals, and says it is incomplete before it opens.
class CancelledStatement {
public:
  // Presses "Annuleren" of the window captioned `caption` at the work's first step; what the
  // window showed is kept as "caption | tooltip".
  explicit CancelledStatement(std::string caption) : caption_(std::move(caption)) {
    // The watch is one hook for all progress windows and holds a pointer to this object, so the
    // object must be made before the report starts and stay alive until it has ended.
    rt::ui::WorkProgress::set_step_watch([this](std::int64_t done, std::int64_t) {
      // Acts at the first step alone, when one account is done, so Annuleren is pressed once and
      // at a fixed point of the work.
      if (done != 1) return;
      for (const rt::ui::WindowRef& w : rt::ui::open_windows()) {
        const auto s = w.snapshot();
        // Other windows may be open at the same time; the caption picks out the progress window of
        // the report under test.
        if (s->caption != caption_) continue;
        const rt::ui::Control* cancel = s->find(rt::ui::progress_cancel_name);
        // A window whose button is missing or hidden is passed over. Then seen_ stays empty and
        // the test's comparison with the expected caption fails.
        if (cancel == nullptr || cancel->hidden) continue;
        seen_ = s->caption + " | " + cancel->tooltip;
        // Posted as an event to the window, the way a press of the button arrives, instead of
        // stopping the work directly from within the hook.
        w.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = cancel->id});
      }
    });
  }
  // Takes the hook away before the object it points to is gone.
  ~CancelledStatement() { rt::ui::WorkProgress::set_step_watch({}); }
  // A copy would not be the object the hook points to, and its destructor would take the hook from
  // the first one.
  CancelledStatement(const CancelledStatement&) = delete;
  CancelledStatement& operator=(const CancelledStatement&) = delete;
  const std::string& seen() const { return seen_; }

private:
  std::string caption_, seen_;
};

// The printed statements and the sheets treat a cancel differently, hence two tables: the first
// must end without a preview, the second still delivers a workbook after a warning.
TEST_F(StatementsTest, AnnulerenOfTheProgressWindowStopsTheStatementAfterTheAccountAtHand) {
  ASSERT_TRUE(start(false));
  world();
  struct Printed {
    const char* progress;
    std::function<void()> report;
  };
  const std::vector<Printed> printed_cases = {
      {"Balans afdrukken", [] { ReportBalans(2026, 0, 12, 1); }},
      {"Verlies & winst afdrukken", [] { ReportVerliesWinst(2026, 0, 12, 0); }},
      {"Kolommenbalans afdrukken", [] { ReportKolommenbalans(2026, 0, 12, 0, "P"); }},
  };
  for (const Printed& c : printed_cases) {
    SCOPED_TRACE(c.progress);
    const CancelledStatement cancel(c.progress);
    // The response is read within the run, right after the report returns, so the result is the
    // answer this report left.
    auto run = driver_->start("Report", [&c] {
      c.report();
      return static_cast<int>(ovlogic::last_response());
    });
    // No preview waits for the user: the run has ended.
    ASSERT_TRUE(run.ended()) << run.screen().caption();
    EXPECT_EQ(run.result(), static_cast<int>(rt::ui::Response::Cancelled));
    EXPECT_EQ(cancel.seen(), std::string(c.progress) + " | Afdrukken annuleren");
  }

  struct Sheet {
    std::function<void()> report;
    // Row 4 under a single heading row, row 6 in the column balance, which has two heading rows
    // and an empty row.
    int first;     // the first account row
    Texts totals;  // the row under the one account written
  };
  const std::vector<Sheet> sheet_cases = {
      {[] { ExcelBalans("2026", "0", "12"); }, 4, {"Totaal", "-", "=SUM(C4:C4)", "=SUM(D4:D4)", "=SUM(E4:E4)"}},
      {[] { ExcelKolommenbalans("2026", "0", "12"); }, 6,
       {"Totaal", "-", "-", "-", "=SUM(E6:E6)", "=SUM(F6:F6)", "=SUM(G6:G6)", "=SUM(H6:H6)"}},
  };
  for (const Sheet& c : sheet_cases) {
    const CancelledStatement cancel("Exporteren naar Microsoft Excel");
    auto run = driver_->start("Report", [&c] {
      c.report();
      return static_cast<int>(ovlogic::last_response());
    });
    // The run stands still at the message, which gives the test the chance to see that no document
    // has been opened yet.
    Screen told = run.screen();
    EXPECT_EQ(told.message().text, "Het exporteren is afgebroken; het werkblad is niet volledig.");
    // Said before the sheet opens.
    EXPECT_TRUE(documents_->opened().empty());
    // Only after this answer does the report go on to open the sheet.
    told.answer(rt::MessageAnswer::Ok);
    EXPECT_EQ(run.result(), static_cast<int>(rt::ui::Response::Cancelled));
    EXPECT_EQ(cancel.seen(), "Exporteren naar Microsoft Excel | Bewerking afbreken");
    const auto opened = documents_->opened();
    ASSERT_EQ(opened.size(), 1u);
    // Emptied for the next case, which again expects exactly one document.
    documents_->clear();
    const rt::office::testing::XlsxSheet s = rt::office::testing::read_xlsx(opened.back()).at(0);
    // The first account of the year in number order, then the totals of that one row.
    EXPECT_EQ(row_of(s, c.first, 'B'), (Texts{"900", "Eigen vermogen"}));
    // The last column follows from the number of expected cells: five end at E, eight at H.
    EXPECT_EQ(row_of(s, c.first + 1, static_cast<char>('A' + c.totals.size() - 1)), c.totals);
    // Column A is empty under the totals, so no second account was written below them.
    EXPECT_EQ(s.cell("A" + std::to_string(c.first + 2)), nullptr);
  }
}

TEST_F(StatementsTest, TheBalanceSheetSavedAsPdfCarriesItsTitleAndAuthor) {
  ASSERT_TRUE(start(false));
  world();
  GLO::USERNAME = "Jan Jansen";
  const std::filesystem::path file = folder_ / "balans.pdf";
  {
    // The block keeps this front end alive for the report and the saving, and ends it before the
    // file is read.
    const ovcodes::testing::PdfFrontEnd front_end(file);
    auto run = driver_->start("ReportBalans", [] {
      ReportBalans(2026, 0, 12, 0);
      return 0;
    });
    // The report waits with its preview open, so the saving is done from here before the run's
    // result is asked for.
    ovcodes::testing::save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Balans");
    run.result();
  }
  // The user name is a global and would otherwise carry over into later tests.
  GLO::USERNAME = "";
  const std::string text = ovcodes::testing::pdf_text(file);
  for (const char* shown : {"Balans", "Openingsbalans", "Eigen vermogen", "Saldo winst:", "643,00", "blad: 1"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
  // Error output is caught as well, so if the tool cannot read the file its message shows in the
  // failed expectations.
  const std::string info = ovcodes::testing::output_of("pdfinfo '" + file.string() + "' 2>&1");
  // A line break is put in front so that the first line can match too and a name matches only at
  // the start of a line. For "\nTitle:  Balans\n" the value starts after 5 + 2 characters, the
  // break and the colon included, and is trimmed.
  const auto field = [info = "\n" + info](const std::string& name) {
    const std::size_t at = info.find("\n" + name + ":");
    if (at == std::string::npos) return std::string();
    const std::size_t end = info.find('\n', at + 1);
    return testing::trimmed(info.substr(at + name.size() + 2, end - at - name.size() - 2));
  };
  EXPECT_EQ(field("Title"), "Balans") << info;
  EXPECT_EQ(field("Subject"), "Balans") << info;
  EXPECT_EQ(field("Author"), "Jan Jansen") << info;
  EXPECT_EQ(field("Creator"), std::string(CON::APPLICATIE)) << info;
}

// The output choice is stored once, under "Uitvoer" and "Balans", for the three kinds together.
// The steps build on each other: cancel keeps "P", OK stores "E", and the later windows open with
// that.
TEST_F(StatementsTest, TheOptionsWindowFollowsItsOutputAndKeepsItForEveryKind) {
  ASSERT_TRUE(start(false));
  world();
  struct Caption {
    const char* kind;
    const char* caption;
  };
  // An unknown kind such as "X" shows the caption of the profit and loss, though its OK runs
  // nothing.
  for (const Caption& c : {Caption{"B", "Afdrukken balans"}, Caption{"V", "Afdrukken verlies- & winstrekening"},
                           Caption{"K", "Afdrukken kolommenbalans"}, Caption{"X", "Afdrukken verlies- & winstrekening"}}) {
    auto run = driver_->start("PresetReportBalans", [c] {
      PresetReportBalans(c.kind);
      return 0;
    });
    Screen w = run.screen();
    EXPECT_EQ(w.caption(), c.caption);
    w.press("?Annuleren");
    run.result();
  }

  // The sheet: the level goes to 0 and stays shut; back to the printer it opens again at 0.
  auto run = driver_->start("PresetReportBalans", [] {
    PresetReportBalans("B");
    return 0;
  });
  Screen w = run.screen();
  // start stored "P" before the window opened.
  EXPECT_EQ(w.value("?Uitvoer"), "P");
  EXPECT_EQ(w.tooltip("?LOC:Boekjaar"), "Geef hier het boekjaar op");
  EXPECT_EQ(w.tooltip("?OK"), "Begin met genereren van overzicht");
  // A level is typed first so that the switch to Excel has something to wipe out.
  w.type("?LOC:Niveau", "3");
  w.choose("?Uitvoer", "Excel");
  EXPECT_FALSE(w.enabled("?LOC:Niveau"));
  // A level of 0 shows as an empty field.
  EXPECT_EQ(testing::trimmed(w.value("?LOC:Niveau")), "");
  w.choose("?Uitvoer", "Printer");
  EXPECT_TRUE(w.enabled("?LOC:Niveau"));
  EXPECT_EQ(testing::trimmed(w.value("?LOC:Niveau")), "");
  // Annuleren keeps nothing.
  w.choose("?Uitvoer", "Excel");
  w.press("?Annuleren");
  run.result();
  // Excel was chosen when the window was cancelled, yet the stored choice is still the printer.
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "Balans", ""), "P");

  // OK on the sheet starts the export on a thread of its own and keeps the choice, which the
  // other kinds open with.
  run = driver_->start("PresetReportBalans", [] {
    PresetReportBalans("B");
    return 0;
  });
  w = run.screen();
  w.choose("?Uitvoer", "Excel");
  w.press("?OK");
  run.result();
  // The window's run ends before the export does, so without this wait the list of opened
  // documents could still be empty.
  rt::join_all();
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "Balans", ""), "E");
  const auto opened = documents_->opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(rt::office::testing::read_xlsx(opened.back()).at(0).cell("A1")->value, "Balans");
  // Clears the export just read, so that the last check of this test sees only what came after it.
  documents_->clear();
  run = driver_->start("PresetReportBalans", [] {
    PresetReportBalans("K");
    return 0;
  });
  w = run.screen();
  EXPECT_EQ(w.value("?Uitvoer"), "E");
  EXPECT_FALSE(w.enabled("?LOC:Niveau"));
  w.press("?Annuleren");
  run.result();

  // An unknown kind runs nothing on OK.
  run = driver_->start("PresetReportBalans", [] {
    PresetReportBalans("X");
    return 0;
  });
  w = run.screen();
  w.press("?OK");
  run.result();
  rt::join_all();
  // The stored choice is still the sheet, so a statement that did run would have left a document
  // here.
  EXPECT_TRUE(documents_->opened().empty());
}

// The level is one less than the number of positions, never above five: 4 gives 3, 6 gives 5, 9
// also 5, and 1 gives 0. An empty setting or one that is not a number gives 5.
TEST_F(StatementsTest, TheSubtotalLevelStopsOneDigitShortOfTheAccountNumbersAndAtFive) {
  ASSERT_TRUE(start(false));
  struct Case {
    const char* positions;
    int deepest;
  } cases[] = {{"4", 3}, {"6", 5}, {"9", 5}, {"1", 0}, {"", 5}, {"vier", 5}};
  for (const Case& c : cases) {
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PositiesSchema", c.positions), 0);
    EXPECT_EQ(deepest_subtotal_level(), c.deepest) << "\"" << c.positions << "\"";
  }
}

// ---- Random balanced entries through the posting core

// The value of a formula the sheets write: a sum over a column's rows, or one cell less another.
// A cell holding a formula counts with the formula's value.
Decimal evaluated(const rt::office::testing::XlsxSheet& s, const std::string& formula) {
  // A missing or empty cell counts as zero, as it does in a spreadsheet sum. A formula cell is
  // worked out in turn, so D8 = D7 - C7 first adds up both columns.
  const auto number = [&s](const std::string& ref) {
    const auto* c = s.cell(ref);
    if (c != nullptr && !c->formula.empty()) return evaluated(s, c->formula);
    return c == nullptr || c->value.empty() ? Decimal(0) : dec(c->value.c_str());
  };
  // Drops "SUM(" and the closing bracket: "SUM(C4:C6)" is 10 characters long, and the 5 from
  // position 4 are "C4:C6".
  const std::string inner = formula.substr(4, formula.size() - 5);  // SUM(...)
  if (const auto colon = inner.find(':'); colon != std::string::npos) {
    const char column = inner[0];
    Decimal sum;
    // The column is taken as one letter, so the last row number starts two places after the colon,
    // past the colon and that letter.
    for (int r = std::stoi(inner.substr(1, colon - 1)); r <= std::stoi(inner.substr(colon + 2)); ++r)
      sum += number(std::string(1, column) + std::to_string(r));
    return sum;
  }
  // No colon means the other form, such as "D7-C7": the cell before the minus less the cell after
  // it.
  const auto minus = inner.find('-');
  return number(inner.substr(0, minus)) - number(inner.substr(minus + 1));
}

// Checks the statements against each other and not against fixed figures. Since each entry nets to
// zero, the balance-sheet accounts together are the exact opposite of the profit-and-loss
// accounts, whatever is drawn.
TEST_F(StatementsTest, RandomBalancedEntriesGiveOneResultInEveryStatementAndItsSheet) {
  ASSERT_TRUE(start(false));
  std::mt19937 random(ovtest::test_seed(20261226));
  chart({{1000, "Kas", "B"}, {1100, "Bank", "B"}, {1600, "Crediteuren", "B"}, {900, "Eigen vermogen", "B"},
         {4000, "Kosten", "V"}, {4500, "Afschrijving", "V"}, {8000, "Omzet", "W"}, {8100, "Rente", "W"},
         {1900, "Sluitrekening", "B"}});
  journals({{6, "Memoriaal", "M"}});
  // A memorial entry's counter line goes to the closing account: nothing, as each entry balances.
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", "1900"), 0);
  // The closing account 1900 is left out so that no drawn line is booked on it. The first four are
  // the balance-sheet accounts, an order the choice for period 0 relies on.
  const std::int32_t accounts[] = {1000, 1100, 1600, 900, 4000, 4500, 8000, 8100};
  // Amounts run from -5000.00 to 5000.00, and one to three lines are drawn per entry before the
  // balancing one.
  std::uniform_int_distribution<int> cents(-500000, 500000), period(0, 12), count(1, 3);
  for (int e = 0; e < 20; ++e) {
    const int p = period(random);
    // The opening balance is of balance-sheet accounts only (the first four).
    std::uniform_int_distribution<int> account(0, p == 0 ? 3 : 7);
    std::vector<std::pair<std::int32_t, Decimal>> entry;
    Decimal sum;
    for (int n = count(random); n > 0; --n) {
      const Decimal amount = Decimal::from_scaled(cents(random), 2);
      entry.emplace_back(accounts[account(random)], amount);
      sum += amount;
    }
    // The last line takes the opposite of the sum: after 12.50 and -3.00 it is -9.50. It may fall
    // on an account the entry already uses.
    entry.emplace_back(accounts[account(random)], -sum);
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) ASSERT_EQ(f->open(), rt::Severity::Benign);
    // Cleared for each entry so that no field of the previous one is carried over; create_entry
    // takes no arguments, and the year, journal, period and date are set in this record first.
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = 6;
    DBJ.PERIODE = static_cast<std::uint8_t>(p);
    // Period 0 is no month, so the opening entries are dated in January.
    DBJ.DATUM = rt::make_date(2026, std::max(p, 1), 10);
    const ovlogic::Outcome<std::int32_t> id = ovlogic::create_entry();
    ASSERT_TRUE(id) << id.message;
    for (const auto& [a, amount] : entry) {
      const auto saved = ovlogic::save_entry_line(*id, {.account = a, .amount = amount}, {});
      ASSERT_TRUE(saved) << saved.message << " (" << a << " " << amount.to_string() << ")";
    }
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
  }

  // From 0 to 3, the deepest level for four-digit numbers. It is drawn once and used by the runs
  // and the printed pages alike, since subtotals must not change the result.
  const int level = std::uniform_int_distribution<int>(0, 3)(random);
  // A failed read is reported and then treated as no accounts, so the comparisons below can still
  // run.
  const auto run_of = [level](Statement s) {
    const auto figures = statement_accounts(s, 2026, 0, 12, "test");
    EXPECT_TRUE(figures.has_value());
    return account_run(s, figures ? *figures : std::vector<AccountFigures>{}, level, "@n04");
  };
  const StatementResult balance = run_of(Statement::Balance);
  const StatementResult profit = run_of(Statement::ProfitLoss);
  const StatementResult columns = run_of(Statement::Columns);
  EXPECT_EQ(balance.label, profit.label);
  // Compared without sign: a profit of 643 is 643 in the balance sheet and -643 in the profit and
  // loss.
  EXPECT_EQ(balance.difference.abs(), profit.difference.abs());
  EXPECT_EQ(columns.label, profit.label);
  EXPECT_EQ(columns.difference.abs(), columns.balance_difference.abs());
  // Here the sign counts too, as both differences are taken over the same profit-and-loss
  // accounts.
  EXPECT_EQ(columns.difference, profit.difference);

  // Printed, the two results read alike.
  const auto result_of = [](const Texts& page) {
    // The label with its figure, or nothing at all if the page has neither label. An exact zero
    // result thus compares as two empty answers.
    for (const char* label : {"Saldo winst:", "Saldo verlies:"})
      if (has(page, label)) return after(page, label, 2);
    return Texts{};
  };
  const Texts printed_balance = result_of(printed("Balans", [level] { ReportBalans(2026, 0, 12, static_cast<std::uint8_t>(level)); }));
  const Texts printed_profit = result_of(
      printed("Verlies- & winstrekening", [level] { ReportVerliesWinst(2026, 0, 12, static_cast<std::uint8_t>(level)); }));
  EXPECT_EQ(printed_balance, printed_profit);

  // The sheets' formula rows give the printed totals.
  auto s = sheet([] { ExcelVerliesWinst("2026", "0", "12"); });
  ASSERT_TRUE(s.has_value());
  // Accounts start at row 4. The search for the totals row also stops at a missing cell, so it
  // cannot run on past the end of the sheet.
  int total = 4;
  while (s->cell("A" + std::to_string(total)) != nullptr && s->cell("A" + std::to_string(total))->value != "Totaal") ++total;
  EXPECT_EQ(evaluated(*s, s->cell("C" + std::to_string(total))->formula), profit.totals.debit);
  EXPECT_EQ(evaluated(*s, s->cell("D" + std::to_string(total))->formula), profit.totals.credit);
  // The sheet takes credit less debit, account_run debit less credit, hence the minus.
  EXPECT_EQ(evaluated(*s, s->cell("D" + std::to_string(total + 1))->formula), -profit.difference);
  s = sheet([] { ExcelKolommenbalans("2026", "0", "12"); });
  ASSERT_TRUE(s.has_value());
  // The column balance has its first account on row 6.
  total = 6;
  while (s->cell("A" + std::to_string(total)) != nullptr && s->cell("A" + std::to_string(total))->value != "Totaal") ++total;
  const std::string t = std::to_string(total), r = std::to_string(total + 1);
  EXPECT_EQ(evaluated(*s, s->cell("E" + t)->formula), columns.totals.pl_debit);
  EXPECT_EQ(evaluated(*s, s->cell("F" + t)->formula), columns.totals.pl_credit);
  EXPECT_EQ(evaluated(*s, s->cell("G" + t)->formula), columns.totals.bs_debit);
  EXPECT_EQ(evaluated(*s, s->cell("H" + t)->formula), columns.totals.bs_credit);
  EXPECT_EQ(evaluated(*s, s->cell("F" + r)->formula), -columns.difference);
  // No minus here: the sheet's second result is debit less credit, just like balance_difference.
  EXPECT_EQ(evaluated(*s, s->cell("H" + r)->formula), columns.balance_difference);
}

}  // namespace statements_test
}  // namespace ovledger::statements

#include "ovcodes/tests/screens_support.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"

namespace ovledger::statements {
namespace statements_test {

// The options window and the previews as the Qt front end draws them on its offscreen
// platform; the screenshots are kept beside the test program (ovledger_balans_*.png).
class StatementShots : public ovcodes::testing::ScreensOn<StatementsTest> {
protected:
  void save(const Screen& s, const std::string& name) {
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovledger_" + name + ".png")) << name;
  }
  // The preview's first page, measured in the front end's fonts: no text runs over another or
  // out of its box.
  static void laid_out(const Screen& preview) {
    // The assertion ends only this function when there are no pages, so the page(0) below is not
    // reached; the calling test goes on.
    const auto pages = rt::report::preview_pages(preview.ref().id());
    ASSERT_TRUE(pages && pages->count() > 0);
    // Taken from the devices installed at this moment, which is why the test first puts the front
    // end's own devices back.
    const std::unique_ptr<rt::report::TextMetrics> metrics = rt::report::devices()->metrics();
    EXPECT_EQ(rt::report::fixture::overlapping_texts(*pages->page(0), *metrics), Texts{});
    EXPECT_EQ(rt::report::fixture::texts_wider_than_their_box(*pages->page(0), *metrics), Texts{});
  }
};

TEST_F(StatementShots, TheOptionsWindowAndThePreviews) {
  // start installs the devices that keep pages for the other tests; they are replaced again right
  // after it.
  ASSERT_TRUE(start(false));
  // The front end's own devices draw the pages.
  rt::report::set_devices(previous_devices_);
  world();
  auto run = driver_->start("PresetReportBalans", [] {
    PresetReportBalans("B");
    return 0;
  });
  Screen w = run.screen();
  save(w, "balans_opties");
  // Level 1 brings subtotal lines onto the page, so the layout check covers them too.
  w.type("?LOC:Niveau", "1");
  w.press("?OK");
  Screen p = driver_->wait_for("Afdrukvoorbeeld Balans");
  save(p, "balans_voorbeeld");
  laid_out(p);
  p.press("?Sluiten");
  run.result();
  run = driver_->start("ReportKolommenbalans", [] {
    ReportKolommenbalans(2026, 0, 12, 1, "P");
    return 0;
  });
  p = driver_->wait_for("Afdrukvoorbeeld Kolommenbalans");
  save(p, "kolommenbalans_voorbeeld");
  laid_out(p);
  // The preview must be closed before the result is asked for, as the report does not return while
  // it is open.
  p.press("?Sluiten");
  run.result();
  // May alone: the costs over the revenue, the longer label.
  for (const char* title : {"Kolommenbalans", "Verlies- & winstrekening"}) {
    SCOPED_TRACE(title);
    run = driver_->start("Report", [title] {
      // Period 5 holds just the 150 of costs paid by bank, so the result is a loss of 150 and the
      // label reads "Saldo verlies:".
      if (std::string(title) == "Kolommenbalans") ReportKolommenbalans(2026, 5, 5, 0, "P");
      else ReportVerliesWinst(2026, 5, 5, 0);
      return 0;
    });
    p = driver_->wait_for(std::string("Afdrukvoorbeeld ") + title);
    laid_out(p);
    p.press("?Sluiten");
    run.result();
  }
}

}  // namespace statements_test
}  // namespace ovledger::statements
