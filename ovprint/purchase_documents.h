#pragma once
// The purchase documents: what each prints stands in the calling thread's buffers, as the
// purchasing windows leave them (IKO the order; REL its supplier; BTC, VZW and VAL its
// condition, shipping method and currency; AFL the delivery address of a direct delivery).

#include <cstdint>
#include <string_view>

// The purchase order (layout of kind "I"). `output` "E" a sheet (an order in status 2 asks
// whether to place it), "M" a PDF in the supplier's document folder mailed to `recipient` with,
// when `export_flag`, our order XML beside it, "I" the INSBOU003 message into the EDI folder,
// anything else paper (the preview unless `skip_preview`). 1 when it went, 0 when cancelled,
// not placed, refused or failed (told in Dutch).
std::uint8_t ReportInkooporder(std::uint8_t layout, std::uint8_t skip_preview, std::string_view output,
                               std::string_view recipient, std::uint8_t export_flag);

// The price request of the same order (layout of kind "A"): the ordered quantities without
// prices; "E", "M" and paper as the order.
std::uint8_t ReportAanvraag(std::uint8_t layout, std::uint8_t skip_preview, std::string_view output,
                            std::string_view recipient);
