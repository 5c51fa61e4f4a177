/*
 * Turns the difference between a table's definition and what a store holds into ordered steps, and
 * has a dialect take them. The planning touches no store: it keeps its own list of column names
 * and changes it as if each rename and drop were already done, so later choices see the table as
 * it will be by then. The run repeats the batched steps over row ranges and reports to an observer
 * shared by the process under a mutex. It neither opens a transaction nor undoes steps, so the
 * caller must hold one and roll back on failure.
 */
#include "runtime/data/schema_upgrade.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <string_view>

#include "runtime/data/definition_age.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/read_check.h"

namespace rt::data {

namespace {

// The storage class a kept definition gave the field `name`; false when it names no such field.
// Its fields come first ("NAME:2"), after the version and sort form words and any page fill.
bool kept_storage(std::string_view definition, std::string_view name, StorageClass& out) {
  for (std::size_t at = 0; at < definition.size();) {
    std::size_t end = definition.find(' ', at);
    if (end == std::string_view::npos) end = definition.size();
    const std::string_view word = definition.substr(at, end - at);
    at = end + 1;
    // The fields end here; a later word with a colon must not be taken for one.
    if (word == "key" || word.starts_with("_sort_") || word.starts_with("words")) break;
    if (word.starts_with("fill:")) continue;
    // The last colon, so that a name which itself holds a colon still splits just before its
    // number.
    const std::size_t colon = word.rfind(':');
    if (colon == std::string_view::npos || !same_name(word.substr(0, colon), name)) continue;
    // Stays -1 when no number follows the colon, and the range check below then refuses the word.
    int n = -1;
    std::from_chars(word.data() + colon + 1, word.data() + word.size(), n);
    if (n < 0 || n > static_cast<int>(StorageClass::Blob)) return false;
    out = static_cast<StorageClass>(n);
    return true;
  }
  return false;
}

}  // namespace

std::vector<UpgradeStep> plan_upgrade(const TableDef& def, const StoredTable& have,
                                      const std::function<std::string(const KeyDef&)>& index_name) {
  using Kind = UpgradeStep::Kind;
  const std::string wanted = table_definition(def);
  std::vector<UpgradeStep> steps;
  // Indexes: those of keys that are gone or changed go first, before the columns they name.
  // The partial keys' after the keys'.
  std::vector<const KeyDef*> keys;
  for (const auto* list : {&def.keys, &def.partial_keys})
    for (const KeyDef& k : *list) keys.push_back(&k);
  std::vector<bool> present(keys.size(), false);
  // An unchanged key keeps its index. A changed one gets a DropIndex here and, its `present` still
  // false, a MakeIndex near the end, possibly under the same name.
  for (const std::string& index : have.indexes) {
    bool keep = false;
    for (std::size_t k = 0; k < keys.size(); ++k)
      if (same_name(index, index_name(*keys[k])) &&
          definition_keeps(have.definition, wanted, key_definition(def, *keys[k])))
        keep = present[k] = true;
    if (!keep) steps.push_back({Kind::DropIndex, index});
  }

  // The columns as the renames and drops of the later versions leave them; `kept_as` holds
  // the name each renamed field had in the kept definition.
  std::vector<std::string> columns = have.columns;
  std::vector<std::pair<std::string, std::string>> kept_as;  // new name, kept name
  const long kept_version = definition_version(have.definition);
  bool reshaped = false;
  auto column_at = [&](std::string_view name) {
    return std::find_if(columns.begin(), columns.end(), [&](const std::string& c) { return same_name(c, name); });
  };
  for (const FieldChange& change : def.info.field_changes) {
    // With a kept version of 3 and a definition at 5, the changes of versions 4 and 5 are applied;
    // those of 3 and 6 are not.
    if (change.version <= kept_version || change.version > def.info.version) continue;
    const auto from = column_at(change.from);
    if (from == columns.end()) continue;
    const std::string from_sort = sort_column(change.from);
    if (change.to.empty()) {
      steps.push_back({Kind::DropColumn, *from});
      columns.erase(from);
      // Looked up only after the erase, which invalidates iterators into `columns`.
      if (const auto sort = column_at(from_sort); sort != columns.end()) {
        steps.push_back({Kind::DropColumn, *sort});
        columns.erase(sort);
      }
    } else {
      if (column_at(change.to) != columns.end()) continue;  // both there: leave either's values alone
      const std::string to(change.to);
      UpgradeStep rename{Kind::RenameColumn, to};
      rename.from = *from;
      steps.push_back(rename);
      *from = to;
      // Renames may chain: A to B leaves (B, A), and B to C then makes it (C, A), so that the kept
      // definition is still asked for A.
      const auto renamed_from = std::find_if(kept_as.begin(), kept_as.end(), [&](const auto& k) {
        return same_name(k.first, change.from);
      });
      if (renamed_from != kept_as.end())
        renamed_from->first = to;
      else
        kept_as.emplace_back(to, rename.from);
      const std::string to_sort = sort_column(to);
      // When the new name's sort column exists already, the old one stays where it is.
      if (const auto sort = column_at(from_sort); sort != columns.end() && column_at(to_sort) == columns.end()) {
        rename = {Kind::RenameColumn, to_sort};
        rename.from = *sort;
        steps.push_back(rename);
        *sort = to_sort;
      }
    }
    // Reached only when a column was really renamed or dropped; the word index must then be made
    // again, since the sqlite dialect drops its triggers for either.
    reshaped = true;
  }

  // Kept apart so that the missing field columns are added before any conversion, and so that the
  // sort forms and word index below can tell which texts were converted.
  std::vector<UpgradeStep> changes;
  for (const FieldDef& f : def.fields) {
    StorageClass before{};
    const auto renamed = std::find_if(kept_as.begin(), kept_as.end(), [&](const auto& k) { return same_name(k.first, f.name); });
    const std::string_view kept_name = renamed == kept_as.end() ? std::string_view(f.name) : renamed->second;
    if (column_at(f.name) == columns.end())
      steps.push_back({Kind::AddColumn, f.name, f.storage});
    else if (kept_storage(have.definition, kept_name, before) && before != f.storage)
      changes.push_back({Kind::ChangeType, f.name, f.storage});
  }
  steps.insert(steps.end(), changes.begin(), changes.end());
  // A sort column is filled from its text unless the kept definition kept it up to date.
  UpgradeStep refill{Kind::RefillSortForms, {}};
  for (int f : sort_fields(def)) {
    const std::string column = sort_column(def.fields[static_cast<std::size_t>(f)]);
    if (column_at(column) == columns.end()) steps.push_back({Kind::AddColumn, column, StorageClass::Blob});
    if (!definition_keeps(have.definition, wanted, column) ||
        std::any_of(changes.begin(), changes.end(),
                    [&](const UpgradeStep& c) { return c.name == def.fields[static_cast<std::size_t>(f)].name; }))
      refill.fields.push_back(f);
  }
  // One step for all the sort columns, so that the rows are gone through once.
  if (!refill.fields.empty()) steps.push_back(refill);
  // Only now do the columns an index may name exist with their final values. The step points at
  // the key inside `def`, so the plan must not outlive it.
  for (std::size_t k = 0; k < keys.size(); ++k)
    if (!present[k]) steps.push_back({Kind::MakeIndex, index_name(*keys[k]), StorageClass::Integer, keys[k]});
  // Without word fields the step is still planned, since it also clears away what an earlier
  // definition made; there is then nothing to fill.
  if (!definition_keeps(have.definition, wanted, words_definition(def)) || word_fields(def).empty() ||
      !changes.empty() || reshaped) {
    steps.push_back({Kind::MakeWordIndex, {}});
    if (!word_fields(def).empty()) steps.push_back({Kind::FillWordIndex, {}});
  }
  if (page_fill_of(have.definition) != def.info.page_fill) steps.push_back({Kind::SetPageFill, {}});
  return steps;
}

namespace {

std::mutex observer_mutex;
std::shared_ptr<const UpgradeObserver> observer;

// The caller shares ownership, so an upgrade under way can go on calling its observer after
// another is set.
std::shared_ptr<const UpgradeObserver> current_observer() {
  std::lock_guard lock(observer_mutex);
  return observer;
}

// For these kinds the dialect must heed `after` and `upto`; the other steps are taken whole.
bool batched(UpgradeStep::Kind kind) {
  return kind == UpgradeStep::Kind::RefillSortForms || kind == UpgradeStep::Kind::FillWordIndex;
}

// The steps that go through every row, and so count in the progress.
bool through_rows(UpgradeStep::Kind kind) {
  return batched(kind) || kind == UpgradeStep::Kind::ChangeType || kind == UpgradeStep::Kind::MakeIndex;
}

}  // namespace

void set_upgrade_observer(UpgradeObserver o) {
  // An empty function becomes a null pointer, so a null check is enough before a call.
  auto next = o ? std::make_shared<const UpgradeObserver>(std::move(o)) : nullptr;
  std::lock_guard lock(observer_mutex);
  observer = std::move(next);
}

Status upgrade_table(const TableDef& def, const StoredTable& have, SchemaDialect& dialect, std::int64_t batch) {
  const std::vector<UpgradeStep> steps =
      plan_upgrade(def, have, [&](const KeyDef& key) { return dialect.index_name(key); });
  const auto passes = std::count_if(steps.begin(), steps.end(), [](const UpgradeStep& s) { return through_rows(s.kind); });
  std::vector<BatchEnd> ends;
  // A plan without passes over the rows needs no batches, so the table is not counted. A failure
  // here comes before the first report, and the observer hears nothing.
  if (passes > 0 && !have.columns.empty())
    if (Status s = dialect.batch_ends(std::max<std::int64_t>(batch, 1), ends); s != Status::Ok) return s;
  // The counts in `ends` are cumulative, so the last one is the whole table's.
  const std::int64_t rows = ends.empty() ? 0 : ends.back().rows;
  const std::shared_ptr<const UpgradeObserver> tell = rows > 0 ? current_observer() : nullptr;
  UpgradeProgress progress{def.label(), 0, rows * passes};
  const std::function<void(std::int64_t)> report = [&](std::int64_t done) {
    progress.done = done;
    if (tell) (*tell)(progress);
  };
  report(0);
  // However it ends, the watcher is told that it has.
  struct Finish {
    // Declared after what it refers to, so it is destroyed first, on early returns too. It repeats
    // the last `done`, which leaves a failed upgrade short of its total.
    const std::function<void(std::int64_t)>& report;
    UpgradeProgress& progress;
    ~Finish() {
      progress.finished = true;
      report(progress.done);
    }
  } finish{report, progress};
  std::int64_t before = 0;  // the progress before the step at hand
  for (const UpgradeStep& step : steps) {
    // Without batch ends the step goes whole, its `upto` of 0 meaning every row.
    if (batched(step.kind) && !ends.empty()) {
      UpgradeStep part = step;
      // With row ids 1 to 5000 and batches of 2000, the parts end at 2000, 4000 and 5000, each
      // starting above the previous end. In a second pass `before` is 5000, and the reports are
      // 7000, 9000 and 10000.
      for (const BatchEnd& end : ends) {
        part.upto = end.row;
        if (Status s = dialect.take(def, part); s != Status::Ok) return s;
        part.after = end.row;
        report(before + end.rows);
      }
    } else {
      if (Status s = dialect.take(def, step); s != Status::Ok) return s;
      if (through_rows(step.kind)) report(before + rows);
    }
    if (through_rows(step.kind)) before += rows;
  }
  return Status::Ok;
}

}  // namespace rt::data
