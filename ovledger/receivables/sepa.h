#pragma once
// The SEPA road of a telebanking entry: the choice of order kind when the entry is started, the
// choice of format when it is saved, the options window and the writer of the file, and the
// creditor identifier of the own company.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ovledger/receivables/sepa_file.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/kit/call.h"
#include "runtime/ui/kit/choice.h"
#include "runtime/ui/kit/settings_form.h"

namespace ovledger {

// The two choice windows.
rt::ui::ChoiceDecl order_kind_choice();
rt::ui::ChoiceDecl export_format_choice(std::string_view kind);

// What the options window holds, copies all: its choices and the declarant's values.
struct SepaOptions {
  bool collection = false;
  std::int32_t count = 0;
  rt::Decimal total;
  std::int32_t date = 0;
  std::int16_t batch = 0;
  std::string booking = "0", sequence = "RCUR", type = "CORE", file;
  sepa::Declarant declarant;
  std::int32_t kvk = 0, location = 0;  // as the entries hold them
  std::string creditor;                // shown, after every change
  std::int16_t result = 0;
};

// What follows the writing order by order (a progress display) and may stop it: asked before
// each order with the number written and of how many; false stops the file, which is then
// removed. None by default.
using SepaProgress = std::function<bool(std::size_t done, std::size_t of)>;
void set_sepa_progress(SepaProgress progress);

// The values the window opens with, for the entry in the DAGBOEKJOURNAAL buffer.
SepaOptions sepa_options(std::int32_t count, const rt::Decimal& total, std::string_view iban);
rt::ui::SettingsFormDecl sepa_options_window(SepaOptions& v);

}  // namespace ovledger

// 'B' payments, 'I' collections, blank when closed otherwise.
std::string GetOpdrachtSoort();
// 'S' SEPA, 'C' CLIEOP03, blank.
std::string KeuzeTelebankierenExport(std::string_view kind);
// The batch number of the file written, 0 when none was.
std::int16_t PresetTelebankierenSepa(std::int32_t count, const rt::Decimal& total, std::string_view iban);
// Writes the file named in BST::EXPORT for the entry in the DAGBOEKJOURNAAL buffer: 0 when it is
// there, nonzero (and no file) when not.
std::uint8_t ProcessTelebankierenSepa(std::int32_t date, std::int16_t batch, std::uint8_t booking,
                                      std::string_view sequence, std::string_view type, std::int32_t count,
                                      const rt::Decimal& total);
std::string GETSEPACREDITORIDENTIFIER();
