#pragma once
// The windows from a sales order to a purchase order: the form of one line
// (`UpdateVerkoopRegelNaarInkoopOrder`, on the order form's thread), and for the whole order the
// driver on a thread of its own (`PRESETVERKOOPNAARINKOOPORDER`), its header form
// (`UpdateVerkoopNaarInkoopOrder`) and the progress window that copies the lines
// (`ProcessVerkoopNaarInkoopOrder`). Both forms share one header of supplier, terms, dates and
// direct delivery; the rules are in sales_to_purchase.h.
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"

namespace rt::ui {
struct Call;
struct FormDecl;
}  // namespace rt::ui

namespace ovtrade::orders {

// The declarations on the calling thread's buffers: VKO holds the sales order, REG (the single
// line) the sales line.
rt::ui::FormDecl line_to_purchase_form(const rt::ui::Call& call, std::int32_t order, const rt::Decimal& line);
rt::ui::FormDecl order_to_purchase_form(const rt::ui::Call& call, std::uint8_t status, std::string_view language);

}  // namespace ovtrade::orders

void UpdateVerkoopRegelNaarInkoopOrder(std::int32_t order, const rt::Decimal& line);
void PRESETVERKOOPNAARINKOOPORDER(std::string_view order, std::string_view status);
// The three option bytes: preferred supplier only, lines without a quantity, language mode.
std::string UpdateVerkoopNaarInkoopOrder(std::uint8_t status, std::string_view language);
std::uint8_t ProcessVerkoopNaarInkoopOrder(std::int32_t order, std::int32_t purchase_id, std::uint8_t preferred_only,
                                           std::uint8_t zero_lines, std::uint8_t language);
