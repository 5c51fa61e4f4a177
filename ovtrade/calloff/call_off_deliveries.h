#pragma once
// What became of one call-off contract line: the order lines that draw on it, and its balance
// (contracted, delivered, still to deliver, on order, still to order). Started by the order
// line form on a thread of its own with the line's ID as text; it only reads.

#include <cstdint>
#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::calloff {

// The declaration for line `id` on the calling thread's buffers (the line and its contract
// read into them, cleared when missing).
rt::ui::ListDecl call_off_deliveries(std::uint16_t id);

// The line ID a caller passes as text; 0 for a text that is no line ID.
std::uint16_t call_off_line_id(std::string_view text);

}  // namespace ovtrade::calloff

void BrowseAfroepContractRegel(std::string_view line);
