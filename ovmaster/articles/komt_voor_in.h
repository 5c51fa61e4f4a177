#pragma once
// The composed products one article occurs in.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

// The list of `article`, with the request in GLOBALREQUEST (6: only shown).
void BrowseKomtVoorIn(std::string_view article);

namespace ovmaster {

// `view`: only shown, the composition not opened.
rt::ui::ListDecl komt_voor_in_browse(std::string_view article, bool view = false);

}  // namespace ovmaster
