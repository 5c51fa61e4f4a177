/*
 * Runs the order form in a loop steered by per-thread globals: a non-zero GLO::STARTCHANGE left by
 * the form names the order to load into VKO for the next round. VKO carries the order from round
 * to round and, after the loop, into the hand-off to processing.
 */
#include "ovtrade/orders/hand_over.h"

#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_status.h"
#include "runtime/core/decimal.h"

namespace ovtrade::orders {

using rt::ui::Request;
using rt::ui::Response;

namespace {

constexpr std::string_view form_procedure = ovlogic::procedures::UpdateVerkoopOrder;
constexpr std::string_view process_procedure = ovlogic::procedures::PresetVerkoopOrder;

}  // namespace

Response hand_over(Request request, const std::function<void()>& before_reopen) {
  const ovbase::NamedProcedure form = ovbase::find_procedure(form_procedure);
  if (!form) return Response::Cancelled;
  Response answer = Response::Cancelled;
  for (;;) {
    // Both are reset before each call, so that a request left by an earlier form is not taken for
    // this one's and the loop can end.
    ovlogic::clear_hand_off();
    GLO::STARTCHANGE = 0;
    ovlogic::set_request(request);
    form({"0"});
    answer = ovlogic::last_response();
    if (GLO::STARTCHANGE == 0) break;
    if (before_reopen) before_reopen();
    // Kept because the buffer is cleared for the next order before it is known whether that one
    // can be fetched.
    const std::int32_t shown = VKO.NUMMER.value();
    VKO.clear();
    VKO.NUMMER = GLO::STARTCHANGE;
    if (Access::VERKOOPORDER->try_fetch(VKO.NummerKey) != rt::data::Status::Ok) {
      // An order gone meanwhile has nothing to reopen; processing is for the one shown last.
      VKO.clear();
      VKO.NUMMER = shown;
      (void)Access::VERKOOPORDER->try_fetch(VKO.NummerKey);
      break;
    }
    request = VKO.STATUS.value() == status_order ? Request::Change : Request::View;
  }
  ovlogic::carry_out_hand_off(process_procedure, VKO.NUMMER.value());
  // Zeroed after the hand-off, so that this delivery's figures do not stay behind for the next
  // order.
  GLO::VOLUME = rt::Decimal(0);
  GLO::GEWICHT = rt::Decimal(0);
  return answer;
}

}  // namespace ovtrade::orders
