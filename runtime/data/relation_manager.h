#pragma once
// The relation manager: one table's file manager together with the tables it is related to.
// It opens and closes them together, and deletes and changes records so that the relation
// rules hold: restrict, clear and cascade, applied to the children of the children in turn,
// all in one transaction over the table and its related tables that is kept whole or not at
// all.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/data/file_manager.h"

namespace rt {

class RelationManager {
public:
  // How long a delete or update waits for other writers before it gives up (message 27).
  static constexpr std::chrono::milliseconds logout_timeout{2000};

  struct Relation {
    RelationManager* related = nullptr;
    bool parent_side = false;  // this table is the parent; the fields below are set
    const KeyDef* child_key = nullptr;
    std::vector<std::pair<int, int>> links;  // 0-based field indexes: this table's, the child's
    RelationMode on_update = RelationMode::None;
    RelationMode on_delete = RelationMode::None;
  };

  // The relation manager of `file`'s table on the calling thread, findable by the table's label
  // through find_relation_manager() while it exists.
  explicit RelationManager(FileManager& file);
  ~RelationManager();
  RelationManager(const RelationManager&) = delete;
  RelationManager& operator=(const RelationManager&) = delete;

  FileManager& file() const { return file_; }
  std::string_view label() const { return file_.label(); }

  // The relations as parent (from the table's own declarations, in their order) and as child
  // (one per parent), built the first time they are needed. Every related table needs its
  // managers on this thread by then.
  const std::vector<Relation>& relations();

  // Opens (closes) the table and the tables of its relations, counted per table.
  Severity open();
  data::Status try_open();
  Severity close();

  // Deletes the record in the buffer (the one last read) with the delete rules of its
  // relations. With `ask`, message 11 asks first and "no" returns Cancel. A refusal shows 36;
  // a failed write shows its message and then 39 asks whether to try again.
  // The question names the rows that the delete takes with it by its cascade rules, where there
  // are any and a user knows them by name ("1 contactpersoon en 2 afleveradressen").
  Severity delete_record(bool ask);
  // Writes the buffer over the record last read with the update rules of its relations: where
  // linking fields changed, the children found through the old values are refused (37, and the
  // linking fields are put back), cleared or given the new values. A failed write shows its
  // message and then 40 asks whether to try again: "No" returns Cancel (the change is given
  // up), "Annuleren" Notify (the caller goes back to the change). With `show_current`, a
  // record that another user changed since it was read is not written: the stored record is
  // read into the buffer instead and message 8 says so, without the question.
  Severity update(bool show_current = false);

private:
  struct Outcome;

  std::vector<FileManager*> transaction_tables();
  void collect_tables(std::vector<FileManager*>& out);
  Outcome apply_delete_rules();
  std::string rows_deleted_along();
  Outcome apply_update_rules(const Record& before, const Record& after);
  Outcome visit_children(const Relation& rel, const Record& old_values, const Record& new_values,
                         bool deleting);
  Outcome save_with_rules();
  Severity report(const Outcome& o);

  FileManager& file_;
  std::vector<Relation> relations_;
  bool built_ = false;
  FileManager* last_failed_ = nullptr;  // the table that try_open could not open
  // Per open, the related tables it opened, which the matching close closes.
  std::vector<std::vector<FileManager*>> opened_related_;
};

// The calling thread's relation manager of a table, by label (case-insensitive), or null.
RelationManager* find_relation_manager(std::string_view label);

}  // namespace rt
