#pragma once
// The serial numbers sold on one sales line (`BrowseSerienummerVerkoop`, its form
// `UpdateSerienummerVerkoop`), opened by the order line form on its thread with the line in REG's
// buffer. Numbers are typed or scanned one after the other into the list's entry, each written
// at once; the table's unique key keeps a number to one row in the whole administration.

#include <string_view>

#include "runtime/core/messages.h"
#include "runtime/data/status.h"

namespace rt::ui {
struct Call;
struct FormDecl;
struct ListDecl;
}  // namespace rt::ui

namespace ovtrade::orders {

// Adds serial number `number` to the line in REG's buffer, with the warranty of its article
// (0 without one). The store's answer: a number that exists already is refused by its key.
rt::data::Status add_serial_number(std::string_view number);

// The message of a number the store refused, with its code and text.
rt::Message serial_number_refused(rt::data::Status status);

// The list of the line's serial numbers, in the order they were registered.
rt::ui::ListDecl serial_number_list();
rt::ui::FormDecl serial_number_form(const rt::ui::Call& call);

}  // namespace ovtrade::orders

void BrowseSerienummerVerkoop();
void UpdateSerienummerVerkoop();
