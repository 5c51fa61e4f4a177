#pragma once
// Settings by key: the administrations' settings (BASISVAR), the workstation's configuration
// (CONFIGURATIE), and the users' rights.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/open_guard.h"

namespace Ovlogic {

// The administration's setting `key` (cut to 30 characters, any capitals); `default_value`
// when there is none. Silent: a table that cannot be read gives the default too. A secret of
// the catalogue (basis_settings.h) comes back as it was given, or empty where this workstation
// cannot open it (see secrets.h).
std::string GETBASISVAR(std::int16_t admin, std::string_view key, std::string_view default_value = {});
// Inserts or replaces the setting; a secret is stored enciphered. 0 when stored; otherwise the
// user has been told why not (the file error, or why a secret cannot be protected).
std::uint8_t PUTBASISVAR(std::int16_t admin, std::string_view key, std::string_view value);

// Every setting of one administration, read at once with GETBASISVAR's rules.
class BasisRows {
public:
  // The value of `key` (any capitals, cut to 30 characters), or `default_value` when absent.
  std::string get(std::string_view key, std::string_view default_value = {}) const;
  bool has(std::string_view key) const;
  std::size_t size() const { return rows_.size(); }
  // The secrets stored that this workstation cannot open (they read as empty), as stored.
  const std::vector<std::string>& unreadable() const { return unreadable_; }

private:
  friend BasisRows read_basis_rows(std::int16_t admin);
  friend BasisRows read_basis_rows(std::int16_t admin, std::initializer_list<std::string_view> keys);
// Only the settings `keys` (none: all of them), in one question: for a run that reads a few
// settings together, once.
BasisRows read_basis_rows(std::int16_t admin, std::initializer_list<std::string_view> keys);
  std::map<std::string, std::string> rows_;  // by the key folded
  std::vector<std::string> unreadable_;
};
// The administration's settings in one read of the table. Silent: a table that cannot be read
// gives none.
BasisRows read_basis_rows(std::int16_t admin);
// Only the settings `keys` (none: all of them), in one question: for a run that reads a few
// settings together, once.
BasisRows read_basis_rows(std::int16_t admin, std::initializer_list<std::string_view> keys);
}  // namespace Ovlogic

namespace ovlogic {

// Keeps the settings table open on the calling thread while it lives, for a run that reads
// settings and raises numbering marks (kept there) again and again: on a data server every
// opening of a table asks for its definition. It holds no row.
class SettingsTableOpen {
public:
  SettingsTableOpen();
  SettingsTableOpen(const SettingsTableOpen&) = delete;
  SettingsTableOpen& operator=(const SettingsTableOpen&) = delete;

private:
  std::optional<rt::OpenGuard> open_;
};

}  // namespace ovlogic

namespace Ovlogic {

// Removes the setting; one that does not exist is no error.
void DELBASISVAR(std::int16_t admin, std::string_view key);

// The workstation's setting `key` (cut to 20 characters, any capitals); empty when there is
// none. The passwords "SMTPpassword" and "IPpassword" are kept protected in the table and come
// back as they were given.
std::string GETCONFIGURATIE(std::string_view key);
// Inserts or replaces the setting. 0 when stored; otherwise the user has been told why not.
std::uint8_t PUTCONFIGURATIE(std::string_view key, std::string_view value);

// The level of `right` (1 to 999) for `user`: 0 allowed, nonzero refused. The signed-on user's
// levels are the ones loaded at sign-on; another user's are read from the rights table (a
// right without a record has ovlogic::level_without_row). A right outside 1 to 999 gives 0.
std::uint8_t GETBEVOEGDHEID(std::string_view user, std::int16_t right);

}  // namespace Ovlogic
