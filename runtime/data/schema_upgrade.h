#pragma once
// The schema upgrade of the keyed drivers (sqlite, postgres), written once: what a table must
// become to hold a definition, as steps in the order they are taken, worked out from what the
// store has (its columns, the indexes of its keys, the definition kept with it). Each driver
// only says how its server takes a step (its dialect), so both keep an index, compare a
// column's name and refill a sort form by the same rules.
//
// An upgrade is one transaction, which keeps other programs' writes waiting (they are told
// which table is brought up to date). On a large table that takes a while: the steps that go
// through every row go in batches, and whoever watches (the program's progress window) is
// told after each how far the table has come.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/data/status.h"
#include "runtime/data/table.h"

namespace rt::data {

// What a store has of an existing table.
struct StoredTable {
  std::string definition;            // kept with the table (table_definition); empty: none
  std::vector<std::string> columns;  // every column, hidden ones included
  std::vector<std::string> indexes;  // the indexes of keys, as the dialect names them
};

struct UpgradeStep {
  enum class Kind : std::uint8_t {
    DropIndex,        // `name`: a key's index that is gone or changed
    RenameColumn,     // `from` to `name`: a field a later version renamed, or its sort column
    DropColumn,       // `name`: a field a later version dropped, or its sort column
    AddColumn,        // `name` of `storage`: a field or sort column the table lacks
    ChangeType,       // `name` to `storage`: a field stored in another class before, values kept
    RefillSortForms,  // the sort columns of `fields` from their texts
    MakeIndex,        // `name` of `key`
    MakeWordIndex,    // the word index of the definition's fields anew (none without any), empty
    FillWordIndex,    // the word index from the texts of the rows
    SetPageFill,      // the page fill of the definition (TableInfo::page_fill) for rows written from now on
  };
  Kind kind;
  std::string name;
  StorageClass storage = StorageClass::Integer;
  const KeyDef* key = nullptr;
  std::vector<int> fields;
  std::string from;
  // RefillSortForms and FillWordIndex: the rows with a row id above `after` up to `upto`;
  // upto 0: every row.
  std::int64_t after = 0, upto = 0;
  bool operator==(const UpgradeStep&) const = default;
};

// The steps that bring `have` to `def`, in order. Column names compare without regard to
// case, as both servers' quoted names of the dictionary are capitals. An index is kept when
// it has its key's name and the kept definition held the key as it is now (and the sort form
// is the same); otherwise it is made again. `index_name` names a key's index. The field
// changes of the versions after the kept definition's rename and drop columns (a field's sort
// column goes with it); no other column is ever dropped, and a renamed field keeps its values.
std::vector<UpgradeStep> plan_upgrade(const TableDef& def, const StoredTable& have,
                                      const std::function<std::string(const KeyDef&)>& index_name);

// Where a batch of rows ends: the last row id in it, and the number of rows up to it.
struct BatchEnd {
  std::int64_t row = 0;
  std::int64_t rows = 0;
};

// How a driver takes each step, inside the transaction of the upgrade.
class SchemaDialect {
public:
  virtual std::string index_name(const KeyDef& key) const = 0;
  virtual Status take(const TableDef& def, const UpgradeStep& step) = 0;
  // The ends of the batches of `batch` rows, in row id order, the table's last row the last
  // end; none when it has no rows.
  virtual Status batch_ends(std::int64_t batch, std::vector<BatchEnd>& out) = 0;

protected:
  ~SchemaDialect() = default;
};

// How far an upgrade has come on a table (the dictionary's label): `done` of `total`, which
// is its rows times the steps that go through them. The first report of a table has done 0;
// the last is `finished`, with done == total when the upgrade got through (a failure stops it
// short). A table without rows reports nothing.
struct UpgradeProgress {
  std::string_view table;
  std::int64_t done = 0;
  std::int64_t total = 0;
  bool finished = false;
};
using UpgradeObserver = std::function<void(const UpgradeProgress&)>;
// The program's watcher of every upgrade in the process, called on the upgrading thread (the
// one that opened the table) while the upgrade's transaction is open; empty: none.
void set_upgrade_observer(UpgradeObserver observer);

// Rows a batch of a step through every row takes.
inline constexpr std::int64_t upgrade_batch = 2000;

// Takes the steps of plan_upgrade one by one, those through every row in batches of `batch`
// rows, and reports the progress; the first failure stops it.
Status upgrade_table(const TableDef& def, const StoredTable& have, SchemaDialect& dialect,
                     std::int64_t batch = upgrade_batch);

}  // namespace rt::data
