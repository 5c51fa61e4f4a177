#pragma once
// The registration of a packing slip's parcels with the carrier of its shipping method
// (`ZendingAanmelden`): first the shipping method, parcels and weights, then the labels made,
// to print, cancel one by one, or cancel all and register again.

#include <cstdint>

void ZendingAanmelden(std::int32_t slip);
