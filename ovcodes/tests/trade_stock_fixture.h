#pragma once
// Warehouses, shipping methods and the documents that use them, stored for the tests of both,
// and a producer that records what the change triggers hand the web shop and the portal.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/sync_producers.h"

namespace ovcodes::testing {

class SyncRecorder final : public ovbase::SyncProducers {
public:
  void WEBUPDATETABEL(std::string_view table, std::uint8_t action) override {
    add("web " + std::string(table) + " " + std::to_string(action));
  }
  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view selection, std::string_view,
                      std::uint8_t warehouse) override {
    std::string what = "portal " + std::string(table) + " " + std::to_string(action);
    if (!selection.empty()) what += " " + std::string(selection) + " " + std::to_string(warehouse);
    add(what);
  }
  std::vector<std::string> taken() {
    const std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }

private:
  void add(std::string what) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(what));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// A document line: its warehouse, article, delivered quantity, whether it was booked, and its
// document (a sales order, a repair or a purchase order; none: a stock mutation).
struct Line {
  int warehouse = 1;
  const char* article = "A";
  int delivered = 0;
  bool booked = true;
  int order = 0;
  int repair = 0;
  int purchase = 0;
};

void store_warehouse(int number, const char* name, int online = 0);
void store_line(const Line& line);
// A sales order (number, status, shipping method).
void store_order(int number, int status, int method = 0);
void store_invoice(int id, int status, int method, const char* reference = "");
void store_method(int number, const char* description, int carrier = 0);
void store_stock_row(const char* article, int warehouse);
// Through the managers, as a user stores them: a VAT code and a ledger account.
void store_vat(int code, const char* kind, const char* name);
void store_account(int number, const char* kind, const char* name);

// The stored warehouse numbers, and the warehouse of every line in the order stored.
std::vector<int> warehouses();
std::vector<int> line_warehouses();
int stock_rows(int warehouse);

}  // namespace ovcodes::testing
