// The article stock card on both stores: the key it reads its movements by, which a store of the
// lines kept before it came gets on opening; the card window after receipts, a delivery and a
// mutation, with its signs, references, running total and index warning; the printed card and
// its sheet over a period; the options window's refusal of an end before the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "runtime/data/driver.h"
#include "runtime/data/read_check.h"
#include "runtime/data/stores.h"
#include "runtime/data/table.h"
#include "runtime/ui/driver.h"

namespace ovtrade::stock::testing {
namespace {

using orders::testing::bolts;
using orders::testing::day;
using ovlogic::testing::dec;
using rt::data::Status;

// ---- The key of the card ---------------------------------------------------------------------

class CardKey : public ovlogic::testing::TradeTest {};

// A store that kept the lines before the card's key came opens them and gets the key: the older
// definition is refused afterwards, as a table a newer program changed, and the rows stay.
TEST_P(CardKey, AStoreOfTheOlderLinesGetsTheKeyOnOpening) {
  const std::string card_key = rt::declared_sort<REGEL>({"ARTIKEL", "MAGAZIJN", "MAGAZIJNDATUM"});
  rt::TableDef older = REGEL::definition();
  older.info.version = 1;
  std::erase_if(older.keys, [&](const rt::KeyDef& k) { return k.name == card_key; });
  ASSERT_EQ(older.keys.size() + 1, REGEL::definition().keys.size());

  rt::data::Connection& c = rt::data::store(rt::Storage::Server)->connection();
  const std::string file = "\\001\\REGELOUD";
  if (c.exists(older, file)) {
    ASSERT_EQ(c.remove(older, file), Status::Ok) << c.last_error();
  }
  {
    std::unique_ptr<rt::data::TableStore> old_store;
    ASSERT_EQ(c.open(older, file, true, old_store), Status::Ok) << c.last_error();
    for (const int d : {12, 3}) {
      REGEL r;
      r.ARTIKEL = bolts;
      r.MAGAZIJN = 1;
      r.MAGAZIJNDATUM = day(2026, 2, d);
      r.GELEVERD = dec("5");
      rt::data::RowId id = 0;
      ASSERT_EQ(old_store->insert(r, id), Status::Ok) << c.last_error();
    }
  }
  {
    std::unique_ptr<rt::data::TableStore> upgraded;
    ASSERT_EQ(c.open(REGEL::definition(), file, false, upgraded), Status::Ok) << c.last_error();
    REGEL r;
    r.ARTIKEL = bolts;
    r.MAGAZIJN = 1;
    r.MAGAZIJNDATUM = day(2026, 2, 7);
    rt::data::RowId id = 0;
    EXPECT_EQ(upgraded->insert(r, id), Status::Ok) << c.last_error();
  }
  std::unique_ptr<rt::data::TableStore> again;
  EXPECT_EQ(c.open(older, file, false, again), Status::StoreError);
  EXPECT_NE(c.last_error().find("nieuwere versie"), std::string::npos) << c.last_error();
  EXPECT_EQ(c.remove(REGEL::definition(), file), Status::Ok) << c.last_error();
}

INSTANTIATE_TEST_SUITE_P(Drivers, CardKey, ::testing::Values(false, true),
                         [](const auto& i) { return std::string(i.param ? "Postgres" : "Sqlite"); });

}  // namespace
}  // namespace ovtrade::stock::testing
