#pragma once
// The checks of bank account numbers that the journal, relation and bank windows ask: the
// international account number (IBAN) and the eleven test of the old domestic numbers.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ovlogic/checks.h"

namespace ovlogic {

// The IBAN as every form that holds one checks it: blank passes (none is required), a value
// iban_fault finds fault with is refused, naming the IBAN and the fault.
ValueCheck check_iban(std::string_view iban);

// The one form in which an IBAN is kept and compared: without blanks, in capitals. The bank
// statements, the proposals and the payment files all take it, so one account never stands
// twice under two spellings.
std::string iban_normal(std::string_view iban);

// Why `iban` is no valid international account number, empty when it is one. Blanks are left
// out and small letters count as capitals. It checks the country's length (ISO 13616's
// register), the check digits (mod 97) and, for the Netherlands, the four letters of the bank
// code followed by ten digits.
std::string iban_fault(std::string_view iban);

// Why `bic` is no valid bank identifier code (ISO 9362), empty when it is one: 8 or 11
// characters, four letters of the bank, the code of a country `known_country` holds, two
// letters or digits of the location and an optional branch of three. Blanks are left out and
// small letters count as capitals; a blank BIC is not valid (callers that need none skip it).
std::string bic_fault(std::string_view bic, const std::function<bool(std::string_view country)>& known_country);
// The same against the countries of the LAND table.
std::string bic_fault(std::string_view bic);
// Whether the LAND table holds the country `code`.
bool is_country(std::string_view code);

// Whether `account` passes the eleven test: nine or ten digits whose sum weighted from the
// count down to 1 is a multiple of 11. Shorter numbers (giro numbers) and an empty one pass;
// dots and blanks between the digits are left out; any other character fails.
bool passes_eleven_test(std::string_view account);

}  // namespace ovlogic

namespace Ovlogic {

// 0 when `iban` is a valid international account number, nonzero when not (an empty one is
// not). With `quiet` 0 the user is told the verdict ("IBAN controle"), with 1 nothing is said.
std::uint8_t CHECKIBAN(std::string_view iban, std::uint8_t quiet);

// Nonzero when `account` fails the eleven test (see passes_eleven_test). Silent.
std::uint8_t CHECK11PROEF(std::string_view account);

}  // namespace Ovlogic
