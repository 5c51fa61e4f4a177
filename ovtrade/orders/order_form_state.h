#pragma once
// What the parts of the sales order form share while it runs: the header (order_form.cpp), the
// lines with their totals (order_lines.cpp) and the command buttons (order_commands.cpp). Not for
// use outside the form.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/sales_tables.h"
#include "ovtrade/orders/order_commands.h"
#include "ovtrade/orders/order_form.h"
#include "ovtrade/orders/order_lines.h"
#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/party.h"

namespace rt {
class FieldBase;
}
namespace rt::ui {
class Window;
}

namespace ovtrade::orders {

// What the form keeps while it runs.
struct OrderForm {
  rt::ui::Window* window = nullptr;
  rt::ui::Request request = rt::ui::Request::None;
  std::uint8_t mode = 0;
  bool is_new = false;            // written at the insert, removed again on "Annuleren"
  std::function<bool(std::int16_t)> refused;
  bool own_orders = false;
  bool production_allowed = false;
  bool discount_locked = false;   // "GeenOrderFactuurKorting" with no discount at open
  std::string prospect = "K";     // 'P' for a prospect
  std::string prospect_applied = "K";
  std::shared_ptr<rt::ui::Party> party;  // the relation, its defaults and the passing customers
  std::int32_t saved_address = 0;
  std::int32_t one_time_debtor = 0;
  bool shipping_required = false;  // "AutoVerzendkosten"
  std::uint8_t quote_to_order = 0, to_backorder = 0, approve_web = 0;
  std::uint8_t online_address = 0, online_price = 0, online_accept = 0;
  bool backorder_shown = false;   // Ctrl+Alt+B
  int lines = 0;
  int open_lines = 0;             // not on a packing slip yet
  PortalTips tips;
  std::uint8_t flagged = 0, acknowledged = 0;  // VKE:BerichtIndicator[1] and [2]
  Confirmation pending;
  std::string delivery_stop_shown;
  OrderLinesState shown;          // the lines' panels, switches and totals
  OrderCommandsState commands;    // what the command buttons keep
};

inline bool in_view(const OrderForm& st) { return st.request == rt::ui::Request::View; }
inline std::uint8_t status_now() { return static_cast<std::uint8_t>(VKO.STATUS.value()); }

// A setting of the administration ("EersteVerkooporder"), trimmed; as a whole number (0 when
// it is none).
std::string order_setting(std::string_view key);
std::int64_t order_setting_number(std::string_view key);

rt::DateNum day_of(const rt::FieldBase& date);

// The order's relation into the RELATIE buffer; false when it has none or it is not there.
bool fetch_relation();

// The order's stored lines and their claims (ovlogic/sales_orders.h).
using StoredLine = ovlogic::SalesLine;
inline std::vector<StoredLine> stored_lines(std::int32_t number) { return ovlogic::sales_order_lines(number); }
inline bool refresh_claims(const std::vector<StoredLine>& lines) { return ovlogic::refresh_sales_claims(lines); }

// The form's declaration over `st`, which the caller keeps to read after the form closed.
rt::ui::DocumentDecl order_document(const std::shared_ptr<OrderForm>& st, const rt::ui::Call& call, std::uint8_t mode);

// The grid of the lines, its totals and the refill that recomputes them (order_lines.cpp).
void add_lines(rt::ui::DocumentDecl& d, const std::shared_ptr<OrderForm>& st);

// Once the form has closed: the switches of the lines the user keeps for the next order
// ("ToonUitgebreideOmschrijving"), unless the form was asked to delete.
void lines_closed(const OrderForm& st);

// The command buttons beside the lines and the window keys that go with them (order_commands.cpp).
void add_commands(rt::ui::DocumentDecl& d, const std::shared_ptr<OrderForm>& st);

}  // namespace ovtrade::orders
