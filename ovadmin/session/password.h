#pragma once
// A user's password in the user's record: what the login and the own-password window share.
// UPDATEWACHTWOORD itself is declared in ovadmin/ovadmin.h.

#include <string_view>

struct USERS;

namespace ovadmin {

// Puts the stored form of `password` (its hash; empty for none) into the record buffer.
// False when the hash cannot be made or the field cannot hold it; the buffer is then as it
// was and nothing may be stored.
bool set_user_password(USERS& user, std::string_view password);

}  // namespace ovadmin
