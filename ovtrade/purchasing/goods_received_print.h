#pragma once
// The print window of a purchase order's warehouse packing list ("Magazijnpaklijst
// afdrukken"): preview, only the received lines, the sort order and the printer, for the
// purchase order in the thread's INKOOPORDER buffer. The order form marks the list printed on
// a nonzero answer.

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/ui/kit/print_options.h"

namespace ovtrade::purchasing {

struct PackingListPrint {
  std::uint8_t skip_preview = 1;  // the check box ticked (a preview) stores 0
  std::uint8_t received_only = 1;
  std::string sort = "R";
  std::string printer;
  std::uint8_t result = 0;
};

rt::ui::PrintOptionsDecl goods_received_print_window(const std::shared_ptr<PackingListPrint>& p);

}  // namespace ovtrade::purchasing

std::uint8_t PresetOntvangenGoederen();
