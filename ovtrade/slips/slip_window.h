#pragma once
// The packing slip seen on its own (`UpdateVerkoopPakbon`): its fields, lines and carrier
// shipments, only looked at; from it the shipment is registered, a tracking page or label
// opened, a label cancelled and a copy printed. And the reference form
// (`UpdateVerkoopPakbonReferentie`), which changes the free fields of a slip after it was made
// and can carry its reference and remark over to the order and the invoice of its first line.
// Both work on the slip in VKP's buffer with its customer in REL's, from GLOBALREQUEST.

#include <cstdint>
#include <string>

namespace rt::ui {
struct Call;
struct FormDecl;
}  // namespace rt::ui

namespace ovtrade::slips {

rt::ui::FormDecl slip_window(const rt::ui::Call& call);
rt::ui::FormDecl slip_reference_form(const rt::ui::Call& call);

// The first line of the slip `slip` (lowest line number): its order and its invoice's VKF:ID;
// false when the slip has no lines.
struct FirstLine {
  std::int32_t order = 0;
  std::int32_t invoice = 0;
};
bool first_line_of(std::int32_t slip, FirstLine& line);

}  // namespace ovtrade::slips

void UpdateVerkoopPakbon();
void UpdateVerkoopPakbonReferentie();
