#pragma once
// The print window of one call-off contract, from the contract form with the contract in VAC's
// buffer: preview, deliveries, printer, layout, and whether the contract goes to a printer, a
// sheet or a mail. OK hands the choices to the contract's document by name.

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/ui/kit/print_options.h"

namespace ovtrade::calloff {

struct ContractPrint {
  std::uint8_t skip_preview = 1;  // the check box ticked (a preview) stores 0
  std::uint8_t deliveries = 0;
  std::string printer;
  std::uint8_t layout = 0;
  std::string email;
  std::uint8_t by_mail_client = 0;  // GLO:SENDBYOUTLOOK while the window is open
  std::uint8_t result = 0;
};

rt::ui::PrintOptionsDecl contract_print_window(const std::shared_ptr<ContractPrint>& p);

}  // namespace ovtrade::calloff

// On the caller's thread: the document's answer, 0 when the window was cancelled.
std::uint8_t PresetAfroepContract();
