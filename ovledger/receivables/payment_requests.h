#pragma once
// The payment requests (TIKKIE) as the user sees them: their list, which also asks the
// payment-request service for the current state of the listed requests, the form that shows one,
// and the status text both show.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt::ui {
struct FormDecl;
struct ListDecl;
}  // namespace rt::ui

namespace ovledger::receivables {

rt::ui::ListDecl payment_request_list();
rt::ui::FormDecl payment_request_form();

// Asks the service for the state of each request by its token, one after the other, each
// answer written to its row by the service; the tokens of the requests it could not tell.
std::vector<std::string> refresh_payment_requests(const std::vector<std::string>& tokens);

}  // namespace ovledger::receivables

// The text of a request's status: 1 "Open" ... 7 "Betaald"; a status the service does not
// give (0, or one beyond 7) "Onbekend", never that it was paid.
std::string DISPLAYTIKKIESTATUS(std::uint8_t status);
void BrowseTikkie(std::string_view argument);
void UpdateTikkie();
