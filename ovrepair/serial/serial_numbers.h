#pragma once
// The register of serial numbers: one SERIENUMMER row per item, with the purchase line it came
// in on, the sales line it went out on and the repairs done on it. The list of all numbers
// (`BrowseSerienummer`), the form of one with its repairs (`UpdateSerienummer`) and the lookup of
// the repair order's serial number field (`SelectSerienummer`). Each takes its request from
// GLOBALREQUEST and answers in GLOBALRESPONSE (ovlogic/windows.h).

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {
struct Call;
struct FormDecl;
struct ListDecl;
}  // namespace rt::ui

namespace ovrepair {

// The declarations, on the calling thread's buffers and managers.
rt::ui::ListDecl serial_number_list(std::string_view argument = {});
rt::ui::FormDecl serial_number_form(const rt::ui::Call& call);
rt::ui::ListDecl serial_number_select(std::string_view argument = {});

// What the list's "Klant" column shows for the sold item in SER's buffer, with the sales order
// in VKO's, its customer in REL's and the order's delivery address in AFL's: the customer's
// name, or for the one-time debtor `passing` (0: none configured) the name with the delivery
// address's name in brackets, cut to 40 characters; empty for an item not sold.
std::string customer_column(std::int64_t passing);

}  // namespace ovrepair

void BrowseSerienummer();
void UpdateSerienummer();
void SelectSerienummer();
