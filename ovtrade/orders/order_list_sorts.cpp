#include "ovtrade/orders/order_list_sorts.h"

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
    keys.push_back(rt::declare_sort_key("VERKOOPORDER", fields));
  // The joined names: the customers and the regions in the order of their names, and the orders
  // of each after the status, the newest first.
  keys.push_back(rt::declare_sort_key("RELATIE", {"NAAM"}));
  keys.push_back(rt::declare_sort_key("RELATIE", {"ZOEKNAAM"}));
  keys.push_back(rt::declare_sort_key("RAYON", {"NAAM"}));
  keys.push_back(rt::declare_sort_key("VERKOOPORDER", {"STATUS", "RELATIE", "-NUMMER"}));
  keys.push_back(rt::declare_sort_key("VERKOOPORDER", {"STATUS", "RAYON", "-NUMMER"}));
  // The delivery-date tab: the few orders of one delivery day among every open order, in the
  // status key's order (the newest first within a status).
  keys.push_back(rt::declare_sort_key("VERKOOPORDER", {"LEVERDATUM", "STATUS", "-NUMMER"}));
  return keys;
}();

}  // namespace

const std::vector<std::string>& order_list_sorts() { return declared; }

}  // namespace ovtrade::orders
