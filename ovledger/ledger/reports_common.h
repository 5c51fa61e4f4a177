#pragma once
// What the ledger reports and their options windows share: the side of an amount, the pictures
// of amounts, the output choice kept in the default INI, the book-year and period spins.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/decimal.h"
#include "runtime/ui/spec.h"

namespace rt {
class View;
}

namespace rt::ui {
class Window;
}

namespace ovledger::reports {

// Amounts in 13 positions, two decimals, a decimal comma: blank for zero, or always printed
// with a leading minus for a negative one.
inline constexpr const char* amount_blank = "@n13`2b";
inline constexpr const char* amount_total = "@n-13`2";

// A ledger amount on its side: positive is debit, zero and negative credit (its absolute value).
struct Sides {
  rt::Decimal debit, credit;
};
Sides sides_of(const rt::Decimal& amount);

// The output choice kept under `key` in the default INI's section "Uitvoer" ("P" unless "E").
std::string kept_output(std::string_view key);
void keep_output(std::string_view key, std::string_view output);

// A spin over a variable of the window.
rt::ui::ControlSpec spin_of(std::string name, std::shared_ptr<rt::ui::Binding> value, std::string picture, int low,
                            int high);
// Limits the book-year spin to the administration's book years.
void limit_year(rt::ui::Window& w, std::string_view control = "?LOC:Boekjaar");
// The period order rule: the last period is raised to the first and never below it.
void order_periods(rt::ui::Window& w, std::uint8_t first, std::uint8_t& last);

// The lines of periods `first` to `last` of a view read through the ledger-line key (book year,
// account, period) with the year and account fixed. A range of periods is checked on the lines
// read, not given to the store: a range on the key's last component beside the reading's
// position made each page of an account's lines start again from its first period.
void line_periods(rt::View& view, std::uint8_t first, std::uint8_t last);

// A number as the picture shows it, without its padding.
std::string shown(const rt::Decimal& value, std::string_view picture);

// The VAT amount of the line in the buffer in the administration's currency: the entry's rate
// applied, to the cent, when the entry is in another currency; 0 for a line without VAT code.
rt::Decimal line_vat_in_base();

}  // namespace ovledger::reports
