#pragma once
// Which open back-order lines of one warehouse can be delivered in full from the stock that is
// there now, when the stock goes to the lines in a chosen priority. A planning view: nothing of
// the orders, their lines or the stock is written, only a work table of OPENPOSTEN rows that
// lives for one run:
//   STUKNUMMER the order, NAAM the customer, ARTIKEL the line's article, DATUM the order's date,
//   VERVALDATUM the order's delivery date, DEBET the back-ordered quantity, RELATIE the order's
//   relation, ID the line's place in order and line order; after the allocation CREDIT the
//   article's stock still free just before the line took its quantity and TAG 1 for a line
//   that can be delivered (0 and 0 for the others).
// After the allocation the table holds its rows in the order of the priority, so that whoever
// reads it in its row order (the list, the report) sees them as they were allocated.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ovlogic/money.h"
#include "ovlogic/open_items.h"

namespace ovtrade::stock {

// The priorities: the oldest order first, the newest order first, the earliest delivery date
// first (orders without one before all others). Lines of one order go in line order; orders of
// one delivery date by their number.
inline constexpr char oldest_first = 'F', newest_first = 'L', by_delivery_date = 'D';

// "FIFO", "LIFO" or "Leverdatum" (anything other than 'F' and 'L' is by delivery date).
std::string priority_text(char priority);

// The work table of one run: a new name on the data server, the table made empty, and removed
// when the object goes, whether the run ended, was cancelled or failed.
class AllocationFile {
public:
  AllocationFile();
  ~AllocationFile();
  AllocationFile(const AllocationFile&) = delete;
  AllocationFile& operator=(const AllocationFile&) = delete;

  const std::string& name() const { return file_.name(); }
  bool usable() const { return file_.usable(); }

private:
  ovlogic::OpenItemsFile file_;
};

// Told how far a step has come (`done` of `total`, a rough measure); answers false to stop it.
// A stopped step keeps what it reached: the search writes the lines found so far, the
// allocation the lines allocated so far (the others unmarked), and the next step goes on with
// what the work table holds.
using StepProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// What the search takes.
struct BackOrderSearch {
  std::uint8_t warehouse = 0;
  // Customers whose deliveries are stopped (REL:Leveringsstop) are left out.
  bool leave_out_stopped = false;
  StepProgress progress;
};

// Fills the work table `work_file` (empty) with the lines of the orders and back orders (status
// 4 and 5) that are of the warehouse, still back-order a quantity and are on no packing slip;
// the one-time debtor's (the setting "Eenmaligedebiteur") carry the delivery address's name in
// brackets behind the relation's. All rows are
// written in one transaction: a failure writes none. Answers the number of rows.
ovlogic::Outcome<std::size_t> search_back_orders(std::string_view work_file, const BackOrderSearch& search);

// Allocates the warehouse's stock (the index's technical figure, 0 for an article without a
// row there) to the rows of `work_file` in the order of `priority`: a line whose whole quantity
// fits in what is left of its article's stock takes it, a line that does not fit takes nothing,
// and a later, smaller line may still fit. The table is written again in that order, in one
// transaction: a failure leaves it as it was. Answers the number of lines allocated.
ovlogic::Outcome<std::size_t> allocate_stock(std::string_view work_file, std::uint8_t warehouse, char priority,
                                             const StepProgress& progress = {});

}  // namespace ovtrade::stock
