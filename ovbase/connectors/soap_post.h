#pragma once
// The posting window of every SOAP call of the connectors (the web shop's sender, its checks,
// order fetch and resets; the portal's and the others' after them): the kit's process window
// that posts one request as it opens, on a worker, so that the window keeps answering, and
// closes itself when the reply has come or the request failed. "Annuleren" stops the request
// at once. The connection must open within 12 seconds and is given up after 90 seconds in
// which nothing moves.
//
//   SoapAnswer a = post_soap({.procedure = "WebLoginCheck", .caption = "Weblogin", .prompt = "SOAP bericht:",
//                             .url = server, .soap_action = server, .envelope = text, .secrets = {password}});
//   if (a.outcome == SoapAnswer::Outcome::Answered) ...read a.body...
//
// The Content-Type names the charset that the envelope's own declaration names (UTF-8 when it
// names none), so that header and body never say two things. The reply is read whole, up to
// `max_reply`; a longer one is a failure, never a cut reply.
//
// The request goes through the installed SOAP sender: rt::net::http_post, unless a test put a
// recording one in its place.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/net/http.h"

namespace ovbase::connectors {

// Far beyond any order message of the services; a reply beyond it is not one.
inline constexpr std::size_t soap_reply_limit = 16 * 1024 * 1024;

struct SoapRequest {
  std::string procedure;  // the window's error context and kept position ("WebSoapExport")
  std::string caption;    // "Verzenden"
  std::string prompt;     // "SOAP bericht:"
  std::string shown;      // beside the prompt: the row's number
  std::string url;        // the service's address
  std::string soap_action;  // the SOAPAction header's value, in double quotes; empty: none
  std::string envelope;     // posted as it stands
  std::vector<std::string> secrets;  // never written to the connector log as they are
  std::size_t max_reply = soap_reply_limit;
  std::chrono::milliseconds connect_timeout{12000};
  std::chrono::milliseconds idle_timeout{90000};
};

struct SoapAnswer {
  enum class Outcome : std::uint8_t {
    Answered,   // the service answered (whatever its status): body, status, retry_after
    Failed,     // no answer: error says why, in Dutch
    Cancelled,  // the user stopped it
  };
  Outcome outcome = Outcome::Failed;
  long status = 0;
  long retry_after = -1;
  std::string body;
  std::string error;
};

// "text/xml; charset=" and the encoding of the envelope's XML declaration.
std::string soap_content_type(std::string_view envelope);

// The HTTP post of a request, with its headers.
rt::net::HttpPost soap_http_post(const SoapRequest& request);

// Posts the request from its window on the calling thread and waits for it to close.
SoapAnswer post_soap(const SoapRequest& request);
// The same post on the calling thread without a window of its own, for work that already runs
// on the worker of its window (a console's send run): `stop` cancels it.
SoapAnswer post_soap_here(const SoapRequest& request, const std::atomic<bool>* stop);

// What posts the windows' requests; installs `sender` (null: http_post again) and gives the
// one it replaced.
using SoapSender = std::function<rt::net::HttpReply(const rt::net::HttpPost&, const std::atomic<bool>* cancel)>;
SoapSender set_soap_sender(SoapSender sender);

}  // namespace ovbase::connectors
