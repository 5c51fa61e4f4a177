#include "runtime/net/http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>

#include "runtime/net/curl_init.h"

namespace rt::net {

namespace detail {

void curl_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace detail

namespace {

using Clock = std::chrono::steady_clock;

struct Transfer {
  const HttpPost* post = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  std::string body;
  bool too_long = false;
  bool idle = false;
  curl_off_t moved = -1;  // bytes sent and received at the last check
  Clock::time_point last_move = Clock::now();
};

size_t take_reply(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->post->max_reply != 0 && t->body.size() + n > t->post->max_reply) {
    t->too_long = true;
    return 0;  // ends the transfer
  }
  t->body.append(data, n);
  return n;
}

// Called while the transfer runs, about once a second when nothing moves: the time-out on a
// silent connection (libcurl's own low-speed limit counts whole seconds) and the cancel.
int watch(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto* t = static_cast<Transfer*>(user);
  if (t->cancel != nullptr && t->cancel->load()) return 1;
  const Clock::time_point now = Clock::now();
  if (received + sent != t->moved) {
    t->moved = received + sent;
    t->last_move = now;
  } else if (now - t->last_move >= t->post->idle_timeout) {
    t->idle = true;
    return 1;
  }
  return 0;
}

std::string host_of(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  char* host = nullptr;
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_get(u.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
    return url;
  std::string h(host);
  curl_free(host);
  return h;
}

std::string lead_line(CURLcode code, const std::string& url) {
  const std::string host = host_of(url);
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return "Het adres " + url + " is ongeldig.";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "De proxyserver is niet gevonden.";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "De server " + host + " is niet gevonden.";
    case CURLE_COULDNT_CONNECT:
      return "Er is geen verbinding met de server " + host + ".";
    case CURLE_OPERATION_TIMEDOUT:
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

}  // namespace

HttpReply http_post(const HttpPost& post, const std::atomic<bool>* cancel) {
  detail::curl_init_once();
  std::unique_ptr<CURL, detail::EasyDeleter> curl(curl_easy_init());
  if (!curl) return {.error = "De aanvraag is mislukt: te weinig geheugen."};

  // Without "Expect:" libcurl would ask before a larger body whether it may send it; the
  // services wait for the body instead.
  std::unique_ptr<curl_slist, detail::ListDeleter> headers;
  const auto add = [&headers](const std::string& line) {
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  add("Expect:");
  add("Connection: close");
  if (!post.content_type.empty()) add("Content-Type: " + post.content_type);
  for (const std::string& h : post.headers) add(h);
  if (!headers) return {.error = "De aanvraag is mislukt: te weinig geheugen."};

  Transfer t{.post = &post, .cancel = cancel};
  char details[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, post.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, post.body.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post.body.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(post.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, details);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, take_reply);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, watch);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) {
    HttpReply r{.body = std::move(t.body)};
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    return r;
  }
  if (t.too_long) return {.error = "Het antwoord van de server " + host_of(post.url) + " is te lang."};
  if (code == CURLE_ABORTED_BY_CALLBACK && t.idle) return {.error = lead_line(CURLE_OPERATION_TIMEDOUT, post.url)};
  if (code == CURLE_ABORTED_BY_CALLBACK) return {.error = std::string(http_cancelled_text)};
  std::string said = details[0] != '\0' ? std::string(details) : std::string(curl_easy_strerror(code));
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  return {.error = lead_line(code, post.url) + "|(" + said + ")"};
}

}  // namespace rt::net
