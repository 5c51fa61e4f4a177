#pragma once
// What every storage driver must do, as one parameterized suite. A driver's test file
// instantiates it with a factory of fresh stores:
//
//   INSTANTIATE_TEST_SUITE_P(Sqlite, DriverConformance,
//                            ::testing::Values(StoreFactory{"sqlite", [] { return ...; },
//                                                           [](Store& first) { return ...; }}),
//                            store_factory_name);

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/data/driver.h"

namespace rt::data::conformance {

// The suite's table: numbers, a decimal, date and time, texts, memo and blob, and keys of
// every kind that the dictionary uses.
struct TESTART : rt::Table<TESTART> {
  static rt::TableInfo info();
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<20> NAAM{this, "NAAM"};
  rt::Dec<9, 2> BEDRAG{this, "BEDRAG"};
  rt::Date DATUM{this, "DATUM"};
  rt::Time TIJD{this, "TIJD"};
  rt::Short GROEP{this, "GROEP"};
  rt::Long VOLGNR{this, "VOLGNR"};
  rt::Real GEWICHT{this, "GEWICHT"};
  rt::Memo<2000> NOTITIE{this, "NOTITIE"};
  rt::Blob BIJLAGE{this, "BIJLAGE"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::OPT};
  rt::Key NaamKey{this, "NaamKey", {NAAM}, rt::key::NOCASE | rt::key::OPT};
  rt::Key DatumKey{this, "DatumKey", {GROEP, rt::desc(DATUM)}, rt::key::DUP};
  rt::Key VolgKey{this, "VolgKey", {GROEP, VOLGNR}, rt::key::AUTO | rt::key::OPT};
  rt::Key GroepNaamKey{this, "GroepNaamKey", {GROEP, NAAM, DATUM}, rt::key::DUP | rt::key::NOCASE};
};

// A second table, in another database file or schema, to join with.
struct TESTGRP : rt::Table<TESTGRP> {
  static rt::TableInfo info();
  rt::Short GROEP{this, "GROEP"};
  rt::Str<30> OMSCHRIJVING{this, "OMSCHRIJVING"};
  rt::Key GroepKey{this, "GroepKey", {GROEP}, rt::key::PRIMARY | rt::key::OPT};
};

// A table of the tests as a version of the program declares it.
inline rt::TableInfo table_version(std::string_view label, std::string_view prefix, int version) {
  rt::TableInfo i;
  i.label = label;
  i.prefix = prefix;
  i.version = version;
  return i;
}

// The items table as a later version of the program declares it: a field more, and a key on it.
struct TESTART_LATER : rt::Table<TESTART_LATER> {
  static rt::TableInfo info() {
    rt::TableInfo i = TESTART::info();
    i.version = TESTART::info().version + 1;
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<20> NAAM{this, "NAAM"};
  rt::Str<20> LAND{this, "LAND"};
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::OPT};
  rt::Key LandKey{this, "LandKey", {LAND}, rt::key::DUP | rt::key::NOCASE};
};

inline const char* const items_file = "\\001\\TESTART";
inline const char* const groups_file = "TESTGRP";

// A new folder for a store, below one temporary folder of the test program that goes when the
// program ends.
std::filesystem::path fresh_store_folder();

struct StoreFactory {
  std::string name;                              // the instantiation's name: "sqlite"
  std::function<std::unique_ptr<Store>()> make;  // a fresh, empty store for one test
  // Another store on the tables of `first`: another workstation, or the program again.
  std::function<std::unique_ptr<Store>(Store& first)> again;
};
inline void PrintTo(const StoreFactory& f, std::ostream* os) { *os << f.name; }
inline std::string store_factory_name(const ::testing::TestParamInfo<StoreFactory>& info) {
  return info.param.name;
}

// 0-based index of a field, as conditions and joins name fields.
int field_index(const TableDef& def, std::string_view name);

class DriverConformance : public ::testing::TestWithParam<StoreFactory> {
protected:
  void SetUp() override;
  void TearDown() override;

  Connection& conn() { return store->connection(); }
  // Inserts an item, numbering VOLGNR within its GROEP; returns its row id.
  RowId add(std::int64_t nummer, std::string_view naam, int groep = 0, int datum = 0);
  // The row ids of a whole read, page by page, each page continuing after the last row of
  // the one before.
  std::vector<RowId> read_all(ReadSpec spec, int page_size);
  // NUMMER of each row of one read.
  std::vector<std::int64_t> numbers(const ReadSpec& spec);

  std::unique_ptr<Store> store;
  std::unique_ptr<TableStore> items, groups;
  const TableDef& def = TESTART::definition();
};

}  // namespace rt::data::conformance
