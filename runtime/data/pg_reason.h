#pragma once
// Why a connection to the PostgreSQL server failed, in Dutch words a user of the program can act
// on, from the message the client library gives (English, with the system's own texts for
// network faults, which may be Dutch). A message this does not know is kept as it stands
// behind a Dutch lead. The client library names no password in its messages, and neither does
// the reason.

#include <string>
#include <string_view>

namespace rt::data {

// "de server weigert de gebruikersnaam of het wachtwoord", ...: no capital, no full stop.
std::string pg_connect_reason(std::string_view message);

}  // namespace rt::data
