/*
 * Runs the name lookups, the account number picture and the fiscal year bounds against real tables
 * and checks what they return. The fixture signs a user on and opens administration 1 first,
 * because layouts, settings and years are looked up for the administration open in the session
 * globals. Each test puts its rows in with add(), calls the lookups and compares the results. Rows
 * and settings stay for the rest of a test, so the order of the steps within one matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/lookups.h"
#include "ovlogic/settings.h"
#include "ovadmin/ovadmin.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/managers.h"
#include "runtime/core/date.h"
#include "runtime/data/file_manager.h"

// The business rules' lookups run here, in the session's world, where an administration's
// tables have their files.
namespace ovadmin::testing {
namespace {

using namespace ovlogic;

class Lookups : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    sign_on("JAN");
    // INITADMIN returns 0 on success. A failure here ends SetUp and gtest then skips the test
    // body, so no lookup runs without an open administration.
    ASSERT_EQ(INITADMIN(1, ""), 0);
    wait_for_administration_settings();
  }
};

// Inserts one row through the thread's manager of its table, filled by `fill`.
void add(rt::FileManager* file, const std::function<void()>& fill) {
  // An assertion that fails in here returns from add() only. The calling test goes on, and its
  // lookups of the row then fail as well.
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->open(), rt::Severity::Benign);
  // The record is primed before `fill` runs, so that the values of the test are the ones validated
  // and inserted.
  file->prime_record();
  fill();
  // Holds the field that validation names, and is used only to tell in the failure text which
  // field was at fault when the insert is refused.
  int failed = 0;
  file->validate_record(false, &failed);
  ASSERT_EQ(file->try_insert(), rt::data::Status::Ok) << file->label() << " field " << failed;
  file->close();
}

TEST_F(Lookups, NamesOfNumbersAndWhatCountsAsFound) {
  add(Access::SCHEMA, [] { SCH.NUMMER = 8000; SCH.NAAM = "Omzet hoog"; SCH.SOORT = "W"; });
  add(Access::DAGBOEK, [] { DGB.NUMMER = 70; DGB.NAAM = "Verkopen"; DGB.SOORT = "V"; });
  add(Access::GROEP, [] { GRP.NUMMER = 1; GRP.NAAM = "Klanten"; GRP.SOORT = "D"; });
  add(Access::LAND, [] { LND.CODE = "NL"; LND.NAAM = "Nederland"; });
  add(Access::LAYOUT, [] { LAY.NUMMER = 9; LAY.SOORT = "F"; LAY.OMSCHRIJVING = "Factuur"; });
  // Layouts 12 and 13 differ in their administration: 12 belongs to 2 and must stay unseen, 13 to
  // the open one. Layout 9 names none and is found as well.
  add(Access::LAYOUT, [] { LAY.NUMMER = 12; LAY.SOORT = "F"; LAY.OMSCHRIJVING = "Van een ander"; LAY.ADMINISTRATIE = 2; });
  add(Access::LAYOUT, [] { LAY.NUMMER = 13; LAY.SOORT = "F"; LAY.OMSCHRIJVING = "Eigen"; LAY.ADMINISTRATIE = 1; });
  add(Access::RELATIE, [] { REL.NUMMER = 1001; REL.SOORT = "D"; REL.GROEP = 1; REL.LAND = "NL"; REL.NAAM = "Boer Jansen"; });
  add(Access::RELATIE, [] { REL.NUMMER = 2001; REL.SOORT = "C"; REL.GROEP = 1; REL.LAND = "NL"; REL.NAAM = "Zaadhandel"; });
  add(Access::BETALINGSCONDITIE, [] { BTC.CODE = 3; BTC.OMSCHRIJVING = "30 dagen"; BTC.BETAALWIJZE = "R"; });
  add(Access::VERZENDWIJZE, [] { VZW.NUMMER = 4; VZW.OMSCHRIJVING = "Afhalen"; });
  add(Access::MAGAZIJN, [] { MAG.NUMMER = 1; MAG.NAAM = "Hoofdmagazijn"; });

  // An empty optional means not found, which keeps a missing row apart from a row with an empty
  // name.
  struct Case {
    const char* what;
    std::optional<std::string> got;
    std::optional<std::string> expected;
  };
  // Journal 70 + 256 is 326, which cut to eight bits would be 70 again and find "Verkopen"; it
  // must find nothing. Kind "f" finds a layout stored with "F", so case does not count there.
  const Case cases[] = {
      {"account", account_name(8000), "Omzet hoog"},
      {"unknown account", account_name(8001), std::nullopt},
      {"account 0", account_name(0), std::nullopt},
      {"journal", journal_name(70), "Verkopen"},
      {"journal out of range", journal_name(70 + 256), std::nullopt},
      {"layout of any kind", layout_name(9), "Factuur"},
      {"layout of its kind", layout_name(9, "f"), "Factuur"},
      {"layout of another kind", layout_name(9, "P"), std::nullopt},
      {"layout of another administration", layout_name(12, "F"), std::nullopt},
      {"layout of this administration", layout_name(13, "F"), "Eigen"},
      {"relation", relation_name(1001), "Boer Jansen"},
      {"debtor", relation_name(1001, "D"), "Boer Jansen"},
      {"creditor asked as debtor", relation_name(2001, "D"), std::nullopt},
      {"payment condition", payment_condition_name(3), "30 dagen"},
      {"shipping method", shipping_method_name(4), "Afhalen"},
      {"unknown shipping method", shipping_method_name(5), std::nullopt},
      {"warehouse", warehouse_name(1), "Hoofdmagazijn"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

  // These entry points return plain text, so a number that is not found gives an empty string.
  EXPECT_EQ(Ovlogic::LOOKUPREKENING(8000), "Omzet hoog");
  EXPECT_EQ(Ovlogic::LOOKUPREKENING(1), "");
  EXPECT_EQ(Ovlogic::LOOKUPDAGBOEK(70), "Verkopen");
  EXPECT_EQ(Ovlogic::LOOKUPLAYOUT(12), "");
  EXPECT_EQ(Ovlogic::LOOKUPRELATIE(2001), "Zaadhandel");
  EXPECT_TRUE(shown().empty());
}

TEST_F(Lookups, TheCallersBufferIsKept) {
  add(Access::SCHEMA, [] { SCH.NUMMER = 8000; SCH.NAAM = "Omzet hoog"; SCH.SOORT = "W"; });
  SCH.clear();
  // No row 4711 is ever inserted, so these values can come back only if the lookup left or
  // restored the buffer.
  SCH.NUMMER = 4711;
  SCH.NAAM = "Onderhanden";
  EXPECT_EQ(Ovlogic::LOOKUPREKENING(8000), "Omzet hoog");
  EXPECT_EQ(SCH.NUMMER, 4711);
  EXPECT_EQ(SCH.NAAM.str(), "Onderhanden");
}

TEST_F(Lookups, AccountPictureFollowsThePositionsOfTheChart) {
  struct Case {
    const char* stored;  // nullptr: none
    const char* picture;
  };
  for (const Case& c : {Case{nullptr, "@n06b"}, Case{"4", "@n04b"}, Case{"9", "@n09b"}, Case{"0", "@n06b"},
                        Case{"12", "@n06b"}, Case{"x", "@n06b"}}) {
    // A stored value stays for the following cases, so the case without one has to come first. One
    // digit from 1 to 9 would set the width, as "4" gives @n04b; "0", "12" and "x" fall back to 6.
    if (c.stored != nullptr) Ovlogic::PUTBASISVAR(1, "PositiesSchema", c.stored);
    EXPECT_EQ(Ovlogic::SETSCHEMANUMMERSTRING(), c.picture) << (c.stored ? c.stored : "none");
  }
  // Administration 1 is still open with "x" stored. Reading the setting of administration 2 by
  // mistake would give @n05b.
  Ovlogic::PUTBASISVAR(2, "PositiesSchema", "5");
  EXPECT_EQ(Ovlogic::SETSCHEMANUMMERSTRING(), "@n06b");  // another administration's
}

TEST_F(Lookups, FiscalYearsOfTheOpenAdministration) {
  // The fixture's administration 1 has this year's; administration 3 none.
  const std::int16_t now = GLO::BOEKJAAR.load();
  GLO::ADMIN = 3;
  GLO::BOEKJAAR = 2026;
  EXPECT_EQ(Ovlogic::GETBOEKJAARLAAG(), 2026);  // none: the session's year
  EXPECT_EQ(Ovlogic::GETBOEKJAARHOOG(), 2026);
  GLO::ADMIN = 1;
  GLO::BOEKJAAR = now;
  // The lowest year is inserted in the middle, so taking the first or last row added would not
  // give 2022.
  for (std::int16_t year : {2024, 2022, 2025}) add(Access::BASISJAAR, [year] { BAJ.NUMMER = 1; BAJ.JAAR = year; });
  add_administration(2, "Ander");
  // 2019 and 2030 lie outside the years of administration 1 on both sides, so a search that
  // ignored the administration would get both bounds wrong.
  add(Access::BASISJAAR, [] { BAJ.NUMMER = 2; BAJ.JAAR = 2019; });
  add(Access::BASISJAAR, [] { BAJ.NUMMER = 2; BAJ.JAAR = 2030; });
  EXPECT_EQ(Ovlogic::GETBOEKJAARLAAG(), 2022);
  // The fixture's own row for this year counts too: in 2027 the highest year is 2027, not 2025.
  EXPECT_EQ(Ovlogic::GETBOEKJAARHOOG(), std::max<std::int16_t>(2025, static_cast<std::int16_t>(rt::year_of(rt::today()))));
}

}  // namespace
}  // namespace ovadmin::testing
