// Why a connection to the server failed, in the words a user reads.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "runtime/data/pg_reason.h"

namespace rt::data {
namespace {

// One row pairs a raw message with the complete Dutch sentence expected for it. Both views point
// at string literals, which live as long as the program; a row built from a temporary std::string
// would be left dangling.
struct Case {
  // libpq itself breaks such messages over several lines. Here the breaks are already spaces, as
  // in "Connection refused Is the server running", so a hint can follow the telling phrase
  // directly.
  std::string_view message;  // the client library's, on one line
  // Compared in full, so changing one word or comma in what pg_connect_reason returns needs the
  // same change here.
  std::string_view reason;
};

// Shared words make some rows easy to confuse: "does not exist" occurs in the database, role and
// root certificate rows, and these need three different reasons. For a database or role the quoted
// name is carried into the answer, without its quotes: database "boekhouding" gives "de database
// boekhouding bestaat niet op de server". A text that fits no known reason comes back whole behind
// "de server of het netwerk meldt: ", and an empty one gives "de reden is onbekend".
TEST(PgConnectReason, TheClientLibrarysMessagesBecomeDutchReasons) {
  const Case cases[] = {
      {R"(connection to server at "127.0.0.1", port 1 failed: Connection refused Is the server running on that host and accepting TCP/IP connections?)",
       "op deze poort luistert geen server (de verbinding is geweigerd)"},
      // The system's own text in a Dutch session.
      {R"(connection to server at "127.0.0.1", port 1 failed: Verbinding is geweigerd Is the server running on that host and accepting TCP/IP connections?)",
       "op deze poort luistert geen server (de verbinding is geweigerd)"},
      {R"(could not translate host name "db.nergens.invalid" to address: Name or service not known)",
       "de naam van de server is onbekend"},
      {R"(connection to server at "10.1.2.3", port 5432 failed: timeout expired)",
       "de server antwoordt niet binnen de wachttijd"},
      {R"(connection to server at "10.1.2.3", port 5432 failed: No route to host Is the server running on that host and accepting TCP/IP connections?)",
       "het netwerk bereikt de server niet"},
      {R"(connection to server at "127.0.0.1", port 5432 failed: FATAL: password authentication failed for user "ovrim")",
       "de server weigert de gebruikersnaam of het wachtwoord"},
      {R"(connection to server at "127.0.0.1", port 5432 failed: fe_sendauth: no password supplied)",
       "de server vraagt een wachtwoord en er is er geen opgegeven"},
      {R"(connection to server at "192.168.1.9", port 5432 failed: FATAL: no pg_hba.conf entry for host "192.168.1.20", user "ovrim", database "ovrim", no encryption)",
       "de server laat deze werkplek niet toe (pg_hba.conf van de server)"},
      {R"(connection to server at "127.0.0.1", port 5432 failed: FATAL: database "boekhouding" does not exist)",
       "de database boekhouding bestaat niet op de server"},
      {R"(connection to server at "127.0.0.1", port 5432 failed: FATAL: role "piet" does not exist)",
       "de gebruiker piet bestaat niet op de server"},
      {R"(connection to server at "127.0.0.1", port 5432 failed: FATAL: sorry, too many clients already)",
       "de server heeft geen verbinding meer vrij"},
      {R"(connection to server at "127.0.0.1", port 5432 failed: FATAL: the database system is starting up)",
       "de server start nog op"},
      // TLS as the settings ask for it.
      {R"(connection to server at "10.1.2.3", port 5432 failed: server does not support SSL, but SSL was required)",
       "de server biedt geen beveiligde verbinding (TLS), en die is vereist"},
      {R"(connection to server at "10.1.2.3", port 5432 failed: SSL error: certificate verify failed)",
       "het certificaat van de server is niet te vertrouwen: het past niet bij het opgegeven certificaat"},
      {R"(connection to server at "10.1.2.3", port 5432 failed: server certificate for "db.kantoor.nl" does not match host name "10.1.2.3")",
       "het certificaat van de server hoort niet bij de naam of het adres van de server"},
      {R"(connection to server at "10.1.2.3", port 5432 failed: root certificate file "/root/.postgresql/root.crt" does not exist Either provide the file, use the system's trusted roots with sslrootcert=system, or change sslmode to disable server certificate verification.)",
       "het certificaat van de server is niet gevonden"},
      {R"(connection to server at "10.1.2.3", port 5432 failed: could not read root certificate file "/tmp/x.crt": header too long)",
       "het certificaat van de server is niet te lezen"},
      // Two addresses of one name: the answer of the server that was reached is the reason.
      {R"(connection to server at "localhost" (::1), port 5432 failed: Connection refused connection to server at "localhost" (127.0.0.1), port 5432 failed: FATAL: password authentication failed for user "ovrim")",
       "de server weigert de gebruikersnaam of het wachtwoord"},
      {R"(connection to server at "localhost" (::1), port 5432 failed: Connection refused connection to server at "localhost" (127.0.0.1), port 5432 failed: server certificate for "127.0.0.1" does not match host name "localhost")",
       "het certificaat van de server hoort niet bij de naam of het adres van de server"},
      // A server that answers in its own language keeps its words.
      {R"(connection to server at "127.0.0.1", port 5432 failed: FATAL: wachtwoord-authenticatie mislukt)",
       R"(de server of het netwerk meldt: connection to server at "127.0.0.1", port 5432 failed: FATAL: wachtwoord-authenticatie mislukt)"},
      {"", "de reden is onbekend"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run shows all the rows that fail. The
  // rows have no name of their own; the streamed message tells which one it was.
  for (const Case& c : cases) EXPECT_EQ(pg_connect_reason(c.message), c.reason) << c.message;
}

}  // namespace
}  // namespace rt::data
