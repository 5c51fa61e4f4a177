#pragma once
// The chart of accounts (SCHEMA): its list, which is also the account lookup of the other
// libraries (by kind: "B" balance, "V" loss, "W" profit; empty: every kind), its form, print
// options window and report. Each takes its request from GLOBALREQUEST and answers in
// GLOBALRESPONSE (see ovlogic/windows.h).

#include <string_view>

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseSchema(std::string_view kind = {});
