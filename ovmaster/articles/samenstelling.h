#pragma once
// The composition of one composed product: its components, cost and margin.

#include <string_view>

void BrowseSamenstelling(std::string_view product);
