// The IBAN lengths we check against the public IBAN registry as Debian's python3-stdnum
// carries it (stdnum/iban.dat: a country code, then its BBAN as counted parts, "4!a10!n").
// Every country of the registry must be known with the registry's length, and an account
// number built to the registry's layout with correct check digits must pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "ovlogic/bank_checks.h"
#include "tests/skip.h"

namespace ovlogic {
namespace {

constexpr const char* registry_file = "/usr/lib/python3/dist-packages/stdnum/iban.dat";

struct Country {
  std::string code;
  std::string bban;  // "4!a10!n"
};

std::vector<Country> read_registry(const std::filesystem::path& file) {
  std::vector<Country> out;
  std::ifstream in(file);
  const std::regex line(R"(^([A-Z]{2}) .*bban="([0-9!acen]+)\")");
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (std::regex_search(text, m, line)) out.push_back({m[1], m[2]});
  }
  return out;
}

// A BBAN of the layout: digits for "n", capitals for "a", either for "c" and "e" blanks
// (none in the registry's countries).
std::string sample_bban(const std::string& layout) {
  std::string out;
  const std::regex part(R"((\d+)!?([nace]))");
  for (auto it = std::sregex_iterator(layout.begin(), layout.end(), part); it != std::sregex_iterator(); ++it) {
    const int count = std::stoi((*it)[1]);
    const char kind = (*it)[2].str()[0];
    for (int i = 0; i < count; ++i) out += kind == 'n' ? static_cast<char>('0' + (i * 7 + 3) % 10) : kind == 'a' ? 'B' : kind == 'c' ? 'C' : ' ';
  }
  return out;
}

// The check digits that make the whole 1 modulo 97.
std::string with_check_digits(const std::string& country, const std::string& bban) {
  const std::string moved = bban + country + "00";
  int rest = 0;
  for (char c : moved) {
    const int v = c >= 'A' && c <= 'Z' ? c - 'A' + 10 : c - '0';
    rest = v >= 10 ? (rest * 100 + v) % 97 : (rest * 10 + v) % 97;
  }
  const int check = 98 - rest;
  return country + (check < 10 ? "0" : "") + std::to_string(check) + bban;
}

TEST(IbanRegistry, EveryCountryOfTheRegistryHasItsLengthAndAWellFormedNumberPasses) {
  if (!std::filesystem::exists(registry_file))
    OVTEST_SKIP_MISSING(registry_file << " is missing: install python3-stdnum (tools/packages.sh) to compare the IBAN lengths");
  const std::vector<Country> registry = read_registry(registry_file);
  ASSERT_FALSE(registry.empty()) << "no country read from " << registry_file;
  const std::regex told(R"(heeft (\d+) tekens)");
  std::vector<std::string> differ;
  for (const Country& c : registry) {
    const std::string bban = sample_bban(c.bban);
    const int length = 4 + static_cast<int>(bban.size());
    // Too short on purpose: the verdict names the length we hold for the country.
    const std::string verdict = iban_fault(c.code + "00");
    std::smatch m;
    if (!std::regex_search(verdict, m, told)) {
      differ.push_back(c.code + ": " + verdict);
      continue;
    }
    if (std::stoi(m[1]) != length) {
      differ.push_back(c.code + ": ours " + m[1].str() + ", the registry's " + std::to_string(length));
      continue;
    }
    const std::string iban = with_check_digits(c.code, bban);
    if (const std::string fault = iban_fault(iban); !fault.empty()) differ.push_back(iban + ": " + fault);
  }
  EXPECT_EQ(differ, std::vector<std::string>{});
}

}  // namespace
}  // namespace ovlogic
