#pragma once
// A small HTTP server on the loopback address for the tests of web-service calls: a thread that
// takes one request per connection, keeps what it got, and answers what the test's function
// gives for it. An empty answer keeps the connection open without a word until the server
// stops (a service that has gone silent). closed_port() gives a port nobody listens on.
// script() answers by path from a table: each path its answers in turn (status, headers, body,
// silence, or a reply cut off half-way), the last one again and again.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ovtest {

class HttpTestServer {
public:
  struct Request {
    std::string method, path;
    std::vector<std::pair<std::string, std::string>> headers;  // names as sent
    std::string body;

    // The value of the header (any capitals); `missing` when it was not sent.
    std::string header(std::string_view name, std::string_view missing = "<none>") const {
      for (const auto& [n, v] : headers)
        if (same(n, name)) return v;
      return std::string(missing);
    }
  };
  // The whole answer (status line, headers, body) for a request; empty: none.
  using Answer = std::function<std::string(const Request&)>;

  explicit HttpTestServer(Answer answer) : answer_(std::move(answer)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (listener_ < 0 || ::pipe(stop_) != 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      throw std::runtime_error("no HTTP test server");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpTestServer() {
    const char c = 0;
    (void)!::write(stop_[1], &c, 1);
    thread_.join();
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // An answer with this status and body.
  static std::string response(int status, std::string_view content_type, std::string_view body) {
    return head(status, content_type, {}, body.size()) + std::string(body);
  }

  // One scripted answer.
  struct Scripted {
    int status = 200;
    std::vector<std::string> headers;  // further lines, "Retry-After: 3"
    std::string body;
    std::string content_type = "text/xml; charset=utf-8";
    bool silent = false;  // no word at all: the client waits until it gives up
    // Only this many bytes of the body go out before the connection closes, while the headers
    // announce the whole body (a connection lost half-way).
    std::size_t cut_after = std::string::npos;
  };
  // Answers from a table by path (without the query): each path its answers in turn, the last
  // one again and again; a path not in the table gets 404.
  static Answer script(std::map<std::string, std::vector<Scripted>> table) {
    struct State {
      std::mutex mutex;
      std::map<std::string, std::vector<Scripted>> table;
      std::map<std::string, std::size_t> asked;
    };
    auto state = std::make_shared<State>();
    state->table = std::move(table);
    return [state](const Request& r) {
      const std::string path = r.path.substr(0, r.path.find('?'));
      std::lock_guard lock(state->mutex);
      const auto found = state->table.find(path);
      if (found == state->table.end() || found->second.empty()) return response(404, "text/plain", "niet gevonden");
      std::size_t& n = state->asked[path];
      const Scripted& a = found->second[std::min(n, found->second.size() - 1)];
      ++n;
      if (a.silent) return std::string();
      std::string out = head(a.status, a.content_type, a.headers, a.body.size());
      out += a.body.substr(0, a.cut_after);
      return out;
    };
  }

  // A port on the loopback address on which nothing listens: connecting is refused.
  static int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      throw std::runtime_error("no free port");
    ::close(fd);
    return ntohs(a.sin_port);
  }

private:
  static std::string head(int status, std::string_view content_type, const std::vector<std::string>& headers,
                          std::size_t length) {
    const char* reason = status == 200   ? "OK"
                         : status == 404 ? "Not Found"
                         : status == 429 ? "Too Many Requests"
                         : status == 500 ? "Internal Server Error"
                         : status == 503 ? "Service Unavailable"
                                         : "Status";
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " +
                      std::string(content_type) + "\r\nContent-Length: " + std::to_string(length) + "\r\n";
    for (const std::string& h : headers) out += h + "\r\n";
    return out + "Connection: close\r\n\r\n";
  }

  static bool same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  }

  // Waits for `fd` to be readable; false when the server is stopping.
  bool wait_readable(int fd) const {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    while (::poll(p, 2, -1) < 0) {
    }
    return (p[1].revents & POLLIN) == 0;
  }

  void serve() {
    while (wait_readable(listener_)) {
      const int c = ::accept(listener_, nullptr, nullptr);
      if (c < 0) continue;
      Request r;
      if (read_request(c, r)) {
        std::string out = answer_(r);
        {
          std::lock_guard lock(mutex_);
          requests_.push_back(std::move(r));
        }
        if (out.empty()) {
          // Silent until the client gives up (the connection ends) or the server stops.
          char b[256];
          while (wait_readable(c) && ::read(c, b, sizeof b) > 0) {
          }
        } else {
          for (std::size_t at = 0; at < out.size();) {
            const ssize_t n = ::write(c, out.data() + at, out.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
          }
        }
      }
      ::close(c);
    }
  }

  bool read_request(int c, Request& r) const {
    std::string in;
    std::size_t end = std::string::npos;
    std::size_t length = 0;
    char b[4096];
    for (;;) {
      if (end == std::string::npos && (end = in.find("\r\n\r\n")) != std::string::npos) {
        parse_head(in.substr(0, end), r);
        length = static_cast<std::size_t>(std::stoul(r.header("Content-Length", "0")));
      }
      if (end != std::string::npos && in.size() >= end + 4 + length) {
        r.body = in.substr(end + 4, length);
        return true;
      }
      if (!wait_readable(c)) return false;
      const ssize_t n = ::read(c, b, sizeof b);
      if (n <= 0) return false;
      in.append(b, static_cast<std::size_t>(n));
    }
  }

  static void parse_head(const std::string& head, Request& r) {
    std::size_t at = head.find("\r\n");
    const std::string first = head.substr(0, at);
    const std::size_t space = first.find(' ');
    r.method = first.substr(0, space);
    r.path = first.substr(space + 1, first.find(' ', space + 1) - space - 1);
    while (at != std::string::npos && at < head.size()) {
      const std::size_t from = at + 2;
      at = head.find("\r\n", from);
      const std::string line = head.substr(from, at == std::string::npos ? std::string::npos : at - from);
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::size_t v = colon + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      r.headers.emplace_back(line.substr(0, colon), line.substr(v));
    }
  }

  Answer answer_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

}  // namespace ovtest
