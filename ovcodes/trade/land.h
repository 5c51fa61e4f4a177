#pragma once
// The countries (LAND): their list, which is also the country lookup of the other libraries,
// their form and their print options window. Each takes its request from GLOBALREQUEST and
// answers in GLOBALRESPONSE (see ovcodes/code_table.h).

namespace ovcodes {
struct CodeBrowse;
struct CodeForm;

// The declarations of the two windows, on the calling thread's buffer and managers.
CodeBrowse land_browse();
CodeForm land_form();
}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseLand();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateLand();
// The print options window of the countries.
void PresetLand();
