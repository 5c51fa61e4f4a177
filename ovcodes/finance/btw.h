#pragma once
// The VAT codes (BTWCODE): their list, which is also the VAT-code lookup of the other
// libraries (by kind: "I", "C", "K", "B" purchase, "V", "D" sales; empty: every code), their form,
// print options window and report. Each takes its request from GLOBALREQUEST and answers in
// GLOBALRESPONSE (see ovlogic/windows.h).

#include <string_view>

// The list: maintenance from the menu (0), lookup (4), view only (6).
void BrowseBtw(std::string_view kind);
