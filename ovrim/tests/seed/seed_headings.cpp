// Test tool of the end-to-end suite: readies an administration of a working folder on the
// embedded store for its annual accounts, through the record layer: two financial-statement
// headings with their cells, two balance-sheet accounts under them, last year and this year as
// fiscal years, and an entry of each year on those accounts.
//
//   ovrim_seed_headings <working folder> <administration>
//
// Exit 0 when everything was written.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovrim/tests/seed/seed_tool.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"

namespace {

// Fills the shared record buffers (RUB, SCH, BAJ, DBJ, GBJ) field by field and writes each through
// its file manager. Headings go first because the accounts carry their numbers, then fiscal years,
// then journal entries with their ledger lines. `seed_tool::run` must have put the store in place
// before `seed` opens a file. One `ok` flag runs through all steps: the first refused write skips
// everything after it and makes the exit status 1.
constexpr std::int32_t fixed_assets = 150, equity = 950;

// Writes whatever the file's record buffer holds at that moment, so callers fill it first;
// `exists` must come from a fetch of that same record.
bool stored(rt::FileManager* file, bool exists, std::string_view what) {
  const rt::data::Status st = exists ? file->try_update() : file->try_insert_unchecked();
  if (st == rt::data::Status::Ok) return true;
  std::cerr << what << " not written: " << file->refused_text() << "\n";
  return false;
}

int seed(int, char** argv) {
  rt::FileManager* files[] = {Access::RUBRIEK, Access::SCHEMA, Access::BASISJAAR, Access::DAGBOEKJOURNAAL,
                              Access::GROOTBOEKJOURNAAL};
  for (rt::FileManager* file : files)
    if (file->open() != rt::Severity::Benign) {
      std::cerr << file->label() << " cannot be opened\n";
      return 1;
    }
  // `seed_tool::run` has already checked this argument as an administration number.
  const auto admin = static_cast<std::int16_t>(std::atoi(argv[2]));
  const int year = rt::year_of(rt::today());
  bool ok = true;
  for (auto [number, name, row] : {std::tuple{1, "Vaste activa", "3"}, std::tuple{2, "Eigen vermogen", "4"}}) {
    if (!ok) break;
    RUB.clear();
    RUB.NUMMER = static_cast<std::int16_t>(number);
    // The fetch comes before the fields are set, as it may fill the buffer; the assignments below
    // then win over stored values.
    const bool exists = Access::RUBRIEK->try_fetch(RUB.NummerKey) == rt::data::Status::Ok;
    RUB.NAAM = name;
    // Row "3" gives the cells A3, B3 and C3.
    RUB.CELNAAM = std::string("A") + row;
    RUB.CELSALDO = std::string("B") + row;
    RUB.CELVORIGBOEKJAAR = std::string("C") + row;
    ok = stored(Access::RUBRIEK, exists, "a heading");
  }
  for (auto [number, name, heading] : {std::tuple{fixed_assets, "Inventaris", 1}, std::tuple{equity, "Ondernemingsvermogen", 2}}) {
    if (!ok) break;
    SCH.clear();
    SCH.NUMMER = number;
    const bool exists = Access::SCHEMA->try_fetch(SCH.NummerKey) == rt::data::Status::Ok;
    // An account already there keeps its name and kind; only its heading is changed.
    if (!exists) {
      SCH.NAAM = name;
      SCH.SOORT = "B";
    }
    SCH.RUBRIEK = static_cast<std::int16_t>(heading);
    ok = stored(Access::SCHEMA, exists, "an account");
  }
  for (const int y : {year - 1, year}) {
    if (!ok) break;
    BAJ.clear();
    BAJ.NUMMER = admin;
    BAJ.JAAR = static_cast<std::int16_t>(y);
    // A year already present is left untouched, and `ok` stays true.
    if (Access::BASISJAAR->try_fetch(BAJ.BoekjaarKey) == rt::data::Status::Ok) continue;
    BAJ.clear();
    BAJ.NUMMER = admin;
    BAJ.JAAR = static_cast<std::int16_t>(y);
    ok = stored(Access::BASISJAAR, false, "a fiscal year");
  }
  // This year 12,345.67 on the fixed assets, last year 10,000.
  std::int32_t id = 97000;
  // Ids are raised before use: last year's entry is 97001, this year's 97002. No fetch precedes
  // these inserts.
  for (auto [y, amount] : {std::pair{year - 1, "10000.00"}, std::pair{year, "12345.67"}}) {
    if (!ok) break;
    ++id;
    const rt::DateNum date = rt::make_date(y, 1, 15);
    DBJ.clear();
    DBJ.ID = id;
    DBJ.BOEKJAAR = static_cast<std::int16_t>(y);
    DBJ.DAGBOEK = 1;
    DBJ.STUKNUMMER = id;
    DBJ.VALUTA = "EUR";
    DBJ.DATUM = date;
    DBJ.PERIODE = 1;
    DBJ.OMSCHRIJVING = "Inventaris";
    ok = stored(Access::DAGBOEKJOURNAAL, false, "an entry");
    // The two lines cancel out: 12345.67 on account 150 and -12345.67 on 950.
    for (int line = 1; line <= 2 && ok; ++line) {
      const rt::Decimal value = rt::Decimal::parse(amount).value();
      GBJ.clear();
      GBJ.ID = id;
      GBJ.REGEL = rt::Decimal(line);
      GBJ.BOEKJAAR = static_cast<std::int16_t>(y);
      GBJ.DATUM = date;
      GBJ.PERIODE = 1;
      GBJ.REKENING = line == 1 ? fixed_assets : equity;
      GBJ.BEDRAG = line == 1 ? value : -value;
      GBJ.BEDRAGVV = GBJ.BEDRAG.value();
      GBJ.OMSCHRIJVING = "Inventaris";
      ok = stored(Access::GROOTBOEKJOURNAAL, false, "a ledger line");
    }
  }
  // Reached after a refused write too, since the loops break instead of returning.
  for (rt::FileManager* file : files) file->close();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return seed_tool::run(argc, argv, 3, "<working folder> <administration>", seed); }
