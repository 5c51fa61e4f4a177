#pragma once
// Processing a sales order: what has been delivered of it becomes a packing slip, lines on a
// provisional invoice, backorder lines for what is still to come, an advance deduction, warranty
// dates, stock movements and a memo journal entry for the materials, all in one transaction;
// the order becomes a backorder (5) or done (9).
//
// The order is the one in the thread's VERKOOPORDER buffer, its delivered quantities in
// REG:Geleverd of its lines. Runs on the caller's thread with its buffers; afterwards the
// VERKOOPPAKBON buffer holds the new packing slip and the VERKOOPFACTUUR buffer the invoice used.
// Nothing here talks to the user: the one question goes through the caller's asker, and the
// messages come back for the caller to show.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::orders {

struct ProcessArguments {
  std::int32_t order = 0;
  std::int32_t slip = 0;  // the packing slip's number, chosen in the processing window
  rt::DateNum date = 0;   // slip, stock and memo date; the warranty runs from it
  rt::DateNum delivery = 0;
  // 0 a new invoice, 1 the customer's open invoice, 2 this order's open invoice.
  std::uint8_t collective = 0;
  std::uint8_t block = 0;
  std::int16_t parcels = 0;
  std::string parcel_number;
};

struct ProcessOutcome {
  // VKF:ID of the invoice that received the lines; 0 after a failure and for a production order.
  std::int32_t invoice = 0;
  // The first failure, empty when the run was kept.
  std::string error;
  // The order's status after a kept run: 5 while a line is open, else 9.
  std::uint8_t status = 0;
  // What the caller shows, in order (the failure under "Fout" among them).
  std::vector<rt::Message> messages;
};

// Yes (true) or No to a question.
using Asker = std::function<bool(const rt::Message& question)>;

ProcessOutcome process_sales_order(const ProcessArguments& arguments, const Asker& ask);

// Keeps the tables order processing uses open on the calling thread while it lives, for a caller
// that processes order after order: a table opened anew loses the statements compiled for it
// (SQLite compiles a read joined to it again; a data server is asked for its definition). The
// claims' reads of the touched stock rows and the views an order's lines and advances are read
// through are set up once as well. It keeps no answer from one order for the next and no
// reservation: each order is read and written in its own transaction, as without it.
class ProcessingTables {
public:
  ProcessingTables();
  ~ProcessingTables();
  ProcessingTables(const ProcessingTables&) = delete;
  ProcessingTables& operator=(const ProcessingTables&) = delete;

  struct Kept {
    virtual ~Kept() = default;
  };

private:
  ovlogic::SettingsTableOpen settings_open_;
  std::optional<rt::OpenGuard> tables_;
  // The claims' reads of the touched stock rows, set up once for the orders.
  ovlogic::StockClaimsReads claims_reads_;
  // The views of the orders' rows, made at the first order; gone before the tables close.
  std::unique_ptr<Kept> reads_;
  std::unique_ptr<Kept>* outer_;
};

}  // namespace ovtrade::orders

namespace Ovtrade {

// The run with the program's message service as asker and teller: the invoice's VKF:ID, or 0.
std::int32_t PROCESSVERKOOPORDER(std::int32_t order, std::int32_t slip, rt::DateNum date, rt::DateNum delivery,
                                 std::uint8_t collective, std::uint8_t block, std::int16_t parcels,
                                 std::string_view parcel_number);

}  // namespace Ovtrade
