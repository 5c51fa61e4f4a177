#pragma once
// The password of a new customer account, for the web shop and the ordering portal alike: eight
// characters drawn uniformly, from the system's randomness through libsodium, from an alphabet
// without the letters and digits that are easily mistaken for one another when the password is
// read from a mail (i, j, l, o, I, O and 0). Every position is equally likely.

#include <string>
#include <string_view>

namespace ovbase::connectors {

// The 60 characters a password is drawn from.
inline constexpr std::string_view account_password_alphabet =
    "abcdefghkmnpqrstuvwxyz123456789ABCDEFGHJKLMNPQRSTUVWXYZ!@#$%";

// A new password of eight characters.
std::string GENEREERWACHTWOORD();

}  // namespace ovbase::connectors
