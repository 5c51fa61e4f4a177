#pragma once
// Settings by key: the administrations' settings (BASISVAR), the workstation's configuration
// (CONFIGURATIE), and the users' rights.

#include <cstdint>
#include <string>
#include <string_view>

namespace Ovlogic {

// The administration's setting `key` (cut to 30 characters, any capitals); `default_value`
// when there is none. Silent: a table that cannot be read gives the default too.
std::string GETBASISVAR(std::int16_t admin, std::string_view key, std::string_view default_value = {});
// Inserts or replaces the setting. 0 when stored; otherwise the file error has been shown.
std::uint8_t PUTBASISVAR(std::int16_t admin, std::string_view key, std::string_view value);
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
// right without a record is 0). A right outside 1 to 999 gives 0.
std::uint8_t GETBEVOEGDHEID(std::string_view user, std::int16_t right);

}  // namespace Ovlogic
