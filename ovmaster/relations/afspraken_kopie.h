#pragma once
// One customer's price agreements replaced by copies of another's, on a thread of its own.

#include <string_view>

// source: the relation number whose agreements are copied, as text.
void ProcessCopyAfspraken(std::string_view source);
