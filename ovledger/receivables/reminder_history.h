#pragma once
// The reminders the reminder run sent, for all debtors or one, each printed again on request.

#include "runtime/ui/kit/list.h"

namespace ovledger::receivables {

rt::ui::ListDecl reminder_history_list();

}  // namespace ovledger::receivables

void BrowseAanmaningen();
