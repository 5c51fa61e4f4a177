/*
 * Answers a change with standard message 44 and a delete with message 14 through the table's error
 * object; other requests return false untold.
 */
#include "ovtrade/orders/refused_request.h"

#include "runtime/core/errors.h"

namespace ovtrade::orders {

bool refused_request(rt::FileManager& file, rt::ui::Request request) {
  rt::ErrorObject& errors = file.errors();
  if (request == rt::ui::Request::Change) (void)errors.show_as(44, errors.message_text(44));
  else if (request == rt::ui::Request::Delete) (void)errors.show_as(14, errors.message_text(14));
  else return false;
  return true;
}

}  // namespace ovtrade::orders
