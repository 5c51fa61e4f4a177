#pragma once
// The related articles of one article (as main article and as related article of others),
// their row forms and the replacement of one related article everywhere.

#include <string_view>

void BrowseGerelateerdArtikel(std::string_view article, std::string_view description);
