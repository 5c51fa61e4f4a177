#pragma once
// The list of sales invoices: the open ones still to be finalised, the numbered history
// (optionally of one year), one customer's, one sales territory's, and in its periodic mode the
// periodic templates. Started on a thread of its own with its mode ("0" the invoices, "4" the
// periodic templates) and, from the relation windows, a customer's number.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::invoicing {

// The tabs, by place.
enum InvoiceTab : std::size_t { tab_open, tab_history, tab_customer, tab_territory, tab_periodic };

// The status text of an invoice row (status, its order's status, blocked, e-mail customer),
// and the period of a template ("Maand"), as the list shows them.
std::string_view invoice_status_text(std::uint8_t status, bool from_order, bool order_complete, bool blocked,
                                     bool by_mail);
std::string_view template_period_text(std::uint8_t status);

// The declaration for a mode and a relation, on the calling thread's buffers and managers.
rt::ui::ListDecl invoice_list(std::string_view mode, std::string_view relation);

}  // namespace ovtrade::invoicing

void BrowseVerkoopFactuur(std::string_view mode, std::string_view relation);
