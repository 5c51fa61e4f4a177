#pragma once
// A purchase entry and its purchase orders: the received invoices it is booked from (one line
// per account and VAT code of an order, each knowing its order), or, the older way, the orders
// that carry its invoice number.

#include <cstdint>
#include <string>

namespace ovledger {

struct PurchaseLinks {
  // Lines from received invoices: an entry of a year after 2016 with "InkoopVoorraadFinancieel"
  // "M". Otherwise the entry's orders are those with its relation and invoice number.
  bool line_method = false;
  std::int32_t first_order = 0;   // the entry's first purchase order (the older way)
  bool project_conflict = false;  // orders of different dossiers: the entry keeps none
};

// How the purchase entry in the DAGBOEKJOURNAAL buffer links to its orders; the older way also
// reads the orders that carry its invoice number (the first in `first_order`, more than one
// in the thread's tag queue).
PurchaseLinks purchase_links_of_entry();

// "Inkooporder 1234-01": the description of an entry booked from one order.
std::string order_description(std::int32_t order);

// The lines a new purchase entry starts with: the received invoice of order `parameter`, or
// for -1 those tagged in the thread's tag queue. The entry's relation, description and
// currency follow.
void book_received_at_start(PurchaseLinks& links, std::int32_t parameter);

// "Ontv.facturen": the supplier's received invoices, one chosen or several tagged, booked into
// the entry in turn. True when any was booked.
bool choose_received_invoices(PurchaseLinks& links);

// When the entry's form closes: the older way, its orders get its invoice number (unless the
// form was cancelled); the tag queue is emptied in every case.
void link_orders_at_close(const PurchaseLinks& links, bool saved);

// The purchase order form on `order`, to view, where that form exists.
void show_purchase_order(std::int32_t order);

}  // namespace ovledger
