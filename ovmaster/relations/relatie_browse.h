#pragma once
// The list of the relations of one kind: debtors ("D"), creditors ("C") or prospects ("P"),
// started by the frame on a thread of its own.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovmaster {

// The declaration of the list of `kind`, on the calling thread's buffers and managers.
rt::ui::ListDecl relatie_browse(std::string_view kind);

}  // namespace ovmaster

void BrowseRelatie(std::string_view kind);
