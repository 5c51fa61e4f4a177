#pragma once
// The libraries the program starts beside the session layer's chain (which the test programs'
// environment starts), started once for the whole test program as run_program starts them:
// the master data with the relation windows, the customer relationship windows, the journals
// and ledger, and the workshop.

#include "ovcontact/ovcontact.h"
#include "ovledger/ovledger.h"
#include "ovmaster/ovmaster.h"
#include "ovrepair/ovrepair.h"
#include "ovtrade/ovtrade.h"
#include "tests/program.h"

namespace ovrim::testing {

inline void start_program_libraries() {
  static const bool started = [] {
    Ovtrade::load();
    Ovmaster::load();
    Ovmaster::INIT(&ovtest::program_errors(), &ovtest::program_settings());
    Ovcontact::load();
    Ovcontact::INIT(&ovtest::program_errors(), &ovtest::program_settings());
    Ovledger::load();
    Ovledger::INIT(&ovtest::program_errors(), &ovtest::program_settings());
    Ovrepair::load();
    Ovrepair::INIT(&ovtest::program_errors(), &ovtest::program_settings());
    return true;
  }();
  (void)started;
}

}  // namespace ovrim::testing
