#pragma once
// Another workstation in the middle of a transaction over the lines: a thread of its own opens
// one over REGEL and holds it until release() (or the object going), so that a posting of this
// thread meets a table that is busy.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "runtime/data/transaction.h"
#include "tests/program.h"

namespace ovtrade::stock::testing {

class HeldLines {
public:
  HeldLines()
      : other_([this] {
          ovbase::init_thread_managers(ovtest::program_errors());
          {
            rt::Transaction tx({Access::REGEL}, std::chrono::seconds(5));
            EXPECT_EQ(tx.status(), rt::data::Status::Ok);
            holding_.set_value();
            done_.get_future().wait();
            EXPECT_EQ(tx.commit(), rt::data::Status::Ok);
          }
          ovbase::kill_thread_managers();
        }) {
    holding_.get_future().wait();
  }
  ~HeldLines() { release(); }
  HeldLines(const HeldLines&) = delete;
  HeldLines& operator=(const HeldLines&) = delete;

  // The other workstation commits and goes.
  void release() {
    if (!other_.joinable()) return;
    done_.set_value();
    other_.join();
  }

private:
  std::promise<void> holding_, done_;
  std::thread other_;
};

}  // namespace ovtrade::stock::testing
