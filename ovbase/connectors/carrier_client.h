#pragma once
// The parcel carrier's REST interface as every request to it goes: the account (user name,
// password, base address and the administration's subscription key), the address of an
// operation under the base, the post with its subscription header, and the reply read member
// by member. The label registration of the packing slips and the login test (CHECKLOGINAPI)
// both post through it.
//
// The subscription header goes out only when the administration has a key (the sealed setting
// "GLSsubscriptionkey"); the program has no key of its own.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/net/http.h"

namespace ovbase::connectors {

struct CarrierAccount {
  std::string user, password;
  std::string link;              // the interface's base address
  std::string subscription_key;  // empty: no subscription header
};
// GLS's account from the session's settings (GLO:GLSUSER, GLO:GLSPASSWORD, GLO:GLSLINK) and
// the given subscription key.
CarrierAccount gls_account(std::string subscription_key);
// The same, the key read from the administration's settings (service_setting).
CarrierAccount gls_account();

// `path` under the account's base address (one "/" between them).
std::string carrier_url(const CarrierAccount& account, std::string_view path);
// The header lines every request of the account carries.
std::vector<std::string> carrier_headers(const CarrierAccount& account);

// How long a request waits for the carrier: to connect (at most 12 s) and for the next byte.
std::chrono::milliseconds carrier_wait();
void set_carrier_wait(std::chrono::milliseconds wait);

// Posts the JSON `body` to `path` of the account ("application/json-patch+json"); a reply past
// `max_reply` bytes is a failure. The password and key never reach the connector log.
rt::net::HttpReply carrier_post(const CarrierAccount& account, std::string_view path, std::string body,
                                std::size_t max_reply, const std::atomic<bool>* cancel = nullptr);

// A reply as read: JSON or not, and its members.
class CarrierReply {
public:
  explicit CarrierReply(std::string_view body);
  ~CarrierReply();
  CarrierReply(CarrierReply&&) noexcept;
  CarrierReply& operator=(CarrierReply&&) noexcept;

  bool is_json() const;
  // Whether a member of that name stands at any depth.
  bool has(std::string_view name) const;
  // The first member of that name at any depth, in the order of the text: a text as it stands,
  // a number as written, a truth as "true" or "false"; empty when absent.
  std::string get(std::string_view name) const;

private:
  struct Doc;
  std::unique_ptr<Doc> doc_;
};

// Why a reply is not the carrier's own answer: the HTTP status, no JSON, or the member that
// should tell the outcome missing. Empty: the reply can be read.
std::string carrier_unreadable(const rt::net::HttpReply& reply, const CarrierReply& read, std::string_view outcome_member);

// The login test: posts the account's user name and password to the carrier's validation and
// tells the outcome in a message box ("Aanmelding geslaagd", or "Aanmelding mislukt, foutcode "
// with the carrier's code). Only "GLS" is known; any other code sends nothing and is told.
void CHECKLOGINAPI(std::string_view carrier);

inline constexpr std::string_view carrier_login_path = "/Authentication/ValidateLogin?api-version=1.0";

}  // namespace ovbase::connectors
