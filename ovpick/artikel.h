#pragma once
// The article lookup. Called with GLOBALREQUEST 4: on GLOBALRESPONSE 1 the ARTIKEL buffer holds
// the chosen article. The argument's letters choose the variant ("V", "W").

#include <string_view>

void SelectArtikel(std::string_view argument);
