// An article group of 20,000 articles and 5,000 product categories in four levels: the web
// shop's category run against the same writes as the store's own prepared statements, the web
// tab's tree as it opens, and "+" (every node read). Prints times and the ratio.
// OVRIM_BENCH_SMALL=1 runs it in seconds (tests/bench_size.h): 500 articles, the same categories.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/tests/groep_fixture.h"
#include "ovcodes/trade/groep_categorie.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/transaction.h"
#include "tests/bench_size.h"

namespace ovcodes::testing {
namespace {

const int article_count = ovtest::bench_size(20000, 500);

double seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class GroupCategoryBench : public GroepTest {
protected:
  // Articles of group `group` ("G<group>-<n>"), in one transaction; their row ids.
  std::vector<rt::data::RowId> seed_many(int group) {
    std::vector<rt::data::RowId> ids;
    EXPECT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    rt::Transaction t({Access::ARTIKEL});
    for (int i = 0; i < article_count; ++i) {
      ART.clear();
      ART.CODE = "G" + std::to_string(group) + "-" + std::to_string(i);
      ART.GROEP = group;
      rt::data::RowId id = 0;
      EXPECT_EQ(Access::ARTIKEL->table_store()->insert(ART, id), rt::data::Status::Ok);
      ids.push_back(id);
    }
    EXPECT_EQ(t.commit(), rt::data::Status::Ok);
    Access::ARTIKEL->close();
    return ids;
  }

  // 10 top categories, 10 under each, 10 under each of those, and 3,890 on the fourth level.
  void seed_categories() {
    EXPECT_EQ(Access::CATEGORIE->open(), rt::Severity::Benign);
    rt::Transaction t({Access::CATEGORIE});
    int number = 0;
    auto add = [&](int link, int level) {
      CAT.clear();
      CAT.NUMMER = ++number;
      CAT.LINK = link;
      CAT.NIVEAU = level;
      CAT.SORTERING = number;
      CAT.OMSCHRIJVING = "Categorie " + std::to_string(number);
      rt::data::RowId id = 0;
      EXPECT_EQ(Access::CATEGORIE->table_store()->insert(CAT, id), rt::data::Status::Ok);
      return number;
    };
    std::vector<int> third;
    for (int a = 0; a < 10; ++a) {
      const int top = add(0, 0);
      for (int b = 0; b < 10; ++b) {
        const int second = add(top, 1);
        for (int c = 0; c < 10; ++c) third.push_back(add(second, 2));
      }
    }
    for (int i = 0; i < 3890; ++i) add(third[static_cast<std::size_t>(i % third.size())], 3);
    EXPECT_EQ(number, 5000);
    EXPECT_EQ(t.commit(), rt::data::Status::Ok);
    Access::CATEGORIE->close();
  }
};

TEST_F(GroupCategoryBench, CategoryRunTreeOpeningAndPlus) {
  seed_group(1, "Run", "A");
  seed_group(2, "Raw", "A");
  seed_many(1);
  const std::vector<rt::data::RowId> raw_ids = seed_many(2);
  seed_categories();

  const double run = seconds([&] {
    auto r = driver_->start("ProcessGroepCategorie", [] {
      ProcessGroepCategorie(1, 17, "T", 0);
      return 0;
    });
    r.result();
  });

  // The same writes, one transaction per article, straight through the store's statements.
  const double raw = seconds([&] {
    ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::ARTIKELCATEGORIE->open(), rt::Severity::Benign);
    for (int i = 0; i < article_count; ++i) {
      rt::Transaction t({Access::ARTIKELCATEGORIE, Access::ARTIKEL});
      ACG.clear();
      ACG.ARTIKEL = "G2-" + std::to_string(i);
      ACG.CATEGORIE = 17;
      rt::data::RowId link = 0;
      ASSERT_EQ(Access::ARTIKELCATEGORIE->table_store()->insert(ACG, link), rt::data::Status::Ok);
      const rt::data::RowId id = raw_ids[static_cast<std::size_t>(i)];
      ASSERT_EQ(Access::ARTIKEL->table_store()->get(id, ART), rt::data::Status::Ok);
      ART.WEB = 1;
      ASSERT_EQ(Access::ARTIKEL->table_store()->update(id, ART, nullptr), rt::data::Status::Ok);
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    Access::ARTIKELCATEGORIE->close();
    Access::ARTIKEL->close();
  });

  // The tab opens with the root and the top categories, each asked whether it has children.
  ASSERT_EQ(Access::CATEGORIE->open(), rt::Severity::Benign);
  std::size_t shown = 0;
  const double opening = seconds([&] {
    const auto root = category_children(nullptr, 0);
    shown = root.size() + category_children(&root.front(), 0).size();
  });
  // "+": every node read.
  std::size_t all = 0;
  const double plus = seconds([&] {
    std::function<void(const rt::ui::TreeList::Node*)> walk = [&](const rt::ui::TreeList::Node* parent) {
      for (const rt::ui::TreeList::Node& n : category_children(parent, 0)) {
        ++all;
        if (!n.leaf) walk(&n);
      }
    };
    walk(nullptr);
  });
  Access::CATEGORIE->close();
  EXPECT_EQ(shown, 11u);
  EXPECT_EQ(all, 5001u);

  std::printf("category run, %d articles: %.3f s; the same writes through the store: %.3f s; ratio %.2f (aim <= 2)\n",
              article_count, run, raw, run / raw);
  std::printf("web tab opening (root and %zu nodes): %.4f s (aim < 0.1 s)\n", shown - 1, opening);
  std::printf("\"+\" (%zu nodes): %.3f s (aim < 1 s)\n", all, plus);
}

}  // namespace
}  // namespace ovcodes::testing
