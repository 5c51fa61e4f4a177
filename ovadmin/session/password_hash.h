#pragma once
// Passwords of users and administrations are kept as salted slow hashes (Argon2id through
// libsodium), never in the clear, and a typed password is checked against the hash, never
// compared with a stored text. An empty stored value means "no password".
//
// A stored value that is not a hash is a password written in the clear by an older version
// of the program: it still matches (exactly), and the caller then replaces it by its hash.

#include <string>
#include <string_view>

namespace ovadmin {

// The most characters a password entry takes.
inline constexpr int password_length = 8;

// Room a stored password needs: the longest hash text libsodium makes.
int password_hash_length();

// The value to store for `password` (trailing blanks do not count): empty for an empty
// password, else its hash. False when the hash could not be made (no memory for it); then
// `stored` is empty and nothing may be stored.
bool hash_password(std::string_view password, std::string& stored);

enum class PasswordMatch {
  No,
  Yes,
  YesInTheClear,  // matched a value stored in the clear, which is to be replaced by its hash
};

// Whether `typed` is the password kept as `stored`. Letter case counts; trailing blanks do
// not. An empty stored value matches only an empty password.
PasswordMatch match_password(std::string_view stored, std::string_view typed);

// Whether `stored` is a hash made by hash_password (and not a password in the clear).
bool is_password_hash(std::string_view stored);

// Spends the time of checking a password against a hash, for a user code that does not
// exist: that answer must not come back faster than a wrong password's.
void spend_password_check(std::string_view typed);

}  // namespace ovadmin
