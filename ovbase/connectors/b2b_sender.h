#pragma once
// What goes to and comes from the B2B ordering portal over SOAP: the posting of a queued
// message, the login and server checks, the fetch of the orders that wait on the portal and the
// two dashboards. Every post goes to B2B:SERVER with the header SOAPAction "urn:<service>/<op>"
// (in double quotes), the login's Password filled from the sealed setting as it goes out and
// never stored or logged.
//
// A reply is read whole, up to a bound; a longer one counts as no reply (never as a cut one).
// Each procedure reports through its result and one message box.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/connectors/queue.h"
#include "runtime/net/http.h"

namespace ovbase::connectors {

// The longest reply each request takes: the sender's and the checks' short answers, and the
// orders (a hundred of them with their lines) and dashboards.
inline constexpr std::size_t portal_short_reply = 64 * 1024;
inline constexpr std::size_t portal_long_reply = 4 * 1024 * 1024;

// Posts `envelope` (its login's Password still empty) as `operation`.
// `secrets` (a contact's new password in the message) never go to the log as they are.
rt::net::HttpReply portal_post(std::string_view operation, std::string_view envelope, std::size_t max_reply,
                               const std::atomic<bool>* cancel = nullptr, std::vector<std::string> secrets = {});

// "De server aanvraag kon niet worden uitgevoerd. ...", under "Geen verbinding".
void show_portal_unreachable(const std::string& error);

// One request as the procedures hand it over: the window it is carried in, and the post.
struct PortalRequest {
  std::string procedure;  // the window's error context
  std::string caption;    // "Verzenden", "Login" ...
  std::string busy;       // the status while it is under way
  std::string operation;
  std::string envelope;
  std::size_t max_reply = portal_short_reply;
  std::vector<std::string> secrets;
};
// How a request reaches the portal: the reply, or nullopt when none came (the user has been
// told why, or gave up). By default in the window kit's process window, the post on a worker
// while the window answers: a failure asks whether to try again, and closing it stops the post.
using PortalCarrier = std::function<std::optional<rt::net::HttpReply>(const PortalRequest&)>;
// Installs the carrier (null: the process window) and returns the one before. The direct
// carrier posts on the calling thread, for a caller on a thread without a window (a console's
// send run) and for the tests of what is posted.
PortalCarrier set_portal_carrier(PortalCarrier carrier);
std::optional<rt::net::HttpReply> carry_in_window(const PortalRequest& request);
std::optional<rt::net::HttpReply> carry_directly(const PortalRequest& request);

// How the portal judged a posted message.
struct PortalJudgement {
  bool processed = false;              // errorcode "false"
  std::optional<std::string> reply;    // the reply to keep, when it was XML
  std::string error;                   // no reply: why
};
PortalJudgement judge_portal_reply(const rt::net::HttpReply& reply);

// For the queue kit's send run (run_send) over B2BSYNCOUT: posts the row in the queue's buffer.
// Busy (429, 503) is waited for as the kit waits; a reply that is no XML keeps the row's former
// reply.
SendResult portal_send_row(rt::FileManager& queue);

// "geslaagd" or "mislukt", "online" or "offline": what the two checks show.
std::string portal_login_result();
std::string portal_server_result();

// What the order fetch reads of the portal's reply: its error text (80 characters), the number
// of orders (0 to 255) and the login e-mail addresses of the contacts who asked for a new
// password; nullopt when the reply is no XML.
struct PortalOrdersReply {
  std::string error;
  int orders = 0;
  std::vector<std::string> new_passwords;
};
std::optional<PortalOrdersReply> read_portal_orders(std::string_view reply);

// The order fetch as the console's window calls it: the orders into a new B2BSYNCIN row, the
// contacts who asked for a new password queued for one. The text shown (empty: nothing).
std::string fetch_portal_orders();

}  // namespace ovbase::connectors

// Posts the B2BSYNCOUT row `id`: 0 when the portal processed it, 1 when not (the row not found,
// sent before, not delivered or refused: each said in one message).
std::uint8_t B2BsendSOAP(std::int32_t id);
void B2BloginCheck();
void B2BserverCheck();
void B2BgetOrders();
// The portal's daily figures into B2B:QUEUEDASHBOARD.
void B2BgetDashboard2();
// The open shopping carts into B2B:QUEUEWINKELWAGEN and the last sign-ins into the thread's
// B2B:QUEUEAANMELDING.
void B2BgetDashboard();
// Kept for the callers that name it; there is nothing to do.
void B2BCHECKSYNC();
