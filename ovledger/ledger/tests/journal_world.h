#pragma once
// The journal windows' tests: the ledger library started over the finance world, on the
// embedded store or the PostgreSQL test server, with the booking date in March 2026; rows
// stored on the test's thread, entries booked through the ledger core and their lines read
// back, and the entry form opened on an entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovledger/ledger/entry_form.h"
#include "ovledger/ovledger.h"
#include "ovlogic/ledger.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"

namespace ovledger::testing {

// A value as a screen shows it, without the blanks around it.
inline std::string trimmed(const std::string& s) { return rt::stripped(s); }

class JournalWorld : public ovcodes::testing::FinanceTest {
protected:
  // The world's start in SetUp: false where the test wants the data server and there is none
  // (the test is then skipped).
  bool start_ledger(bool on_server) {
    FinanceTest::SetUp();
    if (on_server && !use_data_server()) return false;
    started_ = true;
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 10);
    return true;
  }
  void TearDown() override {
    if (started_) {
      Ovledger::KILL();
      Ovledger::unload();
    }
    FinanceTest::TearDown();
  }

  // Stores one row, past the rules: `fill` sets the cleared buffer.
  template <class Fill>
  static void put(rt::FileManager* file, Fill fill) {
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->buffer().clear();
    fill();
    EXPECT_EQ(file->try_insert_unchecked(), rt::data::Status::Ok);
    file->close();
  }

  // An entry of 2026 booked through the core on 10 March (period 3), its header further set by
  // `header`, with lines of these accounts and amounts; its id (0 where the core refused it).
  static std::int32_t book_entry(const std::function<void()>& header,
                                 const std::vector<std::pair<std::int32_t, int>>& lines = {}) {
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) EXPECT_EQ(f->open(), rt::Severity::Benign);
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DATUM = rt::make_date(2026, 3, 10);
    DBJ.PERIODE = 3;
    header();
    const ovlogic::Outcome<std::int32_t> id = ovlogic::create_entry();
    EXPECT_TRUE(id) << id.message;
    if (id) {
      for (const auto& [account, amount] : lines)
        EXPECT_TRUE(ovlogic::save_entry_line(*id, {.account = account, .amount = rt::Decimal(amount)}, {}));
    }
    for (rt::FileManager* f : {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}) f->close();
    return id ? *id : 0;
  }

  // The stored lines of entry `id`, line 0 included, each as `line` tells it from the buffer.
  static std::vector<std::string> entry_lines(std::int32_t id, const std::function<std::string()>& line) {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
    EXPECT_EQ(f.open(), rt::Severity::Benign);
    GBJ.clear();
    GBJ.ID = id;
    f.set_from(GBJ.IDkey);
    while (f.try_next() == rt::data::Status::Ok && GBJ.ID.value() == id) out.push_back(line());
    f.close();
    return out;
  }
  // A line as "regel:rekening:bedrag".
  static std::string line_account_amount() {
    return GBJ.REGEL.value().normalized().to_string() + ":" + std::to_string(GBJ.REKENING.value()) + ":" +
           GBJ.BEDRAG.value().normalized().to_string();
  }

  // The entry form on entry `id`, called with `request` (2: change).
  rt::ui::testing::Run<int> open_entry(std::int32_t id, int request) {
    return run("UpdateDagboekJournaal", [] { UpdateDagboekJournaal(0, 0, 0); }, request, [id] {
      Relate::DAGBOEKJOURNAAL->open();
      DBJ.clear();
      DBJ.ID = id;
      Access::DAGBOEKJOURNAAL->fetch(DBJ.IDkey);
    });
  }

  bool started_ = false;
};

}  // namespace ovledger::testing
