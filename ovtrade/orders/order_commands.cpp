#include "ovtrade/orders/order_commands.h"

#include "ovtrade/orders/order_form_state.h"
#include "runtime/ui/kit/document.h"

namespace ovtrade::orders {

void add_commands(rt::ui::DocumentDecl& d, const std::shared_ptr<OrderForm>& st) {
  (void)d;
  (void)st;
}

}  // namespace ovtrade::orders
