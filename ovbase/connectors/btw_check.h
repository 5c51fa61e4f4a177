#pragma once
// The EU VAT-number check: asks the European Commission's service whether a number is valid and
// shows its answer, with the registered name and address, in a small window. Nothing is stored.
//
// The window "BTW nummer controle (VIES)" posts the question as it opens, on a thread of its
// own, so that it keeps answering ("Sluiten" while waiting stops the question). It is not among
// the declared windows that the generic walk opens: it posts as it opens, and the walk has no
// service to answer it (its tests bring one).

#include <chrono>
#include <string>
#include <string_view>

// country: the two-letter prefix the service expects ("NL"); number: the number without it.
void CheckBTWnummer(std::string_view country, std::string_view number);

namespace ovbase {

// The namespace of the service's checkVat request and answer elements.
inline constexpr std::string_view vies_types_namespace = "urn:ec.europa.eu:taxud:vies:services:checkVat:types";
// Where the service takes checkVat, unless the settings name another address.
inline constexpr std::string_view vies_default_address =
    "https://ec.europa.eu/taxation_customs/vies/services/checkVatService";

// Where and how long the check asks: entries "VIESadres" and "VIESwachttijd" (hundredths of a
// second without a byte moving, as the web clients count) in section "AppSet" of the settings
// file; absent or blank, the service's address and 90 seconds.
struct VatCheckSettings {
  std::string address{vies_default_address};
  std::chrono::milliseconds connect_timeout{12000};
  std::chrono::milliseconds idle_timeout{90000};
};
VatCheckSettings vat_check_settings();

// The checkVat request as it is posted: a SOAP 1.1 envelope in UTF-8 with the country code and
// the number as passed.
std::string vat_check_request(std::string_view country, std::string_view number);

// What the service answered, read by the elements' namespace (whatever prefix it uses).
struct VatAnswer {
  enum class Outcome { Valid, Invalid, Failed };
  Outcome outcome = Outcome::Failed;  // Failed: a fault, no answer or an answer that is not one
  std::string name;     // the registered name, cut to 50 characters; empty when not given
  std::string address;  // the registered address, cut to 254 characters
};
VatAnswer read_vat_answer(std::string_view reply);

inline constexpr std::string_view vat_check_failed_text = "Controle kon niet worden uitgevoerd";

}  // namespace ovbase
