#include "ovtrade/invoicing/invoice_list_sorts.h"

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "runtime/data/table.h"

namespace ovtrade::invoicing {

namespace {

const std::vector<std::string> declared_invoice_sorts = [] {
  std::vector<std::string> keys;
  for (const std::vector<std::string>& fields : std::vector<std::vector<std::string>>{
           {"MARKER", "RELATIE", "-NUMMER"}, {"DATUM", "-NUMMER"}, {"TOTAALINCLUSIEF", "-NUMMER"},
           {"STATUS", "RELATIE"}, {"STATUS", "ID"}, {"RELATIE", "-NUMMER"}, {"RAYON", "RELATIE", "-NUMMER"},
           // The history of a user held to his own territory, one invoice in many: read from
           // the territory's own part of the number order instead of passing over the others.
           {"RAYON", "-NUMMER"}})
    keys.push_back(rt::declared_sort<VERKOOPFACTUUR>(fields));
  keys.push_back(rt::declared_sort<RELATIE>({"NAAM"}));
  keys.push_back(rt::declared_sort<RELATIE>({"ZOEKNAAM"}));
  keys.push_back(rt::declared_sort<RAYON>({"NAAM"}));
  return keys;
}();

const std::string declared_book_sort = rt::declared_sort<VERKOOPFACTUUR>({"DATUM", "NUMMER"});

}  // namespace

const std::string& invoice_book_sort() { return declared_book_sort; }

const std::vector<std::string>& invoice_list_sorts() { return declared_invoice_sorts; }

}  // namespace ovtrade::invoicing
