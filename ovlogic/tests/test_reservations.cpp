#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

#include "ovlogic/reservations.h"
#include "ovlogic/table_access.h"
#include "ovlogic/tests/ovlogic_fixture.h"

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

}  // namespace
}  // namespace ovlogic::testing
