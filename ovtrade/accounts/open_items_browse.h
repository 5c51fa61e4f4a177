#pragma once
// The open items of all debtors, all creditors or one relation at a reference date, in a work
// table of the window's own that a worker fills while the window already shows; viewed, looked
// up (one item chosen), or ticked and booked into the journal entry the caller is entering.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/date.h"
#include "runtime/ui/kit/list.h"

struct OPENPOSTEN;

namespace ovtrade::accounts {

// What the third argument asks: view (empty), tick and book ("T"), in a currency of its own.
struct OpenItemsMode {
  std::string mode;      // "" or "T"
  std::string currency;  // the items' currency shown, empty for the administration's
  bool direct_debit_only = false;  // "I": only items of a direct-debit invoice
  bool no_direct_debit = false;    // "GI": items of a direct-debit condition left out
};
OpenItemsMode decode_mode(std::string_view mode);

// The state of an item's payment discount at expiry `expiry` against today and the reference
// date: 0 none, 1 expired, 2 partly expired (between the two), 3 valid.
std::uint8_t discount_status(rt::DateNum expiry, rt::DateNum today, rt::DateNum reference);

// The tooltip of an item's discount: empty without a percentage.
std::string discount_text(const OPENPOSTEN& item);

// The list, its worker started. `date` is never 0.
rt::ui::ListDecl open_items_browse(std::string_view who, rt::DateNum date, std::string_view mode);

}  // namespace ovtrade::accounts

void BrowseOpenposten(std::string_view who, std::string_view date, std::string_view mode);
// Flips the tick of the item in the thread's OPENPOSTEN buffer and writes it back.
void UPDATEOPENPOSTEN();
