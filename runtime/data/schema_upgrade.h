#pragma once
// The schema upgrade of the keyed drivers (sqlite, postgres), written once: what a table must
// become to hold a definition, as steps in the order they are taken, worked out from what the
// store has (its columns, the indexes of its keys, the definition kept with it). Each driver
// only says how its server takes a step (its dialect), so both keep an index, compare a
// column's name and refill a sort form by the same rules.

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
    MakeWordIndex,    // the word index of the definition's fields anew (none without any)
  };
  Kind kind;
  std::string name;
  StorageClass storage = StorageClass::Integer;
  const KeyDef* key = nullptr;
  std::vector<int> fields;
  std::string from;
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

// How a driver takes each step, inside the transaction of the upgrade.
class SchemaDialect {
public:
  virtual std::string index_name(const KeyDef& key) const = 0;
  virtual Status take(const TableDef& def, const UpgradeStep& step) = 0;

protected:
  ~SchemaDialect() = default;
};

// Takes the steps of plan_upgrade one by one; the first failure stops it.
Status upgrade_table(const TableDef& def, const StoredTable& have, SchemaDialect& dialect);

}  // namespace rt::data
