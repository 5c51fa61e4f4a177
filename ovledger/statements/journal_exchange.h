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

// Reads the exchange file named in the thread's BST::EXPORT into fiscal year `year`: `mode`
// "T" checks every line against the administration and the control totals and writes nothing;
// "P" checks as it stores, every entry through the ledger in one transaction, so the file is
// stored whole or not at all. `overwrite` 1 replaces the entries whose document numbers the
// year already has; `format` "I" reads the other package's amounts in the entry's currency.
// 0 passed (and stored), 1 a check that found document numbers the year has, 2 refused with
// the message shown.
std::uint8_t ProcessImporterenJournaalposten(std::int16_t year, std::uint8_t overwrite, std::string_view format,
                                             std::string_view mode);

// The windows of the exchange, from the frame's menu: the import checks a file before it
// imports it; both stay open for the next file.
void PresetImporterenJournaalposten();
void PresetExporterenJournaalposten();
