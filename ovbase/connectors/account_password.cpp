/*
 * Builds the password from eight separate draws, so a character may occur more than once.
 */
#include "ovbase/connectors/account_password.h"

#include "ovbase/connectors/web_producers.h"

namespace ovbase::connectors {

std::string GENEREERWACHTWOORD() {
  // Stops the build when an edit changes the alphabet's length.
  static_assert(account_password_alphabet.size() == 60);
  std::string out;
  for (int i = 0; i < 8; ++i)
    out += account_password_alphabet[web_random_below(static_cast<std::uint32_t>(account_password_alphabet.size()))];
  return out;
}

}  // namespace ovbase::connectors
