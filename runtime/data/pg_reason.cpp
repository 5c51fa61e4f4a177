#include "runtime/data/pg_reason.h"

#include <array>

namespace rt::data {

namespace {

bool has(std::string_view message, std::string_view part) {
  return message.find(part) != std::string_view::npos;
}

// The name in `what "name" does not exist`, or nothing when the message says no such thing.
std::string missing(std::string_view message, std::string_view what) {
  const std::string lead = std::string(what) + " \"";
  const std::size_t start = message.find(lead);
  if (start == std::string_view::npos) return {};
  const std::size_t name = start + lead.size();
  const std::size_t end = message.find("\" does not exist", name);
  if (end == std::string_view::npos) return {};
  return std::string(message.substr(name, end - name));
}

struct Known {
  std::array<std::string_view, 3> parts;  // any of these (empty: none)
  std::string_view reason;
};

// In the order a message is tried: the server's own answers before the network's faults, as
// a message of a second address may add a network fault to the first one's answer.
constexpr std::array known{
    Known{{"password authentication failed"}, "de server weigert de gebruikersnaam of het wachtwoord"},
    Known{{"no password supplied"}, "de server vraagt een wachtwoord en er is er geen opgegeven"},
    Known{{"no pg_hba.conf entry"},
          "de server laat deze werkplek niet toe (pg_hba.conf van de server)"},
    Known{{"too many clients", "too many connections", "remaining connection slots"},
          "de server heeft geen verbinding meer vrij"},
    Known{{"is starting up", "in recovery mode"}, "de server start nog op"},
    Known{{"is shutting down"}, "de server wordt gestopt"},
    // TLS (sslmode require or verify-full): the server's answer too, which a refused second
    // address (localhost's other one) must not hide.
    Known{{"server does not support SSL"}, "de server biedt geen beveiligde verbinding (TLS), en die is vereist"},
    Known{{"could not read root certificate", "could not load root certificate"},
          "het certificaat van de server is niet te lezen"},
    Known{{"root certificate file"}, "het certificaat van de server is niet gevonden"},
    Known{{"does not match host name"}, "het certificaat van de server hoort niet bij de naam of het adres van de server"},
    Known{{"certificate verify failed"},
          "het certificaat van de server is niet te vertrouwen: het past niet bij het opgegeven certificaat"},
    Known{{"invalid sslmode value"}, "de beveiliging van de verbinding in de instellingen is onbekend"},
    Known{{"could not translate host name", "Name or service not known", "Naam of dienst is niet bekend"},
          "de naam van de server is onbekend"},
    Known{{"Temporary failure in name resolution", "Tijdelijk probleem in naamsherleiding"},
          "de naam van de server is nu niet op te zoeken"},
    Known{{"Connection refused", "Verbinding is geweigerd"},
          "op deze poort luistert geen server (de verbinding is geweigerd)"},
    Known{{"timeout expired", "Connection timed out", "Verbinding is verlopen"},
          "de server antwoordt niet binnen de wachttijd"},
    Known{{"No route to host", "Network is unreachable", "Geen route naar host"},
          "het netwerk bereikt de server niet"},
    Known{{"Netwerk is onbereikbaar"}, "het netwerk bereikt de server niet"},
    Known{{"server closed the connection unexpectedly"},
          "de server heeft de verbinding onverwacht verbroken"},
};

}  // namespace

std::string pg_connect_reason(std::string_view message) {
  // Both after the password was taken: the server said which name it does not know.
  if (std::string role = missing(message, "role"); !role.empty())
    return "de gebruiker " + role + " bestaat niet op de server";
  if (std::string database = missing(message, "database"); !database.empty())
    return "de database " + database + " bestaat niet op de server";
  for (const Known& k : known)
    for (std::string_view part : k.parts)
      if (!part.empty() && has(message, part)) return std::string(k.reason);
  if (message.empty()) return "de reden is onbekend";
  return "de server of het netwerk meldt: " + std::string(message);
}

}  // namespace rt::data
