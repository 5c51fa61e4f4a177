#pragma once
// The history of a chain of activities: every activity that shares the chain's number, its
// date with the marker's ball, subject, user and note, and the activity form for each as far as
// the agenda of the activity's user is shared.

#include <string_view>

namespace rt::ui {
struct ListDecl;
}

namespace ovcontact {

// The list of chain `binding` (the number as text).
rt::ui::ListDecl activiteit_historie(std::string_view binding);

// What the signed-on user may do with an activity of `user`'s agenda in the history, by the
// level of that agenda shared with him: 0 nothing, 1 look, 2 add, change, delete and look.
struct HistoryButtons {
  bool insert = false, change = false, remove = false, view = false;
  friend bool operator==(const HistoryButtons&, const HistoryButtons&) = default;
};
HistoryButtons history_buttons(int level);

}  // namespace ovcontact

void BrowseActiviteitHistorie(std::string_view binding);
