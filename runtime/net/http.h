#pragma once
// The program's one HTTP request through libcurl, for every web service it calls (SOAP posts,
// REST calls, carrier labels): a method (GET, POST, PUT, DELETE), header lines and a body, one
// connection that is closed after the reply (no keep-alive), the system's proxy as the
// environment names it (http_proxy, https_proxy, no_proxy), and two time-outs: one for making
// the connection and one for a connection on which nothing moves any more. What comes back is
// the server's status, its Retry-After and the reply body, whatever the status; or, when no
// reply came, one Dutch text a user can read.
//
//   rt::net::HttpRequest req{.method = "PUT", .url = "https://shop.example/api/1",
//                            .headers = {"Authorization: Basic " + key}, .body = json,
//                            .content_type = "application/json", .secrets = {key}};
//   rt::net::HttpReply r = rt::net::http_request(req, &cancel);
//   if (!r.error.empty()) ...no answer...; else if (r.status == 200) ...read r.body...
//
// Safety: certificates and host names are always checked (`ca_file` names the authorities a
// test trusts; none: the system's); plain http goes only to the loopback address, where the
// tests' stand-ins listen. Only the headers named here go out: no Expect, no Accept-Encoding.
//
// The reply grows up to `max_reply` bytes; a longer one is a failure, never a cut reply. With
// `reply_file` the body goes to that file instead, written under a temporary name beside it
// that takes the file's name only when the whole reply has come with a status of 200-299.
//
// The connector log (set_connector_log, the working folder's in the program) gets one line for
// every call that failed or was answered with a status of 400 or above; with the trace on
// (set_http_trace), every header and body sent and received as well. Both are redacted: the
// values of authorisation, cookie and key headers, the `secrets` of the request, and what
// stands between <PWD> and </PWD> are written as "***".

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt::net {

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT or DELETE
  std::string url;             // https://, or http:// to the loopback address
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // POST and PUT: sent as it is, its length the Content-Length
  std::string content_type;          // empty: none
  std::chrono::milliseconds connect_timeout{12000};
  // No byte sent or received for this long ends the transfer (checked about once a second).
  std::chrono::milliseconds idle_timeout{90000};
  // A reply body longer than this ends the transfer as a failure; 0: no bound.
  std::size_t max_reply = 4 * 1024 * 1024;
  std::filesystem::path reply_file;  // not empty: the body goes there, not into the reply
  std::filesystem::path ca_file;     // not empty: the only authorities trusted
  // Texts that never go to the log as they are (a key, a password the caller put in the body).
  std::vector<std::string> secrets;
  // Not empty: the request is addressed to this host (its Host header and the name its
  // certificate must bear), while the connection goes to the host and port of `url` (libcurl's
  // CURLOPT_CONNECT_TO), for a service whose address is not its name.
  std::string host_name;
};

struct HttpReply {
  std::string error;  // empty: the server answered
  long status = 0;    // the HTTP status of the answer
  // The seconds the server asks to wait before the next request (Retry-After, as seconds or a
  // date); -1 when it asks nothing.
  long retry_after = -1;
  std::string body;   // empty when it went to `reply_file`
  // The header lines of the answer as they came (name, value without its blanks around it).
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of the header of that name (any capitals); empty when the answer had none.
  std::string header(std::string_view name) const;
};

// Sends and waits for the reply, a failure or `cancel` (checked while waiting, from any thread).
HttpReply http_request(const HttpRequest& request, const std::atomic<bool>* cancel = nullptr);

// The text a request gives when `cancel` stopped it.
inline constexpr std::string_view http_cancelled_text = "De aanvraag is afgebroken.";

// A POST as the SOAP and form services take it, through http_request.
struct HttpPost {
  std::string url;
  std::string body;
  std::string content_type;
  std::vector<std::string> headers;
  std::chrono::milliseconds connect_timeout{12000};
  std::chrono::milliseconds idle_timeout{90000};
  std::size_t max_reply = 0;  // 0: no bound
  std::filesystem::path ca_file;
  std::vector<std::string> secrets;
  std::string host_name;  // as HttpRequest's
};
HttpReply http_post(const HttpPost& post, const std::atomic<bool>* cancel = nullptr);

// The connector log's file; empty (as at the start): no log. Process-wide.
void set_connector_log(const std::filesystem::path& file);
// The trace of every request into the connector log; off at the start. Process-wide.
void set_http_trace(bool on);
bool http_trace();

// `text` as the log shows it: the header values and secrets named above as "***".
std::string redacted(std::string_view text, const std::vector<std::string>& secrets = {});

}  // namespace rt::net
