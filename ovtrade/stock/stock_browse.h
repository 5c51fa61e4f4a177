#pragma once
// The technical stock of the articles in one warehouse at a time, the starting point of the
// manual stock work: the mutation form on a row, the import, the stock card and the stock list.

#include "runtime/ui/kit/list.h"

namespace ovtrade::stock {

rt::ui::ListDecl technical_stock_browse();

}  // namespace ovtrade::stock

void BrowseVoorraad();
