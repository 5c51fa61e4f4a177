#pragma once
// The print windows of one purchase document: the purchase order and the price request go to
// the supplier on paper, as a sheet or by mail, the order also as an EDI message. Each calls its
// report by name and answers what the report answered, which its caller takes as "sent".

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/ui/kit/print_options.h"

namespace ovtrade::purchasing {

// What a document window holds while it is open; its report and its caller read it after.
struct PurchasePrint {
  std::uint8_t skip_preview = 1;  // the check box ticked (a preview) stores 0
  std::string printer;
  std::uint8_t layout = 0;
  std::string email;
  std::uint8_t by_mail_client = 0;  // GLO:SENDBYOUTLOOK while the window is open
  std::uint8_t export_order = 0;    // the order's XML goes along with the mail
  std::uint8_t result = 0;
};

// The windows' declarations, over the state they fill; the document stands in the thread's
// INKOOPORDER buffer and its supplier in RELATIE.
rt::ui::PrintOptionsDecl purchase_order_print_window(const std::shared_ptr<PurchasePrint>& p);
rt::ui::PrintOptionsDecl price_request_print_window(const std::shared_ptr<PurchasePrint>& p);

}  // namespace ovtrade::purchasing

// The procedures, each on the caller's thread: nonzero when the document went out.
std::uint8_t PresetInkooporder();
std::uint8_t PresetAanvraag();
