#pragma once
// The print options window that every code table's list opens from its print button
// ("Afdrukken landen"): the user chooses where the report goes, "Printer" or "Excel", and "OK"
// runs the table's report with that choice on the same thread. The choice is not kept: the
// window opens with "Printer" every time.
//
//   void PresetLand() { ovcodes::run_preset(ovcodes::land_preset()); }
//
// It takes its request from GLOBALREQUEST and answers 1 in GLOBALRESPONSE however it closes,
// after "OK" and "Annuleren" alike: the list that opened it does not look. Only a window opened
// with request 4 answers 2 for "Annuleren".

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/spec.h"

namespace ovcodes {

// The output choices as the report takes them.
inline constexpr std::string_view output_printer = "P";
inline constexpr std::string_view output_sheet = "E";

struct CodePreset {
  std::string procedure;  // "PresetLand": the error context and the key of the kept position
  std::string plural;     // "landen": the caption reads "Afdrukken landen"
  // The window opens where the user left it last time.
  bool keep_position = false;
  // The report, called with the output choice.
  std::function<void(std::string_view output)> report;
  // A table's further options, on the tab "Algemeen" below the output choice, bound to
  // variables that outlive the window (the table's procedure's locals, which the report reads).
  std::vector<rt::ui::ControlSpec> options;
};

// Runs the window on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE.
void run_preset(const CodePreset& preset);

}  // namespace ovcodes
