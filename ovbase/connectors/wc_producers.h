#pragma once
// The WooCommerce shop's producers: each turns one change of an article, price, stock row,
// brand, web category or fetched order into one REST request body (JSON, UTF-8, members in the
// order the shop's documentation lists them) and queues it in WCOUT with the table code, the
// action and what the sender needs to address it. Nothing is sent here (wc_sender.h does that).
//
// WCUPDATETABEL(table, action) reads the changed record from the table's buffer on the calling
// thread; what it looks up besides (prices, stock, the id mapping WCKOPPELING, article
// categories, related articles) it reads in buffers of its own, so that the thread's buffers
// stay as the writer left them. It queues only while WC::DIRECTSYNC is on; a record the shop
// does not know (no shop id), a stock row of another warehouse and a price in another currency
// than the administration's queue nothing and say nothing.
//
// Codes: "ART" (articles, 1 create, 2 change, 3 delete), "PRV" (sales prices), "VRD" (stock),
// "ACG" (an article's categories), "MRK" (a brand published as a category), "CAT" and "SC1" to
// "SC3" (the web categories of each level) and "WCI" (a fetched order: 5 processed, 3
// cancelled). Another code queues nothing.

#include <cstdint>
#include <string>
#include <string_view>

#include "ovbase/dictionary/sync_producers.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace ovbase::connectors {

void WCUPDATETABEL(std::string_view table, std::uint8_t action);

// WC::AUTH: the Base64 of the key and secret as "key:secret", for "Authorization: Basic". Kept
// in memory only; called when the administration's settings are loaded and after the key pair
// is edited.
void WCCREATEAUTH();

// Exported for its callers; does nothing.
void WCSYNC();

// An amount as the shop reads it: two decimals after a point, no thousands separator, and an
// empty text for zero.
std::string wc_amount(const rt::Decimal& value);
// A price after its discount in percent, rounded to cents, halves away from zero.
rt::Decimal wc_discounted(const rt::Decimal& price, const rt::Decimal& discount);
// A date as eight digits, year month day; empty when there is none.
std::string wc_date(rt::DateNum date);
// A stock figure: on hand less sold, rounded to a whole number (it may be negative).
std::string wc_stock(const rt::Decimal& on_hand, const rt::Decimal& sold);

// The producers as the change triggers reach them (set_sync_producers).
class WooCommerceProducers : public SyncProducers {
public:
  void WCUPDATETABEL(std::string_view table, std::uint8_t action) override {
    connectors::WCUPDATETABEL(table, action);
  }
};

}  // namespace ovbase::connectors
