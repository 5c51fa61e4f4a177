#pragma once
// The list of sales call-off contracts: one tab per status (opening on the contracts in force)
// and one of a single customer's contracts, the contract form behind its buttons and the
// remaining-quantities report behind "Afdrukken". Started from the frame on a thread of its own.

#include <cstddef>
#include <string>
#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::calloff {

enum ContractTab : std::size_t { tab_drafting, tab_awaiting, tab_current, tab_history, tab_customer };

// The text a contract's status shows in lists: any status above "Actief" counts as closed.
std::string contract_status_text(std::int64_t status);

// The declaration on the calling thread's buffers and managers.
rt::ui::ListDecl contract_list();

}  // namespace ovtrade::calloff

void BrowseVerkoopAfroepContract();
