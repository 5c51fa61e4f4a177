#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

#include "ovlogic/reservations.h"
#include "ovlogic/table_access.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/data/transaction.h"

namespace ovlogic::testing {
namespace {

using Ovlogic::UPDATEIPHOLD;

constexpr std::uint8_t reserve = 1;
constexpr std::uint8_t release = 3;
const std::string refusal =
    "Geen toegang: Dit document wordt bewerkt door een andere gebruiker of proces.";

// What another window (or workstation) does: runs on a thread, so on a connection of its own.
std::uint8_t on_other_thread(const std::function<std::uint8_t()>& work) {
  std::uint8_t result = 99;
  std::thread([&] { result = work(); }).join();
  return result;
}

// A thread that reserves a document and keeps it until told to end, as an open form does.
class Holder {
public:
  Holder(const char* kind, std::int32_t number) {
    thread_ = std::thread([this, kind, number] {
      reserved_.set_value(UPDATEIPHOLD(kind, number, reserve));
      end_.get_future().wait();
    });
    result_ = reserved_.get_future().get();
  }
  ~Holder() { end(); }
  // Ends the thread without releasing: its connection goes, as a crashed workstation's does.
  void end() {
    if (!thread_.joinable()) return;
    end_.set_value();
    thread_.join();
  }
  std::uint8_t result() const { return result_; }

private:
  std::promise<std::uint8_t> reserved_;
  std::promise<void> end_;
  std::thread thread_;
  std::uint8_t result_ = 99;
};

using Reservations = OvlogicTest;

TEST_F(Reservations, RefusedWhileHeldElsewhereAndTakenOverOnceTheHolderIsGone) {
  Holder holder("VKO", 5);
  ASSERT_EQ(holder.result(), 0);

  EXPECT_EQ(UPDATEIPHOLD("VKO", 5, reserve), 1);
  EXPECT_EQ(shown(), std::vector<std::string>{refusal});
  EXPECT_EQ(UPDATEIPHOLD("VKO", 6, reserve), 0);  // another order is free
  EXPECT_EQ(UPDATEIPHOLD("VKF", 5, reserve), 0);  // and so is the invoice of that number

  holder.end();  // its row stays in the register, but nobody holds it any more
  EXPECT_EQ(count(iphold_file()), 3);
  EXPECT_EQ(UPDATEIPHOLD("VKO", 5, reserve), 0);
  EXPECT_EQ(count(iphold_file()), 3);
  EXPECT_EQ(on_other_thread([] { return UPDATEIPHOLD("VKO", 5, reserve); }), 1);

  for (std::int32_t n : {5, 6}) EXPECT_EQ(UPDATEIPHOLD("VKO", n, release), 0);
  EXPECT_EQ(UPDATEIPHOLD("VKF", 5, release), 0);
  EXPECT_EQ(count(iphold_file()), 0);
}

TEST_F(Reservations, ReleaseByAnyoneButTheHolderChangesNothing) {
  Holder holder("REP", 7);
  ASSERT_EQ(holder.result(), 0);

  // As a process does that releases also after a refused reservation.
  EXPECT_EQ(UPDATEIPHOLD("REP", 7, reserve), 1);
  EXPECT_EQ(UPDATEIPHOLD("REP", 7, release), 0);
  EXPECT_EQ(UPDATEIPHOLD("REP", 8, release), 0);  // never reserved by anyone
  EXPECT_EQ(count(iphold_file()), 1);
  EXPECT_EQ(UPDATEIPHOLD("REP", 7, reserve), 1);
}

TEST_F(Reservations, TheHoldingThreadMayReserveAgainAndReleasesAsOften) {
  ASSERT_EQ(UPDATEIPHOLD("VKF", 9, reserve), 0);
  ASSERT_EQ(UPDATEIPHOLD("vkf", 9, reserve), 0);  // finalising from the invoice's own form
  EXPECT_EQ(UPDATEIPHOLD("VKF", 9, release), 0);
  EXPECT_EQ(on_other_thread([] { return UPDATEIPHOLD("VKF", 9, reserve); }), 1);
  EXPECT_EQ(UPDATEIPHOLD("VKF", 9, release), 0);
  EXPECT_EQ(count(iphold_file()), 0);
  EXPECT_EQ(on_other_thread([] { return UPDATEIPHOLD("VKF", 9, reserve); }), 0);
}

TEST_F(Reservations, ShutDownGivesUpWhatThisProcessHoldsAndNothingElse) {
  ASSERT_EQ(UPDATEIPHOLD("DBJ", 1, reserve), 0);
  ASSERT_EQ(on_other_thread([] { return UPDATEIPHOLD("DBJ", 2, reserve); }), 0);  // thread ended
  Holder open_form("DBJ", 3);
  ASSERT_EQ(open_form.result(), 0);

  release_process_reservations();
  EXPECT_EQ(count(iphold_file()), 1);  // the one a live connection holds stays
  EXPECT_EQ(UPDATEIPHOLD("DBJ", 3, reserve), 1);
  for (std::int32_t n : {1, 2})
    EXPECT_EQ(on_other_thread([n] { return UPDATEIPHOLD("DBJ", n, reserve); }), 0);
}

// A release in the transaction that ends the work, on either store.
class ReservationsInTransactions : public OvlogicTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    OvlogicTest::SetUp();
    if (std::string(GetParam()) == "postgres" && !use_data_server()) GTEST_SKIP() << "no PostgreSQL test server";
  }
  // What another workstation's process finds: 0 reserved (and released again), 1 not.
  static std::uint8_t others_reserve(std::int32_t number) {
    return on_other_thread([number]() -> std::uint8_t {
      if (!reserve_quietly("VKF", number)) return 1;
      UPDATEIPHOLD("VKF", number, release);
      return 0;
    });
  }
};

TEST_P(ReservationsInTransactions, TheReleaseIsKeptByTheCommitAndUndoneByTheRollback) {
  rt::FileManager& file = iphold_file();
  ASSERT_EQ(file.open(), rt::Severity::Benign);
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    ASSERT_EQ(UPDATEIPHOLD("VKF", 11, reserve), 0);
    bool removed = false;
    {
      rt::Transaction tx({&file});
      ASSERT_EQ(tx.status(), rt::data::Status::Ok);
      removed = release_in_transaction("VKF", 11);
      ASSERT_TRUE(removed);
      // Until the transaction ends, the invoice is reserved for everyone else.
      EXPECT_EQ(others_reserve(11), 1);
      if (commit) {
        ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
      } else {
        tx.rollback();
      }
    }
    EXPECT_EQ(count(file), commit ? 0 : 1);
    if (!commit) {
      EXPECT_EQ(others_reserve(11), 1) << "the rollback brought the reservation back";
    }
    release_after_transaction("VKF", 11, commit);
    EXPECT_EQ(count(file), 0);
    // Nothing left held: another takes it at once, also on a row the store numbers as ours was.
    EXPECT_EQ(others_reserve(11), 0);
  }

  // Reserved twice on this thread (the invoice's own form, then its posting): the posting's
  // release leaves the form's reservation, in the transaction or after it.
  ASSERT_EQ(UPDATEIPHOLD("VKF", 12, reserve), 0);
  ASSERT_EQ(UPDATEIPHOLD("VKF", 12, reserve), 0);
  {
    rt::Transaction tx({&file});
    EXPECT_FALSE(release_in_transaction("VKF", 12));
    ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
  }
  EXPECT_EQ(UPDATEIPHOLD("VKF", 12, release), 0);
  EXPECT_EQ(others_reserve(12), 1);
  EXPECT_EQ(UPDATEIPHOLD("VKF", 12, release), 0);
  EXPECT_EQ(others_reserve(12), 0);
  EXPECT_TRUE(shown().empty());
  file.close();
}

TEST_P(ReservationsInTransactions, AReservationTakenInATransactionStandsFromItsCommitOnly) {
  rt::FileManager& file = iphold_file();
  ASSERT_EQ(file.open(), rt::Severity::Benign);
  // 21 has a row whose holder has gone; 22 none; 23 is held by another.
  ASSERT_EQ(on_other_thread([] { return UPDATEIPHOLD("VKF", 21, reserve); }), 0);
  Holder holder("VKF", 23);
  ASSERT_EQ(holder.result(), 0);
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    {
      rt::Transaction tx({&file});
      ASSERT_EQ(tx.status(), rt::data::Status::Ok);
      EXPECT_TRUE(reserve_in_transaction("VKF", 21));
      EXPECT_TRUE(reserve_in_transaction("VKF", 22));
      EXPECT_FALSE(reserve_in_transaction("VKF", 23));
      EXPECT_FALSE(reserve_in_transaction("VKF", 22)) << "this thread has it already";
      if (commit) {
        ASSERT_EQ(tx.commit(), rt::data::Status::Ok);
      } else {
        tx.rollback();
      }
    }
    for (const std::int32_t n : {21, 22}) reserve_after_transaction("VKF", n, commit);
    EXPECT_EQ(count(file), commit ? 3 : 2);
    // Kept: refused to others until released as any reservation; rolled back: nothing held.
    for (const std::int32_t n : {21, 22}) EXPECT_EQ(others_reserve(n), commit ? 1 : 0) << n;
  }
  for (const std::int32_t n : {21, 22}) EXPECT_EQ(UPDATEIPHOLD("VKF", n, release), 0);
  for (const std::int32_t n : {21, 22}) EXPECT_EQ(others_reserve(n), 0) << n;
  EXPECT_EQ(others_reserve(23), 1);
  EXPECT_TRUE(shown().empty());
  file.close();
}

INSTANTIATE_TEST_SUITE_P(Stores, ReservationsInTransactions, ::testing::Values("embedded", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace ovlogic::testing
