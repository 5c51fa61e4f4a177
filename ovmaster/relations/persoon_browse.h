#pragma once
// The list of the contact persons of every relation, started by the frame on a thread of its own.

namespace rt::ui {
struct ListDecl;
}

namespace ovmaster {

rt::ui::ListDecl persoon_browse();

}  // namespace ovmaster

void BrowsePersoon();
