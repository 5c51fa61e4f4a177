#pragma once
// The list of all articles, from the frame's "Artikelen" on a thread of its own.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovmaster {

// The declaration of the list on the calling thread's buffers.
rt::ui::ListDecl artikel_browse(std::string_view argument);

// The windows the list opens on its thread: the article form, the duplication window and the
// article wizard (a test stands in for them).
struct ArtikelBrowseWindows {
  void (*form)() = nullptr;
  void (*copy)() = nullptr;
  void (*wizard)() = nullptr;
};
rt::ui::ListDecl artikel_browse_with(const ArtikelBrowseWindows& windows);

// The list as BrowseArtikel runs it, with those windows: the user's choice of the second line
// read when it opens and kept when it closes.
void run_artikel_browse(const ArtikelBrowseWindows& windows);

}  // namespace ovmaster

void BrowseArtikel();
