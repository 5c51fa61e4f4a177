#pragma once
// The repair order list (`BrowseReparatie`): the workshop's repairs per status on tabs, and per
// customer; 'R' shows only the return authorisations still waiting for their goods. It calls
// the repair order form on its row and, when the form handed a ready repair on, the repair
// invoicing by name.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovrepair {

rt::ui::ListDecl repair_list(std::string_view mode);

}  // namespace ovrepair

void BrowseReparatie(std::string_view mode);
