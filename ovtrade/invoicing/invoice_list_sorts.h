#pragma once
// The header sorts of the invoice list over a table of a million invoices, keys that the
// dictionary declares with VERKOOPFACTUUR so that every page of a sorted tab is read by keyset from an index instead of
// sorting the tab's rows. The customers' and the territories' names sort through keys of their
// own tables on the name, each one's invoices then read from a key on the customer or the
// territory with the newest number first.

#include <string>
#include <vector>

namespace ovtrade::invoicing {

// The names of those keys, as the dictionary declares them (a sort it lacks is a fault when the
// program starts).
const std::vector<std::string>& invoice_list_sorts();

// The invoice book's order: the days of a period, each day's invoices by number.
const std::string& invoice_book_sort();

}  // namespace ovtrade::invoicing
