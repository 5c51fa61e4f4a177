#pragma once
// The reminder run's window: the debtors of the work table at a reference date with their open
// items, waiting while a worker builds the table; ticked debtors get their next reminders in one
// run (ovledger/receivables/dunning.h), the settings of the four levels on a tab of their own.

#include "runtime/core/date.h"
#include "runtime/ui/kit/list.h"

namespace ovledger::receivables {

// The window at `date`: its work table built on a worker the declaration owns, removed when the
// declaration goes.
rt::ui::ListDecl reminder_run_list(rt::DateNum date);
// The account statement run's window, on the same debtor list over a work table of kind "D".
rt::ui::ListDecl statement_run_list(rt::DateNum date);

}  // namespace ovledger::receivables

// Each asks the reference date (none ends it) and runs its window.
void ProcessAanmaningen();
void ProcessRekeningoverzichten();
