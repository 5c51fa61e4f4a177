// Work tables: a table of a declared layout on the thread's own connection, which no other
// connection sees and which goes when the run ends, is cancelled or fails.

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/tests/fixture_tables.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

namespace rt::fixture {
namespace {

using data::Status;

class WorkTableTest : public StoreTest {
protected:
  bool exists(const std::string& name) { return store_->connection().temporary_exists(name); }
  // Whether a connection of another thread finds the table under the name (as another
  // workstation would: its own connection to the same store).
  bool seen_elsewhere(const std::string& name) {
    return std::async(std::launch::async, [&] {
             Tables other;
             // With a work table of its own the connection asks its session, which a server
             // connection given back by another thread could be.
             WorkTable own(other.klant);
             std::int64_t rows = -1;
             if (own.status() == Status::Ok) other.klant.table_store()->count(rows);
             return store_->connection().temporary_exists(name) || rows != 0;
           }).get();
  }
};

TEST_P(WorkTableTest, KeepsRowsForTheRunUnseenByOthersAndGoesAtTheEnd) {
  Tables t;
  ASSERT_EQ(t.klant.open(), Severity::Benign);
  t.KLA.clear();
  t.KLA.NUMMER = 1;
  t.KLA.NAAM = "blijvend";
  ASSERT_EQ(t.klant.try_insert(), Status::Ok);
  t.klant.close();

  std::string name;
  {
    WorkTable work(t.klant);
    ASSERT_EQ(work.status(), Status::Ok) << store_->connection().last_error();
    name = work.name();
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(exists(name));
    // Empty, with the layout's keys: numbering, key order and a view over it.
    for (const char* naam : {"Zwart", "appel", "Beuk"}) {
      t.klant.prime_record();
      t.KLA.NAAM = naam;
      ASSERT_EQ(t.klant.try_insert(), Status::Ok);
    }
    EXPECT_EQ(t.KLA.NUMMER, 3);
    // A second open (the report over the run's table) shares it.
    ASSERT_EQ(t.klant.open(), Severity::Benign);
    View view(t.klant);
    view.order(&t.klant.def().keys[static_cast<std::size_t>(t.KLA.NaamKey.index())]);
    ASSERT_EQ(view.first(10), Status::Ok);
    ASSERT_EQ(view.size(), 3);
    EXPECT_EQ(rt::rtrim(static_cast<const KLANT&>(view.row(0)).NAAM.str()), "appel");
    t.klant.close();
    // Writes in a transaction that rolls back are gone; the table stays.
    {
      Transaction tx({&t.klant});
      ASSERT_EQ(tx.status(), Status::Ok);
      t.klant.prime_record();
      t.KLA.NAAM = "teruggedraaid";
      ASSERT_EQ(t.klant.try_insert(), Status::Ok);
    }
    std::int64_t rows = 0;
    ASSERT_EQ(t.klant.table_store()->count(rows), Status::Ok);
    EXPECT_EQ(rows, 3);
    EXPECT_FALSE(seen_elsewhere(name));
  }
  EXPECT_FALSE(t.klant.opened());
  EXPECT_FALSE(exists(name));
  // The real table was never touched.
  ASSERT_EQ(t.klant.open(), Severity::Benign);
  std::int64_t rows = 0;
  ASSERT_EQ(t.klant.table_store()->count(rows), Status::Ok);
  EXPECT_EQ(rows, 1);
  t.klant.close();
}

TEST_P(WorkTableTest, GoesWhenTheRunFailsOrIsCancelledInsideATransaction) {
  Tables t;
  std::string name;
  // A run that throws halfway, inside its transaction: the guard removes the table once the
  // transaction has rolled back.
  EXPECT_THROW(
      {
        WorkTable work(t.klant);
        ASSERT_EQ(work.status(), Status::Ok);
        name = work.name();
        Transaction tx({&t.klant});
        ASSERT_EQ(tx.status(), Status::Ok);
        t.klant.prime_record();
        ASSERT_EQ(t.klant.try_insert(), Status::Ok);
        throw std::runtime_error("injected");
      },
      std::runtime_error);
  EXPECT_FALSE(exists(name));
  EXPECT_FALSE(t.klant.opened());

  // Removed inside a transaction that then rolls back: gone all the same.
  {
    auto work = std::make_optional<WorkTable>(t.klant);
    ASSERT_EQ(work->status(), Status::Ok);
    name = work->name();
    Transaction tx({&t.klant});
    ASSERT_EQ(tx.status(), Status::Ok);
    work.reset();
    EXPECT_FALSE(exists(name));
  }
  EXPECT_FALSE(exists(name));

  // A work table cannot take the place of the file opened as it is.
  ASSERT_EQ(t.klant.open(), Severity::Benign);
  EXPECT_NE(t.klant.try_open_temporary(), Status::Ok);
  t.klant.close();
}

TEST_P(WorkTableTest, GoesWithTheThreadThatMadeIt) {
  std::string name;
  std::async(std::launch::async, [&] {
    Tables t;
    ASSERT_EQ(t.klant.try_open_temporary(), Status::Ok);
    name = t.klant.temporary_name();
    // The thread ends with the table still open.
  }).get();
  ASSERT_FALSE(name.empty());
  EXPECT_FALSE(seen_elsewhere(name));
  EXPECT_FALSE(exists(name));
}

INSTANTIATE_TEST_SUITE_P(Drivers, WorkTableTest, ::testing::ValuesIn(drivers()), driver_name);

}  // namespace
}  // namespace rt::fixture
