#include <gtest/gtest.h>

#include "runtime/data/open_guard.h"
#include "runtime/data/tests/fixture_tables.h"

namespace rt::fixture {
namespace {

class OpenGuardTest : public StoreTest {};

TEST_P(OpenGuardTest, ClosesOnlyWhatItOpenedAndStopsAtTheFirstFailure) {
  Tables t;
  ASSERT_EQ(t.klant.open(), Severity::Benign);  // the caller's own open
  category_file().set("CAT/../../ERGENS");      // a name that cannot become a file
  {
    OpenGuard guard({&t.klant, t.relate_hoofd, &t.categ, &t.groep});
    EXPECT_FALSE(guard);
    EXPECT_EQ(t.klant.open_count(), 2);
    EXPECT_TRUE(t.hoofd.opened() && t.regel.opened());  // the relation manager opens its relations
    EXPECT_FALSE(t.categ.opened());
    EXPECT_FALSE(t.groep.opened()) << "the tables after a failure are not tried";
    EXPECT_TRUE(guard.has(&t.klant) && guard.has(&t.relate_hoofd));
    EXPECT_FALSE(guard.has(&t.categ) || guard.has(&t.groep));
  }
  EXPECT_EQ(messages_->shown().size(), 1u);
  EXPECT_TRUE(shown().back().starts_with("Bestand aanmaken: ")) << shown().back();
  EXPECT_EQ(t.klant.open_count(), 1) << "the caller's open stays";
  EXPECT_FALSE(t.hoofd.opened() || t.regel.opened() || t.subregel.opened());

  // Silent: the caller reports the failure itself. A missing manager stops the rest silently.
  {
    OpenGuard guard(t.categ, {.report = false});
    EXPECT_FALSE(guard);
  }
  {
    OpenGuard guard({static_cast<FileManager*>(nullptr), &t.groep});
    EXPECT_FALSE(guard);
    EXPECT_FALSE(t.groep.opened());
  }
  EXPECT_EQ(messages_->shown().size(), 1u);

  category_file().set("CAT001");
  {
    OpenGuard guard({&t.categ, &t.groep});
    EXPECT_TRUE(guard);
    EXPECT_TRUE(t.categ.opened() && t.groep.opened());
  }
  EXPECT_FALSE(t.categ.opened() || t.groep.opened());

  // Kept open: what the guard opened outlives it, once, and the caller's own open is untouched.
  {
    OpenGuard guard({&t.klant, &t.categ});
    EXPECT_TRUE(guard);
    guard.keep_open();
  }
  EXPECT_EQ(t.klant.open_count(), 2);
  EXPECT_EQ(t.categ.open_count(), 1);
  t.categ.close();
  t.klant.close();
  t.klant.close();
}

TEST_P(OpenGuardTest, PutsTheBufferAndReadingPositionBackWhenAsked) {
  Tables t;
  ASSERT_EQ(t.klant.open(), Severity::Benign);
  for (const char* name : {"Aap", "Beer", "Cavia"}) {
    t.KLA.NUMMER = 0;
    t.KLA.NAAM = name;
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
  }
  t.klant.set(&t.KLA.NaamKey);
  ASSERT_EQ(t.klant.next(), Severity::Benign);
  ASSERT_EQ(t.KLA.NAAM.str(), "Aap");
  t.KLA.NAAM = "half getypt";  // the caller's unsaved edit

  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    {
      OpenGuard guard(t.klant, {.keep_position = keep});
      ASSERT_TRUE(guard);
      t.KLA.NAAM = "Cavia";
      ASSERT_EQ(t.klant.fetch(t.KLA.NaamKey), Severity::Benign);
    }
    if (keep) {
      EXPECT_EQ(t.KLA.NAAM.str(), "half getypt");
      ASSERT_EQ(t.klant.next(), Severity::Benign);
      EXPECT_EQ(t.KLA.NAAM.str(), "Beer") << "reading goes on where the caller was";
      t.klant.set(&t.KLA.NaamKey);
      ASSERT_EQ(t.klant.next(), Severity::Benign);
      t.KLA.NAAM = "half getypt";
    } else {
      EXPECT_EQ(t.KLA.NAAM.str(), "Cavia");
    }
  }

  // Also when the table could not be opened.
  category_file().set("CAT/../../ERGENS");
  t.CAT.CODE = "eigen";
  {
    OpenGuard guard(t.categ, {.report = false, .keep_position = true});
    EXPECT_FALSE(guard);
    t.CAT.CODE = "anders";
  }
  EXPECT_EQ(t.CAT.CODE.str(), "eigen");
  t.klant.close();
  category_file().set("CAT001");  // as the other suites of these tables expect it
}

INSTANTIATE_TEST_SUITE_P(Drivers, OpenGuardTest, ::testing::ValuesIn(drivers()), driver_name);

}  // namespace
}  // namespace rt::fixture
