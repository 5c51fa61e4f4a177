/*
 * Sends one HTTP request through a libcurl easy handle and turns what happens into an HttpReply:
 * the server's answer, or a Dutch error text. http_request checks the method and address, sets up
 * the handle and runs it; during the transfer libcurl calls the callbacks here, which share one
 * Transfer holding the body, headers, counters and the reasons for stopping. Afterwards those
 * reasons are read back to choose the error text, a reply file is put in place, and the call is
 * logged with its secrets blanked. The log path and its mutex, and the trace switch, are shared by
 * the whole process.
 */
#include "runtime/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "runtime/core/platform.h"
#include "runtime/net/curl_init.h"

namespace rt::net {

namespace detail {

void curl_init_once() {
  // Later callers, and those arriving while the first is still busy, return only once the set-up
  // has been done.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace detail

namespace {

using Clock = std::chrono::steady_clock;

// Guards g_log_file and the appending to it, so entries of calls on different threads do not mix.
std::mutex g_log_mutex;
std::filesystem::path g_log_file;
std::atomic<bool> g_trace{false};

bool same_nocase(std::string_view a, std::string_view b) {
  // The cast to unsigned char is needed because tolower is undefined for the negative values a
  // plain char can hold.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// What the callbacks of one transfer share. It lives on the stack of http_request, which reads it
// after curl_easy_perform returns; the flags tell apart endings for which libcurl has just one
// code.
struct Transfer {
  const HttpRequest* request = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  std::string body;
  std::FILE* file = nullptr;  // the reply file under its temporary name
  std::size_t received = 0;
  bool too_long = false;
  bool write_failed = false;
  bool idle = false;
  long retry_after = -1;
  std::vector<std::pair<std::string, std::string>> headers;
  // -1 can never equal a real count, so the first check counts as movement and starts the idle
  // clock.
  curl_off_t moved = -1;  // bytes sent and received at the last check
  Clock::time_point last_move = Clock::now();
  std::string trace;      // filled only while the trace is on
};

// Receives the body in pieces. Returning another count than was offered makes libcurl end the
// transfer with a write error, so the flag set beforehand is what tells the caller why.
size_t take_reply(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Tested before the piece is stored. With a bound of 10 and 8 bytes received, 2 more are
  // accepted and 3 more end the transfer.
  if (t->request->max_reply != 0 && t->received + n > t->request->max_reply) {
    t->too_long = true;
    return 0;  // ends the transfer
  }
  t->received += n;
  if (t->file != nullptr) {
    if (std::fwrite(data, 1, n, t->file) != n) {
      t->write_failed = true;
      return 0;
    }
    return n;
  }
  t->body.append(data, n);
  return n;
}

// Retry-After in seconds, or as a date from which the seconds are counted; a new status line
// (after an interim "100 Continue") starts the headers over.
size_t take_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  // Headers of an interim answer, or of a proxy's reply to CONNECT, are dropped here, so what
  // stays belongs to the last status line.
  if (line.rfind("HTTP/", 0) == 0) {
    t->retry_after = -1;
    t->headers.clear();
    // The full length is returned on every path, since any other number would end the transfer.
    return line.size();
  }
  const std::size_t colon = line.find(':');
  // The blank line that closes the headers has no colon and is passed over.
  if (colon == std::string_view::npos) return line.size();
  std::string value(line.substr(colon + 1));
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
  value.erase(0, value.find_first_not_of(" \t"));
  t->headers.emplace_back(std::string(line.substr(0, colon)), value);
  if (!same_nocase(line.substr(0, colon), "Retry-After")) return line.size();
  if (!value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Capped by length because std::stol throws when the number does not fit a long, which can be
    // 32 bits: "120" gives 120, while a number of ten digits or more gives 999999999.
    t->retry_after = value.size() > 9 ? 999999999L : std::stol(value);
  } else if (const time_t when = curl_getdate(value.c_str(), nullptr); when != -1) {
    // A date already past gives 0, meaning no wait; a text that is neither digits nor a date
    // leaves -1.
    t->retry_after = std::max<long>(0, static_cast<long>(when - std::time(nullptr)));
  }
  return line.size();
}

// Called while the transfer runs, about once a second when nothing moves: the time-out on a
// silent connection (libcurl's own low-speed limit counts whole seconds) and the cancel.
int watch(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto* t = static_cast<Transfer*>(user);
  // A non-zero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK. The cancel returns it
  // without setting idle, which is how http_request knows it from a silent connection.
  if (t->cancel != nullptr && t->cancel->load()) return 1;
  const Clock::time_point now = Clock::now();
  // Bytes in either direction count, so a slow upload keeps the connection alive as well as a slow
  // download. If the total stays at 5000 for idle_timeout, the transfer ends.
  if (received + sent != t->moved) {
    t->moved = received + sent;
    t->last_move = now;
  } else if (now - t->last_move >= t->request->idle_timeout) {
    t->idle = true;
    return 1;
  }
  return 0;
}

// Cuts each block libcurl reports into lines and puts a mark for its kind before every one. The
// marks matter later: redacted() skips them to find a header's name.
int trace_record(CURL*, curl_infotype kind, char* data, size_t size, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const char* name = nullptr;
  switch (kind) {
    case CURLINFO_TEXT: name = "* "; break;
    case CURLINFO_HEADER_OUT: name = "> "; break;
    case CURLINFO_HEADER_IN: name = "< "; break;
    case CURLINFO_DATA_OUT: name = ">> "; break;
    case CURLINFO_DATA_IN: name = "<< "; break;
    default: return 0;  // the encrypted bytes say nothing
  }
  // The block does not end in a null character, so its size is the only bound.
  std::string_view d(data, size);
  while (!d.empty()) {
    const std::size_t end = d.find('\n');
    std::string_view line = d.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are left out of the trace.
    if (!line.empty()) {
      t->trace += name;
      t->trace += line;
      t->trace += '\n';
    }
    if (end == std::string_view::npos) break;
    d.remove_prefix(end + 1);
  }
  return 0;
}

struct UrlParts {
  bool ok = false;
  std::string scheme, host, port;
};

UrlParts url_parts(const std::string& url) {
  // The URL is parsed by libcurl itself, so the checks made on these parts judge the same host the
  // transfer will use.
  std::unique_ptr<CURLU, detail::UrlDeleter> u(curl_url());
  UrlParts p;
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return p;
  char* part = nullptr;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
    p.scheme = lower(part);
    curl_free(part);
  }
  if (curl_url_get(u.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    p.host = part;
    curl_free(part);
    // Only a host makes the result usable; a URL that fails to parse returns earlier with ok still
    // false.
    p.ok = true;
  }
  // With this flag a URL without a port gives its scheme's own, such as 443 for https, which the
  // CONNECT_TO entry needs.
  if (curl_url_get(u.get(), CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    p.port = part;
    curl_free(part);
  }
  return p;
}

// `url` with its host replaced by `host`; empty when either is no good.
std::string with_host(const std::string& url, const std::string& host) {
  // Scheme, port, path and query are kept: a URL on port 8443 is still on 8443 under the new name.
  std::unique_ptr<CURLU, detail::UrlDeleter> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_set(u.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK)
    return {};
  char* out = nullptr;
  if (curl_url_get(u.get(), CURLUPART_URL, &out, 0) != CURLUE_OK) return {};
  std::string text(out);
  curl_free(out);
  return text;
}

std::string host_of(const std::string& url) {
  const UrlParts p = url_parts(url);
  // An address that cannot be parsed is returned whole, so that an error text still has something
  // to name.
  return p.ok ? p.host : url;
}

bool loopback(const std::string& host) {
  // libcurl gives an IPv6 host with its brackets, hence both spellings.
  if (same_nocase(host, "localhost") || host == "[::1]" || host == "::1") return true;
  // 127.0.0.0/8, written as four numbers.
  unsigned a = 0, b = 0, c = 0, d = 0;
  char rest = 0;
  return std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest) == 4 && a == 127 && b < 256 && c < 256 &&
         d < 256;
}

// Gives the readable sentence for a libcurl failure. The caller may pass the URL with the host
// name put in, so that a certificate error speaks of the name that was checked.
std::string lead_line(CURLcode code, const std::string& url) {
  const std::string host = host_of(url);
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return "Het adres " + url + " is ongeldig.";
    case CURLE_COULDNT_RESOLVE_PROXY:
      // No host here, as it is the proxy and not the server that could not be found.
      return "De proxyserver is niet gevonden.";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "De server " + host + " is niet gevonden.";
    case CURLE_COULDNT_CONNECT:
      return "Er is geen verbinding met de server " + host + ".";
    case CURLE_OPERATION_TIMEDOUT:
      // Used for libcurl's own connection time-out and, by way of http_request, for a connection
      // on which nothing moved any more.
      return "De server " + host + " antwoordt niet.";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "Het certificaat van de server " + host +
             " wordt niet vertrouwd of hoort niet bij deze naam: de verbinding is niet veilig.";
    case CURLE_SSL_CONNECT_ERROR:
      return "Een beveiligde verbinding met de server " + host + " is niet gelukt.";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return "De verbinding met de server " + host + " is onderbroken.";
    case CURLE_WEIRD_SERVER_REPLY:
      return "De server " + host + " geeft een onverwacht antwoord.";
    default:
      break;
  }
  return "De aanvraag aan de server " + host + " is mislukt.";
}

std::string now_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  // std::localtime returns storage shared between threads; these variants fill a local one. The
  // two take their arguments in opposite order.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

// One entry in the connector log: the call, its outcome and, with the trace on, what went to
// and fro; everything redacted.
void log_call(const HttpRequest& request, const HttpReply& reply, const std::string& trace) {
  const bool failed = !reply.error.empty() || reply.status >= 400;
  // Decided before the lock is taken, so successful calls without a trace do not wait for each
  // other.
  if (!failed && trace.empty()) return;
  std::lock_guard lock(g_log_mutex);
  if (g_log_file.empty()) return;
  std::string entry = now_text() + " " + request.method + " " + request.url + ": ";
  if (!reply.error.empty()) entry += reply.error;
  else entry += "status " + std::to_string(reply.status);
  entry += "\n";
  // Without a trace the start of the body is kept as a clue, at most 2000 bytes; with one, the
  // body is in the trace already.
  if (failed && trace.empty() && !reply.body.empty()) entry += "<< " + reply.body.substr(0, 2000) + "\n";
  entry += trace;
  std::ofstream out(g_log_file, std::ios::binary | std::ios::app);
  // Redaction runs over the finished entry, so it covers the URL, the error text and the trace
  // alike.
  out << redacted(entry, request.secrets);
}

// Ends a request before anything is sent: the reply has only an error, with status 0, and is
// logged like a failed transfer.
HttpReply refused(const HttpRequest& request, std::string error) {
  HttpReply r{.error = std::move(error)};
  log_call(request, r, {});
  return r;
}

}  // namespace

// Works in three passes: header lines by their name, the text inside PWD elements, and last the
// caller's own secrets wherever they still stand.
std::string redacted(std::string_view text, const std::vector<std::string>& secrets) {
  std::string out;
  out.reserve(text.size());
  // Header lines (also inside a trace line's "> " or "< ") whose name says it carries a secret.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The line keeps its newline, so joining the lines again gives the original text back.
    std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.size());
    std::size_t name_at = 0;
    while (name_at < line.size() && (line[name_at] == '<' || line[name_at] == '>' || line[name_at] == ' '))
      ++name_at;
    const std::size_t colon = line.find(':', name_at);
    bool hidden = false;
    if (colon != std::string_view::npos && colon > name_at) {
      const std::string_view name = line.substr(name_at, colon - name_at);
      // Restricting the name to these characters keeps ordinary text out: a log line starting with
      // a date and time has a blank before its first colon and is left alone.
      const bool header_name = std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
      });
      const std::string n = lower(name);
      // Parts of names are matched, so X-Api-Key and Set-Cookie are both hidden, as is any other
      // name containing one of these words.
      if (header_name && (n.find("authorization") != std::string::npos || n.find("cookie") != std::string::npos ||
                          n.find("key") != std::string::npos || n.find("token") != std::string::npos ||
                          n.find("secret") != std::string::npos || n.find("password") != std::string::npos)) {
        out.append(line.substr(0, colon + 1));
        out += " ***";
        if (line.back() == '\n') out += '\n';
        hidden = true;
      }
    }
    if (!hidden) out.append(line);
  }
  // A service password in an envelope, whatever the element's prefix.
  for (std::size_t at = 0; (at = out.find("PWD>", at)) != std::string::npos;) {
    // In <PWD>abc</PWD> the match is at 1, the content starts at 5 and the next "</" is at 8, so
    // abc is replaced.
    const std::size_t open_end = at + 4;
    if (at > 0 && out[at - 1] == '/') {  // a closing tag
      at = open_end;
      continue;
    }
    const std::size_t close = out.find("</", open_end);
    if (close == std::string::npos) break;
    out.replace(open_end, close - open_end, "***");
    at = open_end + 3;
  }
  for (const std::string& s : secrets) {
    // An empty text is found at every position, so the loop below would never end.
    if (s.empty()) continue;
    // Stepping over the three stars keeps a secret that itself consists of stars from being found
    // again without end.
    for (std::size_t at = 0; (at = out.find(s, at)) != std::string::npos; at += 3) out.replace(at, s.size(), "***");
  }
  return out;
}

void set_connector_log(const std::filesystem::path& file) {
  std::lock_guard lock(g_log_mutex);
  g_log_file = file;
}

void set_http_trace(bool on) { g_trace = on; }
bool http_trace() { return g_trace; }

// A header that came more than once gives its first value; the others are in headers.
std::string HttpReply::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (same_nocase(n, name)) return v;
  return {};
}

// Checks come first, then the lists and the reply file, then the handle's options, and one
// blocking perform. Whatever the outcome, the reply is logged before it is returned.
HttpReply http_request(const HttpRequest& request, const std::atomic<bool>* cancel) {
  detail::curl_init_once();
  const std::string& method = request.method;
  // A POST or PUT has a body even when it is empty, which sends a length of 0; a DELETE has one
  // only if the caller gave it.
  const bool sends_body = method == "POST" || method == "PUT" || (method == "DELETE" && !request.body.empty());
  if (method != "GET" && method != "POST" && method != "PUT" && method != "DELETE")
    return refused(request, "De aanvraag " + method + " kan niet worden verstuurd.");
  const UrlParts parts = url_parts(request.url);
  if (!parts.ok || (parts.scheme != "https" && parts.scheme != "http"))
    return refused(request, "Het adres " + request.url + " is ongeldig.");
  // A service is reached only over a connection that cannot be read along the way; the tests'
  // stand-ins on this machine are the exception.
  if (parts.scheme == "http" && !loopback(parts.host))
    return refused(request, "Het adres " + request.url + " is niet beveiligd: gebruik een adres dat met https:// begint.");

  // Addressed to its name, connected to its address.
  std::string named_url;
  // libcurl does not copy its lists, so this one has to stay alive until the transfer is over.
  std::unique_ptr<curl_slist, detail::ListDeleter> connect_to;
  if (!request.host_name.empty()) {
    // The name becomes a field of the entry below, where colons separate the fields; a name with
    // one would shift the others.
    if (request.host_name.find_first_of(":/[]@ ") == std::string::npos) named_url = with_host(request.url, request.host_name);
    if (named_url.empty()) return refused(request, "De servernaam " + request.host_name + " is ongeldig.");
    // The entry reads name:port:host:port. For the name svc and a URL on host box with no port,
    // https gives svc:443:box:443: calls to svc connect to box.
    connect_to.reset(
        curl_slist_append(nullptr, (request.host_name + ":" + parts.port + ":" + parts.host + ":" + parts.port).c_str()));
    if (!connect_to) return refused(request, "De aanvraag is mislukt: te weinig geheugen.");
  }

  std::unique_ptr<CURL, detail::EasyDeleter> curl(curl_easy_init());
  if (!curl) return refused(request, "De aanvraag is mislukt: te weinig geheugen.");

  // Without "Expect:" libcurl would ask before a larger body whether it may send it; the
  // services wait for the body instead.
  std::unique_ptr<curl_slist, detail::ListDeleter> headers;
  const auto add = [&headers](const std::string& line) {
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  // A name with nothing after its colon tells libcurl to leave that header out.
  add("Expect:");
  add("Connection: close");
  if (!request.content_type.empty()) add("Content-Type: " + request.content_type);
  for (const std::string& h : request.headers) add(h);
  if (!headers) return refused(request, "De aanvraag is mislukt: te weinig geheugen.");

  Transfer t{.request = &request, .cancel = cancel};
  std::filesystem::path temporary;
  if (!request.reply_file.empty()) {
    // Mode x refuses a file that already exists, so another writer's temporary file is not
    // overwritten; each further attempt asks for a name again, up to 16 times.
    for (int attempt = 0; attempt < 16 && t.file == nullptr; ++attempt) {
      temporary = rt::temporary_beside(request.reply_file);
      t.file = std::fopen(temporary.string().c_str(), "wbx");
    }
    if (t.file == nullptr)
      return refused(request, "Het bestand " + request.reply_file.string() + " kan niet worden aangemaakt.");
  }
  // Read once, so switching the trace during the call has no effect on it. From here to the fclose
  // there must be no early return, or the temporary file would stay open and behind.
  const bool trace = g_trace.load();
  char details[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  if (connect_to) curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.get());
  curl_easy_setopt(c, CURLOPT_URL, named_url.empty() ? request.url.c_str() : named_url.c_str());
  // Redirects are not followed, as libcurl does so only on request: a 302 comes back as the
  // status.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its time-outs, which a program with several threads
  // cannot have.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  if (method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
  } else {
    // PUT and DELETE only replace the method's name; the body, if any, is added through the POST
    // fields below.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (sends_body) {
    // libcurl keeps the pointer and makes no copy, so request.body must not change until perform
    // returns. The explicit size lets the body contain null bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  // Bounds only the making of the connection; there is no limit on the total time, so a long
  // transfer may go on as long as bytes move.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate bears the name in the URL, which is host_name when one was
  // given.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file.string().c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, details);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, take_reply);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, take_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  // Without this libcurl never calls watch, and neither the cancel nor the idle time-out would
  // work.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, watch);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  if (trace) {
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, trace_record);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &t);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  }

  const CURLcode code = curl_easy_perform(c);
  HttpReply r;
  // Every answer of the server ends up here, a 404 or 500 too; libcurl's code says only whether
  // the exchange was completed.
  if (code == CURLE_OK) {
    r.body = std::move(t.body);
    r.retry_after = t.retry_after;
    r.headers = std::move(t.headers);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  } else if (t.too_long) {
    // The flags are looked at before the code, because a reply that is too long and a failed write
    // both end in libcurl's general write error.
    r.error = "Het antwoord van de server " + host_of(request.url) + " is te lang.";
  } else if (t.write_failed) {
    r.error = "Het bestand " + request.reply_file.string() + " kan niet worden geschreven.";
  } else if (code == CURLE_ABORTED_BY_CALLBACK && t.idle) {
    r.error = lead_line(CURLE_OPERATION_TIMEDOUT, request.url);
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    r.error = std::string(http_cancelled_text);
  } else {
    // The buffer has the more precise text but may have been left empty; then the general text for
    // the code is used.
    std::string said = details[0] != '\0' ? std::string(details) : std::string(curl_easy_strerror(code));
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    // A certificate is checked against the name the request is addressed to.
    const bool by_name = code == CURLE_PEER_FAILED_VERIFICATION && !named_url.empty();
    // The readable sentence comes before the bar, libcurl's technical text after it.
    r.error = lead_line(code, by_name ? named_url : request.url) + "|(" + said + ")";
  }
  if (t.file != nullptr) {
    // Bytes still buffered are written by fclose, so a full disk may show up only here.
    const bool closed = std::fclose(t.file) == 0;
    std::error_code ec;
    if (r.error.empty() && !closed) r.error = "Het bestand " + request.reply_file.string() + " kan niet worden geschreven.";
    // Any other status leaves an existing reply_file as it was, and the body received with it is
    // thrown away.
    if (r.error.empty() && r.status >= 200 && r.status <= 299) {
      std::filesystem::rename(temporary, request.reply_file, ec);
      if (ec) r.error = "Het bestand " + request.reply_file.string() + " kan niet worden vervangen.";
    }
    // After a successful rename nothing has the temporary name any more, and the removal does
    // nothing.
    std::filesystem::remove(temporary, ec);
  }
  // Logged last, so that a failure to write or replace the file is recorded too.
  log_call(request, r, t.trace);
  return r;
}

// Fills in an HttpRequest and hands it on. There is no reply file, so the body comes back in
// memory, and max_reply keeps HttpPost's own default of 0, no bound, where HttpRequest has 4 MiB.
HttpReply http_post(const HttpPost& post, const std::atomic<bool>* cancel) {
  const HttpRequest request{.method = "POST",
                            .url = post.url,
                            .headers = post.headers,
                            .body = post.body,
                            .content_type = post.content_type,
                            .connect_timeout = post.connect_timeout,
                            .idle_timeout = post.idle_timeout,
                            .max_reply = post.max_reply,
                            .ca_file = post.ca_file,
                            .secrets = post.secrets,
                            .host_name = post.host_name};
  return http_request(request, cancel);
}

}  // namespace rt::net
