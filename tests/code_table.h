#pragma once
// A small code table with the browse and form procedures every code table of the program
// has, declared here the way the libraries declare theirs, and a fixture that gives each test
// a fresh embedded store, a settings store and the headless driver.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "runtime/core/settings_store.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/browse_manager.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/form_manager.h"

namespace rt::ui::fixture {

struct CODETABEL : Table<CODETABEL> {
  static TableInfo info() {
    TableInfo i;
    i.label = "CODETABEL";
    i.prefix = "TST";
    i.display_name = "Codetabel";
    i.file_name = [] { return std::string("\\001\\TST001"); };
    ValidationRule range;
    range.field = "GETAL";
    range.kind = RuleKind::Range;
    range.low = Decimal(0);
    range.high = Decimal(999);
    range.field_text = "Getal";
    range.message = "0 .. 999";
    i.rules = {range};
    return i;
  }
  Str<6> CODE{this, "CODE"};
  Str<30> NAAM{this, "NAAM"};
  Short GETAL{this, "GETAL"};
  Byte VERVALLEN{this, "VERVALLEN"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY | key::NOCASE};
  Key NaamKey{this, "NaamKey", {NAAM, CODE}, key::DUP | key::NOCASE};
};

// One thread's record buffer and managers of the table, as the dictionary gives each thread.
struct Tables {
  CODETABEL TST;
  FileManager access{TST};
  RelationManager relate{access};
};

// Rows read from the store, counted, so that a test can see what a list fetched; and the
// rows read again by position and the writes compared with a record as read, so that it can
// see how a change was checked against other users' changes.
class CountingStore final : public data::Store {
public:
  struct Counts {
    std::atomic<std::int64_t> rows_read{0};
    std::atomic<std::int64_t> rows_reread{0};
    std::atomic<std::int64_t> compared_writes{0};
  };

  explicit CountingStore(std::shared_ptr<data::Store> inner);
  ~CountingStore() override;
  std::string_view driver_name() const override { return inner_->driver_name(); }
  data::Connection& connection() override;
  std::int64_t rows_read() const { return counts_.rows_read; }
  std::int64_t rows_reread() const { return counts_.rows_reread; }
  std::int64_t compared_writes() const { return counts_.compared_writes; }
  void reset() {
    counts_.rows_read = 0;
    counts_.rows_reread = 0;
    counts_.compared_writes = 0;
  }

private:
  class Table;
  class Connection;
  std::shared_ptr<data::Store> inner_;
  Counts counts_;
  std::mutex mutex_;
  std::unordered_map<data::Connection*, std::unique_ptr<Connection>> connections_;
};

// What the browse procedure did besides its response, for the test to check afterwards.
struct BrowseOutcome {
  Response response = Response::None;
  std::string code;  // the table's buffer after the window: the selected row in a lookup
  int prints = 0;
};

// The code table's browse: maintenance (Request::None), lookup (Select) or view-only (View).
// With `insert_refused`, the user's rights do not allow adding from the lookup.
BrowseOutcome BrowseCode(Tables& t, Request request, SettingsStore* store, bool insert_refused = false);
// The code table's form.
Response UpdateCode(Tables& t, Request request, SettingsStore* store);

class CodeTableTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Adds rows on the test's own thread: code, name, number, expired.
  void seed(std::initializer_list<std::tuple<const char*, const char*, int, int>> rows);
  // The stored rows as "code|name|number|expired", in code order.
  std::vector<std::string> stored();

  // Starts the browse on a thread of its own.
  testing::Run<BrowseOutcome> browse(Request request = Request::None, bool insert_refused = false);

  std::filesystem::path folder_;
  std::shared_ptr<CountingStore> store_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<testing::Driver> driver_;
};

}  // namespace rt::ui::fixture
