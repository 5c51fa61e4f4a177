#pragma once
// The purchase lines of one article still to place or to receive ("Inkooporders per artikel"):
// what is still expected of it, document by document, with the delivery date and the supplier,
// and the purchase order form behind "Wijzigen" and "Raadplegen". Started on a thread of its own
// from the frame without an article (the article lookup comes first) and from the stock and
// sales-history windows with theirs.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::purchasing {

// The declaration for `article`, on the calling thread's buffers and managers.
rt::ui::ListDecl purchase_lines_per_article(std::string_view article);

}  // namespace ovtrade::purchasing

void BrowseInkoopOrderArtikelen(std::string_view article);
