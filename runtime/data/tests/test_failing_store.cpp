// The failing store passes everything else through unchanged: with no write chosen to fail,
// a driver behind it still does all a driver must.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "runtime/data/sqlite_driver.h"
#include "runtime/data/tests/driver_conformance.h"
#include "runtime/data/tests/failing_store.h"

namespace rt::data::conformance {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<Store> failing(std::shared_ptr<Store> real) {
  return std::make_unique<testing::FailingStore>(std::move(real));
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    FailingSqlite, DriverConformance,
    ::testing::Values(StoreFactory{"sqlite_passed_through",
                                   [] { return failing(std::make_shared<SqliteStore>(fresh_store_folder())); },
                                   [](Store& first) {
                                     auto& real = dynamic_cast<SqliteStore&>(
                                         dynamic_cast<testing::FailingStore&>(first).real());
                                     return failing(std::make_shared<SqliteStore>(real.folder()));
                                   }}),
    store_factory_name);

}  // namespace rt::data::conformance
