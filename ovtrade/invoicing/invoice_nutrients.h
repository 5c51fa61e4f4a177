#pragma once
// The nutrient data of one line of a numbered invoice (`UpdateVerkoopFactuurRegelOvmineral`):
// delivery date, kilograms and feed values, which the nutrient-cycle delivery messages report.
// A changed line of a customer in the scheme queues one waiting delivery message for the
// invoice; sending the queue belongs to the nutrient-cycle subsystem.

#include <cstdint>

namespace rt {
class Record;
}
namespace rt::ui {
struct Call;
struct FormDecl;
}  // namespace rt::ui

namespace ovtrade::invoicing {

// Whether the nutrient data of the line in REG's buffer differ from `opened`'s.
bool nutrients_changed(const rt::Record& opened);

// Queues a waiting delivery message for invoice number `number` unless its last message still
// waits. False when the message could not be stored.
bool queue_delivery_message(std::int32_t number);

rt::ui::FormDecl invoice_nutrients_form(const rt::ui::Call& call);

}  // namespace ovtrade::invoicing

// The form on the calling thread for the line in REG's buffer, with the invoice in VKF's and its
// customer in REL's; GLOBALREQUEST 2 or 6.
void UpdateVerkoopFactuurRegelOvmineral();
