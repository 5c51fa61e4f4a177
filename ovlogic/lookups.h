#pragma once
// The names beside number entries, the ledger's account picture and the range of fiscal
// years: what a window that takes account, journal, layout and relation numbers shows and
// checks. Every function reads on the caller's thread and leaves the buffers and reading
// positions of the tables it reads as it found them; a table that cannot be read counts as
// one without the row, silently.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/ui/event.h"

namespace rt::ui {
class Window;
}

namespace ovlogic {

// The name of the row with that number, or nullopt when there is none (0 is never a row).
std::optional<std::string> account_name(std::int32_t account);                  // SCH:NAAM
std::optional<std::string> journal_name(std::int32_t journal);                  // DGB:NAAM
// A layout is found only when it is of `kind` (any kind when empty) and belongs to every
// administration (0) or to the open one.
std::optional<std::string> layout_name(std::int32_t layout, std::string_view kind = {});  // LAY:OMSCHRIJVING
// The layouts a choice of `kind` offers, by the rule above, in number order: number and name.
std::vector<std::pair<std::int32_t, std::string>> layouts_of_kind(std::string_view kind);
// A relation is found only when it is of `kind` ("D", any kind when empty).
std::optional<std::string> relation_name(std::int32_t relation, std::string_view kind = {});  // REL:NAAM
// The debtor whose number a text holds (blanks around it allowed), with his name; nullopt when
// the text holds no number or the number is no debtor's. A list started for one customer gets
// its argument this way.
std::optional<std::pair<std::int32_t, std::string>> debtor_named(std::string_view text);
std::optional<std::string> payment_condition_name(std::int32_t code);           // BTC:OMSCHRIJVING
std::optional<std::string> shipping_method_name(std::int32_t number);           // VZW:OMSCHRIJVING
std::optional<std::string> warehouse_name(std::int32_t number);                 // MAG:NAAM
std::optional<std::string> group_kind(std::int32_t group);                      // GRP:SOORT

}  // namespace ovlogic

namespace Ovlogic {

// The name of the number, empty when unknown; the forms with a control put it into that
// control of the window (its text) as well.
std::string LOOKUPREKENING(std::int32_t account);
std::string LOOKUPDAGBOEK(std::uint8_t journal);
std::string LOOKUPLAYOUT(std::uint8_t layout);
std::string LOOKUPRELATIE(std::int32_t relation);
void LOOKUPREKENING(std::int32_t account, rt::ui::Window& window, rt::ui::ControlId control);
void LOOKUPDAGBOEK(std::uint8_t journal, rt::ui::Window& window, rt::ui::ControlId control);
void LOOKUPLAYOUT(std::uint8_t layout, rt::ui::Window& window, rt::ui::ControlId control);
void LOOKUPRELATIE(std::int32_t relation, rt::ui::Window& window, rt::ui::ControlId control);

// The picture of ledger account numbers: as many digits as the open administration's
// "PositiesSchema" (6 when it has none that fits a picture), with leading zeros, blank for 0.
std::string SETSCHEMANUMMERSTRING();
// The picture for `positions` digits, by the same rule.
std::string schema_number_picture(std::int64_t positions);

// The lowest and highest fiscal year of the open administration; GLO:BOEKJAAR when it has none.
std::int16_t GETBOEKJAARLAAG();
std::int16_t GETBOEKJAARHOOG();

// The name of period `period` of kind `kind`: "M" a month (0 "Beginbalans", 1 "januari" to 12
// "december", 13 "Afsluiting"), "V" a month as a graph labels it ("jan" to "dec", going round
// past 12), "K" a quarter ("1e kwartaal" to "4e kwartaal"); "J", a kind of no name, or a
// number outside its range: the number itself.
std::string GETPERIODENAAM(std::int16_t period, std::string_view kind);

// The week of a date as the calendar of the workplace numbers it: ISO 8601, weeks from Monday,
// week 1 the one that holds the year's first Thursday (so it may start in December, and the
// last days of December may lie in week 1 of the next year); 0 for no date.
std::uint8_t GETWEEK(std::int32_t date);

}  // namespace Ovlogic
