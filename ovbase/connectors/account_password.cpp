#include "ovbase/connectors/account_password.h"

#include <random>

std::string GENEREERWACHTWOORD() {
  using ovbase::connectors::account_password_alphabet;
  static_assert(account_password_alphabet.size() == 60);
  // A password goes to a customer: drawn from the system's source of randomness, not a seeded
  // sequence that the next password could be guessed from.
  std::random_device source;
  std::uniform_int_distribution<std::size_t> position(0, account_password_alphabet.size() - 1);
  std::string out;
  for (int i = 0; i < 8; ++i) out += account_password_alphabet[position(source)];
  return out;
}
