#pragma once
// The rules of a purchase document (INKOOPORDER with its lines in REGEL) that its window asks,
// as functions of the thread's buffers.

#include <cstdint>

namespace ovlogic {

// Whether some line of purchase document `id` not booked yet has a received quantity: what a
// booking of the receipt needs. The REGEL buffer and position are kept.
bool has_received_lines(std::int32_t id);

}  // namespace ovlogic
