#include "runtime/data/tests/driver_conformance.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <numeric>
#include <future>
#include <limits>
#include <optional>
#include <random>
#include <thread>

#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/schema_upgrade.h"
#include "tests/temp_folder.h"

namespace rt::data::conformance {

using namespace std::chrono_literals;

std::filesystem::path fresh_store_folder() { return ovtest::program_subfolder(); }

rt::TableInfo TESTART::info() {
  rt::TableInfo i;
  i.label = "TESTART";
  i.prefix = "TST";
  i.display_name = "TestArt";
  i.file_name = [] { return std::string(items_file); };
  return i;
}

rt::TableInfo TESTGRP::info() {
  rt::TableInfo i;
  i.label = "TESTGRP";
  i.prefix = "TSG";
  i.display_name = "TestGrp";
  i.file_name = [] { return std::string(groups_file); };
  return i;
}

int field_index(const TableDef& def, std::string_view name) {
  const FieldDef* f = def.find_field(name);
  return f ? f->number - 1 : -1;
}

void DriverConformance::SetUp() {
  store = GetParam().make();
  ASSERT_EQ(conn().open(def, items_file, true, items), Status::Ok) << conn().last_error();
  ASSERT_EQ(conn().open(TESTGRP::definition(), groups_file, true, groups), Status::Ok)
      << conn().last_error();
}

void DriverConformance::TearDown() {
  items.reset();
  groups.reset();
  store.reset();
}

RowId DriverConformance::add(std::int64_t nummer, std::string_view naam, int groep, int datum) {
  TESTART r;
  r.NUMMER = nummer;
  r.NAAM = naam;
  r.GROEP = groep;
  r.DATUM = datum;
  std::int64_t next = 0;
  EXPECT_EQ(items->next_number(*def.find_key("VolgKey"), r, next), Status::Ok);
  r.VOLGNR = next;
  RowId id = 0;
  EXPECT_EQ(items->insert(r, id), Status::Ok) << conn().last_error();
  return id;
}

std::vector<RowId> DriverConformance::read_all(ReadSpec spec, int page_size) {
  spec.limit = page_size;
  Page page;
  TESTART position;
  std::vector<RowId> out;
  for (int pages = 0; pages < 10000; ++pages) {
    EXPECT_EQ(items->read(spec, page), Status::Ok) << conn().last_error();
    out.insert(out.end(), page.ids.begin(), page.ids.begin() + page.count);
    if (page.count < page_size) break;
    position.copy_from(*page.rows[page.count - 1]);
    spec.from = &position;
    spec.from_row = page.ids[page.count - 1];
    spec.inclusive = false;
  }
  return out;
}

std::vector<std::int64_t> DriverConformance::numbers(const ReadSpec& spec) {
  Page page;
  EXPECT_EQ(items->read(spec, page), Status::Ok) << conn().last_error();
  std::vector<std::int64_t> out;
  for (int i = 0; i < page.count; ++i) out.push_back(static_cast<const TESTART&>(*page.rows[i]).NUMMER);
  return out;
}

namespace {

std::int64_t count_of(TableStore& t) {
  std::int64_t n = -1;
  EXPECT_EQ(t.count(n), Status::Ok);
  return n;
}

// Runs body on a thread of its own, with that thread's connection and its own opening of
// the items table; the thread ends (and its connection closes) before this returns.
template <class F>
void on_other_thread(Store& store, F body) {
  std::thread t([&] {
    std::unique_ptr<TableStore> mine;
    ASSERT_EQ(store.connection().open(TESTART::definition(), items_file, true, mine), Status::Ok);
    body(store.connection(), *mine);
  });
  t.join();
}

// The name and prefix of the items table in the versions below, at `version` of its
// definition (the suite's own is at 1; 0 is before it).
rt::TableInfo earlier_info(int version = 0) {
  rt::TableInfo i;
  i.label = "TESTART";
  i.prefix = "TST";
  i.version = version;
  return i;
}

// The items table as an earlier version of the program declared it.
struct TESTART_V1 : rt::Table<TESTART_V1> {
  static rt::TableInfo info() { return earlier_info(); }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<20> NAAM{this, "NAAM"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::OPT};
};

// The items table as another version declared its keys: NAAM byte for byte, DATUM ascending,
// and a key over NUMMER and NAAM that the suite's lacks; at `Version` of the definition.
template <int Version>
struct TESTART_OTHER : rt::Table<TESTART_OTHER<Version>> {
  static rt::TableInfo info() { return earlier_info(Version); }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<20> NAAM{this, "NAAM"};
  rt::Dec<9, 2> BEDRAG{this, "BEDRAG"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Short GROEP{this, "GROEP"};
  rt::Long VOLGNR{this, "VOLGNR"};
  rt::Real GEWICHT{this, "GEWICHT"};
  rt::Memo<2000> NOTITIE{this, "NOTITIE"};
  rt::Blob BIJLAGE{this, "BIJLAGE"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::OPT};
  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::OPT};
  rt::Key DatumKey{this, "DatumKey", {GROEP, DATUM}, rt::key::DUP};
  rt::Key VolgKey{this, "VolgKey", {GROEP, VOLGNR}, rt::key::AUTO | rt::key::OPT};
  rt::Key BeideKey{this, "BeideKey", {NUMMER, NAAM}, rt::key::NOCASE};
};
using TESTART_V2 = TESTART_OTHER<0>;

// The suite's table as a later version declares it again, after TESTART_OTHER<2>.
struct TESTART_V3 : rt::Table<TESTART_V3> {
  static rt::TableInfo info() {
    rt::TableInfo i = TESTART::info();
    i.version = 3;
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<20> NAAM{this, "NAAM"};
  rt::Dec<9, 2> BEDRAG{this, "BEDRAG"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Short GROEP{this, "GROEP"};
  rt::Long VOLGNR{this, "VOLGNR"};
  rt::Real GEWICHT{this, "GEWICHT"};
  rt::Memo<2000> NOTITIE{this, "NOTITIE"};
  rt::Blob BIJLAGE{this, "BIJLAGE"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::OPT};
  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::NOCASE | rt::key::OPT};
  rt::Key DatumKey{this, "DatumKey", {GROEP, rt::desc(DATUM)}, rt::key::DUP};
  rt::Key VolgKey{this, "VolgKey", {GROEP, VOLGNR}, rt::key::AUTO | rt::key::OPT};
  rt::Key GroepNaamKey{this, "GroepNaamKey", {GROEP, NAAM, DATUM}, rt::key::DUP | rt::key::NOCASE};
};

}  // namespace

// ------------------------------------------------------------------------------------------

TEST_P(DriverConformance, ValuesRoundTripExactly) {
  struct Case {
    std::int64_t nummer;
    std::string naam;
    const char* bedrag;
    DateNum datum;
    TimeNum tijd;
    double gewicht;
    std::string notitie, bijlage;
  };
  const Case cases[] = {
      {1, "Ça va; 'x' \"y\" €", "-1234567.89", make_date(2024, 2, 29), make_time(23, 59, 59, 99),
       0.1, "regel 1\nregel 2\t'quote'; DROP TABLE x; --", std::string("\0\x01\xff\xfe", 4)},
      {-2147483648LL, "", "0.01", 4, 1, -1e300, "", ""},
      {2147483647LL, "twintig tekens lang!", "9999999.99", make_date(9999, 12, 31), 0, -0.0,
       std::string(2000, 'm'), std::string(100000, '\0')},
      // A double that only seventeen digits give back, and bytes that read like the hex form.
      {7, "zeventien cijfers", "-0.01", 1, 0, 0.1 + 0.2, "", "\\x41ff"},
  };
  std::vector<RowId> ids;
  for (const auto& c : cases) {
    TESTART r, got;
    r.NUMMER = c.nummer;
    r.NAAM = c.naam;
    r.BEDRAG = *Decimal::parse(c.bedrag);
    r.DATUM = c.datum;
    r.TIJD = c.tijd;
    r.GEWICHT = c.gewicht;
    r.NOTITIE = c.notitie;
    r.BIJLAGE = c.bijlage;
    RowId id = 0;
    ASSERT_EQ(items->insert(r, id), Status::Ok) << conn().last_error();
    ASSERT_EQ(items->get(id, got), Status::Ok);
    EXPECT_TRUE(got.equals(r)) << c.nummer;
    EXPECT_EQ(got.BEDRAG.value().to_string(), c.bedrag);
    EXPECT_EQ(got.NAAM.str(), c.naam);
    EXPECT_EQ(got.BIJLAGE.bytes(), c.bijlage);
    EXPECT_EQ(static_cast<double>(got.GEWICHT), c.gewicht);
    EXPECT_EQ(std::signbit(static_cast<double>(got.GEWICHT)), c.gewicht < 0);  // one zero
    ids.push_back(id);
  }
  // A read's page decodes them as a get does, each row's values its own in a page of several.
  {
    ReadSpec spec;
    spec.key = def.find_key("NummerKey");
    spec.limit = 10;
    Page page;
    ASSERT_EQ(items->read(spec, page), Status::Ok) << conn().last_error();
    ASSERT_EQ(page.count, static_cast<int>(std::size(cases)));
    for (int i = 0; i < page.count; ++i) {
      TESTART got;
      ASSERT_EQ(items->get(page.ids[static_cast<std::size_t>(i)], got), Status::Ok);
      EXPECT_TRUE(page.rows[static_cast<std::size_t>(i)]->equals(got)) << i;
    }
    const auto row = [&](int i) -> const TESTART& {
      return static_cast<const TESTART&>(*page.rows.at(static_cast<std::size_t>(i)));
    };
    EXPECT_EQ(row(0).NUMMER, -2147483648LL);  // in key order
    EXPECT_EQ(static_cast<double>(row(2).GEWICHT), 0.1 + 0.2);
    EXPECT_EQ(row(page.count - 1).BEDRAG.value().to_string(), "9999999.99");
  }
  // An update writes every field too: give each row the values of the next.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    TESTART source, got;
    ASSERT_EQ(items->get(ids[(i + 1) % ids.size()], source), Status::Ok);
    source.NUMMER = static_cast<std::int64_t>(i) + 100;
    source.NAAM = "bijgewerkt " + std::to_string(i);  // NaamKey is unique
    ASSERT_EQ(items->update(ids[i], source, nullptr), Status::Ok) << conn().last_error();
    ASSERT_EQ(items->get(ids[i], got), Status::Ok);
    EXPECT_TRUE(got.equals(source)) << i;
  }
}

TEST_P(DriverConformance, KeyOrderFollowsEachKeyAndDirection) {
  // nummer, naam, groep, datum
  const RowId r[] = {0,
                     add(10, "bakker", 2, 100),
                     add(20, "Appel", 1, 300),
                     add(30, "", 1, 300),
                     add(40, "élan", 1, 200),
                     add(50, "Zeeman", 2, 100),
                     add(0, "cor", 0, 0)};
  struct Case {
    const char* key;  // nullptr: row id order
    bool backward;
    int at;           // -1: from the start; 0: at the key values below; k: at row r[k]
    bool inclusive;
    const char* naam;
    int groep, datum;
    std::vector<std::int64_t> expected;
  };
  const Case cases[] = {
      {"NummerKey", false, -1, true, "", 0, 0, {10, 20, 30, 40, 50}},  // OPT: 0 left out
      {"NummerKey", true, -1, true, "", 0, 0, {50, 40, 30, 20, 10}},
      {"NaamKey", false, -1, true, "", 0, 0, {20, 10, 0, 40, 50}},  // É among the E's, blank left out
      {"NaamKey", true, -1, true, "", 0, 0, {50, 40, 0, 10, 20}},
      {"DatumKey", false, -1, true, "", 0, 0, {0, 20, 30, 40, 10, 50}},  // DATUM descending, ties by row
      {"DatumKey", true, -1, true, "", 0, 0, {50, 10, 40, 30, 20, 0}},
      {"VolgKey", false, -1, true, "", 0, 0, {0, 20, 30, 40, 10, 50}},
      {nullptr, false, -1, true, "", 0, 0, {10, 20, 30, 40, 50, 0}},
      {nullptr, true, -1, true, "", 0, 0, {0, 50, 40, 30, 20, 10}},
      {"DatumKey", false, 0, true, "", 1, 300, {20, 30, 40, 10, 50}},
      {"DatumKey", true, 0, true, "", 1, 300, {30, 20, 0}},
      {"DatumKey", false, 0, true, "", 1, 250, {40, 10, 50}},
      {"DatumKey", true, 0, true, "", 1, 250, {30, 20, 0}},
      {"DatumKey", false, 2, false, "", 0, 0, {30, 40, 10, 50}},
      {"DatumKey", false, 3, true, "", 0, 0, {30, 40, 10, 50}},
      {"DatumKey", true, 3, false, "", 0, 0, {20, 0}},
      {"DatumKey", true, 3, true, "", 0, 0, {30, 20, 0}},
      {"GroepNaamKey", false, -1, true, "", 0, 0, {0, 30, 20, 40, 10, 50}},
      {"GroepNaamKey", false, 0, true, "APPEL", 1, 300, {20, 40, 10, 50}},
      {"GroepNaamKey", false, 0, true, "appel", 1, 301, {40, 10, 50}},
      {"GroepNaamKey", true, 0, true, "B", 1, 0, {20, 30, 0}},
      {"GroepNaamKey", false, 2, false, "", 0, 0, {40, 10, 50}},
      {"GroepNaamKey", true, 3, false, "", 0, 0, {0}},
      {"GroepNaamKey", true, 3, true, "", 0, 0, {30, 0}},
      {"NaamKey", false, 0, true, "BAKKER", 0, 0, {10, 0, 40, 50}},
      {"NaamKey", false, 0, true, "b", 0, 0, {10, 0, 40, 50}},
      {"NaamKey", true, 0, true, "d", 0, 0, {0, 10, 20}},
      {"NaamKey", false, 0, true, "ÉLAN", 0, 0, {40, 50}},
      {nullptr, false, 3, false, "", 0, 0, {40, 50, 0}},
      {nullptr, true, 3, false, "", 0, 0, {20, 10}},
  };
  for (const auto& c : cases) {
    TESTART position;
    ReadSpec spec;
    spec.key = c.key ? def.find_key(c.key) : nullptr;
    spec.backward = c.backward;
    spec.inclusive = c.inclusive;
    spec.limit = 100;
    if (c.at == 0) {
      position.NAAM = c.naam;
      position.GROEP = c.groep;
      position.DATUM = c.datum;
      spec.from = &position;
    } else if (c.at > 0) {
      ASSERT_EQ(items->get(r[c.at], position), Status::Ok);
      spec.from = &position;
      spec.from_row = r[c.at];
    }
    EXPECT_EQ(numbers(spec), c.expected)
        << (c.key ? c.key : "row id") << (c.backward ? " backward" : "") << " at " << c.at;
  }

  // A page keeps its buffers from read to read.
  Page page;
  ReadSpec spec;
  spec.limit = 3;
  ASSERT_EQ(items->read(spec, page), Status::Ok);
  const Record* first = page.rows[0].get();
  ASSERT_EQ(items->read(spec, page), Status::Ok);
  EXPECT_EQ(page.rows[0].get(), first);
}

TEST_P(DriverConformance, NocaseKeyOrdersAndUniquesAsTheFolding) {
  std::mt19937 rng(7);
  const char* letters[] = {"a", "A", "b", "é", "É", "e", "z", "Z", "ö", "Ö"};
  std::vector<std::pair<std::string, RowId>> kept;
  for (int i = 0; i < 120; ++i) {
    std::string name;
    for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) name += letters[rng() % std::size(letters)];
    const bool clash = std::any_of(kept.begin(), kept.end(), [&](const auto& k) {
      return compare_nocase(k.first, name) == 0;
    });
    TESTART r;
    r.NAAM = name;
    RowId id = 0;
    Status s = items->insert(r, id);
    ASSERT_EQ(s, clash ? Status::DuplicateKey : Status::Ok) << name;
    if (clash) {
      ASSERT_NE(items->duplicate_key(), nullptr);
      EXPECT_EQ(items->duplicate_key()->name, "NaamKey");
    } else {
      kept.emplace_back(name, id);
    }
  }
  std::sort(kept.begin(), kept.end(),
            [](const auto& a, const auto& b) { return collate_nocase(a.first, b.first) < 0; });
  std::vector<RowId> expected;
  for (const auto& k : kept) expected.push_back(k.second);
  ReadSpec spec;
  spec.key = def.find_key("NaamKey");
  EXPECT_EQ(read_all(spec, 7), expected);
  spec.backward = true;
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(read_all(spec, 7), expected);
}

// Dutch alphabetical order: blanks, digits, then letters, an accented letter right after its
// base letter and the letters deciding before the accents; capitals fold, accents stay apart.
TEST_P(DriverConformance, NocaseKeyFollowsDutchOrderAndKeepsAccentsApart) {
  const std::vector<std::string> in_order = {
      "0", "10", "9", "a", "Á", "à", "ä", "a b", "aa", "B", "c", "Ç", "d", "e", "É", "è", "ê", "ë",
      "éa", "EB", "f", "i", "ï", "j", "n", "ñ", "o", "Ö", "p", "u", "ü", "v", "Z"};
  std::vector<std::size_t> shuffled(in_order.size());
  std::iota(shuffled.begin(), shuffled.end(), 0);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  std::vector<RowId> ids(in_order.size());
  for (std::size_t i : shuffled) ids[i] = add(static_cast<std::int64_t>(i) + 1, in_order[i]);
  // Equality is the folding's: another case is the same value, another accent is not.
  for (const char* same : {"A", "á", "E", "é", "ÉA", "ö", "z"}) {
    TESTART r;
    r.NAAM = same;
    RowId id = 0;
    EXPECT_EQ(items->insert(r, id), Status::DuplicateKey) << same;
  }

  ReadSpec spec;
  spec.key = def.find_key("NaamKey");
  EXPECT_EQ(read_all(spec, 4), ids);
  spec.backward = true;
  EXPECT_EQ(read_all(spec, 4), std::vector<RowId>(ids.rbegin(), ids.rend()));

  // A locator finds the first value at or after the one asked for, forwards and backwards.
  struct Case {
    const char* at;
    bool backward;
    std::vector<std::int64_t> first;  // NUMMER = 1 + position in in_order
  };
  const Case cases[] = {
      {"é", false, {15, 16, 17}},  // É itself
      {"E", false, {14, 15, 16}},
      {"eA", false, {19, 20}},     // after ë (shorter), before éa (its accent)
      {"ë", true, {18, 17, 16}},
      {"à", false, {6, 7, 8}},
      {"Ñ", false, {26, 27}},
      {"ÿ", false, {33}},          // after v, before z
      {"b", true, {10, 9, 8}},
      {"1", false, {2, 3, 4}},     // 10 before 9
  };
  for (const auto& c : cases) {
    TESTART position;
    position.NAAM = c.at;
    ReadSpec at;
    at.key = spec.key;
    at.backward = c.backward;
    at.from = &position;
    at.limit = static_cast<int>(c.first.size());
    EXPECT_EQ(numbers(at), c.first) << c.at << (c.backward ? " backwards" : "");
  }
}

// Each table keeps the definition it was made to; opening it under a later definition whose
// keys differ in flags, components or direction makes those indexes again and keeps every row.
TEST_P(DriverConformance, ChangedKeysAreRebuiltOnOpeningAndKeepTheRows) {
  items.reset();
  ASSERT_EQ(conn().remove(def, items_file), Status::Ok) << conn().last_error();  // made anew by the earlier version
  std::unique_ptr<TableStore> v2;
  ASSERT_EQ(conn().open(TESTART_V2::definition(), items_file, true, v2), Status::Ok) << conn().last_error();
  const struct {
    int nummer;
    const char* naam;
    int datum;
  } rows[] = {{1, "Zeeman", 30}, {2, "élan", 10}, {3, "appel", 20}, {4, "Bakker", 40}};
  for (const auto& row : rows) {
    TESTART_V2 r;
    r.NUMMER = row.nummer;
    r.NAAM = row.naam;
    r.DATUM = row.datum;
    r.VOLGNR = row.nummer;
    RowId id = 0;
    ASSERT_EQ(v2->insert(r, id), Status::Ok) << conn().last_error();
  }
  auto order = [&](TableStore& t, const TableDef& d, const char* key) {
    ReadSpec spec;
    spec.key = d.find_key(key);
    spec.limit = 10;
    Page page;
    std::vector<std::int64_t> out;
    EXPECT_EQ(t.read(spec, page), Status::Ok) << conn().last_error();
    for (int i = 0; i < page.count; ++i) out.push_back(page.rows[static_cast<std::size_t>(i)]->fields()[0]->get_int());
    return out;
  };
  EXPECT_EQ(order(*v2, TESTART_V2::definition(), "NaamKey"), (std::vector<std::int64_t>{4, 1, 3, 2}));
  EXPECT_EQ(order(*v2, TESTART_V2::definition(), "DatumKey"), (std::vector<std::int64_t>{2, 3, 1, 4}));
  TESTART_V2 twice;
  twice.NUMMER = 9;
  twice.NAAM = "APPEL";
  RowId id = 0;
  EXPECT_EQ(v2->insert(twice, id), Status::Ok);  // byte for byte another name
  ASSERT_EQ(v2->erase(id, nullptr), Status::Ok);
  v2.reset();

  for (int round = 0; round < 2; ++round) {  // the second opening finds it up to date
    ASSERT_EQ(conn().open(def, items_file, true, items), Status::Ok) << conn().last_error();
    std::int64_t n = 0;
    ASSERT_EQ(items->count(n), Status::Ok);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(order(*items, def, "NaamKey"), (std::vector<std::int64_t>{3, 4, 2, 1}));
    EXPECT_EQ(order(*items, def, "DatumKey"), (std::vector<std::int64_t>{4, 1, 3, 2}));
    TESTART r;
    r.NUMMER = 9;
    r.NAAM = "APPEL";
    EXPECT_EQ(items->insert(r, id), Status::DuplicateKey);  // NOCASE now
    items.reset();
  }

  // A later version with the other keys again: its byte-for-byte key, and its key over two
  // fields holds the rows that came meanwhile too.
  using Again = TESTART_OTHER<2>;
  std::unique_ptr<TableStore> again;
  ASSERT_EQ(conn().open(Again::definition(), items_file, true, again), Status::Ok) << conn().last_error();
  EXPECT_EQ(order(*again, Again::definition(), "NaamKey"), (std::vector<std::int64_t>{4, 1, 3, 2}));
  EXPECT_EQ(order(*again, Again::definition(), "BeideKey"), (std::vector<std::int64_t>{1, 2, 3, 4}));
  Again twice_again;
  twice_again.NUMMER = 9;
  twice_again.NAAM = "APPEL";
  ASSERT_EQ(again->insert(twice_again, id), Status::Ok);
  again.reset();

  // A definition the rows do not fit (NAAM unique without regard to case, "appel" and
  // "APPEL") is refused with the reason, and leaves the table as it was.
  EXPECT_EQ(conn().open(TESTART_V3::definition(), items_file, true, items), Status::StoreError);
  EXPECT_NE(rt::upper(conn().last_error()).find("TESTART NIET BIJ TE WERKEN"), std::string::npos) << conn().last_error();
  ASSERT_EQ(conn().open(Again::definition(), items_file, true, again), Status::Ok) << conn().last_error();
  EXPECT_EQ(order(*again, Again::definition(), "NaamKey"), (std::vector<std::int64_t>{9, 4, 1, 3, 2}));
}

// Keys of several components with ties among their values: one with a component read
// descending, and one of texts without case and numbers all ascending, each read whole and
// within one group, in pages of any size.
TEST_P(DriverConformance, PagesThroughTiesInRowIdOrderBothWays) {
  std::mt19937 rng(11);
  const std::string names[] = {"a", "A", "b", "é", "É"};
  struct Row {
    int groep, datum;
    std::string naam;
    RowId id;
  };
  std::vector<Row> rows;
  for (int i = 0; i < 150; ++i) {
    int groep = 1 + static_cast<int>(rng() % 3), datum = 1 + static_cast<int>(rng() % 4);
    // NaamKey holds each name once; the blank ones tie.
    std::string naam = i % 3 == 0 ? names[rng() % std::size(names)] + std::to_string(i) : "";
    rows.push_back({groep, datum, naam, add(0, naam, groep, datum)});
  }
  struct Order {
    const char* key;
    bool (*before)(const Row&, const Row&);
  };
  const Order orders[] = {
      {"DatumKey",
       [](const Row& a, const Row& b) {
         if (a.groep != b.groep) return a.groep < b.groep;
         if (a.datum != b.datum) return a.datum > b.datum;
         return a.id < b.id;
       }},
      {"GroepNaamKey",
       [](const Row& a, const Row& b) {
         if (a.groep != b.groep) return a.groep < b.groep;
         if (int c = collate_nocase(a.naam, b.naam); c != 0) return c < 0;
         if (a.datum != b.datum) return a.datum < b.datum;
         return a.id < b.id;
       }},
  };
  for (const Order& order : orders) {
    std::sort(rows.begin(), rows.end(), order.before);
    for (std::optional<int> only : {std::optional<int>(), std::optional<int>(2)}) {
      std::vector<RowId> expected;
      for (const auto& r : rows)
        if (!only || r.groep == *only) expected.push_back(r.id);
      for (int page_size : {1, 7, 50}) {
        ReadSpec spec;
        spec.key = def.find_key(order.key);
        if (only)
          spec.conditions.push_back({0, field_index(def, "GROEP"), Condition::Op::Eq, std::int64_t{*only}});
        EXPECT_EQ(read_all(spec, page_size), expected) << order.key << " " << page_size;
        spec.backward = true;
        auto reversed = expected;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(read_all(spec, page_size), reversed) << order.key << " " << page_size << " backward";
      }
    }
  }
}

// A list sorted by columns that no key holds: any fields, each in its direction, texts with
// or without the NOCASE folding, ties by row id, paged both ways like a key order.
TEST_P(DriverConformance, AnOrderThatNoKeyGivesPagesBothWaysThroughTies) {
  std::mt19937 rng(13);
  const char* letters[] = {"a", "A", "b", "B", "é", "É", "e", "z", "Z", " "};
  for (int i = 0; i < 120; ++i) {
    TESTART r;
    r.NUMMER = i + 1;
    r.VOLGNR = i + 1;
    r.GROEP = static_cast<int>(rng() % 3);
    r.BEDRAG = Decimal(static_cast<int>(rng() % 4));
    std::string notitie;
    for (int n = static_cast<int>(rng() % 3); n > 0; --n) notitie += letters[rng() % std::size(letters)];
    r.NOTITIE = notitie;
    RowId id = 0;
    ASSERT_EQ(items->insert(r, id), Status::Ok) << conn().last_error();
  }
  struct Stored {
    RowId id;
    std::shared_ptr<const TESTART> r;
  };
  std::vector<Stored> all;
  for (RowId id : read_all(ReadSpec{}, 50)) {
    auto r = std::make_shared<TESTART>();
    ASSERT_EQ(items->get(id, *r), Status::Ok);
    all.push_back({id, std::move(r)});
  }
  ASSERT_EQ(all.size(), 120u);

  const int notitie = field_index(def, "NOTITIE"), groep = field_index(def, "GROEP"),
            bedrag = field_index(def, "BEDRAG");
  // Negative, zero or positive as a sorts before, with or after b on one component.
  auto compare = [](const TESTART& a, const TESTART& b, const OrderPart& p) {
    const FieldBase& x = *a.fields()[static_cast<std::size_t>(p.field)];
    const FieldBase& y = *b.fields()[static_cast<std::size_t>(p.field)];
    // A signed part's value: negated where one of its fields is not 0.
    const auto value = [&p](const TESTART& r, const FieldBase& f) {
      const bool negated = std::any_of(p.negated_when.begin(), p.negated_when.end(), [&r](int n) {
        return r.fields()[static_cast<std::size_t>(n)]->get_int() != 0;
      });
      return negated ? -f.get_int() : f.get_int();
    };
    int c = 0;
    if (x.storage() == StorageClass::Text)
      c = p.nocase ? collate_nocase(x.get_text(), y.get_text()) : x.get_text().compare(y.get_text());
    else
      c = value(a, x) < value(b, y) ? -1 : (value(b, y) < value(a, x) ? 1 : 0);
    return p.descending ? -c : c;
  };
  const std::vector<std::vector<OrderPart>> orders = {
      {{notitie, false, true}},
      {{notitie, true, true}},
      {{notitie, false, false}},
      {{groep, true, false}, {notitie, false, true}},
      {{bedrag, false, false}, {groep, false, false}},
      // The amount with the sign the group gives it (-3 .. 3), then the note.
      {{bedrag, false, false, {groep}}, {notitie, false, true}},
      {{bedrag, true, false, {groep}}},
  };
  for (const auto& order : orders) {
    std::vector<Stored> sorted = all;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Stored& a, const Stored& b) {
      for (const OrderPart& p : order)
        if (int c = compare(*a.r, *b.r, p); c != 0) return c < 0;
      return false;  // ties keep row id order
    });
    std::vector<RowId> expected;
    for (const Stored& s : sorted) expected.push_back(s.id);
    const std::string what = "order on " + std::string(order[0].negated_when.empty() ? "" : "signed ") +
                             std::to_string(order[0].field) + (order[0].descending ? " desc" : "") +
                             (order[0].nocase ? " nocase" : "") + " + " + std::to_string(order.size() - 1);
    for (int page_size : {1, 7, 50}) {
      ReadSpec spec;
      spec.order = order;
      EXPECT_EQ(read_all(spec, page_size), expected) << what << ", pages of " << page_size;
      spec.backward = true;
      EXPECT_EQ(read_all(spec, page_size), std::vector<RowId>(expected.rbegin(), expected.rend()))
          << what << ", pages of " << page_size << " backward";
    }
    // At values only: the first row at or past them, whatever its row id.
    const TESTART& middle = *sorted[60].r;
    auto first_at = std::find_if(sorted.begin(), sorted.end(), [&](const Stored& s) {
      for (const OrderPart& p : order)
        if (int c = compare(*s.r, middle, p); c != 0) return c > 0;
      return true;
    });
    ReadSpec spec;
    spec.order = order;
    spec.from = &middle;
    spec.limit = 3;
    Page page;
    ASSERT_EQ(items->read(spec, page), Status::Ok) << conn().last_error();
    ASSERT_GT(page.count, 0);
    EXPECT_EQ(page.ids[0], first_at->id) << what;
  }

  // A text's NOCASE order is the NOCASE key's: the folding of the code page's letters.
  ReadSpec by_key, by_order;
  by_key.key = def.find_key("NaamKey");
  by_order.order = {{field_index(def, "NAAM"), false, true}};
  ASSERT_EQ(items->empty(), Status::Ok);
  for (const char* naam : {"bakker", "Appel", "élan", "Zeeman", "cor", "ÖZ", "ab", "Ab c"}) add(0, naam);
  EXPECT_EQ(read_all(by_order, 3), read_all(by_key, 3));
  by_key.backward = by_order.backward = true;
  EXPECT_EQ(read_all(by_order, 3), read_all(by_key, 3));
}

TEST_P(DriverConformance, ReadsThatDoNotFitTheTableAreRefused) {
  add(1, "a");
  const auto& gdef = TESTGRP::definition();
  const int groep = field_index(def, "GROEP"), ggroep = field_index(gdef, "GROEP");
  const int naam = field_index(def, "NAAM"), nummer = field_index(def, "NUMMER");
  const int fields = static_cast<int>(def.fields.size());
  // No stored text holds the character 0 (writes refuse it), and the servers would compare
  // one differently: a read that compares a text holding it is refused alike.
  TESTART with_nul;
  with_nul.NAAM = std::string("a\0b", 3);
  using Op = Condition::Op;
  struct Case {
    const char* what;
    std::function<void(ReadSpec&)> spoil;
  };
  const Case cases[] = {
      {"key of another table", [&](ReadSpec& s) { s.key = gdef.find_key("GroepKey"); }},
      {"order on a field it lacks", [&](ReadSpec& s) { s.order = {{fields, false, false}}; }},
      {"order on a blob", [&](ReadSpec& s) { s.order = {{field_index(def, "BIJLAGE"), false, false}}; }},
      {"text negated in an order", [&](ReadSpec& s) { s.order = {{naam, false, false, {groep}}}; }},
      {"order negated by a text", [&](ReadSpec& s) { s.order = {{groep, false, false, {naam}}}; }},
      {"order negated by a field it lacks", [&](ReadSpec& s) { s.order = {{groep, false, false, {fields}}}; }},
      {"key and order", [&](ReadSpec& s) {
         s.key = def.find_key("NummerKey");
         s.order = {{groep, false, false}};
       }},
      {"condition on a field it lacks", [&](ReadSpec& s) { s.conditions = {{0, -1, Condition::Op::Eq, std::int64_t{0}}}; }},
      {"condition on a table not joined", [&](ReadSpec& s) { s.conditions = {{1, 0, Condition::Op::Eq, std::int64_t{0}}}; }},
      {"join on a field it lacks", [&](ReadSpec& s) { s.joins = {{groups.get(), 0, {fields}, {ggroep}, false}}; }},
      {"join on the other's field it lacks", [&](ReadSpec& s) { s.joins = {{groups.get(), 0, {groep}, {5}, false}}; }},
      {"join from a later table", [&](ReadSpec& s) { s.joins = {{groups.get(), 1, {ggroep}, {ggroep}, false}}; }},
      {"join without fields", [&](ReadSpec& s) { s.joins = {{groups.get(), 0, {}, {}, false}}; }},
      {"join of a text with a number", [&](ReadSpec& s) { s.joins = {{groups.get(), 0, {naam}, {ggroep}, false}}; }},
      {"number condition with a text that is none", [&](ReadSpec& s) { s.conditions = {{0, nummer, Op::Eq, std::string("12a")}}; }},
      {"condition with a 0 in a text", [&](ReadSpec& s) { s.conditions = {{0, naam, Op::Ge, std::string("a\0b", 3)}}; }},
      {"NOCASE condition with a 0 in a text", [&](ReadSpec& s) { s.conditions = {{0, naam, Op::Lt, std::string("a\0", 2), true}}; }},
      {"search for a 0 in a text", [&](ReadSpec& s) { s.conditions = {{0, naam, Op::Contains, std::string(1, '\0'), true}}; }},
      {"start at a 0 in a text", [&](ReadSpec& s) {
         s.order = {{naam, false, false}};
         s.from = &with_nul;
       }},
      {"start at a 0 in a NOCASE key", [&](ReadSpec& s) {
         s.key = def.find_key("NaamKey");
         s.from = &with_nul;
       }},
  };
  for (const auto& c : cases) {
    ReadSpec spec;
    spec.limit = 10;
    c.spoil(spec);
    Page page;
    page.count = 5;
    EXPECT_EQ(items->read(spec, page), Status::StoreError) << c.what;
    EXPECT_EQ(page.count, 0) << c.what;
    EXPECT_FALSE(conn().last_error().empty()) << c.what;
  }
  ReadSpec fine;
  fine.limit = 10;
  EXPECT_EQ(numbers(fine), std::vector<std::int64_t>{1});
}

TEST_P(DriverConformance, UniqueKeysRefuseDuplicatesButNotBlanks) {
  struct Case {
    std::int64_t nummer1;
    const char* naam1;
    std::int64_t nummer2;
    const char* naam2;
    const char* duplicate;  // the key that refuses the second, or nullptr
  };
  const Case cases[] = {
      {0, "", 0, "", nullptr},  // blank OPT values may repeat
      {0, "Jansen", 0, "Jansen", "NaamKey"},
      {0, "Jansen", 0, "jANSEN", "NaamKey"},
      {0, "élan", 0, "ÉLAN", "NaamKey"},
      {0, "Jansen", 0, "Jansen   ", "NaamKey"},
      {0, "Jansen", 0, "Jänsen", nullptr},
      {7, "a", 7, "b", "NummerKey"},
      {7, "a", 8, "b", nullptr},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(items->empty(), Status::Ok);
    TESTART r;
    r.NUMMER = c.nummer1;
    r.NAAM = c.naam1;
    RowId id = 0;
    ASSERT_EQ(items->insert(r, id), Status::Ok);
    r.NUMMER = c.nummer2;
    r.NAAM = c.naam2;
    Status s = items->insert(r, id);
    EXPECT_EQ(s, c.duplicate ? Status::DuplicateKey : Status::Ok) << c.naam1 << " / " << c.naam2;
    if (c.duplicate) {
      ASSERT_NE(items->duplicate_key(), nullptr);
      EXPECT_EQ(items->duplicate_key()->name, c.duplicate);
      EXPECT_EQ(count_of(*items), 1);
    }
  }

  // An update into another row's value is refused and leaves the row as it was.
  ASSERT_EQ(items->empty(), Status::Ok);
  add(1, "Aap");
  RowId beer = add(2, "Beer");
  TESTART r;
  ASSERT_EQ(items->get(beer, r), Status::Ok);
  r.NAAM = "AAP";
  EXPECT_EQ(items->update(beer, r, nullptr), Status::DuplicateKey);
  ASSERT_NE(items->duplicate_key(), nullptr);
  EXPECT_EQ(items->duplicate_key()->name, "NaamKey");
  ASSERT_EQ(items->get(beer, r), Status::Ok);
  EXPECT_EQ(r.NAAM.str(), "Beer");
}

TEST_P(DriverConformance, ConditionsMatchValuesLiterally) {
  const char* names[] = {"O'Brien; 100%", "100 procent", "a_b", "aXb", "obrien", ""};
  for (int i = 0; i < 6; ++i) {
    TESTART r;
    r.NUMMER = i + 1;
    r.NAAM = names[i];
    r.BEDRAG = Decimal(i + 1);
    RowId id = 0;
    ASSERT_EQ(items->insert(r, id), Status::Ok);
  }
  using Op = Condition::Op;
  const int naam = field_index(def, "NAAM"), bedrag = field_index(def, "BEDRAG"),
            nummer = field_index(def, "NUMMER");
  struct Case {
    std::vector<Condition> conditions;
    std::vector<std::int64_t> expected;
  };
  const Case cases[] = {
      {{{0, naam, Op::Contains, std::string("%")}}, {1}},
      {{{0, naam, Op::Contains, std::string("_")}}, {3}},
      {{{0, naam, Op::StartsWith, std::string("o'b"), true}}, {1}},
      {{{0, naam, Op::StartsWith, std::string("o'b")}}, {}},
      {{{0, naam, Op::Contains, std::string("BRIEN"), true}}, {1, 5}},
      {{{0, naam, Op::Contains, std::string("BRIEN")}}, {}},
      {{{0, naam, Op::Eq, std::string("o'brien; 100%"), true}}, {1}},
      {{{0, naam, Op::Eq, std::string("o'brien; 100%")}}, {}},
      {{{0, naam, Op::Ne, std::string("a_b")}}, {1, 2, 4, 5, 6}},
      {{{0, naam, Op::Eq, std::string("OBRIEN"), true}}, {5}},
      {{{0, naam, Op::Eq, std::string(""), true}}, {6}},  // outside NaamKey, still found
      {{{0, naam, Op::Contains, std::string("'; DELETE FROM TESTART; --")}}, {}},
      {{{0, naam, Op::Gt, std::string("Z"), true}}, {}},
      {{{0, naam, Op::Lt, std::string("B"), true}}, {2, 3, 4, 6}},
      {{{0, bedrag, Op::Ge, std::int64_t{300}}}, {3, 4, 5, 6}},  // 3.00 as its scaled integer
      {{{0, bedrag, Op::Lt, std::int64_t{200}}}, {1}},
      {{{0, naam, Op::Contains, std::string("B"), true}, {0, nummer, Op::Le, std::int64_t{3}}}, {1, 3}},
  };
  for (const auto& c : cases) {
    ReadSpec spec;
    spec.key = def.find_key("NummerKey");
    spec.conditions = c.conditions;
    spec.limit = 100;
    EXPECT_EQ(numbers(spec), c.expected) << "case " << &c - cases;
  }
  EXPECT_EQ(count_of(*items), 6);
}

// A value asked for that is blank as the field compares it finds the rows that hold it, also
// when it comes as a text or a fraction, though those rows are outside the OPT key on it.
TEST_P(DriverConformance, BlankValuesAskedForFindTheirRowsInAnyForm) {
  add(0, "nul");
  add(5, "vijf");
  const int nummer = field_index(def, "NUMMER");
  using Value = decltype(Condition::value);
  for (const Value& v : {Value(std::int64_t{0}), Value(std::string("0")), Value(0.0)}) {
    ReadSpec spec;
    spec.limit = 10;
    spec.conditions = {{0, nummer, Condition::Op::Eq, v}};
    EXPECT_EQ(numbers(spec), std::vector<std::int64_t>{0}) << "form " << v.index();
  }
}

TEST_P(DriverConformance, JoinsMatchOrLeaveTheBufferCleared) {
  for (auto [groep, omschrijving] : {std::pair{1, "Fruit"}, std::pair{2, "Groente"}}) {
    TESTGRP g;
    g.GROEP = groep;
    g.OMSCHRIJVING = omschrijving;
    RowId id = 0;
    ASSERT_EQ(groups->insert(g, id), Status::Ok);
  }
  add(10, "appel", 1);
  add(20, "prei", 2);
  add(30, "steen", 3);

  const auto& gdef = TESTGRP::definition();
  ReadSpec spec;
  spec.key = def.find_key("NummerKey");
  spec.limit = 10;
  spec.joins.push_back({groups.get(), 0, {field_index(def, "GROEP")}, {field_index(gdef, "GROEP")}, false});
  auto descriptions = [&](const ReadSpec& s) {
    Page page;
    EXPECT_EQ(items->read(s, page), Status::Ok) << conn().last_error();
    std::vector<std::string> out;
    for (int i = 0; i < page.count; ++i) {
      const auto& g = static_cast<const TESTGRP&>(*page.joined[0][i]);
      out.push_back(std::to_string(static_cast<const TESTART&>(*page.rows[i]).NUMMER) + ":" +
                    g.OMSCHRIJVING.str() + ":" + std::to_string(g.GROEP));
    }
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(descriptions(spec), (V{"10:Fruit:1", "20:Groente:2", "30::0"}));
  spec.joins[0].inner = true;
  EXPECT_EQ(descriptions(spec), (V{"10:Fruit:1", "20:Groente:2"}));
  // The same in an order that no key gives.
  spec.key = nullptr;
  spec.order = {{field_index(def, "NAAM"), true, true}};
  EXPECT_EQ(descriptions(spec), (V{"20:Groente:2", "10:Fruit:1"}));
  spec.conditions.push_back(
      {1, field_index(gdef, "OMSCHRIJVING"), Condition::Op::Eq, std::string("groente"), true});
  EXPECT_EQ(descriptions(spec), (V{"20:Groente:2"}));

  // A table opened on another thread's connection cannot take part.
  std::unique_ptr<TableStore> foreign;
  std::thread([&] {
    EXPECT_EQ(store->connection().open(gdef, groups_file, true, foreign), Status::Ok);
  }).join();
  spec.joins[0].store = foreign.get();
  Page page;
  EXPECT_EQ(items->read(spec, page), Status::StoreError);
  EXPECT_FALSE(conn().last_error().empty());
}

TEST_P(DriverConformance, NextNumberCountsPerLeadingValue) {
  const KeyDef& volg = *def.find_key("VolgKey");
  TESTART r;
  std::int64_t next = 0;
  ASSERT_EQ(items->next_number(volg, r, next), Status::Ok);
  EXPECT_EQ(next, 1);
  add(0, "", 1);
  add(0, "", 1);
  r.GROEP = 1;
  r.VOLGNR = 10;
  RowId id = 0;
  ASSERT_EQ(items->insert(r, id), Status::Ok);
  add(0, "", 3);
  for (auto [groep, expected] : {std::pair{1, 11}, std::pair{2, 1}, std::pair{3, 2}, std::pair{0, 1}}) {
    r.GROEP = groep;
    ASSERT_EQ(items->next_number(volg, r, next), Status::Ok);
    EXPECT_EQ(next, expected) << "groep " << groep;
  }
  add(41, "");
  ASSERT_EQ(items->next_number(*def.find_key("NummerKey"), r, next), Status::Ok);
  EXPECT_EQ(next, 42);
}

TEST_P(DriverConformance, ChangesSinceReadingAreDetected) {
  RowId id = add(1, "origineel");
  TESTART read, mine, theirs, now;
  ASSERT_EQ(items->get(id, read), Status::Ok);
  theirs.copy_from(read);
  theirs.NAAM = "door een ander";
  ASSERT_EQ(items->update(id, theirs, &read), Status::Ok);

  mine.copy_from(read);
  mine.NAAM = "door mij";
  EXPECT_EQ(items->update(id, mine, &read), Status::RecordChanged);
  EXPECT_EQ(items->erase(id, &read), Status::RecordChanged);
  ASSERT_EQ(items->get(id, now), Status::Ok);
  EXPECT_EQ(now.NAAM.str(), "door een ander");

  EXPECT_EQ(items->erase(id, &now), Status::Ok);
  EXPECT_EQ(items->get(id, now), Status::NoRecord);
  EXPECT_EQ(items->update(id, mine, &read), Status::NoRecord);
  EXPECT_EQ(items->update(id, mine, nullptr), Status::NoRecord);
  EXPECT_EQ(items->erase(id, &read), Status::NoRecord);
  EXPECT_EQ(items->erase(id, nullptr), Status::NoRecord);
}

// Inside a transaction nobody else writes, so a row read in it stands as read until the
// transaction writes it: a copy read before that write is refused as ever, with the writes'
// answers awaited one by one or together, and so is a copy read before the transaction.
TEST_P(DriverConformance, ATransactionsOwnWritesRefuseTheCopiesReadBefore) {
  for (const bool together : {false, true}) {
    SCOPED_TRACE(together ? "answers together" : "answers one by one");
    ASSERT_EQ(items->empty(), Status::Ok);
    const RowId id = add(1, "origineel");
    TESTART outside, first, second, mine, got;
    ASSERT_EQ(items->get(id, outside), Status::Ok);
    ASSERT_EQ(conn().begin(1s), Status::Ok);
    if (together) conn().defer_write_answers();
    // Through a page and through the row id.
    ReadSpec all;
    all.limit = 10;
    Page page;
    ASSERT_EQ(items->read(all, page), Status::Ok);
    ASSERT_EQ(page.count, 1);
    first.copy_from(*page.rows[0]);
    first.set_read_mark(page.rows[0]->read_mark());
    ASSERT_EQ(items->get(id, second), Status::Ok);
    mine.copy_from(first);
    mine.NAAM = "eerste";
    ASSERT_EQ(items->update(id, mine, &first), Status::Ok);
    // Read again after the write: taken as read, and written exactly.
    TESTART again;
    ASSERT_EQ(items->get(id, again), Status::Ok);
    mine.copy_from(again);
    mine.BEDRAG = *Decimal::parse("2.50");
    ASSERT_EQ(items->update(id, mine, &again), Status::Ok);
    ASSERT_EQ(conn().answer_deferred_writes(), Status::Ok);
    ASSERT_EQ(items->get(id, got), Status::Ok);
    EXPECT_TRUE(got.equals(mine));
    const auto refused = [&](const TESTART& now, const TESTART& before) {
      Status st = items->update(id, now, &before);
      if (st == Status::Ok) st = conn().answer_deferred_writes();
      return st;
    };
    if (together) conn().defer_write_answers();
    mine.copy_from(second);
    mine.GROEP = 7;
    EXPECT_EQ(refused(mine, second), Status::RecordChanged);
    if (!together) {
      // Nothing changed, but stale; read before the transaction.
      EXPECT_EQ(refused(second, second), Status::RecordChanged);
      mine.copy_from(outside);
      mine.GROEP = 8;
      EXPECT_EQ(refused(mine, outside), Status::RecordChanged);
      // Erased by the transaction since.
      ASSERT_EQ(items->get(id, again), Status::Ok);
      ASSERT_EQ(items->erase(id, nullptr), Status::Ok);
      mine.copy_from(again);
      mine.GROEP = 9;
      EXPECT_EQ(refused(mine, again), Status::NoRecord);
    }
    ASSERT_EQ(conn().rollback(), Status::Ok);
  }
}

// A checked update writes only the fields it changes. Every set of changed fields leaves the
// row as written, with a NOCASE key's order following a new name, however many different sets
// a table meets; another's change to a field this writer leaves alone still refuses its write.
TEST_P(DriverConformance, CheckedUpdatesOfAnySetOfFieldsWriteExactlyThat) {
  const RowId a = add(1, "anna", 1, 10), b = add(2, "bert", 1, 20);
  ReadSpec by_name;
  by_name.key = def.find_key("NaamKey");
  for (unsigned set = 1; set < 48; ++set) {
    TESTART read, want, got;
    ASSERT_EQ(items->get(a, read), Status::Ok);
    want.copy_from(read);
    if (set & 1u) want.NAAM = (set % 4 == 1 ? "Zeger " : "aad ") + std::to_string(set);
    if (set & 2u) want.BEDRAG = *Decimal::parse(std::to_string(set) + ".25");
    if (set & 4u) want.GROEP = static_cast<std::int64_t>(set);
    if (set & 8u) want.NOTITIE = "notitie " + std::to_string(set);
    if (set & 16u) want.GEWICHT = set / 4.0;
    if (set & 32u) want.DATUM = 1000 + static_cast<std::int64_t>(set);
    ASSERT_EQ(items->update(a, want, &read), Status::Ok) << set << ": " << conn().last_error();
    ASSERT_EQ(items->get(a, got), Status::Ok);
    EXPECT_TRUE(got.equals(want)) << set;
    const bool first = collate_nocase(want.NAAM.str(), "bert") < 0;
    EXPECT_EQ(read_all(by_name, 10), (first ? std::vector<RowId>{a, b} : std::vector<RowId>{b, a})) << set;
  }
  TESTART read, theirs, mine, now;
  ASSERT_EQ(items->get(b, read), Status::Ok);
  theirs.copy_from(read);
  theirs.BEDRAG = *Decimal::parse("7.50");
  ASSERT_EQ(items->update(b, theirs, &read), Status::Ok);
  mine.copy_from(read);
  mine.NAAM = "door mij";
  EXPECT_EQ(items->update(b, mine, &read), Status::RecordChanged);
  EXPECT_EQ(items->update(b, read, &read), Status::RecordChanged);  // nothing changed, but stale
  EXPECT_EQ(items->update(b, theirs, &theirs), Status::Ok);
  ASSERT_EQ(items->get(b, now), Status::Ok);
  EXPECT_TRUE(now.equals(theirs));
}

TEST_P(DriverConformance, InvalidValuesAreRefusedAndNothingWritten) {
  RowId id = add(1, "goed");
  struct Case {
    const char* what;
    void (*spoil)(TESTART&);
  };
  const Case cases[] = {
      {"character outside the code page", [](TESTART& r) { r.NAAM = "日本"; }},
      {"LONG out of range", [](TESTART& r) { r.NUMMER = std::int64_t{1} << 40; }},
      {"too many digits", [](TESTART& r) { r.BEDRAG = *Decimal::parse("10000000.00"); }},
      {"character 0 in a text", [](TESTART& r) { r.NAAM = std::string("a\0b", 3); }},
      {"NaN", [](TESTART& r) { r.GEWICHT = std::nan(""); }},
      {"infinity", [](TESTART& r) { r.GEWICHT = std::numeric_limits<double>::infinity(); }},
      {"negative day", [](TESTART& r) { r.DATUM = -1; }},
      {"day after 9999", [](TESTART& r) { r.DATUM = make_date(9999, 12, 31) + 1; }},
      {"time beyond the day", [](TESTART& r) { r.TIJD = 8640001; }},
  };
  for (const auto& c : cases) {
    TESTART read, r;
    ASSERT_EQ(items->get(id, read), Status::Ok);
    r.copy_from(read);
    c.spoil(r);
    RowId other = 0;
    EXPECT_EQ(items->insert(r, other), Status::InvalidValue) << c.what;
    EXPECT_EQ(items->update(id, r, nullptr), Status::InvalidValue) << c.what;
    EXPECT_EQ(items->update(id, r, &read), Status::InvalidValue) << c.what;  // the changed field alone
  }
  TESTART r;
  ASSERT_EQ(items->get(id, r), Status::Ok);
  EXPECT_EQ(r.NAAM.str(), "goed");
  EXPECT_EQ(r.NUMMER.value(), 1);
  EXPECT_EQ(count_of(*items), 1);
}

TEST_P(DriverConformance, HoldsAreExclusiveBetweenThreads) {
  RowId id = add(1, "a"), other = add(2, "b");
  ASSERT_EQ(items->hold(id), Status::Ok);
  EXPECT_EQ(items->hold(id), Status::Ok);  // holding again is no conflict
  on_other_thread(*store, [&](Connection&, TableStore& t) {
    EXPECT_EQ(t.hold(id), Status::RecordLocked);
    EXPECT_EQ(t.hold(other), Status::Ok);
    t.release(other);
  });
  items->release(id);
  on_other_thread(*store, [&](Connection&, TableStore& t) {
    EXPECT_EQ(t.hold(id), Status::Ok);  // kept until this thread ends
  });
  EXPECT_EQ(items->hold(id), Status::Ok);
  EXPECT_EQ(items->hold(other), Status::Ok);
}

// A held row erased in a transaction stays held until the transaction ends: while a rollback can
// still bring it back, nobody takes it as a row whose holder has gone. The commit lets it go; a
// rollback brings it back held; holding it again inside the transaction keeps it held.
TEST_P(DriverConformance, AnErasedRowIsHeldUntilItsTransactionEnds) {
  struct Case {
    const char* what;
    bool commit, hold_again;
    Status others_hold_after;
  };
  for (const Case& c : {Case{"rolled back", false, false, Status::RecordLocked}, Case{"committed", true, false, Status::Ok},
                        Case{"held again, committed", true, true, Status::RecordLocked}}) {
    SCOPED_TRACE(c.what);
    const RowId id = add(1, "a");
    ASSERT_EQ(items->hold(id), Status::Ok);
    ASSERT_EQ(conn().begin(1s), Status::Ok);
    ASSERT_EQ(items->erase(id, nullptr), Status::Ok);
    if (c.hold_again) {
      ASSERT_EQ(items->hold(id), Status::Ok);
    }
    on_other_thread(*store, [&](Connection&, TableStore& t) { EXPECT_EQ(t.hold(id), Status::RecordLocked); });
    ASSERT_EQ(c.commit ? conn().commit() : conn().rollback(), Status::Ok);
    on_other_thread(*store, [&](Connection&, TableStore& t) { EXPECT_EQ(t.hold(id), c.others_hold_after); });
    items->release(id);
    if (!c.commit) {
      ASSERT_EQ(items->erase(id, nullptr), Status::Ok);
    }
  }
}

// Whether another connection holds a row, asked without taking it: the holder is seen, and
// whoever holds the row next is never refused because someone asked meanwhile.
TEST_P(DriverConformance, HeldElsewhereIsAskedWithoutHolding) {
  RowId id = add(1, "a"), other = add(2, "b");
  ASSERT_EQ(items->hold(id), Status::Ok);
  EXPECT_EQ(items->held_elsewhere(id), Status::Ok);  // held here, not elsewhere
  on_other_thread(*store, [&](Connection&, TableStore& t) {
    EXPECT_EQ(t.held_elsewhere(id), Status::RecordLocked);
    EXPECT_EQ(t.held_elsewhere(other), Status::Ok);
  });
  EXPECT_EQ(items->hold(other), Status::Ok);  // the question left nothing held
  items->release(other);
  items->release(id);
  on_other_thread(*store, [&](Connection&, TableStore& t) { EXPECT_EQ(t.held_elsewhere(id), Status::Ok); });

  // One thread asks over and over while another holds and lets go: every hold is granted.
  std::atomic<bool> done{false};
  std::atomic<int> asked{0};
  std::thread asker([&] {
    std::unique_ptr<TableStore> mine;
    ASSERT_EQ(store->connection().open(def, items_file, true, mine), Status::Ok);
    while (!done) {
      const Status s = mine->held_elsewhere(id);
      EXPECT_TRUE(s == Status::Ok || s == Status::RecordLocked) << static_cast<int>(s);
      ++asked;
    }
  });
  int refused = 0;
  for (int i = 0; i < 200 || asked < 20; ++i) {
    if (items->hold(id) != Status::Ok) ++refused;
    items->release(id);
  }
  done = true;
  asker.join();
  EXPECT_EQ(refused, 0);
}

TEST_P(DriverConformance, RollbackLeavesNothingInAnyTable) {
  ASSERT_EQ(conn().begin(1s), Status::Ok);
  EXPECT_TRUE(conn().in_transaction());
  EXPECT_EQ(conn().begin(1s), Status::TransactionActive);
  add(1, "a");
  TESTGRP g;
  g.GROEP = 1;
  RowId id = 0;
  ASSERT_EQ(groups->insert(g, id), Status::Ok);
  ASSERT_EQ(conn().rollback(), Status::Ok);
  EXPECT_FALSE(conn().in_transaction());
  EXPECT_EQ(count_of(*items), 0);
  EXPECT_EQ(count_of(*groups), 0);
  EXPECT_EQ(conn().commit(), Status::NoTransaction);
  EXPECT_EQ(conn().rollback(), Status::NoTransaction);

  ASSERT_EQ(conn().begin(1s), Status::Ok);
  add(1, "a");
  ASSERT_EQ(groups->insert(g, id), Status::Ok);
  ASSERT_EQ(conn().commit(), Status::Ok);
  on_other_thread(*store, [&](Connection&, TableStore& t) { EXPECT_EQ(count_of(t), 1); });
  EXPECT_EQ(count_of(*groups), 1);
  ASSERT_EQ(items->empty(), Status::Ok);
  EXPECT_EQ(count_of(*items), 0);
}

TEST_P(DriverConformance, BeginWaitsForAnotherWriterAndTimesOut) {
  std::promise<void> begun, finish;
  std::thread writer([&] {
    std::unique_ptr<TableStore> mine;
    Connection& c = store->connection();
    EXPECT_EQ(c.open(def, items_file, true, mine), Status::Ok);
    EXPECT_EQ(c.begin(1s), Status::Ok);
    TESTART r;
    RowId id = 0;
    EXPECT_EQ(mine->insert(r, id), Status::Ok);
    begun.set_value();
    finish.get_future().wait();
    EXPECT_EQ(c.commit(), Status::Ok);
  });
  begun.get_future().wait();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(conn().begin(300ms), Status::TransactionTimeout);
  auto waited = std::chrono::steady_clock::now() - start;
  // Only the least wait is checked: how much longer it takes is the machine's load.
  EXPECT_GE(waited, 250ms);
  EXPECT_FALSE(conn().in_transaction());
  finish.set_value();
  writer.join();
  ASSERT_EQ(conn().begin(2s), Status::Ok);
  EXPECT_EQ(count_of(*items), 1);
  EXPECT_EQ(conn().rollback(), Status::Ok);
}

TEST_P(DriverConformance, WritersOnSeveralThreadsAllSucceed) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::unique_ptr<TableStore> mine;
      ASSERT_EQ(store->connection().open(def, items_file, true, mine), Status::Ok);
      for (int i = 0; i < 100; ++i) {
        TESTART r;
        r.NUMMER = t * 1000 + i + 1;
        RowId id = 0;
        ASSERT_EQ(mine->insert(r, id), Status::Ok) << store->connection().last_error();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(count_of(*items), 400);
}

TEST_P(DriverConformance, TablesAreNamedCreatedAndRemoved) {
  const auto& gdef = TESTGRP::definition();
  std::unique_ptr<TableStore> t;
  EXPECT_EQ(conn().open(gdef, "\\002\\TESTGRP", false, t), Status::FileNotFound);
  EXPECT_EQ(conn().open(gdef, "TESTNIEUW", false, t), Status::FileNotFound);
  EXPECT_FALSE(conn().exists(gdef, "TESTNIEUW"));
  ASSERT_EQ(conn().open(gdef, "TESTNIEUW", true, t), Status::Ok);
  EXPECT_TRUE(conn().exists(gdef, "TESTNIEUW"));
  t.reset();
  EXPECT_EQ(conn().remove(gdef, "TESTNIEUW"), Status::Ok);
  EXPECT_FALSE(conn().exists(gdef, "TESTNIEUW"));
  EXPECT_EQ(conn().remove(gdef, "TESTNIEUW"), Status::FileNotFound);

  // Slashes name the same table as backslashes; another administration's is another table.
  add(1, "a");
  ASSERT_EQ(conn().open(def, "/001/TESTART", false, t), Status::Ok);
  EXPECT_EQ(count_of(*t), 1);
  ASSERT_EQ(conn().open(def, "/002/TESTART", true, t), Status::Ok);
  EXPECT_EQ(count_of(*t), 0);
  RowId id = 0;
  TESTART r;
  ASSERT_EQ(t->insert(r, id), Status::Ok);
  ASSERT_EQ(t->insert(r, id), Status::Ok);
  EXPECT_EQ(count_of(*t), 2);
  EXPECT_EQ(count_of(*items), 1);

  for (const char* bad : {"..\\TESTART", "\\001\\..\\TESTART", "C:\\data\\TESTART", "", "\\",
                          "TEST ART", "TEST;ART", "TEST\"ART", "\\001\\\\TESTART", "001/TESTART/"}) {
    EXPECT_EQ(conn().open(def, bad, true, t), Status::InvalidFileName) << bad;
    EXPECT_FALSE(conn().exists(def, bad)) << bad;
  }
}

namespace {

// One table as two versions of the program declare it: the newer makes the code unique
// without regard to case and adds a field.
rt::TableInfo versioned_info(int version) { return table_version("VERSIE", "VRS", version); }
struct VERSIE_OUD : rt::Table<VERSIE_OUD> {
  static rt::TableInfo info() { return versioned_info(1); }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<10> CODE{this, "CODE"};
  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::DUP};
};
struct VERSIE_NIEUW : rt::Table<VERSIE_NIEUW> {
  static rt::TableInfo info() { return versioned_info(2); }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<10> CODE{this, "CODE"};
  rt::Str<20> PLAATS{this, "PLAATS"};
  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::NOCASE};
};
constexpr const char* versioned_file = "\\004\\VERSIE";

template <class T>
Status insert_code(TableStore& t, std::string_view code) {
  T r;
  r.CODE = code;
  RowId id = 0;
  return t.insert(r, id);
}

bool says_update(Connection& c) {
  return c.last_error().find("nieuwere versie van het programma") != std::string::npos &&
         c.last_error().find("VERSIE") != std::string::npos &&
         c.last_error().find("Werk het programma bij") != std::string::npos;
}

}  // namespace

// A table's definition has a version, and only a newer one changes the table: an older
// program refuses to open a table that a newer one changed, and refuses to write to one it
// has open when a newer program changes it meanwhile, rather than undo the change (the unique
// key dropped again) or write rows without what the newer definition added (an empty sort
// form, out of key order). Two programs: this store and another on the same tables.
TEST_P(DriverConformance, OnlyANewerDefinitionChangesATable) {
  const TableDef& oud = VERSIE_OUD::definition();
  const TableDef& nieuw = VERSIE_NIEUW::definition();
  enum class Then { Open, Refused };
  const struct Case {
    const char* name;
    const TableDef* first;  // makes the table
    const TableDef* second; // opens it next, in the other program
    Then then;
  } cases[] = {
      {"same version", &oud, &oud, Then::Open},
      {"newer opens older", &oud, &nieuw, Then::Open},
      {"older opens newer", &nieuw, &oud, Then::Refused},
      {"newer opens newer", &nieuw, &nieuw, Then::Open},
  };
  std::unique_ptr<Store> other = GetParam().again(*store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TableStore> first, second;
    if (conn().exists(*c.first, versioned_file)) {
      ASSERT_EQ(conn().remove(*c.first, versioned_file), Status::Ok);
    }
    ASSERT_EQ(conn().open(*c.first, versioned_file, true, first), Status::Ok) << conn().last_error();
    const Status opened = other->connection().open(*c.second, versioned_file, false, second);
    if (c.then == Then::Refused) {
      EXPECT_EQ(opened, Status::StoreError);
      EXPECT_TRUE(says_update(other->connection())) << other->connection().last_error();
    } else {
      EXPECT_EQ(opened, Status::Ok) << other->connection().last_error();
    }
    // Whatever the older program tried, the newer definition holds: one code in any case.
    if (c.first == &nieuw || c.second == &nieuw) {
      std::unique_ptr<TableStore> now;
      ASSERT_EQ(conn().open(nieuw, versioned_file, false, now), Status::Ok) << conn().last_error();
      EXPECT_EQ(insert_code<VERSIE_NIEUW>(*now, "xyz"), Status::Ok);
      EXPECT_EQ(insert_code<VERSIE_NIEUW>(*now, "XYZ"), Status::DuplicateKey);
    }
  }
  // An older program with the table open while a newer one changes it writes no more, in a
  // transaction or without, and leaves every row as the newer one keeps it.
  ASSERT_EQ(conn().remove(oud, versioned_file), Status::Ok);
  std::unique_ptr<TableStore> old_open, new_open;
  ASSERT_EQ(conn().open(oud, versioned_file, true, old_open), Status::Ok) << conn().last_error();
  ASSERT_EQ(insert_code<VERSIE_OUD>(*old_open, "abc"), Status::Ok);
  ASSERT_EQ(other->connection().open(nieuw, versioned_file, false, new_open), Status::Ok)
      << other->connection().last_error();
  EXPECT_EQ(insert_code<VERSIE_OUD>(*old_open, "ABC"), Status::StoreError);
  EXPECT_TRUE(says_update(conn())) << conn().last_error();
  ASSERT_EQ(conn().begin(std::chrono::seconds(5)), Status::Ok);
  EXPECT_EQ(insert_code<VERSIE_OUD>(*old_open, "Abc"), Status::StoreError);
  EXPECT_TRUE(says_update(conn())) << conn().last_error();
  EXPECT_EQ(old_open->erase(1, nullptr), Status::StoreError);
  ASSERT_EQ(conn().rollback(), Status::Ok);
  std::int64_t n = 0;
  ASSERT_EQ(new_open->count(n), Status::Ok);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(insert_code<VERSIE_NIEUW>(*new_open, "ABC"), Status::DuplicateKey);  // abc's sort form is there
}

// Two programs of one version whose definitions differ all the same (a build that changed the
// table without raising its version, the unique name key made byte for byte): neither is the
// newer, so the second is refused with the table's name and the table stays as the first made
// it, its rows and its unique key without regard to case, whichever of the two came first.
TEST_P(DriverConformance, AnotherDefinitionOfTheSameVersionIsRefusedAndLeavesTheTableAlone) {
  using Other = TESTART_OTHER<1>;  // the suite's version
  ASSERT_EQ(Other::info().version, TESTART::info().version);
  const struct {
    const char* name;
    const TableDef* first;
    const TableDef* second;
    const char* file;
  } cases[] = {
      {"the other build second", &def, &Other::definition(), "\\005\\TESTART"},
      {"the other build first", &Other::definition(), &def, "\\009\\TESTART"},
  };
  std::unique_ptr<Store> other = GetParam().again(*store);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TableStore> mine, theirs;
    ASSERT_EQ(conn().open(*c.first, c.file, true, mine), Status::Ok) << conn().last_error();
    std::unique_ptr<Record> row = c.first->make();
    row->fields()[static_cast<std::size_t>(field_index(*c.first, "NUMMER"))]->set_int(1);
    row->fields()[static_cast<std::size_t>(field_index(*c.first, "NAAM"))]->set_text("appel");
    RowId id = 0;
    ASSERT_EQ(mine->insert(*row, id), Status::Ok) << conn().last_error();

    EXPECT_EQ(other->connection().open(*c.second, c.file, false, theirs), Status::StoreError);
    const std::string& why = other->connection().last_error();
    EXPECT_NE(why.find("Tabel TESTART"), std::string::npos) << why;
    EXPECT_NE(why.find("dezelfde versie"), std::string::npos) << why;
    // The first program's table as it made it: its row, and its own name key.
    EXPECT_EQ(count_of(*mine), 1);
    row->fields()[static_cast<std::size_t>(field_index(*c.first, "NUMMER"))]->set_int(2);
    row->fields()[static_cast<std::size_t>(field_index(*c.first, "NAAM"))]->set_text("APPEL");
    EXPECT_EQ(mine->insert(*row, id), c.first == &def ? Status::DuplicateKey : Status::Ok) << conn().last_error();
  }
}

namespace {

// A table whose later version stores a code as a number and a number as a text.
rt::TableInfo kinds_info(int version) { return table_version("SOORT", "SRT", version); }
struct SOORT_V1 : rt::Table<SOORT_V1> {
  static rt::TableInfo info() { return kinds_info(1); }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<10> CODE{this, "CODE"};
  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::DUP};
};
struct SOORT_V2 : rt::Table<SOORT_V2> {
  static rt::TableInfo info() { return kinds_info(2); }
  rt::Str<10> NUMMER{this, "NUMMER"};
  rt::Long CODE{this, "CODE"};
  rt::Key CodeKey{this, "CodeKey", {CODE}, rt::key::DUP};
};

}  // namespace

// A field stored in another class by a later version keeps its values, converted (a text that
// is no number becomes 0), and its key's index follows it.
TEST_P(DriverConformance, ALaterVersionChangesAFieldsTypeAndKeepsItsValues) {
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(conn().open(SOORT_V1::definition(), "\\006\\SOORT", true, t), Status::Ok) << conn().last_error();
  const struct {
    std::int64_t nummer;
    const char* code;
    const char* nummer_after;
    std::int64_t code_after;
  } rows[] = {{5, "12", "5", 12}, {-7, "x", "-7", 0}, {0, "", "0", 0}, {1234567890, "3", "1234567890", 3}};
  for (const auto& row : rows) {
    SOORT_V1 r;
    r.NUMMER = row.nummer;
    r.CODE = row.code;
    RowId id = 0;
    ASSERT_EQ(t->insert(r, id), Status::Ok) << conn().last_error();
  }
  t.reset();
  ASSERT_EQ(conn().open(SOORT_V2::definition(), "\\006\\SOORT", false, t), Status::Ok) << conn().last_error();
  for (RowId id = 1; id <= 4; ++id) {
    SOORT_V2 r;
    ASSERT_EQ(t->get(id, r), Status::Ok) << conn().last_error();
    EXPECT_EQ(r.NUMMER.str(), rows[id - 1].nummer_after);
    EXPECT_EQ(r.CODE.value(), rows[id - 1].code_after);
  }
  ReadSpec spec;
  spec.key = SOORT_V2::definition().find_key("CodeKey");
  spec.limit = 10;
  Page page;
  ASSERT_EQ(t->read(spec, page), Status::Ok) << conn().last_error();
  std::vector<std::int64_t> codes;
  for (int i = 0; i < page.count; ++i) codes.push_back(static_cast<const SOORT_V2&>(*page.rows[static_cast<std::size_t>(i)]).CODE.value());
  EXPECT_EQ(codes, (std::vector<std::int64_t>{0, 0, 3, 12}));  // numbers now, not texts
}

namespace {

// A table whose later versions rename and drop fields: the second renames NAAM to OMSCHRIJVING,
// drops OUD and no longer declares LOS; the third renames OMSCHRIJVING to TEKST and declares
// OUD and LOS again. Each has a word index of SOORT, which the stores make again after a change
// of columns.
rt::TableInfo fields_info(int version) {
  rt::TableInfo i = table_version("VELD", "VLD", version);
  i.field_changes = {rt::renamed(2, "NAAM", "OMSCHRIJVING"), rt::dropped(2, "OUD"),
                     rt::renamed(3, "OMSCHRIJVING", "TEKST")};
  return i;
}
struct VELD_V1 : rt::Table<VELD_V1> {
  static rt::TableInfo info() { return fields_info(1); }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<10> SOORT{this, "SOORT"};
  rt::Str<20> NAAM{this, "NAAM"};
  rt::Str<10> OUD{this, "OUD"};
  rt::Str<10> LOS{this, "LOS"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY};
  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::DUP | rt::key::NOCASE};
};
struct VELD_V2 : rt::Table<VELD_V2> {
  static rt::TableInfo info() { return fields_info(2); }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<10> SOORT{this, "SOORT"};
  rt::Str<20> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY};
  rt::Key OmschrijvingKey{this, "OmschrijvingKey", {OMSCHRIJVING}, rt::key::DUP | rt::key::NOCASE};
};
struct VELD_V3 : rt::Table<VELD_V3> {
  static rt::TableInfo info() { return fields_info(3); }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<10> SOORT{this, "SOORT"};
  rt::Str<20> TEKST{this, "TEKST"};
  rt::Str<10> OUD{this, "OUD"};
  rt::Str<10> LOS{this, "LOS"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY};
  rt::Key TekstKey{this, "TekstKey", {TEKST}, rt::key::DUP | rt::key::NOCASE};
};

std::string text_of(const Record& r, const TableDef& def, std::string_view field) {
  return std::string(rt::rtrim(r.fields()[static_cast<std::size_t>(field_index(def, field))]->get_text()));
}

}  // namespace

// A field a later version renamed keeps its values under the new name, in its key's order; a
// field it dropped goes with its values (declared again, it starts blank); a field no version
// dropped keeps its values, also while a version does not declare it. Whether the table is
// brought up one version at a time or several at once.
TEST_P(DriverConformance, ALaterVersionRenamesAndDropsOnlyTheFieldsItDeclares) {
  static const bool words = (declare_word_index("VELD", {"SOORT"}), true);
  ASSERT_TRUE(words);
  const TableDef &v1 = VELD_V1::definition(), &v2 = VELD_V2::definition(), &v3 = VELD_V3::definition();
  const struct {
    const char* naam;
    const char* oud;
    const char* los;
    const char* soort;
  } rows[] = {{"beta", "x1", "l1", "appel"}, {"Alfa", "x2", "l2", "peer"}, {"gamma", "x3", "l3", "Appelsap"}};
  const struct {
    const char* name;
    std::vector<const TableDef*> versions;  // opened in turn after the first
    const char* text;                       // the field that holds NAAM's values at the end
    const char* key;
  } cases[] = {
      {"one version on", {&v2}, "OMSCHRIJVING", "OmschrijvingKey"},
      {"two versions at once", {&v3}, "TEKST", "TekstKey"},
      {"a version at a time", {&v2, &v3}, "TEKST", "TekstKey"},
  };
  constexpr const char* file = "\\007\\VELD";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TableStore> t;
    if (conn().exists(v1, file)) {
      ASSERT_EQ(conn().remove(v1, file), Status::Ok) << conn().last_error();
    }
    ASSERT_EQ(conn().open(v1, file, true, t), Status::Ok) << conn().last_error();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      VELD_V1 r;
      r.NUMMER = static_cast<std::int64_t>(i + 1);
      r.NAAM = rows[i].naam;
      r.OUD = rows[i].oud;
      r.LOS = rows[i].los;
      r.SOORT = rows[i].soort;
      RowId id = 0;
      ASSERT_EQ(t->insert(r, id), Status::Ok) << conn().last_error();
    }
    for (const TableDef* version : c.versions) {
      t.reset();
      ASSERT_EQ(conn().open(*version, file, false, t), Status::Ok) << conn().last_error();
    }
    const TableDef& last = *c.versions.back();
    for (RowId id = 1; id <= static_cast<RowId>(std::size(rows)); ++id) {
      const auto r = last.make();
      ASSERT_EQ(t->get(id, *r), Status::Ok) << conn().last_error();
      const auto& row = rows[id - 1];
      EXPECT_EQ(text_of(*r, last, c.text), row.naam);
      if (&last == &v3) {
        EXPECT_EQ(text_of(*r, last, "OUD"), "");
        EXPECT_EQ(text_of(*r, last, "LOS"), row.los);
      }
    }
    ReadSpec spec;
    spec.key = last.find_key(c.key);
    spec.limit = 10;
    Page page;
    ASSERT_EQ(t->read(spec, page), Status::Ok) << conn().last_error();
    EXPECT_EQ(std::vector<RowId>(page.ids.begin(), page.ids.begin() + page.count), (std::vector<RowId>{2, 1, 3}));
    spec.conditions = {{0, field_index(last, "SOORT"), Condition::Op::Contains, std::string("APP"), true}};
    ASSERT_EQ(t->read(spec, page), Status::Ok) << conn().last_error();
    EXPECT_EQ(std::vector<RowId>(page.ids.begin(), page.ids.begin() + page.count), (std::vector<RowId>{1, 3}));
  }
}

// The dictionary may gain fields and keys; an existing table gets the new columns (0 and
// blank for the rows it has) and the new indexes.
TEST_P(DriverConformance, ExistingTablesGainNewColumnsAndIndexes) {
  std::unique_ptr<TableStore> old;
  ASSERT_EQ(conn().open(TESTART_V1::definition(), "\\003\\TESTART", true, old), Status::Ok);
  TESTART_V1 v1;
  v1.NUMMER = 5;
  v1.NAAM = "Oud";
  RowId id = 0;
  ASSERT_EQ(old->insert(v1, id), Status::Ok);
  old.reset();

  std::unique_ptr<TableStore> now;
  ASSERT_EQ(conn().open(def, "\\003\\TESTART", true, now), Status::Ok) << conn().last_error();
  TESTART r;
  ASSERT_EQ(now->get(id, r), Status::Ok);
  EXPECT_EQ(r.NUMMER.value(), 5);
  EXPECT_EQ(r.NAAM.str(), "Oud");
  EXPECT_TRUE(r.BEDRAG.value().is_zero());
  EXPECT_EQ(r.NOTITIE.str(), "");
  r.NUMMER = 6;
  r.NAAM = "OUD";
  EXPECT_EQ(now->insert(r, id), Status::DuplicateKey);  // NaamKey exists now
}

// An upgrade that goes through every row of a large table does so in batches and tells the
// program how far it has come after each: from 0, in order, up to its total; and no batch is
// left out (each row's sort form is there, so the new key orders every row).
TEST_P(DriverConformance, AnUpgradeThroughManyRowsReportsItsProgressAsItGoes) {
  constexpr std::int64_t rows = 5 * upgrade_batch / 2;
  constexpr const char* file = "\\008\\TESTART";
  std::unique_ptr<TableStore> t;
  ASSERT_EQ(conn().open(TESTART_V1::definition(), file, true, t), Status::Ok) << conn().last_error();
  ASSERT_EQ(conn().begin(std::chrono::seconds(5)), Status::Ok) << conn().last_error();
  conn().defer_write_answers();
  for (std::int64_t i = 1; i <= rows; ++i) {
    TESTART_V1 r;
    r.NUMMER = i;
    r.NAAM = "Naam " + std::to_string(rows - i + 100000);  // the last row first by name
    RowId id = 0;
    ASSERT_EQ(t->insert(r, id), Status::Ok) << conn().last_error();
  }
  ASSERT_EQ(conn().commit(), Status::Ok) << conn().last_error();
  t.reset();

  std::vector<UpgradeProgress> seen;
  set_upgrade_observer([&](const UpgradeProgress& p) { seen.push_back(p); });
  const Status opened = conn().open(def, file, false, t);
  set_upgrade_observer(nullptr);
  ASSERT_EQ(opened, Status::Ok) << conn().last_error();
  ASSERT_GE(seen.size(), 3u);
  const std::int64_t total = seen.back().total;
  EXPECT_EQ(seen.front().done, 0);
  EXPECT_EQ(seen.back().done, total);
  EXPECT_TRUE(seen.back().finished);
  EXPECT_TRUE(total >= rows && total % rows == 0) << total;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].table, "TESTART");
    EXPECT_EQ(seen[i].total, total);
    if (i > 0) {
      EXPECT_LE(seen[i - 1].done, seen[i].done) << "report " << i;
    }
  }
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const UpgradeProgress& p) { return p.done > 0 && p.done < rows; }))
      << "no report inside a step through the rows";

  ReadSpec spec;
  spec.key = def.find_key("NaamKey");
  spec.limit = 5;
  Page page;
  ASSERT_EQ(t->read(spec, page), Status::Ok) << conn().last_error();
  std::vector<std::int64_t> first;
  for (int i = 0; i < page.count; ++i) first.push_back(static_cast<const TESTART&>(*page.rows[static_cast<std::size_t>(i)]).NUMMER);
  EXPECT_EQ(first, (std::vector<std::int64_t>{rows, rows - 1, rows - 2, rows - 3, rows - 4}));
}

// A thread keeps its connection after the store is gone (the program ends its session while a
// procedure thread still finishes); a table of a connection that went answers NotOpen.
TEST_P(DriverConformance, StoreMayGoWhileAnotherThreadKeepsItsConnection) {
  std::unique_ptr<Store> second = GetParam().again(*store);
  std::promise<void> opened, gone;
  std::unique_ptr<TableStore> left_behind, mine;
  ASSERT_EQ(second->connection().open(def, items_file, false, mine), Status::Ok);
  std::thread worker([&, s = second.get()] {
    Connection& c = s->connection();
    std::unique_ptr<TableStore> t;
    EXPECT_EQ(c.open(def, items_file, true, t), Status::Ok);
    EXPECT_EQ(c.open(def, items_file, true, left_behind), Status::Ok);
    opened.set_value();
    gone.get_future().wait();
    TESTART r;
    RowId id = 0;
    EXPECT_EQ(t->insert(r, id), Status::Ok);  // the connection outlives the store
    EXPECT_EQ(count_of(*t), 1);
  });
  opened.get_future().wait();
  second.reset();
  gone.set_value();
  worker.join();
  std::int64_t n = 0;
  EXPECT_EQ(left_behind->count(n), Status::NotOpen);  // its thread has ended
  EXPECT_EQ(mine->count(n), Status::NotOpen);         // its store went on this thread
  EXPECT_EQ(count_of(*items), 1);
}

}  // namespace rt::data::conformance
