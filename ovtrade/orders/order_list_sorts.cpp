#include "ovtrade/orders/order_list_sorts.h"

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovtrade/orders/order_status.h"
#include "runtime/data/table.h"

namespace ovtrade::orders {

namespace {

// The columns' sort expressions (the kind, the dates and the customer each with their second
// field, the texts without case, the number oldest first: the status key, newest first, is
// optional and no header sort reads it), after the status.
const std::vector<std::string> declared = [] {
  std::vector<std::string> keys;
  for (const std::vector<std::string>& fields : std::vector<std::vector<std::string>>{
           {"STATUS", "DATUM", "RELATIE"}, {"STATUS", "LEVERDATUM", "RELATIE"}, {"STATUS", "RELATIE", "NUMMER"},
           {"STATUS", "REFERENTIE"}, {"STATUS", "OPMERKING"}, {"STATUS"}, {"STATUS", "NUMMER"}})
    keys.push_back(rt::declared_sort<VERKOOPORDER>(fields));
  // The joined names: the customers and the regions in the order of their names, and the orders
  // of each after the status, the newest first. The region's key also serves a user held to his
  // own orders: a tab of one status in the newest-first order is read through it.
  keys.push_back(rt::declared_sort<RELATIE>({"NAAM"}));
  keys.push_back(rt::declared_sort<RELATIE>({"ZOEKNAAM"}));
  keys.push_back(rt::declared_sort<RAYON>({"NAAM"}));
  keys.push_back(rt::declared_sort<VERKOOPORDER>({"STATUS", "RELATIE", "-NUMMER"}));
  keys.push_back(rt::declared_sort<VERKOOPORDER>({"STATUS", "RAYON", "-NUMMER"}));
  // The delivery-date tab: the few orders of one delivery day among every open order, in the
  // status key's order (the newest first within a status).
  keys.push_back(rt::declared_sort<VERKOOPORDER>({"LEVERDATUM", "STATUS", "-NUMMER"}));
  return keys;
}();

// The region tab's open orders: the tab's key (the region, then the row) over only the orders
// that are neither processed nor closed, a tenth of a region's orders once its history has
// grown. Its filter holds these terms, so the tab reads through this index and the first page
// finds the region's first open order at once instead of reading past its whole history.
using Kept = rt::KeptTerm;
const std::string region_open = rt::declared_partial<VERKOOPORDER>(
    {"RAYON"}, {{"STATUS", Kept::Op::Lt, status_done}, {"SLUITEN", Kept::Op::Eq, 0}});

}  // namespace

const std::vector<std::string>& order_list_sorts() { return declared; }

const std::string& region_open_orders() { return region_open; }

}  // namespace ovtrade::orders
