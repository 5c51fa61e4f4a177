/*
 * Judges IBANs, BICs and old domestic account numbers, and gives the reason in Dutch when one is
 * refused. The IBAN and BIC checks first bring the input to one spelling with iban_normal and then
 * test it from coarse to fine, so that each test may rely on the length and characters the earlier
 * ones established. An empty reason means valid. The functions in Ovlogic wrap these checks as 0
 * for good and 1 for bad.
 */
#include "ovlogic/bank_checks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/table_access.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"

namespace ovlogic {

namespace {

struct CountryLength {
  // Two letters and the closing zero, so the array compares as a string with the country.
  char code[3];
  int length;
};

// The length of the IBAN in each country of the register of ISO 13616.
constexpr std::array<CountryLength, 87> iban_lengths{{
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22},
    {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24},
    {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18},
    {"FK", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27},
    {"GT", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27},
    {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20},
    {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MN", 20}, {"MR", 27},
    {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23}, {"PK", 24}, {"PL", 28},
    {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24}, {"SC", 31},
    {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"SO", 23}, {"ST", 25}, {"SV", 28},
    {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20},
}};

// Returns 0 for a country outside the table, which iban_fault reports as a country without IBAN.
int length_of(std::string_view country) {
  for (const CountryLength& c : iban_lengths)
    if (country == c.code) return c.length;
  return 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Capitals only: the callers pass text that iban_normal has already put in capitals.
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string iban_normal(std::string_view iban) {
  std::string s;
  s.reserve(iban.size());
  for (char c : iban) {
    if (c == ' ' || c == '\t') continue;
    // The cast to unsigned char is needed because toupper is undefined for a negative char. Only
    // blanks and tabs are dropped; a dot or dash stays and is refused by iban_fault.
    s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return s;
}

std::string iban_fault(std::string_view iban) {
  const std::string s = iban_normal(iban);
  if (s.empty()) return "Er is geen IBAN opgegeven.";
  if (!std::all_of(s.begin(), s.end(), [](char c) { return is_digit(c) || is_letter(c); }))
    return "Een IBAN bestaat alleen uit letters en cijfers.";
  // The size is tested first, so the four positions exist when they are read.
  if (s.size() < 4 || !is_letter(s[0]) || !is_letter(s[1]) || !is_digit(s[2]) || !is_digit(s[3]))
    return "Een IBAN begint met de landcode en twee controlecijfers.";
  const std::string country = s.substr(0, 2);
  const int length = length_of(country);
  if (length == 0) return "De landcode " + country + " kent geen IBAN.";
  if (static_cast<int>(s.size()) != length)
    return "Een IBAN van " + country + " heeft " + std::to_string(length) + " tekens, dit IBAN " +
           std::to_string(s.size()) + ".";
  if (country == "NL") {
    // The length check above has fixed a Dutch IBAN at 18 characters, so positions 4 to 8 and the
    // ten after them exist.
    const bool bank = std::all_of(s.begin() + 4, s.begin() + 8, is_letter);
    const bool account = std::all_of(s.begin() + 8, s.end(), is_digit);
    if (!bank || !account) return "Een Nederlands IBAN heeft na de controlecijfers vier letters en tien cijfers.";
  }
  // The country and check digits move to the end, letters count from A = 10; the whole is
  // 1 modulo 97.
  const std::string moved = s.substr(4) + s.substr(0, 4);
  // Only the remainder is carried along, since the whole number would not fit an integer. The
  // largest step is 96 * 100 + 35 = 9635.
  int rest = 0;
  for (char c : moved) {
    if (is_digit(c)) {
      rest = (rest * 10 + (c - '0')) % 97;
    } else {
      const int value = c - 'A' + 10;
      // A letter stands for two digits, hence the factor 100: with rest 5, an A gives (500 + 10) %
      // 97 = 25.
      rest = (rest * 100 + value) % 97;
    }
  }
  if (rest != 1) return "De controlecijfers van dit IBAN kloppen niet.";
  return {};
}

ValueCheck check_iban(std::string_view iban) {
  std::string_view shown = rt::rtrim(iban);
  // For blanks only, find_first_not_of gives npos; the minimum with the size then empties the view
  // instead of running past it.
  shown.remove_prefix(std::min(shown.find_first_not_of(' '), shown.size()));
  if (shown.empty()) return {};
  const std::string fault = iban_fault(iban);
  if (fault.empty()) return {};
  return {ValueCheck::Level::Refusal, "Het IBAN " + std::string(shown) + " is ongeldig. " + fault};
}

std::string bic_fault(std::string_view bic, const std::function<bool(std::string_view country)>& known_country) {
  const std::string s = iban_normal(bic);
  if (s.empty()) return "Er is geen BIC opgegeven.";
  // Tested before the positions are read: 8 characters is the least the checks below need.
  if (s.size() != 8 && s.size() != 11) return "Een BIC heeft 8 of 11 tekens, deze BIC " + std::to_string(s.size()) + ".";
  const auto letter_or_digit = [](char c) { return is_letter(c) || is_digit(c); };
  if (!std::all_of(s.begin(), s.begin() + 4, is_letter)) return "Een BIC begint met vier letters van de bank.";
  const std::string country = s.substr(4, 2);
  // known_country is asked only when both characters are letters.
  if (!is_letter(country[0]) || !is_letter(country[1]) || !known_country(country))
    return "De landcode " + country + " van deze BIC is onbekend.";
  if (!std::all_of(s.begin() + 6, s.end(), letter_or_digit))
    return "Na de landcode heeft een BIC alleen letters en cijfers.";
  return {};
}

bool is_country(std::string_view code) {
  // The row itself is not used; only whether it was found counts.
  return read_row(
      Access::LAND, LND, &LAND::CodeKey, [&](LAND& row) { row.CODE = std::string(code); }, [](const LAND&) {});
}

std::string bic_fault(std::string_view bic) { return bic_fault(bic, is_country); }

bool passes_eleven_test(std::string_view account) {
  std::string digits;
  for (char c : account) {
    if (c == '.' || c == ' ') continue;
    if (!is_digit(c)) return false;
    digits += c;
  }
  if (digits.size() < 9) return true;
  if (digits.size() > 10) return false;
  int sum = 0;
  int weight = static_cast<int>(digits.size());
  // Example: 123456789 gives 9 + 16 + 21 + 24 + 25 + 24 + 21 + 16 + 9 = 165, which is 15 * 11 and
  // passes.
  for (char c : digits) sum += (c - '0') * weight--;
  return sum % 11 == 0;
}

}  // namespace ovlogic

namespace Ovlogic {

// The verdict is returned in both modes; quiet only decides whether the message is shown. A blank
// IBAN counts as invalid here, whereas check_iban lets it pass.
std::uint8_t CHECKIBAN(std::string_view iban, std::uint8_t quiet) {
  const std::string fault = ovlogic::iban_fault(iban);
  if (quiet == 0) {
    rt::message_service()->show({.title = "IBAN controle",
                                 .text = fault.empty() ? std::string("IBAN is geldig.") : "IBAN is ongeldig.|" + fault,
                                 .icon = fault.empty() ? rt::MessageIcon::Information : rt::MessageIcon::Exclamation,
                                 .buttons = rt::MessageButtons::Ok});
  }
  return fault.empty() ? 0 : 1;
}

std::uint8_t CHECK11PROEF(std::string_view account) { return ovlogic::passes_eleven_test(account) ? 0 : 1; }

}  // namespace Ovlogic
