// What the declarations of every table do when records are written, deleted and changed: the
// unique keys, the relation modes and the validation rules, run through the real managers over
// one temporary store. The cases are drawn from rt::Dictionary, so a table added later is
// covered without a line here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/dictionary.h"
#include "ovbase/dictionary/managers.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "tests/temp_folder.h"

namespace {

using rt::Decimal;
using rt::FieldBase;
using rt::FileManager;
using rt::RelationMode;
using rt::RuleKind;
using rt::Severity;
using rt::StorageClass;
using rt::data::RowId;
using rt::data::Status;

// Keeps what it is shown and says no to every question, so that a write that keeps failing
// cannot ask "try again?" for ever.
class NoToEveryQuestion final : public rt::MessageService {
public:
  rt::MessageAnswer show(const rt::Message& message) override {
    shown.push_back(message);
    for (auto answer : {rt::MessageAnswer::No, rt::MessageAnswer::Cancel})
      if (rt::offers(message.buttons, answer)) return answer;
    return rt::MessageAnswer::Ok;
  }
  std::vector<rt::Message> shown;
};

// ------------------------------------------------------------------------------------------
// Values

bool is_record_table(const rt::TableDef& def) {
  return def.info.storage == rt::Storage::Local || def.info.storage == rt::Storage::Server;
}

std::string name_of(const rt::TableDef& def, std::string_view member) {
  return std::string(def.prefix()) + ":" + std::string(member);
}

void set_number(FieldBase& f, const Decimal& v) {
  switch (f.storage()) {
    case StorageClass::Integer:
      if (f.type() == rt::FieldType::Decimal)
        static_cast<rt::DecimalField&>(f) = v;
      else
        f.set_int(v.to_int());
      break;
    case StorageClass::Real: f.set_real(v.to_double()); break;
    default: f.set_text(v.normalized().to_string()); break;
  }
}

// A code of a list rule, as text or as number according to the field.
void set_code(FieldBase& f, std::string_view code) {
  if (f.storage() == StorageClass::Text)
    f.set_text(code);
  else
    set_number(f, Decimal::parse(code).value_or(Decimal(0)));
}

// A filled-in value of the field's type; another seed gives another value. Texts are lower
// case, so that upper-casing one gives a value that differs only in case.
void fill(FieldBase& f, int seed) {
  switch (f.storage()) {
    case StorageClass::Integer: set_number(f, Decimal(seed)); break;
    case StorageClass::Real: f.set_real(seed); break;
    case StorageClass::Text:
      if (f.dim() > 1)
        f.set_text(std::to_string(seed));
      else
        f.set_text(std::string(1, static_cast<char>('a' + seed % 26)) + "waarde");
      break;
    case StorageClass::Blob: f.set_text("inhoud " + std::to_string(seed)); break;
  }
}

Decimal step_of(const FieldBase& f) {
  return f.type() == rt::FieldType::Decimal ? Decimal::from_scaled(1, f.decimals()) : Decimal(1);
}

bool blank_code(const FieldBase& f, std::string_view code) {
  if (f.storage() == StorageClass::Text) return code.empty();
  std::optional<Decimal> v = Decimal::parse(code);
  return v && v->is_zero();
}

// The text a failing rule shows, and its message number.
std::pair<int, std::string> expected_message(const rt::ValidationRule& r) {
  const std::string f(r.field_text), m(r.message);
  switch (r.kind) {
    case RuleKind::Range: return {20, "De waarde voor " + f + " moet tussen de waarde " + m + " liggen."};
    case RuleKind::InList: return {19, "De waarde van " + f + " moet een van deze zijn: " + m + "."};
    case RuleKind::MustExist: return {18, "De waarde van " + f + " moet voorkomen in het " + m + " bestand."};
    case RuleKind::Lower: return {21, "De waarde van " + f + " moet lager zijn dan " + m + "."};
    case RuleKind::Higher: return {22, "De waarde van " + f + " moet hoger zijn dan " + m + "."};
  }
  return {0, {}};
}

std::string plain(const Decimal& d) { return d.normalized().to_string(); }

// A parent with one child, both as written.
struct Family {
  FileManager* parent = nullptr;
  FileManager* child = nullptr;
  RowId parent_row = 0, child_row = 0;
  std::vector<std::pair<int, int>> links;  // field numbers: parent's, child's
};

// The text of a restrict refusal (36 on delete, 37 on change), naming the child's file.
std::string refusal(int number, const FileManager& child) {
  if (number == 36)
    return "Dit item is gerelateerd aan een ander bestand " + child.file_name() +
           " en kan niet worden verwijderd zolang deze relatie bestaat.";
  return "Dit item is gerelateerd aan een ander bestand " + child.file_name() +
         ". De gekoppelde velden staan geen wijzigingen toe en zijn hersteld naar de originele waarden.";
}

// ------------------------------------------------------------------------------------------
// Fixture: every table's managers on this thread over a fresh local folder and data server,
// every run-time file name set.

class DictionaryRulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ovbase::register_all_tables();
    folder_ = ovtest::make_temp_folder("ovrim-rules");
    std::filesystem::create_directories(folder_ / "werk");
    std::filesystem::create_directories(folder_ / "server");
    rt::data::set_store(rt::Storage::Local, std::make_shared<rt::data::SqliteStore>(folder_ / "werk"));
    rt::data::set_store(rt::Storage::Server, std::make_shared<rt::data::SqliteStore>(folder_ / "server"));
    messages_ = std::make_shared<NoToEveryQuestion>();
    previous_messages_ = rt::set_message_service(messages_);
#define OVBASE_NAME_FILE(table) BST::table = #table;
    OVBASE_ADMINISTRATION_TABLES(OVBASE_NAME_FILE)
#undef OVBASE_NAME_FILE
    BST::OPENPOSTEN = "OPENPOSTEN";
    BST::DOSSIER = "DOSSIER";
    ovbase::init_thread_managers(errors_);
  }

  void TearDown() override {
    // The record buffers are the thread's and outlive the test: leave them as found.
    for (const rt::TableDef* def : rt::Dictionary::instance().tables())
      if (FileManager* fm = rt::find_file_manager(def->label())) fm->buffer().clear();
    ovbase::kill_thread_managers();  // closes what is still open
#define OVBASE_CLEAR_NAME(table) BST::table = "";
    OVBASE_ADMINISTRATION_TABLES(OVBASE_CLEAR_NAME)
#undef OVBASE_CLEAR_NAME
    BST::OPENPOSTEN = "";
    BST::DOSSIER.clear();
    rt::data::set_store(rt::Storage::Local, nullptr);
    rt::data::set_store(rt::Storage::Server, nullptr);
    rt::set_message_service(previous_messages_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  static std::vector<const rt::TableDef*> record_tables() {
    std::vector<const rt::TableDef*> out;
    for (const rt::TableDef* def : rt::Dictionary::instance().tables())
      if (is_record_table(*def)) out.push_back(def);
    return out;
  }

  // The table's file manager, its file open; noted, so that clean() empties it.
  FileManager& file(std::string_view label) {
    FileManager* fm = rt::find_file_manager(label);
    if (!fm) throw std::logic_error("no file manager of " + std::string(label));
    if (!fm->opened() && fm->open() != Severity::Benign)
      throw std::runtime_error("cannot open " + std::string(label));
    used_.insert(fm);
    return *fm;
  }

  // Empties every table written since the last clean, so that each case starts from nothing.
  void clean() {
    for (FileManager* fm : used_)
      if (fm->table_store()) {
        EXPECT_EQ(fm->table_store()->empty(), Status::Ok) << fm->label();
      }
    used_.clear();
  }

  // Writes the buffer at the driver level: no validation, no numbering, no relations.
  RowId write(FileManager& fm) {
    RowId id = 0;
    Status st = fm.table_store()->insert(fm.buffer(), id);
    EXPECT_EQ(st, Status::Ok) << fm.label() << " " << rt::data::status_text(st);
    return id;
  }

  bool stored(FileManager& fm, RowId id, std::unique_ptr<rt::Record>* out = nullptr) {
    std::unique_ptr<rt::Record> r = fm.buffer().make();
    if (fm.table_store()->get(id, *r) != Status::Ok) return false;
    if (out) *out = std::move(r);
    return true;
  }

  std::int64_t count(FileManager& fm) {
    std::int64_t n = -1;
    EXPECT_EQ(fm.table_store()->count(n), Status::Ok);
    return n;
  }

  // Gives field `f` a value that `rule` accepts: the blank one where the rule allows it and
  // `blank` asks for it, otherwise a filled-in one chosen by `seed`. A value that must exist
  // elsewhere gets its record there.
  void make_valid(const rt::ValidationRule& rule, FieldBase& f, bool blank, int seed) {
    std::vector<Decimal> numbers;  // filled-in values the rule accepts
    auto add = [&](const Decimal& d) {
      if (!d.is_zero() && std::find(numbers.begin(), numbers.end(), d) == numbers.end())
        numbers.push_back(d);
    };
    const Decimal step = step_of(f);
    switch (rule.kind) {
      case RuleKind::Range:
        if (blank && rule.low <= Decimal(0) && Decimal(0) <= rule.high) return f.clear();
        add(rule.low);
        add(rule.high);
        if (rule.low + step <= rule.high) add(rule.low + step);
        if (rule.high - step >= rule.low) add(rule.high - step);
        break;
      case RuleKind::Lower:
        if (blank && Decimal(0) <= rule.high) return f.clear();
        add(rule.high);
        add(rule.high - step);
        break;
      case RuleKind::Higher:
        if (blank && Decimal(0) >= rule.low) return f.clear();
        add(rule.low);
        add(rule.low + step);
        break;
      case RuleKind::InList: {
        std::vector<std::string_view> filled;
        bool blank_listed = rule.blank_allowed && f.storage() == StorageClass::Text;
        for (std::string_view code : rule.codes) {
          if (blank_code(f, code))
            blank_listed = true;
          else
            filled.push_back(code);
        }
        if (blank && blank_listed) return f.clear();
        if (filled.empty()) {
          ADD_FAILURE() << "no filled-in code for " << rule.field;
          return;
        }
        return set_code(f, filled[static_cast<std::size_t>(seed) % filled.size()]);
      }
      case RuleKind::MustExist: {
        fill(f, seed + 1);
        FileManager& other = file(rule.table);
        const rt::KeyDef* key = other.def().find_key(rule.key);
        ASSERT_NE(key, nullptr) << rule.key;
        other.buffer().clear();
        rt::data::assign_value(other.buffer().field(key->parts.front().field + 1), f);
        RowId id = 0;
        Status st = other.table_store()->insert(other.buffer(), id);
        EXPECT_TRUE(st == Status::Ok || st == Status::DuplicateKey) << rt::data::status_text(st);
        return;
      }
    }
    if (numbers.empty()) {
      ADD_FAILURE() << "no filled-in value for " << rule.field;
      return;
    }
    set_number(f, numbers[static_cast<std::size_t>(seed) % numbers.size()]);
  }

  const rt::ValidationRule* rule_of(const rt::TableDef& def, int number) {
    for (const rt::ValidationRule& r : def.info.rules)
      if (const rt::FieldDef* f = def.find_field(r.field); f && f->number == number) return &r;
    return nullptr;
  }

  // A filled-in value that the field's rule, if any, accepts.
  void set_filled(FileManager& fm, int number, int seed) {
    FieldBase& f = fm.buffer().field(number);
    if (const rt::ValidationRule* r = rule_of(fm.def(), number))
      make_valid(*r, f, false, seed);
    else
      fill(f, seed);
  }

  // Every rule field not in `keep` made valid (blank where allowed, when `blank`).
  void satisfy_rules(FileManager& fm, const std::set<int>& keep, bool blank, int seed) {
    for (const rt::ValidationRule& r : fm.def().info.rules) {
      const rt::FieldDef* f = fm.def().find_field(r.field);
      if (f && !keep.count(f->number)) make_valid(r, fm.buffer().field(f->number), blank, seed);
    }
  }

  // A valid parent whose linking fields are filled in, and one child holding copies of them,
  // both written at the driver level; the parent is then read, as a form would have it.
  Family family(std::string_view parent, std::string_view child,
                const std::vector<std::pair<std::string_view, std::string_view>>& links) {
    Family fam;
    fam.parent = &file(parent);
    fam.child = &file(child);
    std::set<int> keep;
    for (const auto& [pf, cf] : links) {
      const rt::FieldDef* p = fam.parent->def().find_field(pf);
      const rt::FieldDef* c = fam.child->def().find_field(cf);
      if (!p || !c) throw std::logic_error("unknown link field");
      fam.links.emplace_back(p->number, c->number);
      keep.insert(p->number);
    }
    rt::Record& pbuf = fam.parent->buffer();
    pbuf.clear();
    for (int n : keep) set_filled(*fam.parent, n, 1);
    satisfy_rules(*fam.parent, keep, true, 0);
    fam.parent_row = write(*fam.parent);
    rt::Record& cbuf = fam.child->buffer();
    cbuf.clear();
    for (auto [p, c] : fam.links) rt::data::assign_value(cbuf.field(c), pbuf.field(p));
    fam.child_row = write(*fam.child);
    EXPECT_EQ(fam.parent->reget({fam.parent_row, nullptr}), Severity::Benign);
    return fam;
  }

  // The child as stored has link values equal to `expected`'s linking fields (converted to the
  // child's types), or blank ones when `expected` is null.
  void expect_child_links(Family& fam, const rt::Record* expected) {
    std::unique_ptr<rt::Record> c;
    ASSERT_TRUE(stored(*fam.child, fam.child_row, &c)) << "the child is gone";
    std::unique_ptr<rt::Record> want = c->make();
    for (auto [p, cf] : fam.links) {
      if (expected) rt::data::assign_value(want->field(cf), expected->field(p));
      EXPECT_TRUE(c->field(cf).equals(want->field(cf)))
          << c->field(cf).name() << " is " << c->field(cf).to_display() << ", expected "
          << want->field(cf).to_display();
    }
  }

  std::size_t seen() const { return messages_->shown.size(); }
  std::string last_text() const { return messages_->shown.empty() ? "" : messages_->shown.back().text; }

  rt::ErrorObject errors_;
  std::filesystem::path folder_;
  std::shared_ptr<NoToEveryQuestion> messages_;
  std::shared_ptr<rt::MessageService> previous_messages_;
  std::set<FileManager*> used_;
};

// ------------------------------------------------------------------------------------------
// Unique keys

std::set<int> components(const rt::KeyDef& key) {
  std::set<int> out;
  for (const rt::KeyPartDef& p : key.parts) out.insert(p.field + 1);
  return out;
}

// Text components without a rule: the ones whose case can be changed freely.
std::vector<int> free_texts(const rt::TableDef& def, const rt::KeyDef& key) {
  std::vector<int> out;
  for (const rt::KeyPartDef& p : key.parts) {
    const rt::FieldDef& f = def.fields[static_cast<std::size_t>(p.field)];
    bool ruled = false;
    for (const rt::ValidationRule& r : def.info.rules) ruled |= def.find_field(r.field) == &f;
    if (f.storage == StorageClass::Text && f.dim == 1 && !ruled) out.push_back(f.number);
  }
  return out;
}

TEST_F(DictionaryRulesTest, EveryUniqueKeyRefusesARepeatedFilledInValueWithItsDescription) {
  const std::vector<const rt::TableDef*> tables = record_tables();
  ASSERT_FALSE(tables.empty());
  for (const rt::TableDef* def : tables) {
    const rt::KeyDef* numbered = nullptr;  // the key whose last component insert numbers
    for (const rt::KeyDef& k : def->keys)
      if (!numbered && k.autonumbered()) numbered = &k;

    for (const rt::KeyDef& key : def->keys) {
      if (!key.unique()) continue;
      SCOPED_TRACE(std::string(def->label()) + " " + key.name);
      FileManager& fm = file(def->label());
      rt::Record& buf = fm.buffer();
      const std::set<int> parts = components(key);

      // The first record: the key filled in, every other field blank or the least a rule wants.
      // The second: the same key values, every other field different, every rule met.
      auto first = [&](bool blank_key) {
        buf.clear();
        for (int n : parts) set_filled(fm, n, 1);
        satisfy_rules(fm, parts, true, 0);
        std::unique_ptr<rt::Record> values = buf.clone();
        if (blank_key)
          for (int n : parts) buf.field(n).clear();
        write(fm);
        return values;
      };
      auto second = [&](const rt::Record& a, bool blank_key) {
        buf.clear();
        for (FieldBase* f : buf.fields())
          if (!parts.count(f->number()) && !rule_of(*def, f->number())) fill(*f, 3);
        satisfy_rules(fm, parts, false, 1);
        for (int n : parts) {
          if (blank_key)
            buf.field(n).clear();
          else
            buf.field(n).copy_from(a.field(n));
        }
      };
      // An insert (or, with `change`, an update) of the buffer fails on this key and writes nothing.
      auto refused = [&](const char* what, bool change = false) {
        SCOPED_TRACE(what);
        ASSERT_EQ(fm.validate_record(false), Severity::Benign) << "the second record breaks a rule";
        const std::size_t before = seen();
        const std::int64_t rows = count(fm);
        EXPECT_EQ(change ? fm.update() : fm.insert(), Severity::Notify);
        EXPECT_EQ(errors_.last_reported(), 15);
        EXPECT_EQ(seen(), before + 1);
        // A key described in words keeps the words; any other names the row in the user's terms.
        if (key.described) {
          EXPECT_EQ(last_text(), "Dubbele waarde niet toegestaan voor index: " + key.description);
        } else {
          EXPECT_TRUE(last_text().starts_with("Er bestaat al een " + rt::row_noun(def->info) + " met "))
              << last_text();
          EXPECT_EQ(last_text().find(key.description), std::string::npos) << last_text();
        }
        EXPECT_EQ(count(fm), rows);
      };

      std::unique_ptr<rt::Record> a = first(false);
      second(*a, false);
      refused("same values");

      const std::vector<int> texts = free_texts(*def, key);
      if (!texts.empty()) {
        second(*a, false);
        for (int n : texts) {
          std::string upper(buf.field(n).get_text());
          for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          buf.field(n).set_text(upper);
        }
        if (key.nocase()) {
          refused("values differing only in case");
        } else {
          const std::int64_t rows = count(fm);
          EXPECT_EQ(fm.insert(), Severity::Benign)
              << "a key that minds case takes another case: " << last_text();
          EXPECT_EQ(count(fm), rows + 1);
        }
      }
      clean();

      // Another record changed into the same values.
      file(def->label());
      a = first(false);
      second(*a, false);
      bool other_values = false;
      for (int n : parts) {
        set_filled(fm, n, 2);
        other_values |= !buf.field(n).equals(a->field(n));
      }
      if (other_values && fm.insert() == Severity::Benign) {
        for (int n : parts) buf.field(n).copy_from(a->field(n));
        refused("changed into the same values", true);
      } else if (other_values) {
        ADD_FAILURE() << "another record with other values refused: " << last_text();
      }
      clean();
      file(def->label());

      // All components blank: an optional key leaves both records out; any other key holds
      // the blank value once. Insert would number the blank numbered component, and a rule
      // may refuse a blank, so such a second record goes in at the driver level.
      SCOPED_TRACE("all components blank");
      a = first(true);
      second(*a, true);
      bool through_driver = numbered && parts.count(numbered->parts.back().field + 1);
      for (int n : parts)
        through_driver |= rule_of(*def, n) && fm.validate_field(n, false) != Severity::Benign;
      if (!key.optional()) {
        refused("a key that is not optional");
      } else if (through_driver) {
        RowId id = 0;
        EXPECT_EQ(fm.table_store()->insert(buf, id), Status::Ok);
        EXPECT_EQ(count(fm), 2);
      } else {
        std::size_t before = seen();
        EXPECT_EQ(fm.insert(), Severity::Benign) << last_text();
        EXPECT_EQ(seen(), before);
        EXPECT_EQ(count(fm), 2);
      }
      clean();
    }
  }
}

// ------------------------------------------------------------------------------------------
// Relations

const char* mode_name(RelationMode m) {
  switch (m) {
    case RelationMode::None: return "none";
    case RelationMode::Clear: return "clear";
    case RelationMode::Restrict: return "restrict";
    case RelationMode::Cascade: return "cascade";
  }
  return "?";
}

TEST_F(DictionaryRulesTest, EveryRelationDeletesAndChangesItsChildrenByItsModes) {
  const std::vector<const rt::TableDef*> tables = record_tables();
  ASSERT_FALSE(tables.empty());
  for (const rt::TableDef* def : tables) {
    for (const rt::RelationDef& rel : def->info.relations) {
      SCOPED_TRACE(std::string(def->label()) + " -> " + std::string(rel.child) + " " +
                   std::string(rel.child_key));
      rt::RelationManager* relate = rt::find_relation_manager(def->label());
      ASSERT_NE(relate, nullptr);

      {
        SCOPED_TRACE(std::string("delete: ") + mode_name(rel.on_delete));
        Family fam = family(def->label(), rel.child, rel.links);
        std::unique_ptr<rt::Record> parent_before = fam.parent->buffer().clone();
        std::unique_ptr<rt::Record> child_before;
        if (!stored(*fam.child, fam.child_row, &child_before)) {
          ADD_FAILURE() << "the child was not written";
          clean();
          continue;
        }
        std::size_t before = seen();
        Severity sev = relate->delete_record(false);
        std::unique_ptr<rt::Record> parent_after, child_after;
        bool parent_kept = stored(*fam.parent, fam.parent_row, &parent_after);
        bool child_kept = stored(*fam.child, fam.child_row, &child_after);
        if (rel.on_delete == RelationMode::Restrict) {
          EXPECT_EQ(sev, Severity::Notify);
          EXPECT_EQ(errors_.last_reported(), 36);
          EXPECT_EQ(seen(), before + 1);
          EXPECT_EQ(last_text(), refusal(36, *fam.child));
          EXPECT_TRUE(parent_kept && parent_after->equals(*parent_before)) << "the parent changed";
          EXPECT_TRUE(child_kept && child_after->equals(*child_before)) << "the child changed";
        } else {
          EXPECT_EQ(sev, Severity::Benign) << last_text();
          EXPECT_EQ(seen(), before);
          EXPECT_FALSE(parent_kept);
          if (rel.on_delete == RelationMode::Cascade)
            EXPECT_FALSE(child_kept) << "the child outlived its parent";
          else if (rel.on_delete == RelationMode::Clear)
            expect_child_links(fam, nullptr);
          else
            expect_child_links(fam, parent_before.get());
        }
        clean();
      }

      {
        SCOPED_TRACE(std::string("update: ") + mode_name(rel.on_update));
        Family fam = family(def->label(), rel.child, rel.links);
        rt::Record& pbuf = fam.parent->buffer();
        std::unique_ptr<rt::Record> parent_before = pbuf.clone();
        for (auto [p, c] : fam.links) set_filled(*fam.parent, p, 2);
        std::unique_ptr<rt::Record> parent_new = pbuf.clone();
        bool changed = false;
        for (auto [p, c] : fam.links) changed |= !pbuf.field(p).equals(parent_before->field(p));
        std::size_t before = seen();
        Severity sev = changed ? relate->update() : Severity::Program;
        std::unique_ptr<rt::Record> parent_after;
        if (!changed || !stored(*fam.parent, fam.parent_row, &parent_after)) {
          ADD_FAILURE() << (changed ? "the parent is gone" : "no other valid value for the linking fields");
        } else if (rel.on_update == RelationMode::Restrict) {
          EXPECT_EQ(sev, Severity::Notify);
          EXPECT_EQ(errors_.last_reported(), 37);
          EXPECT_EQ(seen(), before + 1);
          EXPECT_EQ(last_text(), refusal(37, *fam.child));
          EXPECT_TRUE(pbuf.equals(*parent_before)) << "the linking fields were not put back";
          EXPECT_TRUE(parent_after->equals(*parent_before)) << "the parent changed";
          expect_child_links(fam, parent_before.get());
        } else {
          EXPECT_EQ(sev, Severity::Benign) << last_text();
          EXPECT_EQ(seen(), before);
          EXPECT_TRUE(parent_after->equals(*parent_new)) << "the parent was not written";
          if (rel.on_update == RelationMode::Cascade)
            expect_child_links(fam, parent_new.get());
          else if (rel.on_update == RelationMode::Clear)
            expect_child_links(fam, nullptr);
          else
            expect_child_links(fam, parent_before.get());
        }
        clean();
      }
    }
  }
}

// A VAT code booked on a ledger line, an order or invoice line, or an invoice's VAT total, and
// an article on an order or invoice line, cannot be deleted: the booking would lose its code.
TEST_F(DictionaryRulesTest, BookedVatCodesAndArticlesStayWhileTheyAreUsed) {
  struct Case {
    std::string_view parent, parent_field, child, child_field;
  };
  for (const Case& c : {Case{"BTWCODE", "CODE", "GROOTBOEKJOURNAAL", "BTWCODE"},
                        Case{"BTWCODE", "CODE", "REGEL", "BTWCODE"},
                        Case{"BTWCODE", "CODE", "VERKOOPFACTUURBTW", "BTWCODE"},
                        Case{"ARTIKEL", "CODE", "REGEL", "ARTIKEL"}}) {
    SCOPED_TRACE(std::string(c.parent) + " on " + std::string(c.child));
    Family fam = family(c.parent, c.child, {{c.parent_field, c.child_field}});
    std::unique_ptr<rt::Record> parent_before = fam.parent->buffer().clone();
    const std::size_t before = seen();
    EXPECT_EQ(rt::find_relation_manager(c.parent)->delete_record(false), Severity::Notify);
    EXPECT_EQ(errors_.last_reported(), 36);
    EXPECT_EQ(seen(), before + 1);
    EXPECT_EQ(last_text(), refusal(36, *fam.child));
    EXPECT_TRUE(stored(*fam.parent, fam.parent_row)) << "the parent was deleted";
    expect_child_links(fam, parent_before.get());
    clean();
  }
}

// ------------------------------------------------------------------------------------------
// Validation rules

TEST_F(DictionaryRulesTest, EveryValidationRuleShowsItsOwnMessageAndAcceptsItsValues) {
  const std::vector<const rt::TableDef*> tables = record_tables();
  ASSERT_FALSE(tables.empty());
  for (const rt::TableDef* def : tables) {
    for (const rt::ValidationRule& rule : def->info.rules) {
      SCOPED_TRACE(name_of(*def, rule.field));
      const rt::FieldDef* fd = def->find_field(rule.field);
      ASSERT_NE(fd, nullptr);
      FileManager& fm = file(def->label());
      fm.buffer().clear();
      FieldBase& f = fm.buffer().field(fd->number);
      const auto [number, text] = expected_message(rule);

      // The text completing the message agrees with what the rule checks.
      switch (rule.kind) {
        case RuleKind::Range: EXPECT_EQ(rule.message, plain(rule.low) + " .. " + plain(rule.high)); break;
        case RuleKind::Lower: EXPECT_EQ(rule.message, plain(rule.high)); break;
        case RuleKind::Higher: EXPECT_EQ(rule.message, plain(rule.low)); break;
        case RuleKind::MustExist:
          EXPECT_EQ(rule.message, rt::Dictionary::instance().find(rule.table)->info.display_name);
          break;
        case RuleKind::InList: {
          std::size_t quotes = std::count(rule.message.begin(), rule.message.end(), '\'');
          EXPECT_EQ(quotes, 2 * (rule.codes.size() + (rule.blank_allowed ? 1 : 0)))
              << "one name for each code: " << rule.message;
          break;
        }
      }

      auto refuses = [&](const std::string& value) {
        SCOPED_TRACE("value " + value);
        std::size_t before = seen();
        EXPECT_EQ(fm.validate_field(fd->number, false), Severity::Notify);
        EXPECT_EQ(seen(), before) << "shown without being asked: " << last_text();
        EXPECT_EQ(fm.validate_field(fd->number, true), Severity::Notify);
        EXPECT_EQ(errors_.last_reported(), number);
        EXPECT_EQ(seen(), before + 1);
        EXPECT_EQ(last_text(), text);
      };
      auto accepts = [&](const std::string& value) {
        std::size_t before = seen();
        EXPECT_EQ(fm.validate_field(fd->number, true), Severity::Benign) << "value " << value;
        EXPECT_EQ(seen(), before) << "value " << value << ": " << last_text();
      };
      auto number_case = [&](const Decimal& v, bool good) {
        set_number(f, v);
        good ? accepts(plain(v)) : refuses(plain(v));
      };

      const Decimal step = step_of(f);
      switch (rule.kind) {
        case RuleKind::Range:
          number_case(rule.low, true);
          number_case(rule.high, true);
          number_case(rule.low - step, false);
          number_case(rule.high + step, false);
          break;
        case RuleKind::Lower:
          number_case(rule.high, true);
          number_case(rule.high + step, false);
          break;
        case RuleKind::Higher:
          number_case(rule.low, true);
          number_case(rule.low - step, false);
          break;
        case RuleKind::InList: {
          for (std::string_view code : rule.codes) {
            set_code(f, code);
            accepts(std::string(code));
          }
          if (f.storage() == StorageClass::Text) {
            f.set_text("#");
            refuses("#");
            f.clear();
            rule.blank_allowed ? accepts("blank") : refuses("blank");
          } else {
            int outside = 1;
            auto listed = [&](int v) {
              return std::find(rule.codes.begin(), rule.codes.end(), std::to_string(v)) != rule.codes.end();
            };
            while (listed(outside)) ++outside;
            number_case(Decimal(outside), false);
            if (!listed(0)) number_case(Decimal(0), false);
          }
          break;
        }
        case RuleKind::MustExist: {
          make_valid(rule, f, false, 4);  // writes the record it names
          accepts(f.to_display());
          clean();
          // The same value once the record is gone; the lookup leaves the other table's
          // buffer as it found it.
          FileManager& other = file(rule.table);
          for (FieldBase* x : other.buffer().fields()) fill(*x, 7);
          std::unique_ptr<rt::Record> other_before = other.buffer().clone();
          refuses(f.to_display());
          EXPECT_TRUE(other.buffer().equals(*other_before)) << "the lookup changed " << rule.table;
          break;
        }
      }
      clean();
    }
  }
}

}  // namespace
