#pragma once
// The print windows of the relation views: the open items shown by the browse (its own work
// table where the date is the browse's, else a table filled anew for the date typed), and the
// sub-ledger cards of one relation or of all of a kind.

#include <string_view>

#include "runtime/core/date.h"
#include "runtime/ui/kit/print_options.h"

namespace ovtrade::accounts {

rt::ui::PrintOptionsDecl open_items_print(std::string_view who, rt::DateNum date);
rt::ui::PrintOptionsDecl account_card_print(std::string_view who, std::string_view year);

}  // namespace ovtrade::accounts

void PresetOpenposten(std::string_view who, rt::DateNum date, std::string_view file);
void PresetSubGrootboekkaart(std::string_view who, std::string_view year);
