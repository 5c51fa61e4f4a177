#pragma once
// The stock mutation form of one article in one warehouse, and the small form of one of its
// alternative storage locations. The rules and the postings are mutation.h's; the form gathers
// the values, lays its fields out by the kind of mutation and shows what the posting answers.

#include <cstdint>
#include <string_view>

#include "runtime/ui/kit/call.h"
#include "runtime/ui/kit/form.h"

namespace ovtrade::stock {

// The form for `article` (in the ARTIKEL buffer) as opened from `warehouse`.
rt::ui::FormDecl mutation_form(const rt::ui::Call& call, std::string_view article, std::uint8_t warehouse);

// One alternative location (VOORRAADSUB) in its buffer.
rt::ui::FormDecl sub_location_form();

}  // namespace ovtrade::stock

// Always answers Cancelled, a mutation stored or not: the caller reads its list again anyway.
void UpdateVoorraad(std::string_view article, std::uint8_t warehouse);
void UpdateVoorraadSub();
