/*
 * Builds the small trading administration of the tests and works out its stock figures a second
 * way. SetUp names the tables, makes the thread's managers, opens the main tables and seeds the
 * parent rows, after which the helpers add headers and change their status through those managers.
 * The table buffers are shared, so each helper clears and fills one just before it writes.
 * sums_over_lines and index_rows give maps of the same shape, which a test can compare directly.
 */
#include "ovlogic/tests/trade_world.h"

#include <sstream>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "runtime/data/stores.h"
#include "tests/pg_test_server.h"

namespace ovlogic::testing {

// The text must be a valid number, as the parse result is dereferenced unchecked.
rt::Decimal dec(const char* text) { return *rt::Decimal::parse(text); }

std::string figures_text(const StockFigures& f) {
  // Two decimals always, as the index holds them.
  const auto cents = [](const rt::Decimal& d) { return (d + rt::Decimal::from_scaled(0, 2)).round(2).to_string(); };
  return cents(f.technical) + "/" + cents(f.sold) + "/" + cents(f.on_order) + "/" + cents(f.back_orders);
}

void TradeTest::SetUp() {
  OvlogicTest::SetUp();
  // Without the data server a test that asks for it goes no further: no names are set and no
  // managers are made.
  if (GetParam() && !use_data_server()) return;
// The macro turns each table's identifier into its name, so REGEL becomes \001\REGEL. The names
// are set before the managers open anything.
#define STOCK_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
  OVBASE_ADMINISTRATION_TABLES(STOCK_NAME_FILE)
#undef STOCK_NAME_FILE
  ovbase::init_thread_managers(program_errors());
  // Open for the whole test, as a document window keeps its tables open.
  for (rt::FileManager* file : {Access::REGEL, Access::VERKOOPORDER, Access::INKOOPORDER, Access::REPARATIE,
                                Access::VOORRAAD, Access::VOORRAADSUB})
    ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
  // The rows below are inserted only when copied() is false.
  if (copied()) return;

  for (const std::int32_t number : {customer, supplier}) {
    REL.clear();
    REL.NUMMER = number;
    REL.NAAM = number == customer ? "Klant" : "Leverancier";
    seed(*Access::RELATIE);
  }
  VAL.clear();
  VAL.CODE = "EUR";
  seed(*Access::VALUTA);
  BTC.clear();
  BTC.CODE = 1;
  seed(*Access::BETALINGSCONDITIE);
  // Two warehouses, of which only number 1 is marked REGULIER, so tests can tell both sorts apart.
  for (const int number : {1, 2}) {
    MAG.clear();
    MAG.NUMMER = number;
    MAG.NAAM = number == 1 ? "Hoofdmagazijn" : "Buitenlocatie";
    MAG.REGULIER = number == 1 ? 1 : 0;
    seed(*Access::MAGAZIJN);
  }
}

// Undoes SetUp in reverse: the managers go first, then the names they worked with, then the base
// fixture.
void TradeTest::TearDown() {
  ovbase::kill_thread_managers();
#define STOCK_CLEAR_NAME(table) BST::table = std::string();
  OVBASE_ADMINISTRATION_TABLES(STOCK_CLEAR_NAME)
#undef STOCK_CLEAR_NAME
  OvlogicTest::TearDown();
}

// Expects the caller to have filled the buffer. It inserts straight into the table's store instead
// of through try_insert, so a parent row can be written without parents of its own.
void TradeTest::seed(rt::FileManager& file) {
  ASSERT_EQ(file.open(), rt::Severity::Benign);
  rt::data::RowId id = 0;
  ASSERT_EQ(file.table_store()->insert(file.buffer(), id), rt::data::Status::Ok) << file.label();
  file.close();
}

void TradeTest::use_store(const std::shared_ptr<rt::data::Store>& store, const std::vector<rt::FileManager*>& held) {
  std::vector<std::pair<rt::FileManager*, int>> open;
  for (rt::FileManager* file : held)
    if (file->opened()) {
      // The count has to be noted before the loop below closes the table, or the number of times
      // to reopen it would be lost.
      open.emplace_back(file, file->open_count());
      while (file->opened()) file->close();
    }
  // Local and server tables both go to the one store, so no table is left on the old one whatever
  // its storage kind.
  rt::data::set_store(rt::Storage::Local, store);
  rt::data::set_store(rt::Storage::Server, store);
  for (const auto& [file, times] : open)
    for (int i = 0; i < times; ++i) ASSERT_EQ(file->open(), rt::Severity::Benign);
}

std::string tables_text(std::initializer_list<rt::FileManager*> files) {
  std::string out;
  for (rt::FileManager* file : files) {
    out += std::string(file->label()) + "\n";
    EXPECT_EQ(file->open(), rt::Severity::Benign);
    // Starts the walk at the beginning again, also for a table that was already open and
    // positioned elsewhere.
    file->set();
    while (file->try_next() == rt::data::Status::Ok) {
      for (const rt::FieldBase* f : file->buffer().fields()) out += f->to_display() + "|";
      out += "\n";
    }
    file->close();
  }
  return out;
}

// Names the customer, currency and payment condition that SetUp seeded, which the insert through
// the manager can then find.
void TradeTest::sales_order(std::int32_t number, std::uint8_t status) {
  VKO.clear();
  VKO.NUMMER = number;
  VKO.RELATIE = customer;
  VKO.VALUTA = "EUR";
  VKO.BETALINGSCONDITIE = 1;
  VKO.STATUS = status;
  ASSERT_EQ(Access::VERKOOPORDER->try_insert(), rt::data::Status::Ok);
}

// `id` serves as both ID and NUMMER, so lines can refer to the order by the same number the test
// uses.
void TradeTest::purchase_order(std::int32_t id, std::uint8_t status) {
  IKO.clear();
  IKO.ID = id;
  IKO.NUMMER = id;
  IKO.RELATIE = supplier;
  IKO.VALUTA = "EUR";
  IKO.STATUS = status;
  ASSERT_EQ(Access::INKOOPORDER->try_insert(), rt::data::Status::Ok);
}

void TradeTest::repair(std::int32_t number, std::uint8_t status) {
  REP.clear();
  REP.NUMMER = number;
  REP.RELATIE = customer;
  REP.VALUTA = "EUR";
  REP.BETALINGSCONDITIE = 1;
  REP.STATUS = status;
  ASSERT_EQ(Access::REPARATIE->try_insert(), rt::data::Status::Ok);
}

// Currency and supplier must equal those of purchase_order, because sums_over_lines finds the
// ratio by supplier, currency and article together.
void TradeTest::order_ratio(const std::string& article, std::int32_t ratio) {
  PRI.clear();
  PRI.RELATIE = supplier;
  PRI.ARTIKEL = article;
  PRI.VALUTA = "EUR";
  PRI.BESTELVERHOUDING = ratio;
  seed(*Access::PRIJSINKOOP);
}

// Looks the field up by name, so one helper serves every header table with a STATUS. The record is
// fetched first, so that the update changes nothing but that field.
void TradeTest::set_status(rt::FileManager& file, const rt::Key& key, std::uint8_t status) {
  ASSERT_EQ(file.try_fetch(key), rt::data::Status::Ok);
  file.buffer().find("STATUS")->set_int(status);
  ASSERT_EQ(file.try_update(), rt::data::Status::Ok);
}

namespace {

// Every record of the table of `file`, in row order, through the manager.
template <class Table, class Take>
void each_record(rt::FileManager& file, Take take) {
  // `take` gets a reference to the one buffer that the next step overwrites, so it must copy
  // whatever it wants to keep.
  ASSERT_EQ(file.open(), rt::Severity::Benign);
  file.set();
  while (file.try_next() == rt::data::Status::Ok) take(static_cast<const Table&>(file.buffer()));
  file.close();
}

}  // namespace

// Reads the headers and ratios into maps first and then passes over the lines once. Each line adds
// to one article and warehouse, as booked stock or as an open quantity, never both.
StockSums sums_over_lines() {
  std::map<std::int64_t, std::int64_t> sales_status, repair_status;
  std::map<std::int64_t, std::pair<std::int64_t, std::string>> purchases;  // id -> status, supplier key
  std::map<std::string, std::int64_t> ratios;                              // supplier|currency|article
  each_record<VERKOOPORDER>(*Access::VERKOOPORDER,
                            [&](const VERKOOPORDER& o) { sales_status[o.NUMMER.value()] = o.STATUS.value(); });
  each_record<REPARATIE>(*Access::REPARATIE,
                         [&](const REPARATIE& r) { repair_status[r.NUMMER.value()] = r.STATUS.value(); });
  each_record<INKOOPORDER>(*Access::INKOOPORDER, [&](const INKOOPORDER& o) {
    purchases[o.ID.value()] = {o.STATUS.value(), std::to_string(o.RELATIE.value()) + "|" + o.VALUTA.str()};
  });
  each_record<PRIJSINKOOP>(*Access::PRIJSINKOOP, [&](const PRIJSINKOOP& p) {
    ratios[std::to_string(p.RELATIE.value()) + "|" + p.VALUTA.str() + "|" + p.ARTIKEL.str()] =
        p.BESTELVERHOUDING.value();
  });
  StockSums out;
  each_record<REGEL>(*Access::REGEL, [&](const REGEL& l) {
    if (l.MAGAZIJN.value() == 0 || l.ARTIKEL.str().empty()) return;
    // Makes the entry even if the line adds nothing in the end, so a pair with only closed lines
    // shows up with zero figures.
    StockFigures& f = out[{l.ARTIKEL.str(), static_cast<int>(l.MAGAZIJN.value())}];
    // A line counts for one kind of document: sales goes before repair and repair before purchase.
    const bool sales = l.VERKOOPORDER.value() != 0;
    const bool repair = !sales && l.REPARATIE.value() != 0;
    const bool purchase = !sales && !repair && l.INKOOPID.value() != 0;
    // A warehouse date means the goods have moved. Sales and repairs take GELEVERD off the
    // technical stock; other lines, including those without a document, add it.
    if (static_cast<std::int32_t>(l.MAGAZIJNDATUM) != 0) {
      if (sales || repair)
        f.technical -= l.GELEVERD.value();
      else
        f.technical += l.GELEVERD.value();
    } else if (sales && l.VERKOOPPAKBON.value() == 0) {
      // An order that was not found reads as status 0 and so counts for nothing.
      const std::int64_t status = sales_status[l.VERKOOPORDER.value()];
      if (status == 4 || status == 5) {
        // With 10 ordered and 4 delivered earlier, 6 are open; if the line itself has 8 in
        // GELEVERD, those 8 count instead.
        rt::Decimal open = l.BESTELD.value() - l.REEDSGELEVERD.value();
        if (l.GELEVERD.value() > open) open = l.GELEVERD.value();
        f.sold += open;
        f.back_orders += l.BACKORDER.value();
      }
    } else if (repair && l.VERKOOPFACTUUR.value() == 0) {
      const std::int64_t status = repair_status[l.REPARATIE.value()];
      if (status == 2 || status == 3) f.sold += l.GELEVERD.value();
    } else if (purchase) {
      const auto& [status, who] = purchases[l.INKOOPID.value()];
      if (status == 4) {
        const std::int64_t ratio = ratios[who + "|" + l.ARTIKEL.str()];
        // Order units become stock units: 10 ordered, 4 received and a ratio of 12 give 72. A
        // ratio of 0 or none at all counts as 1.
        f.on_order += (l.BESTELD.value() - l.REEDSGELEVERD.value()) * rt::Decimal(ratio == 0 ? 1LL : ratio);
      }
    }
  });
  return out;
}

StockSums index_rows() {
  StockSums out;
  each_record<VOORRAAD>(*Access::VOORRAAD, [&](const VOORRAAD& r) {
    // The four values stand in the order of StockFigures: technical, sold, on order, back orders.
    out[{r.ARTIKEL.str(), static_cast<int>(r.MAGAZIJN.value())}] = {r.AANTAL.value(), r.VERKOPEN.value(),
                                                                    r.INKOPEN.value(), r.VERKOPENBACKORDER.value()};
  });
  return out;
}

}  // namespace ovlogic::testing
