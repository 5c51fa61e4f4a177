#pragma once
// The EU VAT-number check: asks the European Commission's service whether a number is valid and
// shows its answer, with the registered name and address, in a small window. Nothing is stored.

#include <string_view>

// country: the two-letter prefix the service expects ("NL"); number: the number without it.
void CheckBTWnummer(std::string_view country, std::string_view number);
