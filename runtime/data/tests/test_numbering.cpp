// Auto-numbering at the end of its numbers: the next number never wraps the field's type nor
// leaves its range rule; the insert says that all numbers are used and writes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/data/file_manager.h"
#include "runtime/data/tests/fixture_tables.h"

namespace rt::fixture {
namespace {

using data::Status;

// Numbered in a BYTE.
struct TELLER : Table<TELLER> {
  static TableInfo info() { return table_info("TELLER", "TEL", "Teller", "\\001\\TEL001"); }
  Byte NUMMER{this, "NUMMER"};
  Str<10> NAAM{this, "NAAM"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::OPT | key::AUTO};
};

// Numbered in a LONG whose rule allows 1 to 99 only.
struct BEREIK : Table<BEREIK> {
  static TableInfo info() {
    TableInfo i = table_info("BEREIK", "BRK", "Bereik", "\\001\\BRK001");
    ValidationRule range = rule("NUMMER", RuleKind::Range, "Nummer", "1 .. 99");
    range.low = Decimal(1);
    range.high = Decimal(99);
    i.rules = {range};
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<10> NAAM{this, "NAAM"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::OPT | key::AUTO};
};

void register_numbered_tables() {
  static std::once_flag once;
  std::call_once(once, [] {
    Dictionary::instance().add(TELLER::definition());
    Dictionary::instance().add(BEREIK::definition());
  });
}

class NumberingTest : public StoreTest {
protected:
  void SetUp() override {
    register_numbered_tables();
    StoreTest::SetUp();
  }
};

TEST_P(NumberingTest, AtTheLastNumberAnInsertSaysAllNumbersAreUsedAndWritesNothing) {
  if (!store_) return;
  TELLER tel;
  BEREIK brk;
  Tables t;
  FileManager teller(tel), bereik(brk);
  ASSERT_EQ(teller.open(), Severity::Benign);
  ASSERT_EQ(bereik.open(), Severity::Benign);
  t.open_all();

  struct Case {
    const char* what;
    FileManager& file;
    FieldBase& numbered;
    FieldBase* leading;  // the key's first component, where the number counts within it
    std::int64_t highest;
  };
  const Case cases[] = {
      {"a BYTE", teller, tel.NUMMER, nullptr, 255},
      {"a LONG", t.klant, t.KLA.NUMMER, nullptr, 2147483647LL},
      {"a range rule", bereik, brk.NUMMER, nullptr, 99},
      {"within a leading value", t.adres, t.ADR.VOLGNR, &t.ADR.KLANT, 2147483647LL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto prime = [&c] {
      c.file.prime_record();
      if (c.leading != nullptr) c.leading->set_int(7);
    };
    // One below the last: numbering gives the last.
    prime();
    c.numbered.set_int(c.highest - 1);
    ASSERT_EQ(c.file.insert(), Severity::Benign);
    prime();
    if (c.leading == nullptr) {
      EXPECT_EQ(c.numbered.get_int(), c.highest);
    }
    ASSERT_EQ(c.file.insert(), Severity::Benign);
    EXPECT_EQ(c.numbered.get_int(), c.highest);
    const std::int64_t stored = count(c.file);

    // Past it: nothing proposed, and an insert that must number is refused with its message.
    prime();
    if (c.leading == nullptr) {
      EXPECT_TRUE(c.numbered.is_blank());
    }
    const std::size_t before = shown().size();
    EXPECT_EQ(c.file.insert(), Severity::Notify);
    const std::vector<std::string> all = shown();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              (std::vector<std::string>{"Nummering: Alle nummers zijn gebruikt: het hoogste nummer (" +
                                                 std::to_string(c.highest) +
                                                 ") is al in gebruik. Vul zelf een nummer in dat nog vrij is."}));
    prime();
    EXPECT_EQ(c.file.try_insert(), Status::InvalidValue);
    EXPECT_NE(c.file.refused_text().find("Alle nummers zijn gebruikt"), std::string::npos);
    EXPECT_EQ(count(c.file), stored);

    // A free number typed by the user is still taken.
    prime();
    c.numbered.set_int(5);
    EXPECT_EQ(c.file.insert(), Severity::Benign);
    EXPECT_EQ(count(c.file), stored + 1);
  }
  // Within another leading value numbering starts again at 1.
  t.adres.prime_record();
  t.ADR.KLANT = 8;
  ASSERT_EQ(t.adres.insert(), Severity::Benign);
  EXPECT_EQ(t.ADR.VOLGNR, 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, NumberingTest, ::testing::ValuesIn(drivers()), driver_name);

}  // namespace
}  // namespace rt::fixture
