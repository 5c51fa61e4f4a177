#pragma once
// The tables every administration has a file of its own of, and those files' names: a
// backslash and the administration's number in three digits (its folder on the data server),
// then a backslash, the table's prefix and the three digits again (administration 7, table
// RELATIE: "\007\REL007"). The names are built from the number and fixed prefixes only, so
// that nothing typed or stored can reach a file, schema or table name.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/core/shared_value.h"

namespace ovadmin {

struct AdministrationTable {
  std::string_view label;   // as the data server knows the table: "Relatie"
  std::string_view prefix;  // "REL"
  rt::SharedValue<std::string>* name;  // its file-name variable: &BST::RELATIE
};

// The 88 tables, in the order in which they are named and announced to the data server.
std::span<const AdministrationTable> administration_tables();

// Administration numbers that have file names: 1 to 999.
bool valid_administration_number(int number);
// "\007" for 7. The number must be valid.
std::string administration_folder(std::int16_t number);
// "\007\REL007" for 7 and "REL". The number must be valid.
std::string administration_file_name(std::int16_t number, std::string_view prefix);

// Points every table's file-name variable at administration `number` (which must be valid).
void set_administration_file_names(std::int16_t number);

}  // namespace ovadmin
