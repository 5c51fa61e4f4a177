#pragma once
// The print windows of one document of the order form: the quote, the order confirmation, the
// warehouse pick list and the article labels. Each chooses where its document goes and calls
// its report by name; the quote and the confirmation may go by mail with the datasheets of
// their articles.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/decimal.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::orders {

// What a document window holds while it is open; its report and its caller read it after.
struct DocumentPrint {
  std::uint8_t skip_preview = 1;  // the check box ticked (a preview) stores 0
  std::string printer;
  std::uint8_t layout = 0;
  std::string email;
  std::uint8_t by_mail_client = 0;  // GLO:SENDBYOUTLOOK while the window is open
  std::uint8_t attachments = 0;     // the datasheets go along
  std::vector<rt::ui::MarkedFile> files;
  // The confirmation's.
  std::uint8_t payment_request = 0;
  rt::Decimal payment_amount;
  std::uint8_t only_deliveries = 0;
  // The pick list's.
  std::string sort = "R";
  std::uint8_t deliver_only = 0;
  std::uint8_t skip_extended = 0;
  std::uint8_t pictures = 0;
  // The label's.
  std::string article;
  std::int16_t labels = 1;
  std::string price;
  std::string currency;
  std::string text;

  std::uint8_t result = 0;
};

// The windows' declarations, over the state they fill; the order's record and its customer
// stand in the thread's VERKOOPORDER and RELATIE buffers.
rt::ui::PrintOptionsDecl quote_print_window(const std::shared_ptr<DocumentPrint>& p);
rt::ui::PrintOptionsDecl confirmation_print_window(const std::shared_ptr<DocumentPrint>& p);
rt::ui::PrintOptionsDecl pick_list_print_window(const std::shared_ptr<DocumentPrint>& p);
rt::ui::PrintOptionsDecl label_print_window(const std::shared_ptr<DocumentPrint>& p);

// The printer a document window proposes: the workstation's for that document (an "AppSet"
// key), unless the user skips those (`honour_skip`), else the program's printer.
std::string proposed_printer(std::string_view key, bool honour_skip);

}  // namespace ovtrade::orders

// The procedures, each on the caller's thread: 1 when the document went out.
std::uint8_t PresetOfferte();
std::uint8_t PresetBevestiging(rt::Decimal amount);
std::uint8_t PresetPaklijst();
void PresetArtikelEtiket(std::string_view article);
