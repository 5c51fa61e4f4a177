#pragma once
// The journal export and import through the exchange file of journal_exchange_file.h.

#include <cstdint>
#include <string_view>

// Writes the entries of `journal` in `year` whose period lies in [from, to], each with all its
// lines, to the file named in the thread's BST::EXPORT. The file appears only complete: a value
// the layout cannot hold or a line that cannot be written stops the run, names the entry and
// the field, and leaves no file. A cancelled run still closes with its counts and totals.
void ProcessExporterenJournaalposten(std::int16_t year, std::uint8_t journal, std::uint8_t from, std::uint8_t to,
                                     std::string_view format);
