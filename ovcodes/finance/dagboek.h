#pragma once
// The journals (DAGBOEK): their list, which is also the journal lookup of the other
// libraries, their form, print options window and report. Each takes its request from GLOBALREQUEST and answers in
// GLOBALRESPONSE (see ovlogic/windows.h).

#include <string_view>

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseDagboek();
