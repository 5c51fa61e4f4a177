// What opening an administration costs in reads of its settings: the settings load (OPENADMIN)
// with every key of the catalogue stored, on the embedded store and, when OVRIM_TEST_PG names
// a server, on PostgreSQL; against reading the same keys one GETBASISVAR each. Prints the reads
// of BASISVAR sent to the store and the time per load; aim: one read, under 50 ms on loopback.
// Also the time the administration preferences window takes to open on those settings (headless:
// the window model built, its settings read and shown, without drawing).
// OVRIM_BENCH_SMALL=1 (tests/bench_size.h) loads twice and opens the window once. Run by hand on
// a quiet machine:
//
//   cmake --build build --target bench_settings_load
//   build/ovadmin/bench/bench_settings_load
//   OVRIM_TEST_PG="host=127.0.0.1 ..." build/ovadmin/bench/bench_settings_load

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/data_server.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/pg_driver.h"
#include "runtime/data/stores.h"
#include "runtime/ui/driver.h"
#include "tests/bench_size.h"

void OPENADMIN();

namespace ovadmin::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int16_t admin = 2;
const int rounds = ovtest::bench_size(20, 2);

std::string stored_value(const Ovlogic::BasisSetting& s) {
  // The debtors the preferences window checks when it opens: none, as there are no relations.
  if (s.key == "Eenmaligedebiteur" || s.key == "ProductieDebiteur") return "0";
  if (!s.type.choices.empty()) return s.type.choices.back().letter;
  if (s.type.type == Ovlogic::BasisType::String) return rt::fit_string(s.key + "-waarde-van-de-instelling", s.type.width);
  return s.type.is_switch ? "1" : "7";
}

class LoadBenchmark : public SessionTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (GetParam()) {
      if (!use_data_server()) GTEST_SKIP() << "no PostgreSQL server (OVRIM_TEST_PG)";
      add_user("JAN", "Jan Jansen");
    }
    add_administration(admin, "Tweede");
    add_fiscal_year(admin, static_cast<std::int16_t>(rt::year_of(rt::today())));
    sign_on("JAN");
  }
};

TEST_P(LoadBenchmark, OpeningAnAdministrationWithEverySettingStored) {
  int keys = 0, loaded = 0;
  for (const Ovlogic::BasisSetting& s : Ovlogic::basis_settings()) {
    ASSERT_EQ(Ovlogic::PUTBASISVAR(admin, s.key, stored_value(s)), 0) << s.key;
    ++keys;
    if (s.load_step) ++loaded;
  }
  ASSERT_EQ(INITADMIN(admin, ""), 0);  // the administration's files and globals, and a first load
  wait_for_administration_settings();

  // The load on this thread, as its own thread runs it.
  std::uint64_t reads = ovlogic::basisvar_reads();
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) OPENADMIN();
  const double load_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
  const double load_reads = static_cast<double>(ovlogic::basisvar_reads() - reads) / rounds;

  // The same settings one key at a time.
  reads = ovlogic::basisvar_reads();
  start = Clock::now();
  for (int i = 0; i < rounds; ++i)
    for (const Ovlogic::BasisSetting& s : Ovlogic::basis_settings())
      if (s.load_step) Ovlogic::GETBASISVAR(admin, s.key, "");
  const double keyed_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
  const double keyed_reads = static_cast<double>(ovlogic::basisvar_reads() - reads) / rounds;

  std::printf("%-10s %d settings stored, %d loaded into globals\n", GetParam() ? "postgres" : "sqlite", keys,
              loaded);
  std::printf("  settings load:   %7.2f ms, %5.0f reads of BASISVAR sent (the whole load)\n", load_ms,
              load_reads);
  std::printf("  key by key:      %7.2f ms, %5.0f reads of BASISVAR sent\n", keyed_ms, keyed_reads);
  std::printf("  ratio key by key / load: %.1f\n", keyed_ms / load_ms);

  // The administration preferences window on the same settings, from its start until it shows.
  const int window_rounds = ovtest::bench_size(5, 1);
  rt::ui::testing::Driver driver;
  reads = ovlogic::basisvar_reads();
  double window_ms = 0;
  for (int i = 0; i < window_rounds; ++i) {
    start = Clock::now();
    auto run = driver.start("UPDATEVOORKEURENADMINISTRATIE", [] {
      UPDATEVOORKEURENADMINISTRATIE();
      return 0;
    });
    rt::ui::testing::Screen window = run.screen();
    window_ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ASSERT_EQ(window.caption(), "Administratie voorkeuren") << window.message().text;
    window.press("?Annuleren");
    run.result();
  }
  std::printf("  preferences window opens: %7.2f ms, %5.1f reads of BASISVAR sent\n", window_ms / window_rounds,
              static_cast<double>(ovlogic::basisvar_reads() - reads) / window_rounds);
}

INSTANTIATE_TEST_SUITE_P(Stores, LoadBenchmark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "DataServer" : "Embedded";
                         });

}  // namespace
}  // namespace ovadmin::testing
