// The new-administration wizard: what it proposes, what each step checks and sets, and what a
// new administration of each chart kind holds once the wizard is done; and that nothing of an
// administration stays behind when it cannot be made or opened.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/password_hash.h"
#include "ovadmin/session/prefs_administration.h"
#include "ovadmin/session/process_basis.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/windows.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/driver.h"

namespace ovadmin::testing {
namespace {

using rt::ui::testing::Driver;
using rt::ui::testing::Screen;

using Table = std::vector<std::vector<std::string>>;

// A table's rows, each field as it displays, in the order of the table's first key.
Table read_table(std::string_view label, std::initializer_list<std::string_view> fields) {
  // Reads through the table's own file manager and buffer, so a caller must not rely on that
  // buffer afterwards. The field names have to exist in the table, because the result of find is
  // used directly.
  Table out;
  rt::FileManager* file = rt::find_file_manager(label);
  if (file == nullptr || file->open() != rt::Severity::Benign) {
    // The ASSERT macros only work in functions that return nothing, so the failure is recorded
    // here and the caller gets an empty table.
    ADD_FAILURE() << label << " cannot be opened";
    return out;
  }
  const auto& keys = file->buffer().keys();
  // A table without keys is read in record order.
  file->set(keys.empty() ? nullptr : keys.front());
  while (file->try_next() == rt::data::Status::Ok) {
    std::vector<std::string> row;
    for (std::string_view f : fields) row.push_back(file->buffer().find(f)->to_display());
    out.push_back(row);
  }
  file->close();
  return out;
}

std::set<std::int64_t> numbers(const Table& t, std::size_t column = 0) {
  // Displayed numbers become values, so leading zeros do not matter: "0012" and "12" give the same
  // member. The column must hold a number in each row, since stoll throws on an empty text.
  std::set<std::int64_t> out;
  for (const auto& row : t) out.insert(std::stoll(row[column]));
  return out;
}

// Each test starts signed on as JAN with one administration, number 1, already stored. That is why
// the wizard proposes 2 and why an unchanged BASIS table counts one row.
class Wizard : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Stores are registered for the whole program, so TearDown takes this one out again.
    rt::data::set_store(rt::Storage::Ascii, std::make_shared<rt::data::AsciiStore>());
    sign_on("JAN");
    // When this fails, googletest skips the test body, so no test runs with driver_ still empty.
    ASSERT_TRUE(install_defaults_file());
    driver_ = std::make_unique<Driver>();
  }
  void TearDown() override {
    driver_.reset();
    rt::data::set_store(rt::Storage::Ascii, nullptr);
    SessionTest::TearDown();
  }

  rt::ui::testing::Run<std::uint8_t> start(std::uint8_t request = 1) {
    // Request 1 makes a new administration, 2 changes, 3 deletes. The value returned is 1 when the
    // wizard completed and 2 when it was left or refused.
    return driver_->start("WIZARDBASIS", [request] {
      GLOBALREQUEST = request;
      WIZARDBASIS();
      return GLOBALRESPONSE;
    });
  }

  // Types the name and goes on to the step.
  static void to_step(Screen& s, int step) {
    // "?Sheet" counts from zero and `step` from one: step 1 is Sheet "0", and to_step(s, 5)
    // presses "?Volgende" until Sheet is "4". The name is filled in only when it is still blank,
    // because the first step insists on one. The steps in between must accept their values, as the
    // loop ends only on reaching the step; it does not go back.
    if (s.value("?Sheet") == "0" && s.value("?BAS:NAAM").empty()) s.type("?BAS:NAAM", "Handel BV");
    while (std::stoi(s.value("?Sheet")) + 1 < step) s.press("?Volgende");
  }

  // Runs the wizard through to "Voltooien" with the chart kind chosen by its text.
  std::uint8_t create(std::string_view chart, std::string_view password = {}) {
    auto run = start();
    Screen s = run.screen();
    s.type("?BAS:NAAM", "Handel " + std::string(chart));
    if (!password.empty()) {
      // The check box comes first: until it is on, the password field is disabled.
      s.check("?LOC:WACHTWOORD", true);
      s.type("?BAS:WACHTWOORD", password);
    }
    // The chart kind is chosen on step 2. The remaining steps are passed with what that choice
    // proposes.
    to_step(s, 2);
    s.choose("?LOC:SOORT", chart);
    to_step(s, 5);
    s.press("?OK");
    return run.result();
  }

  static std::int64_t stored_settings(std::int16_t admin) {
    std::int64_t n = 0;
    // The settings of all administrations share one table, so the rows are filtered by number.
    for (const auto& row : read_table("BASISVAR", {"NUMMER"}))
      if (row[0] == std::to_string(admin)) ++n;
    return n;
  }

  // Closes the wizard and answers its question to leave what was typed.
  template <class Run>
  static void close_leaving_what_was_typed(Run& run, Screen& s) {
    s.close();
    Screen question = run.screen();
    // The assertion leaves only this helper, not the test that called it. The question comes
    // because something was typed; a wizard that was not touched closes without it.
    ASSERT_EQ(question.kind(), rt::ui::WindowKind::Message) << question.caption();
    question.answer(rt::MessageAnswer::Yes);
    run.result();
  }

  std::unique_ptr<Driver> driver_;
};

TEST_F(Wizard, ItProposesTheLowestFreeNumberWithItsFolderAndLeavesUntouchedWithoutAsking) {
  struct Case {
    std::vector<std::int16_t> stored;
    const char* proposed;
  };
  // The lowest gap counts and not the highest number plus one: with 1, 2 and 4 stored the proposal
  // is 003, not 005.
  for (const Case& c : {Case{{}, "001"}, Case{{1}, "002"}, Case{{1, 2, 4}, "003"}}) {
    {
      // Exactly the administrations of the case.
      rt::FileManager& basis = *Access::BASIS;
      // The fixture's own administration is removed as well, so the first case really starts from
      // an empty table.
      ASSERT_EQ(basis.open(), rt::Severity::Benign);
      basis.set(&BAS.NummerKey);
      while (basis.try_next() == rt::data::Status::Ok) ASSERT_EQ(basis.delete_record(), rt::Severity::Benign);
      basis.close();
      for (std::int16_t n : c.stored) add_administration(n, "Bestaand");
    }
    auto run = start();
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Aanmaken nieuwe administratie");
    EXPECT_EQ(s.value("?BAS:NUMMER"), c.proposed);
    EXPECT_EQ(s.value("?BAS:MAP"), (folder() / c.proposed).string());
    EXPECT_EQ(s.value("?BAS:VALUTA"), "EUR");
    EXPECT_EQ(s.value("?BAS:MUNT"), "€");
    EXPECT_EQ(s.value("?Sheet"), "0");
    EXPECT_FALSE(s.enabled("?Vorige"));
    // The proposed values do not count as typed, so the wizard closes here without a question.
    // Tests that type something have to answer one.
    s.press("?Annuleren");
    EXPECT_EQ(run.result(), 2);
    EXPECT_EQ(count("BASIS"), static_cast<std::int64_t>(c.stored.size()));
  }
  EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
}

TEST_F(Wizard, TheFolderFollowsTheNumberOnlyWhenTheNumberChanges) {
  auto run = start();
  Screen s = run.screen();
  const std::string elsewhere = (folder() / "elders").string();
  // A folder of the user's own choice, which only a real change of the number may overwrite.
  s.type("?BAS:MAP", elsewhere);
  // The field showed "002", and typing "2" gives the same number. Had the comparison been made on
  // the text, the folder would have been replaced here.
  s.type("?BAS:NUMMER", "2");  // as proposed
  EXPECT_EQ(s.value("?BAS:MAP"), elsewhere);
  s.type("?BAS:NUMMER", "7");
  EXPECT_EQ(s.value("?BAS:MAP"), (folder() / "007").string());
  s.type("?BAS:NUMMER", "7");
  EXPECT_EQ(s.value("?BAS:MAP"), (folder() / "007").string());

  // A working folder whose name leaves no room for the number: the folder is named from the
  // working folder instead of being cut off.
  GLO::SYSDIR = "/srv/ovrim/werkmap/van/de/handel";
  // The working folder is 32 characters long, and a separator with three digits would make it 36.
  // Only the number itself, "008", is then proposed.
  s.type("?BAS:NUMMER", "8");
  EXPECT_EQ(s.value("?BAS:MAP"), "008");
}

TEST_F(Wizard, TheFirstStepRefusesATakenOrMissingNumberAMissingNameAndAnEmptyPassword) {
  struct Case {
    const char* number;
    const char* name;
    bool protect;        // the password check box on, nothing typed
    const char* message;  // empty: the wizard goes on to step 2
    const char* focus;
  };
  const std::vector<Case> cases = {
      {"1", "Handel BV", false, "Het door u opgegeven administratienummer wordt al gebruikt", "?BAS:NUMMER"},
      {"0", "Handel BV", false, "U bent verplicht een administratienummer op te geven", "?BAS:NUMMER"},
      {"2", "", false, "U bent verplicht de naam van de administratie op te geven", "?BAS:NAAM"},
      {"2", "Handel BV", true, "U bent verplicht een wachtwoord op te geven.", "?BAS:WACHTWOORD"},
      {"2", "Handel BV", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number + std::string(" ") + c.name);
    auto run = start();
    Screen s = run.screen();
    s.type("?BAS:NUMMER", c.number);
    // Number 0 meets two checks. The table's range check comes while the number is being typed and
    // must be answered before the name can be entered; the wizard's own message follows on
    // "?Volgende".
    if (std::string_view(c.number) == "0") {
      // The table's own check speaks first, when the number is accepted.
      Screen range = run.screen();
      EXPECT_EQ(range.message().title, "Fout");
      EXPECT_NE(range.message().text.find("1 .. 999"), std::string::npos) << range.message().text;
      range.answer(rt::MessageAnswer::Ok);
    }
    s.type("?BAS:NAAM", c.name);
    if (c.protect) s.check("?LOC:WACHTWOORD", true);
    // The currency is emptied in each case, but only the accepted one gets far enough to show what
    // the wizard puts in its place.
    s.type("?BAS:VALUTA", "");
    s.type("?BAS:MUNT", "");
    s.press("?Volgende");
    if (*c.message != '\0') {
      Screen box = run.screen();
      EXPECT_EQ(box.message().title, "Foutieve invoer");
      EXPECT_EQ(box.message().text, c.message);
      box.answer(rt::MessageAnswer::Ok);
      EXPECT_EQ(s.value("?Sheet"), "0");
      // The wizard stays on the first step and puts the cursor on the field that the message is
      // about.
      EXPECT_EQ(s.focus(), c.focus);
    } else {
      // An empty currency is the euro.
      EXPECT_EQ(s.value("?Sheet"), "1");
      EXPECT_EQ(s.value("?BAS:VALUTA"), "EUR");
      EXPECT_EQ(s.value("?BAS:MUNT"), "€");
      EXPECT_TRUE(s.enabled("?Vorige"));
    }
    close_leaving_what_was_typed(run, s);
    EXPECT_EQ(run.result(), 2);
  }
  // Only the administration of the fixture is there, since going on to step 2 stores nothing yet.
  EXPECT_EQ(count("BASIS"), 1);
}

TEST_F(Wizard, WithEveryNumberTakenTheProposalIsRefusedByTheTablesCheck) {
  {
    rt::FileManager& basis = *Access::BASIS;
    ASSERT_EQ(basis.open(), rt::Severity::Benign);
    // One transaction for the 998 inserts, numbers 2 to 999; together with administration 1 they
    // fill the whole range.
    rt::Transaction tx({&basis});
    for (std::int16_t n = 2; n <= 999; ++n) {
      BAS.clear();
      BAS.NUMMER = n;
      BAS.NAAM = "Bezet";
      ASSERT_EQ(basis.try_insert(), rt::data::Status::Ok) << n;
    }
    ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
    basis.close();
  }
  auto run = start();
  Screen s = run.screen();
  EXPECT_EQ(s.value("?BAS:NUMMER"), "###");  // 1000 does not fit the number's three digits
  s.type("?BAS:NAAM", "Te veel");
  // The proposed number was never typed, so its range check has not run yet. It comes on leaving
  // the step, with the table's title "Fout" and not the wizard's "Foutieve invoer".
  s.press("?Volgende");
  Screen box = run.screen();
  EXPECT_EQ(box.message().title, "Fout");
  EXPECT_NE(box.message().text.find("1 .. 999"), std::string::npos) << box.message().text;
  box.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(s.value("?Sheet"), "0");
  EXPECT_EQ(s.focus(), "?BAS:NUMMER");
}

TEST_F(Wizard, TheChartKindSetsTheChartsAccountsAndGeenLeavesThemToTheUser) {
  auto run = start();
  Screen s = run.screen();
  to_step(s, 2);
  const std::vector<const char*> accounts = {"?LOC:REKENINGSLUIT", "?LOC:REKENINGPERIODE",
                                             "?LOC:REKENINGVERSCHILLEN", "?LOC:REKENINGTEONTVANGENFACTUREN",
                                             "?LOC:REKENINGPRIJSVERSCHILLEN", "?LOC:REKENINGVOORRAADCORRECTIE"};
  // The values come in the order of `accounts`, which the expected lists below follow.
  auto shown_accounts = [&] {
    std::vector<std::string> out;
    for (const char* a : accounts) out.push_back(s.value(a));
    return out;
  };
  // True only when the positions and every account can be edited. A false result therefore proves
  // no more than that one of them is disabled, which is why an account is also checked by itself
  // further on.
  auto editable = [&] {
    bool all = s.enabled("?LOC:POSITIESSCHEMA");
    for (const char* a : accounts) all = all && s.enabled(a);
    return all;
  };
  // The wizard opens with kind "E" already chosen, and with that kind's four-digit accounts filled
  // in.
  EXPECT_EQ(s.value("?LOC:SOORT"), "E");
  EXPECT_EQ(s.value("?LOC:POSITIESSCHEMA"), "4");
  EXPECT_EQ(shown_accounts(), (std::vector<std::string>{"2900", "2901", "9000", "1290", "3005", "4303"}));
  EXPECT_FALSE(editable());
  EXPECT_FALSE(s.enabled("?LOC:REKENINGSLUIT"));

  // A kind resets the relation number's positions.
  to_step(s, 3);
  // A value that differs from any proposal, so that the reset by the next choice can be seen:
  // choosing the six-digit chart turns this 8 into 6.
  s.type("?LOC:POSITIESRELATIE", "8");
  s.press("?Vorige");
  s.choose("?LOC:SOORT", "B.V. met 6 cijferig rekeningschema");
  EXPECT_EQ(s.value("?LOC:POSITIESSCHEMA"), "6");
  EXPECT_EQ(shown_accounts(), (std::vector<std::string>{"290000", "290001", "900000", "120900", "300500", "412003"}));
  // The picture follows the number of positions: six positions give "@n06b" and five give "@n05b".
  EXPECT_EQ(s.control("?LOC:REKENINGSLUIT").picture, "@n06b");
  s.press("?Volgende");
  EXPECT_EQ(s.value("?LOC:POSITIESRELATIE"), "6");
  s.press("?Vorige");

  // "Geen" keeps what the previous kind filled in, here six positions and 290000, and only opens
  // the fields for editing. The result thus depends on the kind chosen before it.
  s.choose("?LOC:SOORT", "Geen (zelf invoeren)");
  EXPECT_EQ(s.value("?LOC:POSITIESSCHEMA"), "6");
  EXPECT_EQ(shown_accounts()[0], "290000");
  EXPECT_TRUE(editable());
  s.type("?LOC:POSITIESSCHEMA", "5");
  EXPECT_EQ(s.control("?LOC:REKENINGSLUIT").picture, "@n05b");
  s.type("?LOC:POSITIESSCHEMA", "9");  // a spin stays within its bounds
  EXPECT_EQ(s.value("?LOC:POSITIESSCHEMA"), "6");
  s.type("?LOC:REKENINGSLUIT", "49999");
  // Five digits typed into a six-position account show with a leading zero. The positions are six
  // again because the 9 typed above was brought back to the upper bound.
  EXPECT_EQ(s.value("?LOC:REKENINGSLUIT"), "049999");
}

TEST_F(Wizard, ThePasswordIsTypedOnlyWhileTheCheckBoxIsOnAndGoesWhenItIsTurnedOff) {
  auto run = start();
  Screen s = run.screen();
  EXPECT_EQ(s.value("?LOC:WACHTWOORD"), "0");
  EXPECT_FALSE(s.enabled("?BAS:WACHTWOORD"));
  // The prompt is a control of its own and has to follow the field it belongs to.
  EXPECT_FALSE(s.enabled("?BAS:WACHTWOORD:Prompt"));
  s.check("?LOC:WACHTWOORD", true);
  EXPECT_TRUE(s.enabled("?BAS:WACHTWOORD"));
  EXPECT_TRUE(s.control("?BAS:WACHTWOORD").password);
  s.type("?BAS:WACHTWOORD", "Sesam");
  // Turning the box off discards the text instead of hiding it. When the box comes on again the
  // field is empty, so "Sesam" cannot be stored unseen.
  s.check("?LOC:WACHTWOORD", false);
  EXPECT_FALSE(s.enabled("?BAS:WACHTWOORD"));
  s.check("?LOC:WACHTWOORD", true);
  EXPECT_EQ(s.value("?BAS:WACHTWOORD"), "");
}

// Every kind of chart gives an administration that is open, holds the chart with its code
// tables, and whose references all lead somewhere.
TEST_F(Wizard, EachChartKindMakesAnOpenAdministrationWithConsistentBaseData) {
  struct Case {
    const char* chart;
    std::int16_t number;
    int positions;
    const char* password;
  };
  // The cases run in one session and each leaves its administration behind, so the lowest free
  // number goes up from 2 to 5. Changing the order means changing the numbers.
  for (const Case& c : {Case{"Eenmanszaak", 2, 4, ""}, Case{"Openbare Vennootschap", 3, 4, ""},
                        Case{"B.V. met 4 cijferig rekeningschema", 4, 4, "Sesam"},
                        Case{"B.V. met 6 cijferig rekeningschema", 5, 6, ""}}) {
    SCOPED_TRACE(c.chart);
    ASSERT_EQ(create(c.chart, c.password), 1);
    // The session's values are compared below, so the test waits until the settings of the new
    // administration have been taken in.
    wait_for_administration_settings();
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());

    EXPECT_EQ(GLO::ADMIN.load(), c.number);
    // The name is cut to 30 characters: "Handel " takes 7, which leaves 23 of the chart's text.
    // "B.V. met 4 cijferig rekeningschema" thus ends as "Handel B.V. met 4 cijferig rek".
    EXPECT_EQ(GLO::ADMINNAME.get(), "Handel " + std::string(c.chart).substr(0, 23));
    EXPECT_EQ(GLO::ADMINMAP.get(), (folder() / ("00" + std::to_string(c.number))).string());
    // For number 2 this is "\002\REL002". The fixed "00" in front works because the cases stay
    // below 10.
    EXPECT_EQ(BST::RELATIE.get(), "\\00" + std::to_string(c.number) + "\\REL00" + std::to_string(c.number));
    // The year comes from the booking date of the session and not from the clock, and the wizard
    // must have made exactly one row for it.
    const auto year = std::to_string(rt::year_of(GLO::BOEKINGSDATUM.load()));
    std::int64_t years = 0;
    for (const auto& row : read_table("BASISJAAR", {"NUMMER", "JAAR"}))
      if (row[0] == std::to_string(c.number) && row[1] == year) ++years;
    EXPECT_EQ(years, 1);
    {
      rt::FileManager& basis = *Access::BASIS;
      ASSERT_EQ(basis.open(), rt::Severity::Benign);
      BAS.clear();
      BAS.NUMMER = c.number;
      ASSERT_EQ(basis.try_fetch(BAS.NummerKey), rt::data::Status::Ok);
      // Without a password the stored field is empty, and an empty text must match it. The next
      // line makes sure that it is empty in that case only.
      EXPECT_EQ(match_password(BAS.WACHTWOORD.str(), c.password), PasswordMatch::Yes);
      EXPECT_EQ(*c.password == '\0', BAS.WACHTWOORD.str().empty());
      basis.close();
    }

    // The "-" marks a setting that is not there. It differs from each expected value, and stoll
    // throws on it in the checks that need a number.
    auto setting = [&](std::string_view key) { return Ovlogic::GETBASISVAR(c.number, key, "-"); };
    EXPECT_EQ(setting("PositiesSchema"), std::to_string(c.positions));
    EXPECT_EQ(setting("PeriodiekAangifteOB"), "M");
    EXPECT_EQ(setting("EersteFactuur"), "400000");
    EXPECT_EQ(setting("LayoutFactuur"), "9");
    EXPECT_EQ(setting("Paklijstsortering"), "R");

    // The chart: every account under a heading that exists, every heading with accounts, and
    // no account longer than the chart's positions.
    const Table schema = read_table("SCHEMA", {"NUMMER", "RUBRIEK", "SOORT"});
    const std::set<std::int64_t> accounts = numbers(schema);
    const std::set<std::int64_t> headings = numbers(read_table("RUBRIEK", {"NUMMER"}));
    EXPECT_GT(accounts.size(), 100u);
    std::map<std::int64_t, int> under;
    // Ten to the power of the positions: four positions give 10000, so 9999 is the highest account
    // that passes; six give 1000000.
    std::int64_t limit = 1;
    for (int i = 0; i < c.positions; ++i) limit *= 10;
    for (const auto& row : schema) {
      EXPECT_TRUE(headings.count(std::stoll(row[1]))) << "account " << row[0] << " under " << row[1];
      EXPECT_LT(std::stoll(row[0]), limit) << row[0];
      EXPECT_NE(std::string("BVW").find(row[2]), std::string::npos) << row[0];
      ++under[std::stoll(row[1])];
    }
    // A heading that no account counted for gets 0 from the map here, and so fails.
    for (std::int64_t h : headings) EXPECT_GT(under[h], 0) << "heading " << h;

    // Checks one reference. Zero means that nothing is referred to and passes; any other number
    // must be in the given set. Where a reference is required, the caller rules out zero itself.
    auto known = [&](const std::string& what, const std::set<std::int64_t>& in, const std::string& value) {
      const std::int64_t v = std::stoll(value);
      EXPECT_TRUE(v == 0 || in.count(v)) << what << " " << value;
    };
    for (const char* key : {"RekeningSluit", "RekeningPeriode", "RekeningVerschillen",
                            "RekeningTeOntvangenFacturen", "RekeningPrijsverschillen", "RekeningVoorraadcorrectie"}) {
      // The six accounts chosen by the chart kind must be filled in, so zero, which known() would
      // let through, is refused first.
      EXPECT_NE(setting(key), "0") << key;
      known(key, accounts, setting(key));
    }
    const Table journals = read_table("DAGBOEK", {"NUMMER", "SOORT", "REKENING"});
    std::map<std::string, std::string> journal_kind;
    for (const auto& row : journals) {
      known("account of journal " + row[0], accounts, row[2]);
      journal_kind[row[0]] = row[1];
    }
    // Each of these settings must name a journal of the right kind. A journal that does not exist
    // yields an empty kind from the map, which matches none of them.
    for (auto [key, kind] : {std::pair{"DagboekInkopen", "I"}, std::pair{"DagboekVerkopen", "V"},
                             std::pair{"DagboekMemo", "M"}, std::pair{"DagboekBalans", "O"}})
      EXPECT_EQ(journal_kind[setting(key)], kind) << key;
    const Table vat = read_table("BTWCODE", {"CODE", "REKENING", "REKENINGKORTING"});
    const std::set<std::int64_t> vat_codes = numbers(vat);
    for (const auto& row : vat) {
      // Here zero is not accepted, unlike in known(): a VAT code needs both its accounts.
      EXPECT_TRUE(accounts.count(std::stoll(row[1]))) << "VAT code " << row[0];
      EXPECT_TRUE(accounts.count(std::stoll(row[2]))) << "VAT code " << row[0];
    }
    for (const auto& row : read_table("GROEP", {"NUMMER", "REKENING", "REKENINGOPBRENGST", "REKENINGKOSTEN",
                                                "BTWCODE", "BTWCODEINKOOP"})) {
      // The positions refer to the field list above: 1 to 3 are accounts and 4 and 5 are VAT
      // codes. A field added in between shifts them.
      for (int i : {1, 2, 3}) known("account of group " + row[0], accounts, row[static_cast<std::size_t>(i)]);
      for (int i : {4, 5}) known("VAT code of group " + row[0], vat_codes, row[static_cast<std::size_t>(i)]);
    }
    known("Betalingsconditie", numbers(read_table("BETALINGSCONDITIE", {"CODE"})), setting("Betalingsconditie"));
    known("Verzendwijze", numbers(read_table("VERZENDWIJZE", {"NUMMER"})), setting("Verzendwijze"));
    known("Standaardmagazijn", numbers(read_table("MAGAZIJN", {"NUMMER"})), setting("Standaardmagazijn"));
    EXPECT_GT(read_table("LAND", {"CODE"}).size(), 200u);
    // The rows come in the order of the table's first key, so the comparison covers the order as
    // well as the contents.
    EXPECT_EQ(read_table("TAAL", {"CODE"}), (Table{{"DE"}, {"FR"}, {"NL"}, {"UK"}}));

    // The session holds what the base data set.
    EXPECT_EQ(std::to_string(GLO::BETALINGSCONDITIE.load()), setting("Betalingsconditie"));
    EXPECT_EQ(std::to_string(GLO::VERZENDWIJZE.load()), setting("Verzendwijze"));
    EXPECT_EQ(std::to_string(GLO::MAGAZIJN.load()), setting("Standaardmagazijn"));
  }
}

TEST_F(Wizard, GeenWritesTheSettingsAndReadsNoBaseData) {
  // With the file of base data gone, the wizard can succeed without a message only if "Geen" does
  // not need it.
  std::filesystem::remove(folder() / "Defaults.txt");
  ASSERT_EQ(create("Geen (zelf invoeren)"), 1);
  wait_for_administration_settings();
  EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
  EXPECT_EQ(GLO::ADMIN.load(), 2);
  // The wizard's settings, and the opening's mark that the administration's sales entries need
  // no mend.
  EXPECT_EQ(stored_settings(2), 26);
  EXPECT_EQ(Ovlogic::GETBASISVAR(2, "HerstelTegenboekingVerkoop"), "1");
  // Still the account of the kind that was proposed at the start, because "Geen" leaves the values
  // as they stood.
  EXPECT_EQ(Ovlogic::GETBASISVAR(2, "RekeningSluit"), "2900");
  EXPECT_EQ(count("RUBRIEK"), 0);
  EXPECT_EQ(count("LAND"), 0);
  EXPECT_EQ(count("DAGBOEK"), 0);
}

// A standard chart's administration has every row its settings name, so that its
// preferences, opened and stored as they are, refuse nothing and change nothing the wizard
// and the base data wrote. The layouts are there whatever the chart; "Geen" leaves the
// accounts to the user, which the preferences name all at once until they exist.
TEST_F(Wizard, ANewAdministrationsPreferencesAreStoredAsTheyAre) {
  // Both rounds run in one session, so the second administration gets the next number. It is read
  // from GLO::ADMIN and not assumed.
  for (const bool standard : {true, false}) {
    SCOPED_TRACE(standard ? "standard chart" : "Geen");
    ASSERT_EQ(create(standard ? "B.V. met 6 cijferig rekeningschema" : "Geen (zelf invoeren)"), 1);
    wait_for_administration_settings();
    const std::int16_t admin = GLO::ADMIN.load();
    // What the wizard and the base data stored, by key, taken before the preferences are opened.
    // Empty values are left out.
    std::map<std::string, std::string> written;
    for (const auto& row : read_table("BASISVAR", {"NUMMER", "SLEUTEL", "WAARDE"}))
      if (row[0] == std::to_string(admin) && !row[2].empty()) written[row[1]] = row[2];
    for (const prefs::LookupField& f : prefs::lookup_fields()) {
      const auto v = written.find(std::string(f.key));
      // A setting that is absent or zero refers to nothing. With "Geen" the accounts are passed
      // over too, since that choice makes no chart for them to be in.
      if (v == written.end() || v->second == "0" || (!standard && f.kind == prefs::LookupKind::Account)) continue;
      EXPECT_TRUE(prefs::lookup_name(f, std::stoll(v->second)).has_value()) << f.key << " " << v->second;
    }

    auto run = driver_->start("UPDATEVOORKEURENADMINISTRATIE", [] {
      UPDATEVOORKEURENADMINISTRATIE();
      return 0;
    });
    Screen s = run.screen();
    ASSERT_EQ(s.caption(), "Administratie voorkeuren");
    // The name beside the field is looked up from the stored number, so its being there shows that
    // the layout exists.
    EXPECT_EQ(s.text(prefs::control_name("LayoutFactuur") + std::string(prefs::name_suffix)), "Factuur");
    s.press("?OK");
    if (!standard) {
      Screen box = run.screen();
      ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
      // The accounts come from the four-digit proposal that "Geen" left in place. They are named
      // in one message, parted by "|", in the order of the preferences and not in that of the
      // wizard.
      EXPECT_EQ(box.message().text,
                "Grootboekrekening 1290 bestaat niet.|Grootboekrekening 4303 bestaat niet.|"
                "Grootboekrekening 3005 bestaat niet.");
      box.answer(rt::MessageAnswer::Ok);
      // The refusal leaves the window open, so it has to be closed before the run can give its
      // result.
      s.close();
    }
    run.result();
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
    // Holds for both rounds: storing the preferences must write the same values again, and a
    // refused store must not have written part of them.
    for (const auto& [key, value] : written) EXPECT_EQ(Ovlogic::GETBASISVAR(admin, key, "-"), value) << key;
  }
}

TEST_F(Wizard, NothingStaysStoredOfAnAdministrationThatCannotBeMadeOrOpened) {
  // Its folder cannot be made where a file is in the way; then the data server cannot make
  // its tables for the same reason.
  { std::ofstream(folder() / "002") << "in de weg"; }
  auto run = start();
  Screen s = run.screen();
  to_step(s, 5);
  s.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().title, "Foutieve invoer");
  EXPECT_EQ(box.message().text,
            "De map " + (folder() / "002").string() + " kan niet worden aangemaakt of er kan niet in worden geschreven");
  box.answer(rt::MessageAnswer::Ok);
  // The wizard goes back from the last step to the first, where the folder is typed, so the steps
  // have to be passed again after the correction.
  EXPECT_EQ(s.value("?Sheet"), "0");
  EXPECT_EQ(s.focus(), "?BAS:MAP");

  // Another folder gets past the first check, while the number stays 2. The file named "002" is
  // still in the way when the tables are made.
  s.type("?BAS:MAP", (folder() / "elders").string());
  to_step(s, 5);
  s.press("?OK");
  box = run.screen();
  EXPECT_EQ(box.message().title, "Openen administratie");
  // Searching with rfind from position 0 tests only the beginning, because what follows in the
  // message is the data server's own explanation.
  EXPECT_EQ(box.message().text.rfind("Tabel Aanmaning van administratie 2 is niet aan te maken", 0), 0u)
      << box.message().text;
  box.answer(rt::MessageAnswer::Ok);

  // The wizard stays, with what was typed; the administration, its year and its settings went.
  EXPECT_EQ(s.value("?Sheet"), "4");
  EXPECT_EQ(s.value("?BAS:NAAM"), "Handel BV");
  // One row each in BASIS and BASISJAAR, those of administration 1. Number 2 had been stored
  // before the opening failed and has to be taken out again, with its year and settings.
  EXPECT_EQ(count("BASIS"), 1);
  EXPECT_EQ(count("BASISJAAR"), 1);
  EXPECT_EQ(stored_settings(2), 0);
  // Zero means that no administration is open: the failed one must not remain the current one.
  EXPECT_EQ(GLO::ADMIN.load(), 0);

  s.press("?Annuleren");
  Screen question = run.screen();
  EXPECT_EQ(question.message().text, "Weet u zeker dat u wilt annuleren?");
  question.answer(rt::MessageAnswer::Yes);
  EXPECT_EQ(run.result(), 2);
  EXPECT_EQ(count("BASIS"), 1);
}

TEST_F(Wizard, ChangeAndDeleteAreRefusedAndViewShowsTheAdministrationReadOnly) {
  // These requests are turned down with a message before the wizard shows, and the response is
  // that of a cancelled form.
  for (auto [request, text] : {std::pair<std::uint8_t, const char*>{2, "Met dit formulier kunt u geen item wijzigen"},
                               std::pair<std::uint8_t, const char*>{3, "Met dit formulier kunt u geen item verwijderen"}}) {
    auto run = start(request);
    Screen box = run.screen();
    EXPECT_EQ(box.message().text, text);
    box.answer(rt::MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 2);
  }

  // Six differs from the four positions that a new administration is proposed, so the 6 found
  // further on can only come from the stored setting.
  Ovlogic::PUTBASISVAR(1, "PositiesSchema", "6");
  // start() cannot be used here: viewing needs the record of administration 1 in the BAS buffer,
  // fetched in the same run, with the table open until the wizard returns.
  auto run = driver_->start("WIZARDBASIS", [] {
    rt::FileManager& basis = *Access::BASIS;
    basis.open();
    BAS.clear();
    BAS.NUMMER = 1;
    basis.fetch(BAS.NummerKey);
    ovlogic::set_request(rt::ui::Request::View);
    WIZARDBASIS();
    basis.close();
    return GLOBALRESPONSE;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.value("?BAS:NUMMER"), "001");
  EXPECT_EQ(s.value("?BAS:NAAM"), "Testadministratie");
  EXPECT_TRUE(s.read_only("?BAS:NAAM"));
  EXPECT_TRUE(s.read_only("?BAS:NUMMER"));
  EXPECT_FALSE(s.enabled("?LOC:WACHTWOORD"));
  s.press("?Volgende");
  EXPECT_EQ(s.value("?LOC:POSITIESSCHEMA"), "6");
  EXPECT_FALSE(s.enabled("?LOC:SOORT"));
  to_step(s, 5);
  s.press("?OK");
  // Viewing completes nothing, so even "?OK" on the last step gives 2, and no administration is
  // added.
  EXPECT_EQ(run.result(), 2);
  EXPECT_EQ(count("BASIS"), 1);
}

}  // namespace
}  // namespace ovadmin::testing
