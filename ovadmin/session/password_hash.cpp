/*
 * Turns passwords into salted hash texts and checks typed passwords against stored values.
 * match_password goes by the form of the stored value (empty, hash or clear text) and picks the
 * comparison from that. Hashing and matching strip trailing blanks through the same helper, so
 * both see the same password. libsodium is started on first use, before a hash is made or
 * verified.
 */
#include "ovadmin/session/password_hash.h"
#include "runtime/core/fault.h"

#include <array>
#include <stdexcept>

#include <sodium.h>

#include "runtime/core/text.h"

namespace ovadmin {

namespace {

void ensure_sodium() {
  // The static makes this run once, also with several threads. sodium_init returns 1 when the
  // library was already started, so only a negative result is a failure.
  static const int ready = sodium_init();
  if (ready < 0) rt::fault<std::runtime_error>("libsodium kan niet worden gestart");
}

// A password in the clear never had more than password_length characters, and the hash
// prefixes are longer than that: a stored value is one or the other by its form alone.
constexpr std::string_view hash_prefixes[] = {crypto_pwhash_argon2id_STRPREFIX,
                                              crypto_pwhash_argon2i_STRPREFIX};

std::string_view significant(std::string_view password) { return rt::rtrim(password); }

bool verify_hash(std::string_view stored, std::string_view typed) {
  ensure_sodium();
  // The text must leave room for a terminating zero, which the zero-filled array supplies and
  // crypto_pwhash_str_verify needs.
  if (stored.size() >= crypto_pwhash_STRBYTES) return false;
  std::array<char, crypto_pwhash_STRBYTES> text{};
  stored.copy(text.data(), stored.size());
  return crypto_pwhash_str_verify(text.data(), typed.data(), typed.size()) == 0;
}

bool equal_in_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // sodium_memcmp needs equal lengths, and its time does not depend on where the first difference
  // lies.
  return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

int password_hash_length() { return crypto_pwhash_STRBYTES - 1; }

bool hash_password(std::string_view password, std::string& stored) {
  stored.clear();
  const std::string_view text = significant(password);
  if (text.empty()) return true;
  ensure_sodium();
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str(out.data(), text.data(), text.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return false;
  // Assigned as a C string, so the zero padding after the hash text stays out of the stored value.
  stored = out.data();
  sodium_memzero(out.data(), out.size());
  return true;
}

bool is_password_hash(std::string_view stored) {
  if (stored.size() <= static_cast<std::size_t>(password_length)) return false;
  for (std::string_view prefix : hash_prefixes)
    if (stored.starts_with(prefix)) return true;
  return false;
}

PasswordMatch match_password(std::string_view stored, std::string_view typed) {
  const std::string_view text = significant(typed);
  stored = significant(stored);
  if (stored.empty()) return text.empty() ? PasswordMatch::Yes : PasswordMatch::No;
  if (text.empty()) return PasswordMatch::No;
  if (is_password_hash(stored)) return verify_hash(stored, text) ? PasswordMatch::Yes : PasswordMatch::No;
  return equal_in_constant_time(stored, text) ? PasswordMatch::YesInTheClear : PasswordMatch::No;
}

void spend_password_check(std::string_view typed) {
  // Made on the first call and kept, so later calls cost just the verification.
  static const std::string decoy = [] {
    std::string h;
    hash_password("-", h);
    return h;
  }();
  if (!decoy.empty()) verify_hash(decoy, significant(typed));
}

}  // namespace ovadmin
