#pragma once
// The list of all articles, from the frame's "Artikelen" on a thread of its own.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovmaster {

// The declaration of the list on the calling thread's buffers.
rt::ui::ListDecl artikel_browse(std::string_view argument);

}  // namespace ovmaster

void BrowseArtikel();
