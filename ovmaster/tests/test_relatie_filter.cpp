// The one filter of the relation prints: the record test in its order and compare rules, and
// the same choices as conditions that the store evaluates, which must pass the same rows.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovmaster/relations/relatie_filter.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/data/view.h"

namespace ovmaster::testing {
namespace {

using A = RelatieAfwijzing;

// Checks the relation filter in two ways that must agree. The table of cases fills the shared REL
// buffer, one case at a time, and compares the rejection reason, the filter's return code and the
// variant with separate arguments. The store test writes a row for every combination of a few
// field values, then reads the table twice for each set of choices: once with the choices as view
// conditions, once unfiltered with the record test applied to each loaded row. Both lists of
// numbers must be equal.
struct Case {
  const char* what;
  std::function<void()> relation;  // sets the cleared buffer
  RelatieKeuze keuze;
  A expected;
};

// Asks only for selections: {0, 1, 0, 1, 0} asks for 2 and 4, and the other choices keep their
// defaults.
RelatieKeuze selecties(std::array<std::uint8_t, 5> s) { return {.selectie = s}; }

TEST(RelatieFilter, TestsInOrderWithTheRuntimesCompareRules) {
  // Cases in which two choices fail fix the order of the tests: region "NO" against "ZU" and
  // country "BE" against "NL" both differ, and the answer must be Rayon.
  const std::vector<Case> cases = {
      {"nothing asked", [] {}, {}, A::Geen},
      {"expired, nothing asked", [] { REL.VERVALLEN = 1; }, {}, A::Vervallen},
      {"expired and in another group: expiry first", [] { REL.VERVALLEN = 1; REL.GROEP = 4; }, {.groep = 3},
       A::Vervallen},
      {"group 0 asks nothing of group 0", [] {}, {.groep = 0}, A::Geen},
      {"group 3 against group 0", [] {}, {.groep = 3}, A::Groep},
      {"group 3 against group 3", [] { REL.GROEP = 3; }, {.groep = 3}, A::Geen},
      {"region: case matters", [] { REL.RAYON = "ab"; }, {.rayon = "AB"}, A::Rayon},
      {"region: trailing spaces do not", [] { REL.RAYON = "AB"; }, {.rayon = "AB  "}, A::Geen},
      {"region: two characters used", [] { REL.RAYON = "AB"; }, {.rayon = "ABC"}, A::Geen},
      {"region: blank asks nothing", [] { REL.RAYON = "AB"; }, {.rayon = "  "}, A::Geen},
      {"region asked of a relation without one", [] {}, {.rayon = "AB"}, A::Rayon},
      {"country differs", [] { REL.LAND = "BE"; }, {.land = "NL"}, A::Land},
      {"country equal", [] { REL.LAND = "NL"; }, {.land = "NL"}, A::Geen},
      {"label 2 against 0", [] {}, {.label = 2}, A::Label},
      {"label 0 against 2", [] { REL.LABEL = 2; }, {.label = 0}, A::Geen},
      {"selections 2 and 4: one missing", [] { REL.SELECTIE_2 = 1; }, selecties({0, 1, 0, 1, 0}), A::Selectie},
      {"selections 2 and 4: both set (any nonzero)", [] { REL.SELECTIE_2 = 1; REL.SELECTIE_4 = 7; },
       selecties({0, 1, 0, 1, 0}), A::Geen},
      {"a flag without its selection asks nothing", [] { REL.SELECTIE_1 = 1; }, {}, A::Geen},
      {"region before country", [] { REL.RAYON = "NO"; REL.LAND = "BE"; }, {.rayon = "ZU", .land = "NL"}, A::Rayon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // REL is one buffer for all cases; without the clear, a field set by an earlier case would
    // decide a later one.
    REL.clear();
    c.relation();
    EXPECT_EQ(relatie_afwijzing(c.keuze), c.expected);
    // The return code tells only pass (0) or reject (2), whatever the reason.
    EXPECT_EQ(filter_relatie(c.keuze), c.expected == A::Geen ? 0 : 2);
    const auto& k = c.keuze;
    EXPECT_EQ(FilterRelatie(k.groep, k.rayon, k.land, k.label, k.selectie[0], k.selectie[1], k.selectie[2],
                            k.selectie[3], k.selectie[4]),
              filter_relatie(k));
  }
}

// The choices as the store's conditions pass exactly the rows the record test passes, on
// every driver: a filter that pasted or folded values differently would print other rows
// than the test lets through.
class RelatieFilterStoreTest : public RelationTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    // The parameter picks the store: false stays on the embedded one, true needs the data server
    // and skips the test where that cannot be used.
    if (GetParam() && !use_data_server()) GTEST_SKIP();
    // Through the store: the fields are what is tested, not the table's rules.
    rt::FileManager& file = *Access::RELATIE;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    int nummer = 0;
    // 2 * 2 * 3 * 3 * 2 * 4 gives 288 rows, enough to make the reads below go through several
    // pages of 50.
    for (int vervallen : {0, 1})
      for (int groep : {0, 3})
        for (const char* rayon : {"", "AB", "ab"})
          for (const char* land : {"", "NL", "BE"})
            for (int label : {0, 2})
              for (int flags : {0, 0b00101, 0b01010, 0b11111})
              {
                  REL.clear();
                  REL.NUMMER = ++nummer;
                  REL.SOORT = "D";
                  REL.NAAM = "Relatie " + std::to_string(nummer);
                  REL.VERVALLEN = static_cast<std::uint8_t>(vervallen);
                  REL.GROEP = static_cast<std::int16_t>(groep);
                  REL.RAYON = rayon;
                  REL.LAND = land;
                  REL.LABEL = static_cast<std::uint8_t>(label);
                  rt::FieldBase* flag[] = {&REL.SELECTIE_1, &REL.SELECTIE_2, &REL.SELECTIE_3, &REL.SELECTIE_4,
                                           &REL.SELECTIE_5};
                  // Bit i sets selection i + 1, so 0b01010 sets selections 2 and 4.
                  for (int i = 0; i < 5; ++i) flag[i]->set_int((flags >> i) & 1);
                  rt::data::RowId id = 0;
                  ASSERT_EQ(file.table_store()->insert(REL, id), rt::data::Status::Ok);
                }
    file.close();
  }

  // The numbers of the rows the view reads with `filter`, and of those the record test passes.
  std::vector<std::int64_t> read(const rt::Filter* filter, const RelatieKeuze* test) {
    rt::View view(*Access::RELATIE);
    // Both reads use the number order, so their results can be compared as plain vectors.
    view.order(&REL.NummerKey);
    if (filter != nullptr) view.filter(*filter);
    EXPECT_EQ(view.open(), rt::data::Status::Ok);
    std::vector<std::int64_t> out;
    rt::data::Status s = view.first(50);
    while (s == rt::data::Status::Ok && view.size() > 0) {
      for (int i = 0; i < view.size(); ++i) {
        // The record test looks at REL, so the row must be loaded before filter_relatie is called.
        view.load(i);
        if (test == nullptr || filter_relatie(*test) == 0) out.push_back(REL.NUMMER.value());
      }
      // A short page is the last one. The unfiltered read of 288 rows takes five full pages and
      // one of 38; had the last page been full, the next read would come back empty and end the
      // loop.
      if (view.size() < 50) break;
      // The next page continues after the position of the last row read, not from a row count.
      s = view.after(view.position(view.size() - 1), 50);
    }
    view.close();
    return out;
  }
};

TEST_P(RelatieFilterStoreTest, ConditionsPassTheRowsTheRecordTestPasses) {
  // The sets repeat the compare rules on stored rows: "ab " must find "ab" but not "AB". The set
  // with group, region, country, label and selections 1 and 3 leaves just two rows, those with
  // flags 0b00101 and 0b11111 that have not expired.
  const std::vector<RelatieKeuze> keuzes = {
      {},
      {.groep = 3},
      {.rayon = "AB"},
      {.rayon = "ab "},
      {.land = "NL", .label = 2},
      {.groep = 3, .rayon = "AB", .land = "BE", .label = 2, .selectie = {1, 0, 1, 0, 0}},
      {.selectie = {0, 1, 0, 1, 0}},
      {.selectie = {1, 1, 1, 1, 1}},
  };
  for (const RelatieKeuze& k : keuzes) {
    SCOPED_TRACE(k.rayon + "/" + k.land + "/" + std::to_string(k.groep));
    const rt::Filter conditions = relatie_keuze_conditions(k);
    const std::vector<std::int64_t> by_store = read(&conditions, nullptr);
    EXPECT_EQ(by_store, read(nullptr, &k));
    // Two empty lists would also be equal, so each set of choices must pass at least one row.
    EXPECT_FALSE(by_store.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, RelatieFilterStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DataServer" : "Embedded"; });

}  // namespace
}  // namespace ovmaster::testing
