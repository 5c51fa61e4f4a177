#pragma once
// What the drivers of keyed reads (sqlite, postgres) check and work out the same way before
// they read: that a read fits its table, and the order and start it follows. Each driver adds
// only its own rules (which tables it can join, which values its server can compare).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/driver.h"

namespace rt::data {

// The order of a read as a driver builds its statements: the components of a key, or those
// of an order that no key gives, which is then read like a key without an index. Ties go by
// row id.
struct ReadOrder {
  const KeyDef* key = nullptr;   // the table's own definition of the key; null: no index holds it
  std::vector<OrderPart> parts;  // empty: row id order
  bool optional = false;         // rows whose components are all blank are not in it (OPT key)
  bool unique = false;           // no two rows it holds tie (unique key)
};

// Where a read starts.
enum class ReadFrom : std::uint8_t {
  None,      // at the first row of the order
  AtValues,  // at the order's values in ReadSpec::from, before every row that holds them
  AfterRow,  // after (or, inclusive, at) those values and ReadSpec::from_row
};

struct ReadPlan {
  ReadOrder order;
  ReadFrom from = ReadFrom::None;
  // Keyset paging splits a read from a position into branches, one per component and one for
  // the row id after a row (see the drivers); a read from the start has none.
  int branches() const;
};

// Empties the page and checks the read against the table `def` (called `table` in messages):
// the key is one of the table's, an order names fields of it (no blob), and the conditions'
// and joins' tables and fields exist, each join's left table coming before it. Ok with the
// plan worked out; StoreError with the reason in `error` when the read does not fit. A plan
// that is reused costs no allocation once its parts have grown.
Status start_read(const TableDef& def, std::string_view table, const ReadSpec& spec, Page& page,
                  ReadPlan& plan, std::string& error);

}  // namespace rt::data
