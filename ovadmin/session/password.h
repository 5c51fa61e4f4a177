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

// UPDATEWACHTWOORD as the sign-on runs it for the user in the USERS buffer, who must have a
// password and has none yet: the same form, which asks for no old password and whose
// "Annuleren" gives up the sign-on. True when a new password was stored.
bool choose_password_at_sign_on();

}  // namespace ovadmin
