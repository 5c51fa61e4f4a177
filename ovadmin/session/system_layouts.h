#pragma once
// The system layouts an installation starts with: one header row per document kind that the
// layout designer copies for a new layout of that kind, and that a new administration's
// settings name as its documents' layouts until the user makes layouts of his own.

#include <cstdint>
#include <span>
#include <string_view>

namespace ovadmin {

struct SystemLayout {
  std::uint8_t number;
  std::string_view kind;  // LAY:SOORT
  std::string_view description;
};

// Layouts 1, 3 to 10 and 12; number 2, the reminder, is made by the layout list itself.
std::span<const SystemLayout> system_layouts();

// Adds the system layouts that are not there, inside the caller's transaction when there is
// one; a layout that is there stays as it is, whatever it holds. False when one could not be
// read or added: the table layer has told the user why.
bool add_missing_system_layouts();

// Makes the reminder layout, number 2, with its five bands and their controls when there is no
// layout 2; one that is there stays as it is. The layout list does so each time it opens.
void add_reminder_layout();

}  // namespace ovadmin
