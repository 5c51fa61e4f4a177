#pragma once
// The composed products one article occurs in.

#include <string_view>

void BrowseKomtVoorIn(std::string_view article);
