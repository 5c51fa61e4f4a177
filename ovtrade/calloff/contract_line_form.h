#pragma once
// One line of a sales call-off contract: the article with its texts and unit, the warehouse,
// the contracted quantity, the customer's price and discount and the amount they make. Opened
// by the contract form on its thread with the line in VAR's buffer and the contract in VAC's;
// it writes nothing: the contract form keeps the line and stores it with the contract.

#include <cstdint>
#include <functional>

#include "runtime/core/decimal.h"

namespace rt::ui {
struct Call;
struct FormDecl;
}  // namespace rt::ui

namespace ovtrade::calloff {

// The amount of the line in VAR's buffer, rounded to cents; a price unit of 0 is stored as 1
// first.
rt::Decimal contract_line_amount();

// While the contract form that holds its lines runs the line form on this thread: a new line
// takes the position this answers (without one, the next above the lines stored).
class HeldPositions {
public:
  explicit HeldPositions(std::function<std::int16_t()> next);
  ~HeldPositions();
  HeldPositions(const HeldPositions&) = delete;
  HeldPositions& operator=(const HeldPositions&) = delete;

private:
  std::function<std::int16_t()> kept_;
};

// The declaration on the calling thread's buffers for `call`.
rt::ui::FormDecl contract_line_form(const rt::ui::Call& call);

}  // namespace ovtrade::calloff

// The form on the calling thread, from GLOBALREQUEST to GLOBALRESPONSE.
void UpdateVerkoopAfroepRegel();
