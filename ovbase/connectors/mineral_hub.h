#pragma once
// The agricultural chain's two SOAP services. The nutrient-cycle hub takes delivery messages
// ("LEVEREAB1.1") in a session: WebKringloopwijzerLogin opens it and gives its id,
// WebKringloopwijzerPutMsg sends the message of the current KRINGLOOPWIJZERLEVERINGSBERICHT row
// (KLB's buffer; the hub's answer goes into KLB:ANTWOORD, the caller writes the row), and
// WebKringloopwijzerLogout ends it. WebVoerjaaroverzicht posts one feed-year declaration, a
// complete envelope kept as a WEBSYNCOUT row of the declaration kind, and records the answer.
//
// Where they are and who they are: the administration's settings (service_setting). The hub
// is addressed by its host name (the Host header and the certificate) while the connection
// goes to the address set, its production or its test service; its namespace is a setting too.
// The feed-year account's password is sealed and goes out only in the Authorization header.

#include <cstdint>
#include <string>
#include <string_view>

namespace ovbase::connectors {

// The settings the calls read.
inline constexpr std::string_view hub_address_setting = "WebServerKringloopwijzer";
inline constexpr std::string_view hub_test_address_setting = "TestServerKringloopwijzer";
inline constexpr std::string_view hub_namespace_setting = "NamespaceKringloopwijzer";
inline constexpr std::string_view hub_host_setting = "HostKringloopwijzer";
inline constexpr std::string_view hub_test_host_setting = "TestHostKringloopwijzer";
inline constexpr std::string_view feed_year_address_setting = "WebServerOvmineral";
inline constexpr std::string_view feed_year_user_setting = "WebUsernameOvmineral";
inline constexpr std::string_view feed_year_password_setting = "WebPasswordOvmineral";

// The session id (at most 50 characters); empty when the hub gave none.
std::string WebKringloopwijzerLogin(std::string_view user, std::string_view password, std::string_view sender,
                                    std::uint8_t test = 0);
// 1 when the hub answered exactly "true", else 0.
std::uint8_t WebKringloopwijzerPutMsg(std::string_view address, std::string_view session, std::int32_t client,
                                      std::uint8_t test = 0);
std::uint8_t WebKringloopwijzerLogout(std::string_view session, std::uint8_t test = 0);

// 0 when the service accepted the declaration (code "01") and its row was saved, 1 otherwise
// (no such row, a row of the web shop, no answer, another code, the row not saved).
std::uint8_t WebVoerjaaroverzicht(std::int32_t id);

// The hub's requests as they are posted (ISO-8859-1).
std::string hub_login_request(std::string_view user, std::string_view password, std::string_view sender);
std::string hub_put_request(std::string_view session, std::int32_t client, std::string_view message);
std::string hub_logout_request(std::string_view session);

// The kinds of a WEBSYNCOUT row (WSO:SOORT).
inline constexpr std::uint8_t web_row_shop = 0, web_row_declaration = 1;

}  // namespace ovbase::connectors
