#pragma once
// The feed kinds (VOERSOORT): their list, which is also the lookup of the article form, and
// their form; they have no report. Each takes its request from GLOBALREQUEST and answers in
// GLOBALRESPONSE (see ovlogic/windows.h).

#include <string_view>

namespace rt::ui {
struct FormDecl;
struct ListDecl;
}  // namespace rt::ui

namespace ovcodes {

rt::ui::ListDecl voersoort_browse(std::string_view argument = {});
rt::ui::FormDecl voersoort_form();
}  // namespace ovcodes

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseVoersoort();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateVoersoort();
