#pragma once
// Two small windows of the invoices: the reference form (`UpdateVerkoopFactuurReferentie`), which
// changes only the reference and the remark of an invoice, also of a numbered one, under the
// invoice's reservation; and the packing slip information (`PakbonOrderInfo`), which shows the
// order and packing slip an invoice line came from and changes nothing.

#include <cstdint>

namespace rt::ui {
struct Call;
struct FormDecl;
struct SettingsFormDecl;
}  // namespace rt::ui

namespace ovtrade::invoicing {

rt::ui::FormDecl invoice_reference_form(const rt::ui::Call& call);

}  // namespace ovtrade::invoicing

// The reference form on the calling thread for the invoice in VKF's buffer, from GLOBALREQUEST
// (2 or 6) to GLOBALRESPONSE.
void UpdateVerkoopFactuurReferentie();

// The information window for order `order` and packing slip `slip`.
void PakbonOrderInfo(std::int32_t order, std::int32_t slip);
