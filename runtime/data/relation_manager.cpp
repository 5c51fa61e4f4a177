#include "runtime/data/relation_manager.h"
#include "runtime/core/fault.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "runtime/core/word_list.h"
#include "runtime/data/transaction.h"

namespace rt {

namespace {

using data::Status;
using Op = FileManager::Operation;

std::vector<RelationManager*>& thread_managers() {
  thread_local std::vector<RelationManager*> managers;
  return managers;
}

int field_index(const TableDef& def, std::string_view name) {
  const FieldDef* f = def.find_field(name);
  if (!f) rt::fault("relation names unknown field " + std::string(name) + " of " + std::string(def.label()));
  return f->number - 1;
}

}  // namespace

// What went wrong in a delete or update with relations, to be reported once after rollback.
struct RelationManager::Outcome {
  Status status = Status::Ok;
  FileManager* where = nullptr;
  Op op = Op::Read;
  int refusal = 0;  // 36 or 37: a restrict rule refused, `where` is the child's table
  std::optional<std::string> detail;  // the failure's own detail, else the table's last one
  bool ok() const { return status == Status::Ok && refusal == 0; }
};

RelationManager* find_relation_manager(std::string_view label) {
  auto& managers = thread_managers();
  for (auto it = managers.rbegin(); it != managers.rend(); ++it)
    if (data::same_name((*it)->label(), label)) return *it;
  return nullptr;
}

RelationManager::RelationManager(FileManager& file) : file_(file) {
  thread_managers().push_back(this);
}

RelationManager::~RelationManager() { std::erase(thread_managers(), this); }

const std::vector<RelationManager::Relation>& RelationManager::relations() {
  if (built_) return relations_;
  const TableDef& def = file_.def();
  std::vector<Relation> list;
  for (const RelationDef& rd : def.info.relations) {
    RelationManager* child = find_relation_manager(rd.child);
    if (!child)
      rt::fault("no relation manager of " + std::string(rd.child) + " on this thread");
    const TableDef& child_def = child->file().def();
    Relation r;
    r.related = child;
    r.parent_side = true;
    r.child_key = child_def.find_key(rd.child_key);
    if (!r.child_key)
      rt::fault("no key " + std::string(rd.child_key) + " in " + std::string(rd.child));
    for (const auto& [parent_field, child_field] : rd.links)
      r.links.emplace_back(field_index(def, parent_field), field_index(child_def, child_field));
    r.on_update = rd.on_update;
    r.on_delete = rd.on_delete;
    list.push_back(std::move(r));
  }
  for (std::string_view parent : def.info.parents) {
    RelationManager* p = find_relation_manager(parent);
    if (!p) rt::fault("no relation manager of " + std::string(parent) + " on this thread");
    Relation r;
    r.related = p;
    list.push_back(std::move(r));
  }
  relations_ = std::move(list);
  built_ = true;
  return relations_;
}

// ------------------------------------------------------------------------------------------
// Opening

namespace {

// A work table whose file no run has named yet holds nothing, and no rule of this relation
// reaches it: opening the table's relations leaves it out instead of failing on the name.
bool unnamed_work_table(const RelationManager::Relation& r) {
  if (r.on_update != RelationMode::None || r.on_delete != RelationMode::None) return false;
  const TableInfo& info = r.related->file().def().info;
  return info.file_name && info.file_name().empty();
}

std::vector<FileManager*> related_files(RelationManager& rm) {
  std::vector<FileManager*> out;
  for (const auto& r : rm.relations()) {
    if (unnamed_work_table(r)) continue;
    FileManager* f = &r.related->file();
    if (f != &rm.file() && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  }
  return out;
}

}  // namespace

Status RelationManager::try_open() {
  std::vector<FileManager*> files = related_files(*this);
  files.insert(files.begin(), &file_);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (Status st = files[i]->try_open(); st != Status::Ok) {
      for (std::size_t j = 0; j < i; ++j) files[j]->close();
      // Keep the failing table's detail for open() to report.
      last_failed_ = files[i];
      return st;
    }
  }
  files.erase(files.begin());
  opened_related_.push_back(std::move(files));
  return Status::Ok;
}

Severity RelationManager::open() {
  const Status st = try_open();
  if (st == Status::Ok) return Severity::Benign;
  return last_failed_->report(Op::Open, st);
}

Severity RelationManager::close() {
  if (!opened_related_.empty()) {
    for (FileManager* f : opened_related_.back()) f->close();
    opened_related_.pop_back();
  }
  return file_.close();
}

// ------------------------------------------------------------------------------------------
// Rules

void RelationManager::collect_tables(std::vector<FileManager*>& out) {
  if (std::find(out.begin(), out.end(), &file_) != out.end()) return;
  out.push_back(&file_);
  for (const Relation& r : relations()) {
    if (!r.parent_side) continue;
    if (r.on_delete == RelationMode::None && r.on_update == RelationMode::None) continue;
    r.related->collect_tables(out);
  }
}

std::vector<FileManager*> RelationManager::transaction_tables() {
  std::vector<FileManager*> out;
  collect_tables(out);
  return out;
}

RelationManager::Outcome RelationManager::visit_children(const Relation& rel, const Record& old_values,
                                                         const Record& new_values, bool deleting) {
  FileManager& child = rel.related->file();
  RelationMode mode = deleting ? rel.on_delete : rel.on_update;
  if (Status st = child.try_open(); st != Status::Ok) return {st, &child, Op::Open};
  FileManager::State saved = child.save_state();

  std::vector<data::Condition> range;
  for (const auto& [parent_field, child_field] : rel.links)
    range.push_back(data::equal_to(0, child_field, old_values.field(parent_field + 1),
                                   rel.child_key->nocase()));
  child.set_range(*rel.child_key, std::move(range));

  Outcome out;
  for (;;) {
    Status st = child.try_next();
    if (st == Status::RecordNotAvailable) break;
    if (st != Status::Ok) {
      out = {st, &child, Op::Read};
      break;
    }
    if (mode == RelationMode::Restrict) {
      out.where = &child;
      out.refusal = deleting ? 36 : 37;
      break;
    }
    if (deleting && mode == RelationMode::Cascade) {
      // The child's own children first; the child's manager may serve them too (a table
      // related to itself), so its place is put back before the child is deleted.
      FileManager::State here = child.save_state();
      out = rel.related->apply_delete_rules();
      child.restore_state(here);
      if (!out.ok()) break;
      if (Status d = child.try_delete_record(); d != Status::Ok) {
        out = {d, &child, Op::Delete};
        break;
      }
      continue;
    }
    for (const auto& [parent_field, child_field] : rel.links) {
      FieldBase& f = child.buffer().field(child_field + 1);
      if (mode == RelationMode::Clear)
        f.clear();
      else
        data::assign_value(f, new_values.field(parent_field + 1));
    }
    out = rel.related->save_with_rules();
    if (!out.ok()) break;
  }
  child.restore_state(saved);
  child.close();
  return out;
}

// What the cascades of a delete take with the record, one count per related table, as the
// user names the rows: "1 contactpersoon en 2 afleveradressen"; empty when nothing goes along.
// Only tables with a noun are named: the others keep details of the record itself.
// The children's own children are left out: they belong to what is named.
std::string RelationManager::rows_deleted_along() {
  const Record& values = file_.as_read();
  std::vector<std::string> parts;
  for (const Relation& r : relations()) {
    if (!r.parent_side || r.on_delete != RelationMode::Cascade) continue;
    FileManager& child = r.related->file();
    if (child.def().info.noun.empty()) continue;  // no row a user knows by name: a detail of the record
    if (child.try_open() != Status::Ok) continue;
    const FileManager::State saved = child.save_state();
    std::vector<data::Condition> range;
    for (const auto& [parent_field, child_field] : r.links)
      range.push_back(data::equal_to(0, child_field, values.field(parent_field + 1), r.child_key->nocase()));
    child.set_range(*r.child_key, std::move(range));
    std::int64_t rows = 0;
    while (child.try_next() == Status::Ok) ++rows;
    child.restore_state(saved);
    child.close();
    if (rows == 0) continue;
    parts.push_back(std::to_string(rows) + " " + (rows == 1 ? row_noun(child.def().info) : rows_noun(child.def().info)));
  }
  return word_list(parts);
}

RelationManager::Outcome RelationManager::apply_delete_rules() {
  // The children of the record as it was read, whatever the buffer holds by now.
  std::unique_ptr<Record> values = file_.as_read().clone();
  for (const Relation& r : relations()) {
    if (!r.parent_side || r.on_delete == RelationMode::None) continue;
    if (Outcome o = visit_children(r, *values, *values, true); !o.ok()) return o;
  }
  return {};
}

RelationManager::Outcome RelationManager::apply_update_rules(const Record& before, const Record& after) {
  for (const Relation& r : relations()) {
    if (!r.parent_side || r.on_update == RelationMode::None) continue;
    bool changed = std::any_of(r.links.begin(), r.links.end(), [&](const auto& link) {
      return !before.field(link.first + 1).equals(after.field(link.first + 1));
    });
    if (!changed) continue;
    if (Outcome o = visit_children(r, before, after, false); !o.ok()) return o;
  }
  return {};
}

RelationManager::Outcome RelationManager::save_with_rules() {
  std::unique_ptr<Record> before = file_.as_read().clone();
  std::unique_ptr<Record> after = file_.buffer().clone();
  if (Outcome o = apply_update_rules(*before, *after); !o.ok()) return o;
  if (Status st = file_.write_change(); st != Status::Ok) return {st, &file_, Op::Update};
  return {};
}

Severity RelationManager::report(const Outcome& o) {
  if (o.refusal) return o.where->report_message(o.refusal, Status::Ok, {});
  if (o.detail) return o.where->report(o.op, o.status, *o.detail);
  return o.where->report(o.op, o.status);
}

// ------------------------------------------------------------------------------------------
// Delete and update

Severity RelationManager::delete_record(bool ask) {
  FileManager& me = file_;
  if (Status st = me.try_current(); st != Status::Ok) return me.report(Op::Delete, st);
  if (ask) {
    std::string question = me.errors().message_text(11);
    if (const std::string along = rows_deleted_along(); !along.empty())
      question += "|Daarmee worden ook verwijderd: " + along + ".";
    if (me.errors().show_as(11, std::move(question)) != Severity::Benign) return Severity::Cancel;
  }

  // The record as it was read: the delete compares the stored row with it, so a change by
  // another user since then refuses the delete (message 9) instead of being deleted unseen.
  const data::RowId row = me.position().row;
  const std::unique_ptr<Record> as_read = me.as_read().clone();
  std::vector<FileManager*> tables = transaction_tables();
  for (;;) {
    Transaction tx(tables, logout_timeout);
    if (tx.status() != Status::Ok) {
      FileManager* t = tx.failed_table() ? tx.failed_table() : &me;
      t->report_message(27, tx.status(), tx.error_text());
      return Severity::Notify;
    }
    me.set_current(row, *as_read);
    Outcome o = apply_delete_rules();
    if (o.ok()) {
      if (Status st = me.try_delete_record(); st != Status::Ok) o = {st, &me, Op::Delete};
    }
    if (o.ok()) {
      Status st = tx.commit();
      if (st == Status::Ok) return Severity::Benign;
      o = {st, &me, Op::Delete, 0, tx.error_text()};
    }
    tx.rollback();
    // The record is still there, so it stays the current one: a commit that failed after the
    // delete itself had gone through must not leave the manager without it.
    me.set_current(row, *as_read);
    report(o);
    if (o.refusal) return Severity::Notify;
    // Changed or gone since it was read: trying again cannot help.
    if (o.where == &me && (o.status == Status::RecordChanged || o.status == Status::NoRecord))
      return Severity::Notify;
    if (me.errors().throw_message(39) != Severity::Benign) return Severity::Notify;
  }
}

Severity RelationManager::update(bool show_current) {
  FileManager& me = file_;
  // Validated once, before any related record is touched; the tries below write without
  // validating again.
  if (Severity s = me.prepare_change(); s != Severity::Benign) return s;
  const data::RowId row = me.position().row;

  std::vector<FileManager*> tables = transaction_tables();
  for (;;) {
    Transaction tx(tables, logout_timeout);
    if (tx.status() != Status::Ok) {
      FileManager* t = tx.failed_table() ? tx.failed_table() : &me;
      t->report_message(27, tx.status(), tx.error_text());
      return Severity::Notify;
    }
    std::unique_ptr<Record> before = me.as_read().clone();
    std::unique_ptr<Record> after = me.buffer().clone();
    Outcome o = apply_update_rules(*before, *after);
    if (o.ok()) {
      if (Status st = me.write_change(); st != Status::Ok) o = {st, &me, Op::Update};
    }
    if (o.ok()) {
      Status st = tx.commit();
      if (st == Status::Ok) return Severity::Benign;
      o = {st, &me, Op::Update, 0, tx.error_text()};
    }
    tx.rollback();
    me.set_current(row, *before);
    // Another user changed the record since it was read: the file manager found it in its
    // write, and shows the stored record when the caller wants it.
    if (show_current && o.where == &me && o.status == Status::RecordChanged)
      if (std::optional<Severity> answer = me.show_stored()) return *answer;
    if (o.refusal) {
      // The refused change is undone in the buffer; the user's other changes stay.
      for (const Relation& r : relations())
        if (r.parent_side)
          for (const auto& link : r.links)
            me.buffer().field(link.first + 1).copy_from(before->field(link.first + 1));
      report(o);
      return Severity::Notify;
    }
    report(o);
    // "No" gives up the change (Cancel), "Annuleren" goes back to it (Notify).
    if (const Severity answer = me.errors().throw_message(40); answer != Severity::Benign) return answer;
  }
}

}  // namespace rt
