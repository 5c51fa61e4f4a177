#include "runtime/data/table.h"
#include "runtime/core/fault.h"

#include <stdexcept>

namespace rt {

namespace {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

std::string_view without_prefix(std::string_view name) {
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

[[noreturn]] void bad_definition(const TableInfo& info, const std::string& what) {
  rt::fault("table " + std::string(info.label) + ": " + what);
}

}  // namespace

TableDef describe_table(const Record& prototype, TableInfo info,
                        std::function<std::unique_ptr<Record>()> make) {
  TableDef d;
  int offset = 0;
  for (const FieldBase* f : prototype.fields()) {
    FieldDef fd;
    fd.name = std::string(f->name());
    fd.number = f->number();
    fd.type = f->type();
    fd.storage = f->storage();
    fd.size = f->size();
    fd.decimals = f->decimals();
    fd.dim = f->dim();
    fd.width = f->width();
    if (fd.type == FieldType::Memo || fd.type == FieldType::Blob) {
      fd.offset = -1;
    } else {
      fd.offset = offset;
      offset += fd.width;
    }
    d.fields.push_back(std::move(fd));
  }
  d.record_size = offset;

  for (const Key* k : prototype.keys()) {
    KeyDef kd;
    kd.name = std::string(k->name());
    kd.description = k->declared_description()
                         ? std::string(k->declared_description())
                         : std::string(info.prefix) + ":" + kd.name;
    kd.flags = k->flags();
    kd.index = k->index();
    if (k->parts().empty() || k->parts().size() > 6) bad_definition(info, kd.name + " needs 1 to 6 components");
    for (const KeyPart& p : k->parts()) {
      if (&p.field->record() != &prototype) bad_definition(info, kd.name + " names a field of another record");
      kd.parts.push_back({p.field->number() - 1, p.descending});
    }
    if (kd.primary() && kd.index != 0) bad_definition(info, kd.name + " is PRIMARY but not the first key");
    if (kd.autonumbered()) {
      auto last = d.fields[kd.parts.back().field].storage;
      if (last != StorageClass::Integer) bad_definition(info, kd.name + " numbers a field that is not a number");
    }
    d.keys.push_back(std::move(kd));
  }

  for (const auto& rule : info.rules)
    if (!d.find_field(rule.field)) bad_definition(info, "rule on unknown field " + std::string(rule.field));

  d.info = std::move(info);
  d.make = std::move(make);
  return d;
}

const FieldDef* TableDef::find_field(std::string_view name) const {
  name = without_prefix(name);
  for (const auto& f : fields)
    if (iequals(f.name, name)) return &f;
  return nullptr;
}

const KeyDef* TableDef::find_key(std::string_view name) const {
  name = without_prefix(name);
  for (const auto& k : keys)
    if (iequals(k.name, name)) return &k;
  return nullptr;
}

Dictionary& Dictionary::instance() {
  static Dictionary d;
  return d;
}

void Dictionary::add(const TableDef& def) {
  std::lock_guard lock(mutex_);
  for (const auto* t : tables_)
    if (t == &def) return;
  for (const auto* t : tables_)
    if (iequals(t->label(), def.label())) rt::fault("table " + std::string(def.label()) + " declared twice");
  tables_.push_back(&def);
}

const TableDef* Dictionary::find(std::string_view label) const {
  std::lock_guard lock(mutex_);
  for (const auto* t : tables_)
    if (iequals(t->label(), label)) return t;
  return nullptr;
}

std::vector<const TableDef*> Dictionary::tables() const {
  std::lock_guard lock(mutex_);
  return tables_;
}

}  // namespace rt
