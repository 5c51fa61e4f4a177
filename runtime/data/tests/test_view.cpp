#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "runtime/core/text.h"
#include "runtime/data/pattern.h"
#include "runtime/data/tests/fixture_tables.h"
#include "runtime/data/view.h"

namespace rt::fixture {
namespace {

using data::Status;
using Op = data::Condition::Op;

class ViewTest : public StoreTest {
protected:
  // Customers 1..30 named "klant 01".."klant 30" with AANTAL = number % 3; customers 1..5
  // have two addresses each, and one address names customer 99, who does not exist.
  void fill(Tables& t) {
    t.open_all();
    for (int i = 1; i <= 30; ++i) {
      t.klant.prime_record();
      t.KLA.NAAM = std::string(i < 10 ? "klant 0" : "klant ") + std::to_string(i);
      t.KLA.AANTAL = i % 3;
      ASSERT_EQ(t.klant.insert(), Severity::Benign);
    }
    for (int k : {1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 99}) {
      t.adres.prime_record();
      t.ADR.KLANT = k;
      t.ADR.PLAATS = "plaats " + std::to_string(k);
      ASSERT_EQ(t.adres.insert(), Severity::Benign);
    }
  }

  static std::vector<std::string> names(const View& v) {
    std::vector<std::string> out;
    for (int i = 0; i < v.size(); ++i) out.emplace_back(static_cast<const KLANT&>(v.row(i)).NAAM.str());
    return out;
  }
  static std::vector<std::string> expected(int from, int to, int step = 1) {
    std::vector<std::string> out;
    for (int i = from; i <= to; i += step)
      out.push_back(std::string(i < 10 ? "klant 0" : "klant ") + std::to_string(i));
    return out;
  }
};

TEST_P(ViewTest, PagesThroughTheKeyOrderInBothDirections) {
  Tables t;
  fill(t);
  View v(t.klant);
  v.order(&t.KLA.NaamKey);

  ASSERT_EQ(v.first(12), Status::Ok);
  EXPECT_EQ(names(v), expected(1, 12));
  ASSERT_EQ(v.after(v.position(11), 12), Status::Ok);
  EXPECT_EQ(names(v), expected(13, 24));
  RecordPosition second_page = v.position(0);
  ASSERT_EQ(v.after(v.position(11), 12), Status::Ok);
  EXPECT_EQ(names(v), expected(25, 30));  // short: the end
  ASSERT_EQ(v.after(v.position(5), 12), Status::Ok);
  EXPECT_EQ(v.size(), 0);

  ASSERT_EQ(v.before(second_page, 5), Status::Ok);
  EXPECT_EQ(names(v), expected(8, 12));  // read backward, given in forward order
  ASSERT_EQ(v.last(4), Status::Ok);
  EXPECT_EQ(names(v), expected(27, 30));
  ASSERT_EQ(v.from(second_page, 2), Status::Ok);
  EXPECT_EQ(names(v), expected(13, 14));
}

// A caller that keeps the position of every row it reads (a receipt's lines, each written as
// read) keeps each row's own values while the walk reads on, where the page gave its own
// record to the row. A sifted read goes on after such a row: of the first 16 rows the store
// gives, every eighth customer is two, the second of them the last row it read.
TEST_P(ViewTest, RowsHeldByPositionsKeepTheirValuesAsTheWalkGoesOn) {
  Tables t;
  fill(t);
  View v(t.klant);
  v.order(&t.KLA.NaamKey);
  std::vector<RecordPosition> held;
  for (Status st = v.first(4); st == Status::Ok && v.size() > 0; st = v.after(v.position(v.size() - 1), 4)) {
    for (int i = 0; i < v.size(); ++i) held.push_back(v.position(i));
    if (v.size() < 4) break;
  }
  std::vector<std::string> kept;
  for (const RecordPosition& at : held) kept.push_back(static_cast<const KLANT&>(*at.values).NAAM.str());
  EXPECT_EQ(kept, expected(1, 30));

  View sifted(t.klant);
  sifted.order(&t.KLA.NaamKey);
  sifted.filter([&t] { return t.KLA.NUMMER % 8 == 0; });
  ASSERT_EQ(sifted.first(3), Status::Ok);
  EXPECT_EQ(names(sifted), expected(8, 24, 8));
  const RecordPosition first = sifted.position(0);
  ASSERT_EQ(sifted.after(sifted.position(2), 3), Status::Ok);
  EXPECT_EQ(sifted.size(), 0);
  EXPECT_EQ(static_cast<const KLANT&>(*first.values).NAAM.str(), "klant 08");
}

// A list holds the positions of the page it shows while it reads the next one, and lets them
// go after: the page after that is written into the rows of the page let go, never into a row a
// position still holds, which keeps its values.
TEST_P(ViewTest, APageLetGoOfIsWrittenAgainAndAPageHeldKeepsItsValues) {
  Tables t;
  fill(t);
  View v(t.klant);
  v.order(&t.KLA.NaamKey);
  const auto page = [&v] {
    std::vector<RecordPosition> out;
    for (int i = 0; i < v.size(); ++i) out.push_back(v.position(i));
    return out;
  };
  const auto values = [](const std::vector<RecordPosition>& held) {
    std::vector<std::string> out;
    for (const RecordPosition& at : held) out.push_back(static_cast<const KLANT&>(*at.values).NAAM.str());
    return out;
  };
  ASSERT_EQ(v.first(5), Status::Ok);
  std::vector<RecordPosition> shown = page();
  std::vector<std::weak_ptr<const Record>> let_go;
  for (int from = 6; from <= 26; from += 5) {
    ASSERT_EQ(v.after(shown.back(), 5), Status::Ok);
    std::vector<RecordPosition> next = page();
    EXPECT_EQ(values(shown), expected(from - 5, from - 1));
    EXPECT_EQ(values(next), expected(from, from + 4));
    // From the third page on, the rows are those of the page before the one shown.
    for (const RecordPosition& at : next) {
      if (let_go.empty()) break;
      EXPECT_TRUE(std::any_of(let_go.begin(), let_go.end(), [&](const auto& w) { return w.lock() == at.values; }))
          << from;
    }
    let_go.clear();
    for (const RecordPosition& at : shown) let_go.push_back(at.values);
    shown = std::move(next);
  }
}

// A read whose rows no position holds fills the records of the page before, its rows' and
// their joined records': a page's records are held once, not by the page read and by the rows
// both. A row a position holds keeps its values, and the pages after it are read right.
TEST_P(ViewTest, APageNoPositionHoldsIsReadIntoTheRecordsOfThePageBefore) {
  Tables t;
  fill(t);
  View v(t.adres);
  v.order(&t.ADR.KlantKey);
  const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  const auto records = [&] {
    std::set<const Record*> out;
    for (int i = 0; i < v.size(); ++i) out.insert({&v.row(i), &v.joined(klant, i)});
    return out;
  };
  const auto page = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < v.size(); ++i)
      out.push_back(std::to_string(static_cast<const ADRES&>(v.row(i)).KLANT) + ":" +
                    static_cast<const KLANT&>(v.joined(klant, i)).NAAM.str());
    return out;
  };
  ASSERT_EQ(v.first(4), Status::Ok);
  const std::set<const Record*> first = records();
  ASSERT_EQ(first.size(), 8u);
  RecordPosition last = v.position(3);
  ASSERT_EQ(v.after(last, 4), Status::Ok);
  EXPECT_EQ(page(), (std::vector<std::string>{"3:klant 03", "3:klant 03", "4:klant 04", "4:klant 04"}));
  // The row lent to `last` is not written again: one record is new, every other the first page's.
  const std::set<const Record*> second = records();
  EXPECT_EQ(std::count_if(second.begin(), second.end(), [&](const Record* r) { return !first.contains(r); }), 1);
  EXPECT_EQ(static_cast<const ADRES&>(*last.values).KLANT, 2);
  last = v.position(3);
  ASSERT_EQ(v.after(last, 4), Status::Ok);
  EXPECT_EQ(page(), (std::vector<std::string>{"5:klant 05", "5:klant 05", "99:"}));
  EXPECT_EQ(static_cast<const ADRES&>(*last.values).KLANT, 4);
}

// The store asks a read's OR groups itself, its parameters numbered after the conditions':
// read straight from the table, without a view that sifts, only the rows meeting one
// alternative of every group come.
TEST_P(ViewTest, TheStoreAnswersOrGroupsItself) {
  Tables t;
  fill(t);
  auto field = [](const FieldBase& f) { return f.number() - 1; };
  data::ReadSpec spec;
  spec.conditions = {{0, field(t.KLA.NUMMER), Op::Ge, std::int64_t{1}}};
  spec.any = {
      {{{0, field(t.KLA.NAAM), Op::Contains, std::string("NT 1"), true}}, {{0, field(t.KLA.NUMMER), Op::Le, std::int64_t{2}}}},
      {{{0, field(t.KLA.AANTAL), Op::Eq, std::int64_t{0}}},
       {{0, field(t.KLA.NUMMER), Op::Eq, std::int64_t{1}}, {0, field(t.KLA.AANTAL), Op::Eq, std::int64_t{1}}}},
  };
  spec.limit = 100;
  data::Page page;
  ASSERT_EQ(t.klant.table_store()->read(spec, page), Status::Ok);
  std::vector<std::int64_t> numbers;
  for (int i = 0; i < page.count; ++i)
    numbers.push_back(page.rows[static_cast<std::size_t>(i)]->field(t.KLA.NUMMER.number()).get_int());
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 12, 15, 18}));
}

// An OR group of equalities of one field, which the data server asks as one list of values:
// read straight from the table, page by page after a row in either direction, it finds the
// rows of each value in the key's order, whatever the form its values are compared in. A
// group whose values are compared in more than one form is asked as the equalities are.
TEST_P(ViewTest, TheStoreFindsTheRowsOfEachValueOfAFieldInItsKeysOrder) {
  Tables t;
  fill(t);
  const int nummer = t.KLA.NUMMER.number() - 1, naam = t.KLA.NAAM.number() - 1;
  auto values = [](int field, std::vector<View::Value> each, bool nocase = false) {
    std::vector<std::vector<data::Condition>> group;
    for (View::Value& v : each) group.push_back({{0, field, Op::Eq, std::move(v), nocase}});
    return group;
  };
  using V = View::Value;
  const struct {
    const char* what;
    std::vector<std::vector<data::Condition>> group;
    std::vector<std::string> wanted;
  } cases[] = {
      {"numbers, one of them twice and one that no row holds",
       values(nummer, {V(std::int64_t{28}), V(std::int64_t{3}), V(std::int64_t{7}), V(std::int64_t{7}),
                       V(std::int64_t{40}), V(std::int64_t{26})}),
       {"klant 03", "klant 07", "klant 26", "klant 28"}},
      {"numbers, some given as texts", values(nummer, {V(std::int64_t{3}), V(std::string("26")), V(std::string("11"))}),
       {"klant 03", "klant 11", "klant 26"}},
      {"texts with the NOCASE folding and trailing blanks",
       values(naam, {V(std::string("KLANT 03")), V(std::string("klant 07  ")), V(std::string("Klant 11")),
                     V(std::string("klant 99"))}, true),
       {"klant 03", "klant 07", "klant 11"}},
      {"texts byte for byte",
       values(naam, {V(std::string("KLANT 03")), V(std::string("klant 07")), V(std::string("Klant 11")),
                     V(std::string("klant 12"))}),
       {"klant 07", "klant 12"}},
      {"a whole number beside a fraction", values(nummer, {V(std::int64_t{5}), V(26.0), V(6.5)}),
       {"klant 05", "klant 26"}},
  };
  data::TableStore& store = *t.klant.table_store();
  const KeyDef& by_name = t.klant.key_def(t.KLA.NaamKey);
  for (const auto& c : cases) {
    for (const bool backward : {false, true}) {
      data::ReadSpec spec;
      spec.key = &by_name;
      spec.backward = backward;
      spec.any = {c.group};
      spec.limit = 2;
      std::unique_ptr<Record> at = t.klant.buffer().make();
      std::vector<std::string> found;
      data::Page page;
      for (int reads = 0; reads < 10; ++reads) {
        page.count = 0;
        ASSERT_EQ(store.read(spec, page), Status::Ok) << c.what;
        for (int i = 0; i < page.count; ++i)
          found.emplace_back(static_cast<const KLANT&>(*page.rows[static_cast<std::size_t>(i)]).NAAM.str());
        if (page.count < spec.limit) break;
        at->copy_from(*page.rows[static_cast<std::size_t>(page.count - 1)]);
        spec.from = at.get();
        spec.from_row = page.ids[static_cast<std::size_t>(page.count - 1)];
        spec.inclusive = false;
      }
      if (backward) std::reverse(found.begin(), found.end());
      EXPECT_EQ(found, c.wanted) << c.what << (backward ? ", read backward" : "");
    }
  }
}

// An OR group of many equalities of one field (a batch of codes) is tried on each row by a search
// among its values: it finds what the equalities one by one find, texts with the NOCASE
// folding and trailing blanks as an equality compares them (an accent is not folded), whole
// numbers as numbers, across the pages of a read and on the stores that leave the groups to the
// view.
TEST_P(ViewTest, AGroupOfManyCodesFindsWhatEachCodeFinds) {
  Tables t;
  fill(t);
  std::vector<Filter> codes;
  for (const char* name : {"KLANT 03", "klant 07  ", "Klant 11", "klant 99", "klant 3", "klant 15", "KLANT 26",
                           "klant 26", "klant 28", "klant 28", "kl\u00e4nt 12"})
    codes.push_back(Filter::where(t.KLA.NAAM, Op::Eq, std::string(name), true));
  std::vector<Filter> numbers;
  for (const std::int64_t n : {3, 7, 12, 26, 28, 40, 41, 42, 43, 44}) numbers.push_back(Filter::where(t.KLA.NUMMER, Op::Eq, n));
  View v(t.klant);
  v.order(&t.KLA.NaamKey);
  v.filter(Filter::all({Filter::any(codes), Filter::any(numbers)}));
  std::vector<std::string> found;
  Status st = v.first(2);
  while (st == Status::Ok && v.size() > 0) {
    for (const std::string& name : names(v)) found.push_back(name);
    st = v.after(v.position(v.size() - 1), 2);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"klant 03", "klant 07", "klant 26", "klant 28"}));
  // Byte for byte without the folding: only the codes in the stored capitals.
  codes.clear();
  for (const char* name : {"KLANT 03", "klant 07", "Klant 11", "klant 12", "klant 13", "klant 14", "klant 15", "klant 16"})
    codes.push_back(Filter::where(t.KLA.NAAM, Op::Eq, std::string(name)));
  v.filter(Filter::any(codes));
  ASSERT_EQ(v.first(30), Status::Ok);
  EXPECT_EQ(names(v), (std::vector<std::string>{"klant 07", "klant 12", "klant 13", "klant 14", "klant 15", "klant 16"}));
}

// The keys a window holds, taken each time the filter is applied: as many as it holds, page by
// page in the key's order, none letting no row through, beside a condition of the rows' own.
TEST_P(ViewTest, ASetOfKeysTakenWhenAppliedLimitsTheRowsToThoseKeys) {
  Tables t;
  fill(t);
  std::vector<std::int64_t> keys;
  const Filter f = Filter::all({Filter::where(t.KLA.AANTAL, Op::Ne, 1), Filter::one_of(t.KLA.NUMMER, [&] { return keys; })});
  View v(t.klant);
  v.order(&t.KLA.NaamKey);
  auto all_rows = [&] {
    v.filter(f);
    std::vector<std::string> found;
    Status st = v.first(2);
    while (st == Status::Ok && v.size() > 0) {
      for (const std::string& name : names(v)) found.push_back(name);
      st = v.after(v.position(v.size() - 1), 2);
    }
    return found;
  };
  struct Case {
    std::vector<std::int64_t> keys;
    std::vector<std::string> names;
  };
  // Thousands of keys, most of them of no row, the even ones up to 12 among them twice.
  std::vector<std::int64_t> many;
  for (std::int64_t k = 5000; k > 0; k -= 2) many.push_back(k);
  for (std::int64_t k = 2; k <= 12; k += 2) many.push_back(k);
  const Case cases[] = {
      {{9, 3, 4, 30}, {"klant 03", "klant 09", "klant 30"}},  // 4 has AANTAL 1
      {{}, {}},
      {{7}, {}},
      {{6}, {"klant 06"}},
      {many, {"klant 02", "klant 06", "klant 08", "klant 12", "klant 14", "klant 18", "klant 20", "klant 24", "klant 26", "klant 30"}},
  };
  for (const Case& c : cases) {
    keys = c.keys;
    EXPECT_EQ(all_rows(), c.names) << c.keys.size() << " keys";
  }
}

// A set of keys of the field the order leads with, thousands of them, most of no row, before,
// between and after the rows that have them: pages of two forward and backward, from the top
// and from a number on, give the rows of the keys alone, in order, none twice or left out.
TEST_P(ViewTest, ManyKeysOfTheOrdersFieldGiveTheirRowsPageByPage) {
  Tables t;
  fill(t);
  const std::vector<std::int64_t> present = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29};
  std::vector<std::int64_t> keys;
  for (std::int64_t k = 3000; k > 30; --k) keys.push_back(k);
  for (std::int64_t k = -600; k < 1; ++k) keys.push_back(k);
  keys.insert(keys.end(), present.begin(), present.end());
  keys.insert(keys.end(), present.begin(), present.begin() + 3);
  struct Case {
    bool backward;
    std::int64_t from;  // the rows from this number on (0: all)
  };
  for (const Case c : {Case{false, 0}, Case{true, 0}, Case{false, 12}, Case{true, 12}, Case{false, 30}}) {
    View v(t.klant);
    v.order(&t.KLA.NummerKey);
    std::vector<Filter> parts{Filter::one_of(t.KLA.NUMMER, [&] { return keys; })};
    if (c.from != 0) parts.push_back(Filter::where(t.KLA.NUMMER, Op::Ge, c.from));
    v.filter(Filter::all(std::move(parts)));
    std::vector<std::int64_t> found;
    Status st = c.backward ? v.last(2) : v.first(2);
    while (st == Status::Ok && v.size() > 0) {
      std::vector<std::int64_t> page;
      for (int i = 0; i < v.size(); ++i) page.push_back(static_cast<const KLANT&>(v.row(i)).NUMMER.get_int());
      // A page holds its rows in the order's direction, walked back or not.
      found.insert(c.backward ? found.begin() : found.end(), page.begin(), page.end());
      st = c.backward ? v.before(v.position(0), 2) : v.after(v.position(v.size() - 1), 2);
    }
    std::vector<std::int64_t> expected;
    for (const std::int64_t k : present)
      if (k >= c.from) expected.push_back(k);
    EXPECT_EQ(found, expected) << (c.backward ? "backward" : "forward") << " from " << c.from;
  }
}

TEST_P(ViewTest, RangeConditionsAndPredicateLimitTheRows) {
  Tables t;
  fill(t);
  View v(t.klant);
  v.order(&t.KLA.NaamKey);

  v.filter(0, "AANTAL", Op::Eq, std::int64_t{0});
  ASSERT_EQ(v.first(100), Status::Ok);
  EXPECT_EQ(names(v), expected(3, 30, 3));

  // What a condition cannot say: a C++ test on the buffer. Rows it refuses are read past, also
  // beyond a page of the store, and the buffer is put back afterwards.
  t.KLA.NAAM = "in bewerking";
  v.clear_filter();
  v.filter([&] { return t.KLA.NUMMER % 9 == 0; });
  ASSERT_EQ(v.first(2), Status::Ok);
  EXPECT_EQ(names(v), expected(9, 18, 9));
  ASSERT_EQ(v.after(v.position(1), 2), Status::Ok);
  EXPECT_EQ(names(v), expected(27, 27));
  EXPECT_EQ(t.KLA.NAAM.str(), "in bewerking");

  // Text conditions take any character as a value.
  v.clear_filter();
  v.filter(0, "NAAM", Op::Contains, std::string("NT 1"), true);
  ASSERT_EQ(v.first(100), Status::Ok);
  EXPECT_EQ(names(v), expected(10, 19));
  v.clear_filter();
  v.filter(0, "NAAM", Op::Eq, std::string("x' OR '1'='1"));
  ASSERT_EQ(v.first(100), Status::Ok);
  EXPECT_EQ(v.size(), 0);

  // A range: the leading key component fixed at the buffer's value.
  View addresses(t.adres);
  addresses.order(&t.ADR.KlantKey);
  t.ADR.KLANT = 4;
  addresses.range(1);
  ASSERT_EQ(addresses.last(10), Status::Ok);
  ASSERT_EQ(addresses.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto& a = static_cast<const ADRES&>(addresses.row(i));
    EXPECT_EQ(a.KLANT, 4);
    EXPECT_EQ(a.VOLGNR, i + 1);
  }
}

TEST_P(ViewTest, JoinedTableComesWithEachRow) {
  Tables t;
  fill(t);
  View v(t.adres);
  v.order(&t.ADR.KlantKey);
  int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  ASSERT_EQ(v.first(100), Status::Ok);
  ASSERT_EQ(v.size(), 11);
  for (int i = 0; i < v.size(); ++i) {
    const auto& a = static_cast<const ADRES&>(v.row(i));
    const auto& k = static_cast<const KLANT&>(v.joined(klant, i));
    EXPECT_EQ(k.NUMMER, a.KLANT == 99 ? 0 : a.KLANT.value());  // outer: cleared where none
  }

  // Page by page from the end, the unmatched address in the first page read: each page's
  // joined records are its own rows', none left over from a page before it, and a record
  // taken up through its position keeps its values while the pages go on.
  std::vector<std::string> paged;
  RecordPosition kept;
  for (Status st = v.last(2); st == Status::Ok && v.size() > 0; st = v.before(v.position(0), 2)) {
    std::vector<std::string> page;
    for (int i = 0; i < v.size(); ++i) {
      const auto& a = static_cast<const ADRES&>(v.row(i));
      const auto& k = static_cast<const KLANT&>(v.joined(klant, i));
      page.push_back(std::to_string(a.KLANT) + ":" + std::to_string(k.NUMMER) + ":" + k.NAAM.str());
      if (a.KLANT == 5 && !kept) kept = v.joined_position(klant, i);
    }
    paged.insert(paged.begin(), page.begin(), page.end());
  }
  const std::vector<std::string> want{"1:1:klant 01", "1:1:klant 01", "2:2:klant 02", "2:2:klant 02",
                                      "3:3:klant 03", "3:3:klant 03", "4:4:klant 04", "4:4:klant 04",
                                      "5:5:klant 05", "5:5:klant 05", "99:0:"};
  EXPECT_EQ(paged, want);
  ASSERT_TRUE(kept);
  EXPECT_EQ(static_cast<const KLANT&>(*kept.values).NAAM.str(), "klant 05");

  // A condition on the joined table, and an inner join that leaves out the unmatched address.
  View inner(t.adres);
  inner.order(&t.ADR.KlantKey);
  int k2 = inner.join(t.klant, {{"KLANT", "NUMMER"}}, true);
  ASSERT_EQ(inner.first(100), Status::Ok);
  EXPECT_EQ(inner.size(), 10);
  inner.filter(k2, "NAAM", Op::Eq, std::string("klant 03"));
  ASSERT_EQ(inner.first(100), Status::Ok);
  EXPECT_EQ(inner.size(), 2);
}

// A joined record read whole is written as read, without being fetched again, once taken up
// through its position; an outer join's missing record has none, and neither has a record of
// which some fields were read.
TEST_P(ViewTest, AJoinedRecordIsTakenUpForItsWrite) {
  Tables t;
  fill(t);
  View v(t.adres);
  v.order(&t.ADR.KlantKey);
  const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  ASSERT_EQ(v.first(100), Status::Ok);
  ASSERT_EQ(v.size(), 11);
  const RecordPosition stale = v.joined_position(klant, 0);
  int taken = 0;
  for (int i = 0; i < v.size(); ++i) {
    const auto& a = static_cast<const ADRES&>(v.row(i));
    const RecordPosition at = v.joined_position(klant, i);
    EXPECT_EQ(v.joined_found(klant, i), a.KLANT != 99);
    EXPECT_EQ(static_cast<bool>(at), a.KLANT != 99);
    if (!at || a.VOLGNR != 1) continue;
    ASSERT_EQ(t.klant.try_take(at), Status::Ok);
    t.KLA.CODE = "T" + std::to_string(a.KLANT.value());
    ASSERT_EQ(t.klant.try_update(), Status::Ok);
    ++taken;
  }
  EXPECT_EQ(taken, 5);
  t.KLA.clear();
  t.KLA.NUMMER = 4;
  ASSERT_EQ(t.klant.try_fetch(t.KLA.NummerKey), Status::Ok);
  EXPECT_EQ(t.KLA.CODE.str(), "T4");
  EXPECT_EQ(t.KLA.NAAM.str(), "klant 04");

  // Taken up after another write changed it: refused, as any record read before a change is.
  ASSERT_EQ(t.klant.try_take(stale), Status::Ok);
  t.KLA.CODE = "X";
  EXPECT_EQ(t.klant.try_update(), Status::RecordChanged);

  View some(t.adres);
  some.order(&t.ADR.KlantKey);
  const int k2 = some.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  some.fields({&t.ADR.PLAATS, &t.KLA.NAAM});
  ASSERT_EQ(some.first(1), Status::Ok);
  EXPECT_TRUE(some.joined_found(k2, 0));
  EXPECT_FALSE(some.joined_position(k2, 0));
}

// A read over many rows that looks at a few fields fetches those and what the view itself
// compares (the order's, the range's, the conditions'), page after page, of each table so
// named; a table none of them is of comes whole.
TEST_P(ViewTest, ChosenFieldsAreReadAndTheOthersLeftBlank) {
  Tables t;
  fill(t);
  for (int n = 1; n <= 5; ++n) {
    t.KLA.clear();
    t.KLA.NUMMER = n;
    ASSERT_EQ(t.klant.try_fetch(t.KLA.NummerKey), Status::Ok);
    t.KLA.CODE = "K" + std::to_string(n);
    t.KLA.BEDRAG = n;
    ASSERT_EQ(t.klant.try_update(), Status::Ok);
  }
  View v(t.adres);
  v.order(&t.ADR.KlantKey);
  const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  v.fields({&t.ADR.KLANT, &t.KLA.NAAM});
  v.filter(klant, "AANTAL", Op::Ne, std::int64_t{0});
  std::vector<std::string> read;
  for (Status st = v.first(3); st == Status::Ok && v.size() > 0; st = v.after(v.position(v.size() - 1), 3)) {
    for (int i = 0; i < v.size(); ++i) {
      const auto& a = static_cast<const ADRES&>(v.row(i));
      const auto& k = static_cast<const KLANT&>(v.joined(klant, i));
      const bool others_blank = a.PLAATS.str().empty() && k.CODE.str().empty() && k.BEDRAG.value().is_zero();
      read.push_back(std::to_string(a.KLANT) + "/" + std::to_string(a.VOLGNR) + " " + k.NAAM.str() + " " +
                     std::to_string(k.AANTAL) + (others_blank ? "" : " and more"));
    }
    if (v.size() < 3) break;
  }
  // Customers 1, 2, 4 and 5 (3 has AANTAL 0), two addresses each, in key order.
  const std::vector<std::string> expected{"1/1 klant 01 1", "1/2 klant 01 1", "2/1 klant 02 2", "2/2 klant 02 2",
                                          "4/1 klant 04 1", "4/2 klant 04 1", "5/1 klant 05 2", "5/2 klant 05 2"};
  EXPECT_EQ(read, expected);

  // Without a field of the joined table among them, that table comes whole.
  View whole(t.adres);
  whole.order(&t.ADR.KlantKey);
  const int k2 = whole.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  whole.fields({&t.ADR.PLAATS});
  ASSERT_EQ(whole.first(1), Status::Ok);
  ASSERT_EQ(whole.size(), 1);
  EXPECT_EQ(static_cast<const KLANT&>(whole.joined(k2, 0)).CODE.str(), "K1");
}

// A join through a key whose first component is a fixed value (the kind a code names): each
// customer with customer 3's address numbered as his AANTAL, and the customer of that address
// joined from it in turn; the outer join keeps those it finds none for, the inner one leaves
// them out. Page by page, forward and back, each row keeps its own match.
TEST_P(ViewTest, AJoinFixesTheKeysLeadingComponentToAValue) {
  Tables t;
  fill(t);
  for (const bool inner : {false, true}) {
    SCOPED_TRACE(inner);
    View v(t.klant);
    v.order(&t.KLA.NummerKey);
    const int adres = v.join(t.adres, t.ADR.KlantKey, {View::Value(std::int64_t{3})}, {"AANTAL"}, inner);
    const int owner = v.join(t.klant, t.KLA.NummerKey, {"KLANT"}, false, adres);
    // Customer, address number and the address's customer of each row read.
    using Seen = std::vector<std::array<std::int64_t, 3>>;
    const auto seen = [&](Seen& out, bool front) {
      Seen page;
      for (int i = 0; i < v.size(); ++i)
        page.push_back({static_cast<const KLANT&>(v.row(i)).NUMMER.value(),
                        static_cast<const ADRES&>(v.joined(adres, i)).VOLGNR.value(),
                        static_cast<const KLANT&>(v.joined(owner, i)).NUMMER.value()});
      out.insert(front ? out.begin() : out.end(), page.begin(), page.end());
    };
    ASSERT_EQ(v.first(100), Status::Ok);
    ASSERT_EQ(v.size(), inner ? 20 : 30);
    Seen whole;
    seen(whole, false);
    for (int i = 0; i < v.size(); ++i) {
      const auto& k = static_cast<const KLANT&>(v.row(i));
      const auto& a = static_cast<const ADRES&>(v.joined(adres, i));
      EXPECT_EQ(a.KLANT.value(), k.AANTAL == 0 ? 0 : 3) << k.NUMMER.value();
      EXPECT_EQ(a.VOLGNR.value(), k.AANTAL.value()) << k.NUMMER.value();
      EXPECT_EQ(whole[static_cast<std::size_t>(i)][2], k.AANTAL == 0 ? 0 : 3) << k.NUMMER.value();
    }
    Seen forward, back;
    for (Status read = v.first(7); read == Status::Ok && v.size() > 0; read = v.after(v.position(v.size() - 1), 7))
      seen(forward, false);
    for (Status read = v.last(7); read == Status::Ok && v.size() > 0; read = v.before(v.position(0), 7))
      seen(back, true);
    EXPECT_EQ(forward, whole);
    EXPECT_EQ(back, whole);
  }
}

// A join through a key whose components after the linked ones are fixed (an entry's line 0):
// each customer with his second address; the outer join keeps the customers without one (a
// cleared address), the inner one leaves them out, page by page in both directions.
TEST_P(ViewTest, AJoinFixesTheKeysComponentsAfterTheLinkedOnes) {
  Tables t;
  fill(t);
  for (const bool inner : {false, true}) {
    SCOPED_TRACE(inner);
    View v(t.klant);
    v.order(&t.KLA.NummerKey);
    const int adres = v.join(t.adres, t.ADR.KlantKey, {}, {"NUMMER"}, inner, 0, {View::Value(std::int64_t{2})});
    using Seen = std::vector<std::array<std::int64_t, 3>>;  // customer, address's customer and number
    const auto seen = [&](Seen& out, bool front) {
      Seen page;
      for (int i = 0; i < v.size(); ++i) {
        const auto& a = static_cast<const ADRES&>(v.joined(adres, i));
        page.push_back({static_cast<const KLANT&>(v.row(i)).NUMMER.value(), a.KLANT.value(), a.VOLGNR.value()});
      }
      out.insert(front ? out.begin() : out.end(), page.begin(), page.end());
    };
    ASSERT_EQ(v.first(100), Status::Ok);
    Seen whole;
    seen(whole, false);
    Seen expected;
    for (std::int64_t k = 1; k <= 30; ++k)
      if (k <= 5) expected.push_back({k, k, 2});
      else if (!inner) expected.push_back({k, 0, 0});
    EXPECT_EQ(whole, expected);
    Seen forward, back;
    for (Status read = v.first(4); read == Status::Ok && v.size() > 0; read = v.after(v.position(v.size() - 1), 4))
      seen(forward, false);
    for (Status read = v.last(4); read == Status::Ok && v.size() > 0; read = v.before(v.position(0), 4))
      seen(back, true);
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(back, expected);
  }
}

// A join by fixed values alone: every row is matched with the same row; where there is none,
// an outer join clears it and an inner one leaves every row out.
TEST_P(ViewTest, AJoinByFixedValuesAloneMatchesEveryRowWithTheSameRow) {
  Tables t;
  fill(t);
  for (const std::int64_t number : {2, 5}) {
    for (const bool inner : {false, true}) {
      SCOPED_TRACE(std::to_string(number) + (inner ? " inner" : " outer"));
      const bool there = number == 2;  // customer 3 has addresses 1 and 2
      View v(t.klant);
      v.order(&t.KLA.NummerKey);
      const int adres =
          v.join(t.adres, t.ADR.KlantKey, {View::Value(std::int64_t{3}), View::Value(number)}, {}, inner);
      const Status st = v.first(100);
      ASSERT_EQ(v.size(), there || !inner ? 30 : 0) << static_cast<int>(st);
      for (int i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v.joined_found(adres, i), there) << i;
        EXPECT_EQ(static_cast<const ADRES&>(v.joined(adres, i)).PLAATS.str(), there ? "plaats 3" : "") << i;
      }
    }
  }
}

TEST_P(ViewTest, LoadedRowIsTheCurrentRecordForAnUpdate) {
  Tables t;
  fill(t);
  View v(t.adres);
  v.order(&t.ADR.KlantKey);
  v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  ASSERT_EQ(v.first(3), Status::Ok);
  v.load(2);
  EXPECT_EQ(t.ADR.KLANT, 2);
  EXPECT_EQ(t.KLA.NAAM.str(), "klant 02");
  t.ADR.PLAATS = "verhuisd";
  ASSERT_EQ(t.adres.update(), Severity::Benign);

  ASSERT_EQ(v.from(v.position(2), 1), Status::Ok);
  EXPECT_EQ(static_cast<const ADRES&>(v.row(0)).PLAATS.str(), "verhuisd");
  EXPECT_TRUE(messages_->shown().empty());
}

// A row of a view read in part goes into the buffers as read: what it did not read is blank,
// whatever the buffers held (the row before's, or what a row's handler wrote into them), and an
// outer join that finds nothing clears what it did read. It is shown, not written: the table is
// left no current record, not even the one a whole row made current before.
TEST_P(ViewTest, ARowReadInPartIsLoadedWithNothingBesideWhatItRead) {
  Tables t;
  fill(t);
  for (int n = 1; n <= 5; ++n) {
    t.KLA.clear();
    t.KLA.NUMMER = n;
    ASSERT_EQ(t.klant.try_fetch(t.KLA.NummerKey), Status::Ok);
    t.KLA.CODE = "K" + std::to_string(n);
    ASSERT_EQ(t.klant.try_update(), Status::Ok);
  }
  View whole(t.adres);
  whole.order(&t.ADR.KlantKey);
  whole.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  ASSERT_EQ(whole.first(1), Status::Ok);
  whole.load(0);
  ASSERT_EQ(t.KLA.CODE.str(), "K1");

  View v(t.adres);
  v.order(&t.ADR.KlantKey);
  v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  v.fields({&t.ADR.KLANT, &t.KLA.NAAM});
  std::vector<std::string> rows;
  for (Status st = v.first(4); st == Status::Ok && v.size() > 0; st = v.after(v.position(v.size() - 1), 4)) {
    for (int i = 0; i < v.size(); ++i) {
      v.load(i);
      const bool others_blank = t.ADR.PLAATS.str().empty() && t.KLA.CODE.str().empty() && t.KLA.AANTAL == 0;
      rows.push_back(std::to_string(t.ADR.KLANT) + "/" + std::to_string(t.ADR.VOLGNR) + " " + t.KLA.NAAM.str() +
                     (others_blank ? "" : " and more"));
      t.ADR.PLAATS = "oud";
      t.KLA.CODE = "oud";
      t.KLA.NAAM = "oud";
      t.KLA.AANTAL = 7;
    }
    if (v.size() < 4) break;
  }
  const std::vector<std::string> expected{"1/1 klant 01", "1/2 klant 01", "2/1 klant 02", "2/2 klant 02",
                                          "3/1 klant 03", "3/2 klant 03", "4/1 klant 04", "4/2 klant 04",
                                          "5/1 klant 05", "5/2 klant 05", "99/1 "};
  EXPECT_EQ(rows, expected);

  ASSERT_EQ(v.first(1), Status::Ok);
  v.load(0);
  t.ADR.PLAATS = "gewist";
  EXPECT_EQ(t.adres.try_update(), Status::RecordNotAvailable);
  EXPECT_EQ(t.adres.try_delete_record(), Status::RecordNotAvailable);
  ASSERT_EQ(whole.first(1), Status::Ok);
  EXPECT_EQ(static_cast<const ADRES&>(whole.row(0)).PLAATS.str(), "plaats 1");
}

// A pattern search finds on every store exactly the rows the pattern finds, page by page in
// both directions, whatever the store is asked of it (its pieces, and those in their order).
TEST_P(ViewTest, APatternSearchFindsWhatThePatternFinds) {
  Tables t;
  t.open_all();
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Goudse boerenkaas", "GB"}, {"Kaas Goudse", "KG"},     {"Jonge Goudse kaas", "JG"}, {"50% korting kaas", "50%"},
      {"500 korting kaas", "500"}, {"a_b kaas", "A_B"},       {"axb kaas", "AXB"},         {"Edammer", "GOUDSEKAAS"},
      {"Café noir", "CAFÉ"},       {"kaas goudse kaas", "KK"}};
  for (const auto& [naam, code] : rows) {
    t.klant.prime_record();
    t.KLA.NAAM = naam;
    t.KLA.CODE = code;
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
  }
  std::string text;
  View v(t.klant);
  v.order(&t.KLA.NaamKey);
  for (const char* pattern : {"^goudse.*kaas", "goudse.*kaas", "kaas$", "^50%.*kaas", "^a_b", "^caf.*noir$",
                              "^kaas.*goudse", "goudse|edam", "^(jonge|kaas) goudse", "^k"}) {
    SCOPED_TRACE(pattern);
    text = pattern;
    v.filter(Filter::search({.fields = {&t.KLA.NAAM, &t.KLA.CODE}, .text = [&] { return text; }, .pattern = [] {
                               return true;
                             }}));
    std::vector<std::string> wanted;
    for (const auto& [naam, code] : rows)
      if (text_pattern(pattern).found_in(naam) || text_pattern(pattern).found_in(code)) wanted.push_back(naam);
    std::sort(wanted.begin(), wanted.end(), [](const std::string& a, const std::string& b) { return collate_nocase(a, b) < 0; });
    std::vector<std::string> forward, backward;
    ASSERT_EQ(v.first(2), Status::Ok);
    while (v.size() > 0) {
      for (const std::string& n : names(v)) forward.push_back(n);
      ASSERT_EQ(v.after(v.position(v.size() - 1), 2), Status::Ok);
    }
    ASSERT_EQ(v.last(2), Status::Ok);
    while (v.size() > 0) {
      const std::vector<std::string> page = names(v);
      backward.insert(backward.begin(), page.begin(), page.end());
      ASSERT_EQ(v.before(v.position(0), 2), Status::Ok);
    }
    EXPECT_EQ(forward, wanted);
    EXPECT_EQ(backward, wanted);
  }
}

// A structured filter takes its values when applied: the ANDed parts go to the store, an OR
// is sifted from what the store returns; either way the rows page as without a filter, and
// no value is ever read as part of a statement.
TEST_P(ViewTest, StructuredFilterTakesItsValuesWhenApplied) {
  Tables t;
  fill(t);
  View v(t.klant);
  v.order(&t.KLA.NaamKey);
  bool only_zero = false;
  std::string search;
  const Filter f = Filter::all({
      Filter::where(t.KLA.AANTAL, Op::Eq, 0).only_if([&] { return only_zero; }),
      Filter::any({Filter::where(t.KLA.NAAM, Op::Contains, [&] { return Filter::Value(search); }, true),
                   Filter::where(t.KLA.NUMMER, Op::Le, 2)}),
  });
  struct Case {
    bool only_zero;
    std::string search;
    std::vector<int> numbers;
  };
  auto numbers = [](int from, int to, int step = 1) {
    std::vector<int> out;
    for (int i = from; i <= to; i += step) out.push_back(i);
    return out;
  };
  std::vector<int> ones = {1, 2};
  for (int i = 10; i <= 19; ++i) ones.push_back(i);
  const Case cases[] = {
      {false, "NT 1", ones},
      {true, "nt 1", {12, 15, 18}},
      {false, "x' OR '1'='1", {1, 2}},
      {false, "%", {1, 2}},
      {false, "_", {1, 2}},
      {true, "", numbers(3, 30, 3)},
      {true, R"(klant 0\'); DROP TABLE KLA001; --)", {}},
  };
  for (const Case& c : cases) {
    only_zero = c.only_zero;
    search = c.search;
    v.filter(f);
    EXPECT_EQ(v.conditions().size(), c.only_zero ? 1u : 0u) << c.search;
    // Two at a time, and backward from the end.
    std::vector<int> forward, backward;
    ASSERT_EQ(v.first(2), Status::Ok);
    while (v.size() > 0) {
      for (int i = 0; i < v.size(); ++i) forward.push_back(static_cast<int>(static_cast<const KLANT&>(v.row(i)).NUMMER));
      ASSERT_EQ(v.after(v.position(v.size() - 1), 2), Status::Ok);
    }
    ASSERT_EQ(v.last(2), Status::Ok);
    while (v.size() > 0) {
      for (int i = v.size() - 1; i >= 0; --i)
        backward.insert(backward.begin(), static_cast<int>(static_cast<const KLANT&>(v.row(i)).NUMMER));
      ASSERT_EQ(v.before(v.position(0), 2), Status::Ok);
    }
    EXPECT_EQ(forward, c.numbers) << c.search;
    EXPECT_EQ(backward, c.numbers) << c.search;
  }

  // An OR across the primary and a joined table; a variable's value as it is when applied.
  View addresses(t.adres);
  addresses.order(&t.ADR.KlantKey);
  addresses.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  ADRES wanted;  // a procedure's variable
  const Filter either =
      Filter::any({Filter::where(t.ADR.PLAATS, Op::Eq, wanted.PLAATS), Filter::where(t.KLA.NAAM, Op::Eq, "klant 05")});
  addresses.filter(either);
  ASSERT_EQ(addresses.first(100), Status::Ok);
  EXPECT_EQ(addresses.size(), 2);
  wanted.PLAATS = "plaats 3";
  addresses.filter(either);
  ASSERT_EQ(addresses.first(100), Status::Ok);
  std::vector<int> klanten;
  for (int i = 0; i < addresses.size(); ++i) klanten.push_back(static_cast<int>(static_cast<const ADRES&>(addresses.row(i)).KLANT));
  EXPECT_EQ(klanten, (std::vector<int>{3, 3, 5, 5}));
}

// A walk of many pages in a joined table's order holds the records of a page or two, not of
// every page it turned: the records a read takes back from its rows are let go beyond that.
TEST_P(ViewTest, AWalkThroughAJoinedOrderHoldsAPageOfRecords) {
  Tables t;
  fill(t);
  for (int k = 1; k <= 30; ++k)
    for (int n = 0; n < 12; ++n) {
      t.adres.prime_record();
      t.ADR.KLANT = k;
      ASSERT_EQ(t.adres.insert(), Severity::Benign);
    }
  View v(t.adres);
  const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  v.order_through(klant, t.klant.key_def(t.KLA.NaamKey), t.adres.key_def(t.ADR.KlantKey), 0);
  ViewWalk walk(v, 16, 16, true);
  int rows = 0, pages = 0, held_early = 0, held_most = 0;
  for (Status st = walk.first(); st == Status::Ok || st == Status::NoRecord; st = walk.next()) {
    rows += v.size();
    if (++pages == 3) held_early = KLANT::alive;
    held_most = std::max(held_most, KLANT::alive.load());
    if (walk.at_end()) break;
  }
  EXPECT_EQ(rows, 30 * 12 + 10);  // and customer 99's address has no place
  EXPECT_GT(pages, 6);
  EXPECT_LE(held_most, 2 * held_early);
}

// Sorted by a joined table's name: group by group, each read by keyset, in both directions.
TEST_P(ViewTest, OrderThroughAJoinedTablePagesGroupByGroup) {
  Tables t;
  fill(t);
  // Names in the opposite order of the numbers, so that the groups follow the names.
  for (int k = 1; k <= 5; ++k) {
    t.KLA.NUMMER = k;
    ASSERT_EQ(t.klant.fetch(t.KLA.NummerKey), Severity::Benign);
    t.KLA.NAAM = "klant " + std::to_string(100 - k);
    ASSERT_EQ(t.klant.update(), Severity::Benign);
  }
  View v(t.adres);
  const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  v.order_through(klant, t.klant.key_def(t.KLA.NaamKey), t.adres.key_def(t.ADR.KlantKey), 0);
  auto row = [&](int i) {
    const auto& a = static_cast<const ADRES&>(v.row(i));
    return std::to_string(a.KLANT) + "." + std::to_string(a.VOLGNR) + " " +
           static_cast<const KLANT&>(v.joined(klant, i)).NAAM.str();
  };
  std::vector<std::string> want;
  for (int k = 5; k >= 1; --k)
    for (int n = 1; n <= 2; ++n) want.push_back(std::to_string(k) + "." + std::to_string(n) + " klant " + std::to_string(100 - k));
  std::vector<std::string> forward, backward;
  ASSERT_EQ(v.first(3), Status::Ok);
  while (v.size() > 0) {
    for (int i = 0; i < v.size(); ++i) forward.push_back(row(i));
    ASSERT_EQ(v.after(v.position(v.size() - 1), 3), Status::Ok);
  }
  ASSERT_EQ(v.last(3), Status::Ok);
  while (v.size() > 0) {
    for (int i = v.size() - 1; i >= 0; --i) backward.insert(backward.begin(), row(i));
    ASSERT_EQ(v.before(v.position(0), 3), Status::Ok);
  }
  EXPECT_EQ(forward, want);  // the address of customer 99, who does not exist, has no place
  EXPECT_EQ(backward, want);
  // From a row in the middle of a group.
  ASSERT_EQ(v.first(3), Status::Ok);
  ASSERT_EQ(v.from(v.position(1), 4), Status::Ok);
  ASSERT_EQ(v.size(), 4);
  EXPECT_EQ(row(0), "5.2 klant 95");
  EXPECT_EQ(row(3), "3.1 klant 97");
  // From the address whose customer does not exist: after every row, so nothing follows it
  // and everything comes before it.
  ADRES lost;
  lost.KLANT = 99;
  lost.VOLGNR = 1;
  const RecordPosition nowhere{1000, std::shared_ptr<const Record>(lost.clone())};
  ASSERT_EQ(v.after(nowhere, 3), Status::Ok);
  EXPECT_EQ(v.size(), 0);
  ASSERT_EQ(v.before(nowhere, 3), Status::Ok);
  ASSERT_EQ(v.size(), 3);
  EXPECT_EQ(row(2), "1.2 klant 99");
  // A pattern on the joined table's name: only its groups, in their order.
  v.filter(klant, "NAAM", Op::Matches, std::string("KLANT 9[67]$"), true);
  ASSERT_EQ(v.first(10), Status::Ok);
  std::vector<std::string> matching;
  for (int i = 0; i < v.size(); ++i) matching.push_back(row(i));
  EXPECT_EQ(matching, (std::vector<std::string>{"4.1 klant 96", "4.2 klant 96", "3.1 klant 97", "3.2 klant 97"}));
}

// The groups of several records are read together; whatever the page size and direction, the
// rows are those of reading group by group: the records' order (names that run against the
// numbers here and there, two alike), their filter, empty groups, groups across the reads of
// the records and the rows' own filter.
TEST_P(ViewTest, OrderThroughReadsSeveralGroupsAtOnceAsGroupByGroup) {
  Tables t;
  t.open_all();
  auto name_of = [](int k) {
    const int place = k == 8 || k == 21 || k == 33 ? 50 + k : k == 13 ? 12 : k == 30 ? 2 : k;
    return std::string(place < 10 ? "klant 0" : "klant ") + std::to_string(place);
  };
  struct Customer {
    int number;
    std::string name;
    bool shown;
  };
  std::vector<Customer> customers;
  for (int k = 1; k <= 40; ++k) {
    t.klant.prime_record();
    t.KLA.NAAM = name_of(k);
    t.KLA.AANTAL = k % 4;
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
    customers.push_back({static_cast<int>(t.KLA.NUMMER), name_of(k), k % 4 != 3});
  }
  std::map<int, std::vector<std::string>> addresses;
  for (const Customer& c : customers)
    for (int a = 1; a <= (c.number * 7) % 5 + (c.number >= 15 && c.number <= 18 ? 2 : 0); ++a) {
      t.adres.prime_record();
      t.ADR.KLANT = c.number;
      t.ADR.PLAATS = a == 2 && c.number % 3 == 0 ? "overslaan" : "plaats " + std::to_string(a);
      ASSERT_EQ(t.adres.insert(), Severity::Benign);
      if (t.ADR.PLAATS.str() != "overslaan")
        addresses[c.number].push_back(std::to_string(c.number) + "." + std::to_string(static_cast<int>(t.ADR.VOLGNR)));
    }
  t.adres.prime_record();
  t.ADR.KLANT = 99;
  ASSERT_EQ(t.adres.insert(), Severity::Benign);
  std::stable_sort(customers.begin(), customers.end(),
                   [](const Customer& a, const Customer& b) { return a.name < b.name; });
  std::vector<std::string> want;
  for (const Customer& c : customers)
    if (c.shown) want.insert(want.end(), addresses[c.number].begin(), addresses[c.number].end());
  ASSERT_GT(want.size(), 40u);

  View v(t.adres);
  const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  v.order_through(klant, t.klant.key_def(t.KLA.NaamKey), t.adres.key_def(t.ADR.KlantKey), 0);
  v.filter(klant, "AANTAL", Op::Ne, std::int64_t{3});
  v.filter(0, "PLAATS", Op::Ne, std::string("overslaan"));
  auto row = [&](int i) {
    const auto& a = static_cast<const ADRES&>(v.row(i));
    EXPECT_EQ(static_cast<int>(static_cast<const KLANT&>(v.joined(klant, i)).NUMMER), static_cast<int>(a.KLANT));
    return std::to_string(static_cast<int>(a.KLANT)) + "." + std::to_string(static_cast<int>(a.VOLGNR));
  };
  for (int n : {1, 4, 13, 64}) {
    SCOPED_TRACE("page of " + std::to_string(n));
    std::vector<std::string> forward, backward;
    ASSERT_EQ(v.first(n), Status::Ok);
    while (v.size() > 0) {
      for (int i = 0; i < v.size(); ++i) forward.push_back(row(i));
      ASSERT_EQ(v.after(v.position(v.size() - 1), n), Status::Ok);
    }
    ASSERT_EQ(v.last(n), Status::Ok);
    while (v.size() > 0) {
      for (int i = v.size() - 1; i >= 0; --i) backward.insert(backward.begin(), row(i));
      ASSERT_EQ(v.before(v.position(0), n), Status::Ok);
    }
    EXPECT_EQ(forward, want);
    EXPECT_EQ(backward, want);
  }
  // On a server each read is a round trip: the groups of a page come in one, whatever their
  // numbers (here some named against them), after the read of the blank links' group.
  if (data::Connection* server = t.adres.connection(); server && server->round_trips() > 0) {
    const std::uint64_t before = server->round_trips();
    ASSERT_EQ(v.first(static_cast<int>(want.size())), Status::Ok);
    ASSERT_EQ(v.size(), static_cast<int>(want.size()));
    EXPECT_EQ(server->round_trips() - before, 2u);
  }
  // From a row within a group onward.
  ASSERT_EQ(v.first(20), Status::Ok);
  ASSERT_EQ(v.from(v.position(17), 30), Status::Ok);
  std::vector<std::string> onward;
  for (int i = 0; i < v.size(); ++i) onward.push_back(row(i));
  EXPECT_EQ(onward, std::vector<std::string>(want.begin() + 17, want.begin() + 47));

  // A page after every row: the rest of the row's group, then the groups after it, names
  // alike among them, in one read where the store reads them together.
  const int all = static_cast<int>(want.size());
  ASSERT_EQ(v.first(all), Status::Ok);
  std::vector<RecordPosition> rows;
  for (int i = 0; i < all; ++i) rows.push_back(v.position(i));
  for (int i = 0; i < all; ++i) {
    ASSERT_EQ(v.after(rows[static_cast<std::size_t>(i)], 7), Status::Ok);
    std::vector<std::string> page;
    for (int r = 0; r < v.size(); ++r) page.push_back(row(r));
    const auto next = want.begin() + i + 1;
    EXPECT_EQ(page, std::vector<std::string>(next, next + std::min(7, all - i - 1))) << "after " << want[static_cast<std::size_t>(i)];
  }
}

// A reader that walks the whole view reads it in statements that grow as it goes on, and gets
// the rows that a page-by-page read gets, in the same order: across the statements' seams,
// with rows the predicate refuses read past, and nothing after the end. The rows held are
// never more than the largest statement, and on a server each statement is one round trip.
// Unasked, the statements grow only where each is a round trip.
TEST_P(ViewTest, AWalkReadsInGrowingStatementsTheRowsThePagesRead) {
  Tables t;
  t.open_all();
  for (int i = 1; i <= 200; ++i) {
    t.klant.prime_record();
    t.KLA.NAAM = "klant " + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    t.KLA.AANTAL = i % 5;
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
  }
  for (bool sifted : {false, true}) {
    SCOPED_TRACE(sifted ? "with a predicate" : "the key order alone");
    View v(t.klant);
    v.order(&t.KLA.NaamKey);
    v.filter(0, "AANTAL", Op::Ne, std::int64_t{4});
    if (sifted) v.filter([&t] { return static_cast<int>(t.KLA.NUMMER) % 7 != 3; });
    std::vector<std::string> paged;
    ASSERT_EQ(v.first(7), Status::Ok);
    while (v.size() > 0) {
      const std::vector<std::string> page = names(v);
      paged.insert(paged.end(), page.begin(), page.end());
      ASSERT_EQ(v.after(v.position(v.size() - 1), 7), Status::Ok);
    }
    ASSERT_GT(paged.size(), 100u);

    ViewWalk walk(v, 5, 40, true);
    std::vector<std::string> walked;
    std::vector<int> sizes;
    ASSERT_EQ(walk.first(), Status::Ok);
    for (;;) {
      sizes.push_back(v.size());
      const std::vector<std::string> part = names(v);
      walked.insert(walked.end(), part.begin(), part.end());
      if (walk.at_end()) break;
      ASSERT_EQ(walk.next(), Status::Ok);
    }
    EXPECT_EQ(walked, paged);
    const std::size_t full = paged.size() <= 35 ? 0 : (paged.size() - 35) / 40;
    std::vector<int> want_sizes{5, 10, 20};
    want_sizes.insert(want_sizes.end(), full, 40);
    want_sizes.push_back(static_cast<int>(paged.size() - 35 - full * 40));
    EXPECT_EQ(sizes, want_sizes);
    ASSERT_EQ(walk.next(), Status::Ok);
    EXPECT_EQ(v.size(), 0);
    EXPECT_TRUE(walk.at_end());

    // Only a data server's statements grow unasked: in files each reads as many as the first.
    ViewWalk plain(v, 5, 40);
    ASSERT_EQ(plain.first(), Status::Ok);
    ASSERT_EQ(plain.next(), Status::Ok);
    EXPECT_EQ(plain.next_rows(), v.reads_over_network() ? 20 : 5);
    EXPECT_EQ(v.reads_over_network(), t.klant.connection() && t.klant.connection()->round_trips() > 0);

    // Once its statements are prepared, a walk costs a round trip a statement.
    if (data::Connection* server = t.klant.connection(); server && server->round_trips() > 0 && !sifted) {
      const std::uint64_t before = server->round_trips();
      ASSERT_EQ(walk.first(), Status::Ok);
      while (!walk.at_end()) ASSERT_EQ(walk.next(), Status::Ok);
      EXPECT_EQ(server->round_trips() - before, want_sizes.size());
    }
  }
}

// A page within the position's group is that group's read alone, once the groups have been
// longer than the pages; one that goes on past it, where they are shorter, reads the groups
// after the group's record in the same statement, although the view reads only a few fields of
// the joined table.
TEST_P(ViewTest, OrderThroughReadsAPageWithinAGroupAlone) {
  Tables t;
  t.open_all();
  std::vector<std::string> want;
  for (const char* name : {"klant c", "klant a", "klant b"}) {
    t.klant.prime_record();
    t.KLA.NAAM = name;
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
  }
  for (int k : {2, 3, 1})
    for (int a = 1; a <= 6; ++a) {
      t.adres.prime_record();
      t.ADR.KLANT = k;
      t.ADR.PLAATS = "plaats " + std::to_string(a);
      ASSERT_EQ(t.adres.insert(), Severity::Benign);
      want.push_back(std::to_string(k) + "." + std::to_string(a));
    }
  View v(t.adres);
  const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  v.order_through(klant, t.klant.key_def(t.KLA.NaamKey), t.adres.key_def(t.ADR.KlantKey), 0);
  v.fields({&t.ADR.PLAATS, &t.KLA.AANTAL});
  auto rows = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < v.size(); ++i) {
      const auto& a = static_cast<const ADRES&>(v.row(i));
      out.push_back(std::to_string(static_cast<int>(a.KLANT)) + "." + std::to_string(static_cast<int>(a.VOLGNR)));
    }
    return out;
  };
  data::Connection* server = t.adres.connection();
  const bool counted = server && server->round_trips() > 0;
  ASSERT_EQ(v.first(2), Status::Ok);
  const RecordPosition second = v.position(1);
  // Its statements prepared: the first page from a row reads on past the group as well, not
  // knowing yet how long the groups are.
  ASSERT_EQ(v.after(second, 4), Status::Ok);
  ASSERT_EQ(v.after(second, 4), Status::Ok);
  const std::uint64_t before = counted ? server->round_trips() : 0;
  ASSERT_EQ(v.after(second, 4), Status::Ok);
  EXPECT_EQ(rows(), std::vector<std::string>(want.begin() + 2, want.begin() + 6));
  if (counted) {
    EXPECT_EQ(server->round_trips() - before, 1u);
  }
  // Past the group: on to the next names, forward and back; forward the rest of the group
  // and the groups after it are one round trip.
  ASSERT_EQ(v.after(second, 9), Status::Ok);
  const std::uint64_t past = counted ? server->round_trips() : 0;
  ASSERT_EQ(v.after(second, 9), Status::Ok);
  EXPECT_EQ(rows(), std::vector<std::string>(want.begin() + 2, want.begin() + 11));
  if (counted) {
    EXPECT_EQ(server->round_trips() - past, 1u);
  }
  ASSERT_EQ(v.first(15), Status::Ok);
  ASSERT_EQ(v.before(v.position(14), 13), Status::Ok);
  EXPECT_EQ(rows(), std::vector<std::string>(want.begin() + 1, want.begin() + 14));
}

// Groups longer than a page, paged down one page after another: a page within a group is its
// read alone, and the page expected to reach the group's end (its rows read so far against the
// groups' length) reads the groups after it in the same statement, also from the group's last
// row; every page one round trip on a server, the rows those of the order, each with its joined
// records (another table joined besides the order's: a group for each address number, none for
// the last).
TEST_P(ViewTest, OrderThroughReadsOnPastALongGroupWhereThePageReachesItsEnd) {
  Tables t;
  t.open_all();
  for (const char* name : {"klant c", "klant a", "klant b"}) {
    t.klant.prime_record();
    t.KLA.NAAM = name;
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
  }
  for (int g = 1; g < 10; ++g) {
    t.groep.prime_record();
    t.GRP.NUMMER = g;
    t.GRP.NAAM = "groep " + std::to_string(g);
    ASSERT_EQ(t.groep.insert(), Severity::Benign);
  }
  std::vector<std::string> want;
  for (int k : {2, 3, 1})
    for (int a = 1; a <= 10; ++a) {
      t.adres.prime_record();
      t.ADR.KLANT = k;
      ASSERT_EQ(t.adres.insert(), Severity::Benign);
      want.push_back(std::to_string(k) + "." + std::to_string(a) + " " + (k == 1 ? "klant c" : k == 2 ? "klant a" : "klant b") +
                     " " + (a < 10 ? "groep " + std::to_string(a) : std::string()));
    }
  View v(t.adres);
  const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  const int groep = v.join(t.groep, t.GRP.NummerKey, {"VOLGNR"});
  v.order_through(klant, t.klant.key_def(t.KLA.NaamKey), t.adres.key_def(t.ADR.KlantKey), 0);
  data::Connection* server = t.adres.connection();
  const bool counted = server && server->round_trips() > 0;
  // Pages of four: one ends on a group's last row (after 2.8 the next takes 2.9 and 2.10 and
  // goes on; after 3.10 it starts at the next group). The second run has every statement prepared.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    const std::uint64_t before = counted ? server->round_trips() : 0;
    std::vector<std::string> paged;
    int pages = 1;
    ASSERT_EQ(v.first(4), Status::Ok);
    while (v.size() > 0) {
      for (int i = 0; i < v.size(); ++i) {
        const auto& a = static_cast<const ADRES&>(v.row(i));
        paged.push_back(std::to_string(static_cast<int>(a.KLANT)) + "." + std::to_string(static_cast<int>(a.VOLGNR)) + " " +
                        static_cast<const KLANT&>(v.joined(klant, i)).NAAM.str() + " " +
                        static_cast<const GROEP&>(v.joined(groep, i)).NAAM.str());
      }
      ASSERT_EQ(v.after(v.position(v.size() - 1), 4), Status::Ok);
      ++pages;
    }
    EXPECT_EQ(paged, want);
    // The first page reads the blank links' group before the others.
    if (counted && run == 1) {
      EXPECT_EQ(server->round_trips() - before, static_cast<std::uint64_t>(pages) + 1);
    }
  }
}

// A walk through a joined table's order whose groups' numbers rise with it (an entry's lines
// in the entries' order) gets the rows the pages get. On a data server the page after one that
// a run of groups filled is that run's read again from the page's last row, which the server
// was sent as that page came; a line written between the pages is in the page that takes it.
TEST_P(ViewTest, AWalkThroughAJoinedTablesOrderTakesTheNextRowsOfItsGroupsSentAhead) {
  Tables t;
  t.open_all();
  std::map<int, std::vector<std::string>> addresses;
  for (int k = 1; k <= 60; ++k) {
    t.klant.prime_record();
    t.KLA.NAAM = std::string(k < 10 ? "klant 0" : "klant ") + std::to_string(k);
    t.KLA.AANTAL = k % 7 == 0 ? 3 : 1;
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
  }
  auto add = [&](int k) {
    t.adres.prime_record();
    t.ADR.KLANT = k;
    t.ADR.PLAATS = "plaats";
    ASSERT_EQ(t.adres.insert(), Severity::Benign);
    if (k % 7 != 0) addresses[k].push_back(std::to_string(k) + "." + std::to_string(static_cast<int>(t.ADR.VOLGNR)));
  };
  for (int k = 1; k <= 60; ++k)
    for (int a = 0; a <= k % 4; ++a) add(k);

  View v(t.adres);
  const int klant = v.join(t.klant, t.KLA.NummerKey, {"KLANT"});
  v.order_through(klant, t.klant.key_def(t.KLA.NaamKey), t.adres.key_def(t.ADR.KlantKey), 0);
  v.filter(klant, "AANTAL", Op::Ne, std::int64_t{3});
  auto rows = [&](std::vector<std::string>& out) {
    for (int i = 0; i < v.size(); ++i) {
      const auto& a = static_cast<const ADRES&>(v.row(i));
      EXPECT_EQ(static_cast<int>(static_cast<const KLANT&>(v.joined(klant, i)).NUMMER), static_cast<int>(a.KLANT));
      out.push_back(std::to_string(static_cast<int>(a.KLANT)) + "." + std::to_string(static_cast<int>(a.VOLGNR)));
    }
  };
  data::Connection* server = t.adres.connection();
  const bool counted = server && server->round_trips() > 0;
  for (bool written : {false, true}) {
    SCOPED_TRACE(written ? "a line written between two pages" : "the walk alone");
    const std::uint64_t taken = counted ? server->reads_ahead().taken : 0;
    ViewWalk walk(v, 10, 40);
    std::vector<std::string> walked;
    ASSERT_EQ(walk.first(), Status::Ok);
    for (int page = 1;; ++page) {
      rows(walked);
      if (walk.at_end()) break;
      if (written && page == 3) {
        // Within the group the page ended in, after the page's last row.
        const int k = static_cast<int>(static_cast<const ADRES&>(v.row(v.size() - 1)).KLANT);
        add(k);
      }
      ASSERT_EQ(walk.next(), Status::Ok);
    }
    std::vector<std::string> want;
    for (const auto& [k, lines] : addresses) want.insert(want.end(), lines.begin(), lines.end());
    EXPECT_EQ(walked, want);
    if (counted) {
      EXPECT_GT(server->reads_ahead().taken, taken);
    }
  }
  // A list's page from where a walk's page ended reads its own rows.
  std::vector<std::string> want;
  for (const auto& [k, lines] : addresses) want.insert(want.end(), lines.begin(), lines.end());
  ViewWalk walk(v, 10, 40);
  std::vector<std::string> walked;
  ASSERT_EQ(walk.first(), Status::Ok);
  rows(walked);
  for (int page = 0; page < 2; ++page) {
    ASSERT_EQ(walk.next(), Status::Ok);
    rows(walked);
  }
  ASSERT_EQ(v.after(v.position(v.size() - 1), 40), Status::Ok);
  std::vector<std::string> listed;
  rows(listed);
  const auto at = static_cast<std::ptrdiff_t>(walked.size());
  EXPECT_EQ(listed, std::vector<std::string>(want.begin() + at, want.begin() + at + 40));
}

TEST_P(ViewTest, TheStoreSumsANumberOverTheViewsConditionsInOneQuestion) {
  Tables t;
  t.open_all();
  // Amounts with cents, negative ones among them: the sum is exact.
  for (const char* amount : {"12.34", "-5.01", "100.00", "0.67", "-99.99"}) {
    t.klant.prime_record();
    t.KLA.NAAM = std::string("klant ") + amount;
    t.KLA.BEDRAG = *Decimal::parse(amount);
    t.KLA.AANTAL = amount[0] == '-' ? 1 : 2;
    ASSERT_EQ(t.klant.insert(), Severity::Benign);
  }
  struct Case {
    const char* what;
    std::function<void(View&)> limit;
    Status status;
    std::int64_t scaled;
  } cases[] = {
      {"every row", [](View&) {}, Status::Ok, 801},
      {"a condition", [&t](View& v) { v.filter(Filter::where(t.KLA.AANTAL, Op::Eq, 1)); }, Status::Ok, -10500},
      {"none meets it", [&t](View& v) { v.filter(Filter::where(t.KLA.AANTAL, Op::Eq, 7)); }, Status::Ok, 0},
      {"a range", [&t](View& v) {
         v.order(&t.KLA.NaamKey);
         t.KLA.NAAM = "klant 100.00";
         v.range(1);
       }, Status::Ok, 10000},
      // What the store cannot answer alone is said, not guessed.
      {"a predicate", [](View& v) { v.filter([] { return true; }); }, Status::StoreError, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    View v(t.klant);
    v.order(&t.KLA.NummerKey);
    c.limit(v);
    std::int64_t scaled = -1;
    EXPECT_EQ(v.sum(t.KLA.BEDRAG, scaled), c.status);
    EXPECT_EQ(scaled, c.scaled);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ViewTest, ::testing::ValuesIn(drivers()), driver_name);

}  // namespace
}  // namespace rt::fixture
