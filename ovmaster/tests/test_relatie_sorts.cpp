// The relation list's orders read through the keys declared after the kind and the group: the
// rows shown, their order and "Ga naar:" are those of the plain orders, the number tab's
// optional key included (a relation without a number is in no list).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/relatie_sorts.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/ui/kit/list.h"

namespace ovmaster::testing {
namespace {

using rt::Filter;
using rt::ui::EventKind;
using rt::ui::testing::Screen;

// The list's orders as the relation list has them: the number tab, "Naam" by UPPER(Naam), the
// kind and a group fixed by the filter.
rt::ui::ListDecl kind_list(const std::string& kind, std::int16_t group) {
  (void)relatie_sorts();
  rt::ui::ListDecl b;
  b.procedure = "BrowseRelatie";
  b.access = Access::RELATIE;
  b.relate = Relate::RELATIE;
  b.caption = "Relaties";
  b.columns = {{.header = "Nummer*", .field = &REL.NUMMER, .width = 40},
               {.header = "Naam*", .field = &REL.NAAM, .width = 114, .sort_by = {&REL.NAAM}}};
  b.orders = {{"Algemeen", &REL.NummerKey}};
  b.keep_sort = false;
  b.conditions = Filter::all({
      Filter::where(REL.SOORT, Filter::Op::Eq, kind, true),
      Filter::where(REL.GROEP, Filter::Op::Eq, std::int64_t{group}).only_if([group] { return group != 0; }),
  });
  return b;
}

struct Relation {
  int nummer;
  const char* soort;
  int groep;
  std::string naam;
};

class RelatieSortTest : public RelationTest {
protected:
  void seed(const std::vector<Relation>& rows) {
    rt::FileManager& file = *Access::RELATIE;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    for (const Relation& r : rows) {
      REL.clear();
      REL.NUMMER = r.nummer;
      REL.SOORT = r.soort;
      REL.GROEP = static_cast<std::int16_t>(r.groep);
      REL.NAAM = r.naam;
      rt::data::RowId id = 0;  // through the store: a relation without a number is what is tested
      ASSERT_EQ(file.table_store()->insert(REL, id), rt::data::Status::Ok);
    }
    file.close();
  }
  // Every number the list shows, page by page from the top.
  static std::vector<int> all_rows(Screen& s, int nummer) {
    std::vector<int> out;
    s.scroll("?Browse", EventKind::ScrollTop);
    for (int guard = 0; guard < 40; ++guard) {
      const auto list = s.list("?Browse");
      for (const auto& row : list.rows) {
        const int n = number(row, nummer);
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
      }
      if (list.at_bottom) break;
      s.scroll("?Browse", EventKind::PageDown);
    }
    return out;
  }
  static int column(Screen& s, const char* header) {
    const auto columns = s.list("?Browse").columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].header == header) return static_cast<int>(i);
    ADD_FAILURE() << "no column " << header;
    return 0;
  }
  static int number(const rt::ui::ListRow& row, int at) { return std::stoi(row.cells[static_cast<std::size_t>(at)].text); }
  void check_orders();
};

void RelatieSortTest::check_orders() {
  {
    std::vector<Relation> rows;
    for (int i = 1; i <= 40; ++i)
      rows.push_back({(i * 17) % 83 + 1, i % 4 == 0 ? "P" : "D", i % 3 == 0 ? 7 : 1,
                      std::string(1, static_cast<char>('a' + (i * 7) % 26)) + "naam " + std::to_string(i)});
    rows.push_back({0, "P", 7, "Zonder nummer"});
    seed(rows);

    struct Case {
      const char* kind;
      int group;
      bool by_name;
    };
    for (const Case c : {Case{"P", 0, false}, Case{"P", 7, false}, Case{"D", 7, true}, Case{"P", 0, true}}) {
      SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.group) + (c.by_name ? " by name" : ""));
      std::vector<Relation> want;
      for (const Relation& r : rows)
        if (r.soort == std::string(c.kind) && (c.group == 0 || r.groep == c.group) && (r.nummer != 0 || c.by_name))
          want.push_back(r);
      std::stable_sort(want.begin(), want.end(), [&](const Relation& a, const Relation& b) {
        return c.by_name ? rt::collate_nocase(a.naam, b.naam) < 0 : a.nummer < b.nummer;
      });
      std::vector<int> numbers;
      for (const Relation& r : want) numbers.push_back(r.nummer);

      const std::string kind = c.kind;
      const auto group = static_cast<std::int16_t>(c.group);
      auto run = driver_->start("list", [kind, group] { ovlogic::run_list(kind_list(kind, group), Ovmaster::settings()); });
      Screen s = run.screen();
      s.resize_list("?Browse", 5);
      const int nummer = column(s, "Nummer*");
      if (c.by_name) s.header_click("?Browse", column(s, "Naam*"));
      EXPECT_EQ(all_rows(s, nummer), numbers);
      if (!c.by_name) {
        // "Ga naar:" in the number order: the first relation of the kind from the number on.
        s.type("?Locator1", "40");
        const auto at = std::find_if(numbers.begin(), numbers.end(), [](int n) { return n >= 40; });
        ASSERT_NE(at, numbers.end());
        const auto list = s.list("?Browse");
        ASSERT_GE(list.selected, 0);
        EXPECT_EQ(number(list.rows[static_cast<std::size_t>(list.selected)], nummer), *at);
      }
      s.close();
      run.result();
      if (c.by_name) continue;
      // As a lookup it opens at the number the caller's buffer holds, whatever kind that holds.
      auto lookup = driver_->start("lookup", [kind, group] {
        REL.clear();
        REL.NUMMER = 40;
        GLOBALREQUEST = 4;
        ovlogic::run_list(kind_list(kind, group), Ovmaster::settings());
      });
      Screen l = lookup.screen();
      const auto list = l.list("?Browse");
      const auto at = std::find_if(numbers.begin(), numbers.end(), [](int n) { return n >= 40; });
      ASSERT_FALSE(list.rows.empty());
      ASSERT_GE(list.selected, 0);
      EXPECT_EQ(number(list.rows[static_cast<std::size_t>(list.selected)], column(l, "Nummer*")), *at);
      l.close();
      lookup.result();
    }
  }
}

TEST_F(RelatieSortTest, OrdersOfAKindOrGroupShowThePlainOrdersRows) { check_orders(); }

TEST_F(RelatieSortTest, OrdersOfAKindOrGroupShowThePlainOrdersRowsOnTheDataServer) {
  if (!use_data_server()) return;
  check_orders();
}

}  // namespace
}  // namespace ovmaster::testing
