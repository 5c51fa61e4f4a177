#pragma once
// A customer's price agreement over a whole article group (PRIJSAFSPRAAK), called from
// the group form's agreements tab. Each takes its request from GLOBALREQUEST and answers in
// GLOBALRESPONSE (see ovlogic/windows.h).

#include <string_view>

// The form: insert (1), change (2), delete (3), view (6).
void UpdateGroepPrijsAfspraak();
