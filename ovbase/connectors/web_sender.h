#pragma once
// The web shop's posted requests: the sender of one queued message, the login and server
// checks, the order fetch and the two resets. Each posts from the posting window of
// soap_post.h as it opens and reads the reply when it has come.
//
// The queued envelopes keep PWD empty; it is filled from the sealed setting GLO:WEBWACHTWOORD
// only in what is posted, never in a row, a form, the log or the trace. The shop's reset code
// is a sealed setting of the installation's administrations ("WebResetCode") as well, and the
// reset is open only to users with right 911.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ovbase/connectors/queue.h"

namespace ovbase::connectors {

// Sends the WEBSYNCOUT row `id`: 0 when the service confirmed it (the row's status 0 and its
// reply kept), 1 when not (its status one higher, or no such row), with one message under
// "Fout" saying why.
std::uint8_t WebSoapExport(std::int32_t id);

// What the console's send run hands the kit for a row (run_send's `send`): the row's envelope
// posted from the window, its PWD filled as it goes. Nothing is written here: the run stores
// the status and the reply.
SendResult web_send_envelope(std::string_view envelope, std::int64_t number);
// The same for a send run that runs on the worker of its own window (the console's): posted on
// the calling thread without a window per row, `stop` cancelling it.
SendResult web_post_envelope(std::string_view envelope, const std::atomic<bool>* stop);
// What the service's reply comes to: Busy for 429 and 503 (as Retry-After asks); Sent when it is
// XML whose ResultOK is "T"; else Failed with "SOAP bericht is niet verwerkt." ("Geen bericht
// ontvangen van de webserver." for an empty one). Only a reply that is XML is kept.
SendResult web_reply_result(long status, long retry_after, std::string_view body);

// The tests of the settings: "Aanmelden is: geslaagd" or "mislukt"; "De webserver is: online"
// or "offline". A failed test leaves the service's reply on the clipboard.
void WebLoginCheck();
void WebServerCheck();

// Fetches the next order into WEBSYNCIN: 1 one was stored and the shop has more, 0 nothing
// more (also a reply without an order), 2 an error was shown. An order that WEBSYNCIN already
// holds is not stored again.
std::uint8_t WebSoapImport();
// Sets the shop's marker of the highest order fetched; a good reply goes to the clipboard.
void WebResetOrders(std::int32_t highest);
// Wipes the shop's data ("geslaagd" or "mislukt"), behind right 911 and the reset code.
void WebServerReset();
// An entry the shop's tools call; it does nothing.
void GETVOORRAADWEB(std::string_view unused);

// ---- What the requests are made of (for the tests) ----------------------------------------

// The posted frame: soap:Envelope (SOAP 1.1, xmlns:urn "urn:" + GLO:WEBSERVICE), an empty
// soap:Header, soap:Body, "urn:" + operation, and Login with LIC, GN, an empty PWD, Actie,
// `code` as ACode when given, and OvrimVersie; `after` as an element after Login when given.
struct WebAfter {
  std::string name, value;
};
std::optional<std::string> web_request(std::string_view operation, std::string_view action,
                                       const std::optional<std::string>& code = std::nullopt,
                                       const std::optional<WebAfter>& after = std::nullopt);
// The server test's request: no header and no login, only Test in the service's namespace.
std::optional<std::string> web_server_test_request();

// The first element of that name in `reply` (any prefix), its text without surrounding blanks
// and at most `length` characters; nullopt when the reply is no XML or has no such element.
std::optional<std::string> web_reply_value(std::string_view reply, std::string_view name, int length = 20);

// The description of a fetched order: "Weborder <id> referentie: <reference>", cut to 40.
std::string web_order_description(std::string_view order_id, std::string_view reference);

}  // namespace ovbase::connectors
