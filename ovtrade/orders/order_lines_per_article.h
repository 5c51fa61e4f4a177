#pragma once
// The open sales order lines of one article ("Verkooporders per artikel"): what is still to be
// delivered of it, order by order, with each order's dates and customer, and the order form
// behind "Raadplegen" and "Wijzigen" with the form's hand-over. Started on a thread of its own
// from the frame without an article (the article lookup comes first) and from the stock and
// sales-history windows with theirs.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::orders {

// The declaration for `article`, on the calling thread's buffers and managers.
rt::ui::ListDecl order_lines_per_article(std::string_view article);

}  // namespace ovtrade::orders

void BrowseVerkoopOrderArtikelen(std::string_view article);
