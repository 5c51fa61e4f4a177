#pragma once
// A small trading administration for the stock and open-items tests, on the embedded store or (parameter
// true) on the PostgreSQL test server: a customer and a supplier, the currency and payment
// condition their documents name, the thread's managers of every table. Documents and lines
// are written through the managers as the order, purchase and repair windows write them.
//
// Beside it, the stock rule written out once more the plain way, for the tests to hold the
// library's index and figures against: every line read in turn, its header looked up.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovlogic/stock.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/data/file_manager.h"

namespace ovlogic::testing {

inline constexpr std::int32_t customer = 100;
inline constexpr std::int32_t supplier = 500;

class TradeTest : public OvlogicTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the buffer of `file` as a new record, past the table's rules (for the parents the
  // documents' rules ask for).
  static void seed(rt::FileManager& file);
  // Headers and the supplier's order ratio, through the managers.
  static void sales_order(std::int32_t number, std::uint8_t status);
  static void purchase_order(std::int32_t id, std::uint8_t status);
  static void repair(std::int32_t number, std::uint8_t status);
  static void order_ratio(const std::string& article, std::int32_t ratio);
  // Changes the status of a document's header.
  static void set_status(rt::FileManager& file, const rt::Key& key, std::uint8_t status);
  // Puts every table on `store`: those of `held` that are open are closed first, as a table
  // keeps the store it was opened on, and opened again on the new one as often as they were.
  static void use_store(const std::shared_ptr<rt::data::Store>& store, const std::vector<rt::FileManager*>& held);

};

// (article, warehouse) -> figures: the rule summed over every line in the plain way.
using StockSums = std::map<std::pair<std::string, int>, StockFigures>;
StockSums sums_over_lines();
// The stored index rows, the same way.
StockSums index_rows();

// Every record of `files`, each under its label, as text: what a test compares before and after
// a run that must store all or nothing.
std::string tables_text(std::initializer_list<rt::FileManager*> files);

// "technical/sold/on order/back orders" as text, for messages that show what differs.
std::string figures_text(const StockFigures& f);

rt::Decimal dec(const char* text);

}  // namespace ovlogic::testing
