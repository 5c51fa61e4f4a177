#pragma once
// The open items of debtors or creditors at a reference date, gathered from the ledger into a
// work table of OPENPOSTEN rows on the data server. Each run names a work table of its own, so
// that two windows, threads or workstations never share one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/date.h"

struct OPENPOSTEN;

namespace rt::data {
class TableStore;
}

namespace ovlogic {

// A work table of open items, by name, opened (made when missing) on the calling thread's
// connection to the data server.
class OpenItemsFile {
public:
  explicit OpenItemsFile(std::string name);
  ~OpenItemsFile();
  OpenItemsFile(const OpenItemsFile&) = delete;
  OpenItemsFile& operator=(const OpenItemsFile&) = delete;

  bool usable() const { return table_ != nullptr; }
  const std::string& name() const { return name_; }
  bool add(const OPENPOSTEN& row);
  // Every row in the order the rows were added; false when the table could not be read.
  bool each(const std::function<void(const OPENPOSTEN&)>& take);
  // Removes the table; the object is then unusable.
  void remove();

private:
  std::string name_;
  std::unique_ptr<rt::data::TableStore> table_;
};

// Fills `file` with one row per open item of kind 'D' (debtors) or 'C' (creditors) at `date`:
// the ledger lines of the fiscal year of `date`, dated on or before it, that carry a relation
// and stand on the ledger account of a relation group of that kind, summed per relation and
// invoice, where the balance is not 0. A row holds the relation and its name, the invoice,
// debit, credit and balance in the base currency and in the item's own currency, and date,
// document number, due date, payment condition and currency of the item's first document.
// False when the ledger could not be read or a row not written.
bool collect_open_items(char kind, rt::DateNum date, OpenItemsFile& file);

}  // namespace ovlogic

namespace Ovlogic {

// The open items of `kind` ("D" or "C") at the day number in `date`, into the work table named
// `file_name` (made when missing). The caller removes the table.
void PROCESSOPENPOSTEN(std::string_view kind, std::string_view date, std::string_view file_name);

}  // namespace Ovlogic
