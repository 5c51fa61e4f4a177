#pragma once
// One HTTP POST through libcurl, as web-service calls make it: a body of a given content type,
// one connection that is closed after the reply (no keep-alive), the system's proxy as the
// environment names it (http_proxy, https_proxy, no_proxy), and two time-outs: one for making
// the connection and one for a connection on which nothing moves any more. What comes back is
// the server's status and the reply body, whatever the status; or, when no reply came, one
// Dutch text a user can read.
//
//   rt::net::HttpPost post{.url = "https://example.eu/service", .body = envelope,
//                          .content_type = "text/xml; charset=utf-8"};
//   rt::net::HttpReply r = rt::net::http_post(post);
//   if (!r.error.empty()) ...no answer...; else if (r.status == 200) ...read r.body...
//
// Only the headers named here go out: no Expect, no Accept-Encoding, no SOAPAction unless the
// caller adds it to `headers`.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace rt::net {

struct HttpPost {
  std::string url;           // http:// or https://
  std::string body;          // sent as it is; its length is the Content-Length
  std::string content_type;  // empty: none
  std::vector<std::string> headers;  // further header lines, "Name: value"
  std::chrono::milliseconds connect_timeout{12000};
  // No byte sent or received for this long ends the transfer (checked about once a second).
  std::chrono::milliseconds idle_timeout{90000};
  // A reply body longer than this ends the transfer as a failure; 0: no limit.
  std::size_t max_reply = 0;
};

struct HttpReply {
  std::string error;  // empty: the server answered
  long status = 0;    // the HTTP status of the answer
  std::string body;
};

// Posts and waits for the reply, a failure or `cancel` (checked while waiting, from any thread).
HttpReply http_post(const HttpPost& post, const std::atomic<bool>* cancel = nullptr);

// The text http_post gives when `cancel` stopped it.
inline constexpr std::string_view http_cancelled_text = "De aanvraag is afgebroken.";

}  // namespace rt::net
