#pragma once
// Small tables for the manager and view tests, a thread's set of their managers, and a fixture
// that gives every test a fresh store of each available driver in a folder of its own.
//
//   HOOFD --cascade--> REGEL --cascade--> SUBREGEL --restrict on delete--> SLOT
//         --clear----> NOTITIE (unique key not OPT, so a clear can collide)
//         --restrict-> BLOKKADE
//         --none-----> LOGBOEK

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/core/messages.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"

namespace rt::fixture {

// A run-time file name, as the tables' name variables are: read on every open.
class NameVariable {
public:
  explicit NameVariable(std::string v) : value_(std::move(v)) {}
  void set(std::string v) {
    std::lock_guard lock(mutex_);
    value_ = std::move(v);
  }
  std::string get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

private:
  mutable std::mutex mutex_;
  std::string value_;
};

inline NameVariable& category_file() {
  static NameVariable v("CAT001");
  return v;
}

inline TableInfo table_info(std::string_view label, std::string_view prefix,
                            std::string_view display_name, const char* file) {
  TableInfo i;
  i.label = label;
  i.prefix = prefix;
  i.display_name = display_name;
  i.file_name = [file] { return std::string(file); };
  return i;
}

inline RelationDef relation(std::string_view child, std::string_view child_key,
                            std::vector<std::pair<std::string_view, std::string_view>> links,
                            RelationMode on_update, RelationMode on_delete) {
  RelationDef r;
  r.child = child;
  r.child_key = child_key;
  r.links = std::move(links);
  r.on_update = on_update;
  r.on_delete = on_delete;
  return r;
}

inline ValidationRule rule(std::string_view field, RuleKind kind, std::string_view field_text,
                           std::string_view message) {
  ValidationRule r;
  r.field = field;
  r.kind = kind;
  r.field_text = field_text;
  r.message = message;
  return r;
}

struct KLANT : Table<KLANT> {
  static TableInfo info() {
    TableInfo i = table_info("KLANT", "KLA", "Klant", "\\001\\KLA001");
    return i;
  }
  // How many customer records exist at once: a walk that turns many pages holds a page's worth.
  static inline std::atomic<int> alive{0};
  KLANT() { ++alive; }
  ~KLANT() { --alive; }
  KLANT(const KLANT&) = delete;
  KLANT& operator=(const KLANT&) = delete;
  Long NUMMER{this, "NUMMER"};
  Str<10> CODE{this, "CODE"};
  Str<30> NAAM{this, "NAAM"};
  Dec<7, 2> BEDRAG{this, "BEDRAG"};
  Short AANTAL{this, "AANTAL"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::NOCASE | key::OPT | key::AUTO};
  Key CodeKey{this, "CodeKey", {CODE}, key::NOCASE | key::OPT};
  Key NaamKey{this, "NaamKey", {NAAM}, key::DUP | key::NOCASE | key::OPT};
};

// Numbered per customer: the second component counts within the first.
struct ADRES : Table<ADRES> {
  static TableInfo info() {
    TableInfo i = table_info("ADRES", "ADR", "Adres", "\\001\\ADR001");
    return i;
  }
  Long KLANT{this, "KLANT"};
  Long VOLGNR{this, "VOLGNR"};
  Str<20> PLAATS{this, "PLAATS"};
  Key KlantKey{this, "KlantKey", {KLANT, VOLGNR}, key::PRIMARY | key::OPT | key::AUTO};
};

struct GROEP : Table<GROEP> {
  static TableInfo info() {
    TableInfo i = table_info("GROEP", "GRP", "Groep", "GRP001");
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<20> NAAM{this, "NAAM"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::OPT};
};

// One field for each kind of rule.
struct CONTROLE : Table<CONTROLE> {
  static TableInfo info() {
    TableInfo i = table_info("CONTROLE", "CTL", "Controle", "CTL001");
    ValidationRule range = rule("AANTAL", RuleKind::Range, "Aantal", "1 .. 999");
    range.low = Decimal(1);
    range.high = Decimal(999);
    ValidationRule list = rule("SOORT", RuleKind::InList, "Soort", "'Aankoop','Bestelling'");
    list.codes = {"A", "B"};
    ValidationRule exists = rule("GROEP", RuleKind::MustExist, "Groep", "Groep");
    exists.table = "GROEP";
    exists.key = "NummerKey";
    ValidationRule lower = rule("LAAG", RuleKind::Lower, "Laag", "100");
    lower.high = Decimal(100);
    ValidationRule higher = rule("HOOG", RuleKind::Higher, "Hoog", "0");
    higher.low = Decimal(0);
    i.rules = {range, list, exists, lower, higher};
    i.prime = [](Record& r) {
      auto& c = static_cast<CONTROLE&>(r);
      c.AANTAL = 1;
      c.SOORT = "A";
      c.GROEP = 1;
      c.HOOG = 1;
    };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Short AANTAL{this, "AANTAL"};
  Str<1> SOORT{this, "SOORT"};
  Long GROEP{this, "GROEP"};
  Long LAAG{this, "LAAG"};
  Long HOOG{this, "HOOG"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::OPT | key::AUTO};
};

// A key of 18 digits, a REAL under a range rule and beside it one without, a text that must
// name a GROEP (a LONG key), and a date and time.
struct METING : Table<METING> {
  static TableInfo info() {
    TableInfo i = table_info("METING", "MET", "Meting", "\\001\\MET001");
    ValidationRule range = rule("WAARDE", RuleKind::Range, "Waarde", "0 .. 100");
    range.low = Decimal(0);
    range.high = Decimal(100);
    ValidationRule exists = rule("GROEPCODE", RuleKind::MustExist, "Groepcode", "Groep");
    exists.table = "GROEP";
    exists.key = "NummerKey";
    i.rules = {range, exists};
    i.prime = [](Record& r) { static_cast<METING&>(r).GROEPCODE = "1"; };
    return i;
  }
  Dec<18, 0> NUMMER{this, "NUMMER"};
  Real WAARDE{this, "WAARDE"};
  Real GEWICHT{this, "GEWICHT"};
  Str<30> GROEPCODE{this, "GROEPCODE"};
  Str<20> TEKST{this, "TEKST"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::OPT};
};

struct HOOFD : Table<HOOFD> {
  static TableInfo info() {
    TableInfo i = table_info("HOOFD", "HFD", "Hoofd", "\\001\\HFD001");
    using M = RelationMode;
    i.relations = {
        relation("REGEL", "HoofdKey", {{"NUMMER", "HOOFD"}}, M::Cascade, M::Cascade),
        relation("NOTITIE", "HoofdKey", {{"NUMMER", "HOOFD"}}, M::Clear, M::Clear),
        relation("BLOKKADE", "HoofdKey", {{"NUMMER", "HOOFD"}}, M::Restrict, M::Restrict),
        relation("LOGBOEK", "HoofdKey", {{"NUMMER", "HOOFD"}}, M::None, M::None),
    };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<20> NAAM{this, "NAAM"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::OPT | key::AUTO};
};

struct REGEL : Table<REGEL> {
  static TableInfo info() {
    TableInfo i = table_info("REGEL", "RGL", "Regel", "\\001\\RGL001");
    i.noun = "regel";
    i.plural = "regels";
    i.relations = {relation("SUBREGEL", "RegelKey", {{"HOOFD", "HOOFD"}, {"VOLGNR", "REGEL"}},
                            RelationMode::Cascade, RelationMode::Cascade)};
    i.parents = {"HOOFD"};
    return i;
  }
  Long HOOFD{this, "HOOFD"};
  Long VOLGNR{this, "VOLGNR"};
  Str<20> TEKST{this, "TEKST"};
  Key HoofdKey{this, "HoofdKey", {HOOFD, VOLGNR}, key::PRIMARY | key::OPT | key::AUTO};
};

struct SUBREGEL : Table<SUBREGEL> {
  static TableInfo info() {
    TableInfo i = table_info("SUBREGEL", "SRG", "SubRegel", "\\001\\SRG001");
    i.relations = {relation("SLOT", "SubregelKey",
                            {{"HOOFD", "HOOFD"}, {"REGEL", "REGEL"}, {"NR", "NR"}},
                            RelationMode::Cascade, RelationMode::Restrict)};
    i.parents = {"REGEL"};
    return i;
  }
  Long HOOFD{this, "HOOFD"};
  Long REGEL{this, "REGEL"};
  Long NR{this, "NR"};
  Key RegelKey{this, "RegelKey", {HOOFD, REGEL, NR}, key::PRIMARY | key::OPT | key::AUTO};
};

struct SLOT : Table<SLOT> {
  static TableInfo info() {
    TableInfo i = table_info("SLOT", "SLT", "Slot", "\\001\\SLT001");
    i.parents = {"SUBREGEL"};
    return i;
  }
  Long HOOFD{this, "HOOFD"};
  Long REGEL{this, "REGEL"};
  Long NR{this, "NR"};
  Key SubregelKey{this, "SubregelKey", {HOOFD, REGEL, NR}, key::DUP | key::OPT};
};

struct NOTITIE : Table<NOTITIE> {
  static TableInfo info() {
    TableInfo i = table_info("NOTITIE", "NTT", "Notitie", "\\001\\NTT001");
    i.parents = {"HOOFD"};
    return i;
  }
  Long HOOFD{this, "HOOFD"};
  Long NR{this, "NR"};
  Str<20> TEKST{this, "TEKST"};
  Key HoofdKey{this, "HoofdKey", {HOOFD, NR}, 0};
};

struct BLOKKADE : Table<BLOKKADE> {
  static TableInfo info() {
    TableInfo i = table_info("BLOKKADE", "BLK", "Blokkade", "\\001\\BLK001");
    i.parents = {"HOOFD"};
    return i;
  }
  Long HOOFD{this, "HOOFD"};
  Str<20> REDEN{this, "REDEN"};
  Key HoofdKey{this, "HoofdKey", {HOOFD}, key::DUP | key::OPT};
};

struct LOGBOEK : Table<LOGBOEK> {
  static TableInfo info() {
    TableInfo i = table_info("LOGBOEK", "LOG", "Logboek", "\\001\\LOG001");
    i.parents = {"HOOFD"};
    return i;
  }
  Long HOOFD{this, "HOOFD"};
  Str<40> TEKST{this, "TEKST"};
  Key HoofdKey{this, "HoofdKey", {HOOFD}, key::DUP | key::OPT};
};

// A category table and an alias of it that opens the same file under another prefix.
struct CATEG : Table<CATEG> {
  static TableInfo info() {
    TableInfo i = table_info("CATEG", "CAT", "Categ", "");
    i.file_name = [] { return category_file().get(); };
    return i;
  }
  Str<10> CODE{this, "CODE"};
  Str<30> NAAM{this, "NAAM"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY | key::NOCASE | key::OPT};
};

struct SUBCAT : Table<SUBCAT> {
  static TableInfo info() {
    TableInfo i = table_info("SUBCAT", "SC1", "SubCat", "");
    i.alias_of = "CATEG";
    i.file_name = [] { return category_file().get(); };
    return i;
  }
  Str<10> CODE{this, "CODE"};
  Str<30> NAAM{this, "NAAM"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY | key::NOCASE | key::OPT};
};

// One thread's buffers and managers of every test table, as the dictionary gives each thread.
struct Tables {
  KLANT KLA;
  ADRES ADR;
  GROEP GRP;
  CONTROLE CTL;
  METING MET;
  HOOFD HFD;
  REGEL RGL;
  SUBREGEL SRG;
  SLOT SLT;
  NOTITIE NTT;
  BLOKKADE BLK;
  LOGBOEK LOG;
  CATEG CAT;
  SUBCAT SC1;

  FileManager klant{KLA}, adres{ADR}, groep{GRP}, controle{CTL}, meting{MET}, hoofd{HFD},
      regel{RGL}, subregel{SRG}, slot{SLT}, notitie{NTT}, blokkade{BLK}, logboek{LOG}, categ{CAT},
      subcat{SC1};
  RelationManager relate_hoofd{hoofd}, relate_regel{regel}, relate_subregel{subregel},
      relate_slot{slot}, relate_notitie{notitie}, relate_blokkade{blokkade},
      relate_logboek{logboek};

  std::vector<FileManager*> all() {
    return {&klant, &adres, &groep, &controle, &meting, &hoofd, &regel, &subregel,
            &slot, &notitie, &blokkade, &logboek, &categ, &subcat};
  }
  void open_all() {
    for (FileManager* f : all()) ASSERT_EQ(f->open(), Severity::Benign) << f->label();
  }
};

// HOOFD 1 and 2 in empty tables, each with two REGEL records of two SUBREGEL records each, two
// NOTITIE records and one LOGBOEK record: a family for the relation rules to work on.
inline void add_two_families(Tables& t) {
  for (int h : {1, 2}) {
    t.hoofd.prime_record();
    t.HFD.NAAM = "hoofd " + std::to_string(h);
    ASSERT_EQ(t.hoofd.insert(), Severity::Benign);
    ASSERT_EQ(t.HFD.NUMMER, h);
    for (int r = 1; r <= 2; ++r) {
      t.regel.prime_record();
      t.RGL.HOOFD = h;
      ASSERT_EQ(t.regel.insert(), Severity::Benign);
      for (int s = 1; s <= 2; ++s) {
        t.subregel.prime_record();
        t.SRG.HOOFD = h;
        t.SRG.REGEL = r;
        ASSERT_EQ(t.subregel.insert(), Severity::Benign);
      }
    }
    for (int n = 1; n <= 2; ++n) {
      t.NTT.HOOFD = h;
      t.NTT.NR = n;
      ASSERT_EQ(t.notitie.insert(), Severity::Benign);
    }
    t.LOG.HOOFD = h;
    ASSERT_EQ(t.logboek.insert(), Severity::Benign);
  }
}

inline void register_tables() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TableDef* d : {&KLANT::definition(), &ADRES::definition(), &GROEP::definition(),
                              &CONTROLE::definition(), &METING::definition(), &HOOFD::definition(),
                              &REGEL::definition(), &SUBREGEL::definition(), &SLOT::definition(),
                              &NOTITIE::definition(), &BLOKKADE::definition(), &LOGBOEK::definition(),
                              &CATEG::definition(), &SUBCAT::definition()})
      Dictionary::instance().add(*d);
  });
}

// Number of records in a table, read through a fresh connection of the calling thread.
inline std::int64_t count(FileManager& f) {
  std::int64_t n = -1;
  if (f.table_store()) f.table_store()->count(n);
  return n;
}

// Every record of a table in row order, each as its field values joined by '|'. The manager's
// buffer and place are left as they were.
inline std::vector<std::string> rows(FileManager& f) {
  FileManager::State state = f.save_state();
  std::vector<std::string> out;
  f.set(nullptr);
  while (f.try_next() == data::Status::Ok) {
    std::string line;
    for (const FieldBase* field : f.buffer().fields()) line += field->to_display() + "|";
    out.push_back(line);
  }
  f.restore_state(state);
  return out;
}

// Records whose first field (the link to HOOFD in the relation tables) holds `value`.
inline int linked(FileManager& f, std::int64_t value) {
  std::string start = std::to_string(value) + "|";
  int n = 0;
  for (const std::string& r : rows(f)) n += r.starts_with(start);
  return n;
}

// A driver under test: a fresh store in a given empty folder.
struct DriverCase {
  std::string name;
  std::function<std::shared_ptr<data::Store>(const std::filesystem::path&)> make;
};
inline void PrintTo(const DriverCase& d, std::ostream* os) { *os << d.name; }
inline std::string driver_name(const ::testing::TestParamInfo<DriverCase>& info) {
  return info.param.name;
}

inline std::vector<DriverCase> drivers() {
  return {{"sqlite", [](const std::filesystem::path& folder) -> std::shared_ptr<data::Store> {
             return std::make_shared<data::SqliteStore>(folder);
           }},
          {"postgres", [](const std::filesystem::path&) -> std::shared_ptr<data::Store> {
             return data::pg_test::make_store();
           }}};
}

// Every test: a fresh folder and store of the driver, messages recorded, questions answered
// from a script.
class StoreTest : public ::testing::TestWithParam<DriverCase> {
protected:
  void SetUp() override {
    register_tables();
    folder_ = ovtest::make_temp_folder("ovrim-data");
    store_ = GetParam().make(folder_);
    if (!store_) return;  // no server for this driver: skipped (or failed in CI)
    data::set_store(Storage::Server, store_);
    data::set_store(Storage::Local, store_);
    messages_ = std::make_shared<RecordingMessageService>();
    previous_messages_ = set_message_service(messages_);
    category_file().set("CAT001");
  }
  void TearDown() override {
    set_message_service(previous_messages_);
    data::set_store(Storage::Server, nullptr);
    data::set_store(Storage::Local, nullptr);
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Titles and texts of the messages shown so far, "title: text".
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const Message& m : messages_->shown()) out.push_back(m.title + ": " + m.text);
    return out;
  }
  void answer(MessageAnswer a) { messages_->script(a); }

  std::filesystem::path folder_;
  std::shared_ptr<data::Store> store_;
  std::shared_ptr<RecordingMessageService> messages_;
  std::shared_ptr<MessageService> previous_messages_;
};

}  // namespace rt::fixture
