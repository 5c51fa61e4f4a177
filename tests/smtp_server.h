#pragma once
// The mail tests' SMTP server: tests/smtp_server.py on 127.0.0.1, started by a test and stopped
// with it, and the throwaway certificates its secure connections show, made with openssl at
// test time. No machine the tests run on has a network; the loopback address is enough.
// POSIX only, as the machines the tests run on.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/temp_folder.h"
#include "tests/wait.h"

extern char** environ;

namespace ovtest {

// A certificate and its key, valid for a day.
struct TestCertificate {
  std::filesystem::path cert, key;
};

// Makes a new self-signed certificate for `host` in `folder` under `name`; std::runtime_error
// when openssl fails.
inline TestCertificate make_test_certificate(const std::filesystem::path& folder, std::string_view name,
                                             std::string_view host = "localhost") {
  TestCertificate c{folder / (std::string(name) + ".pem"), folder / (std::string(name) + "-key.pem")};
  const std::string h(host);
  const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                              " -subj /CN=" + h + " -addext subjectAltName=DNS:" + h +
                              " -keyout '" + c.key.string() + "' -out '" + c.cert.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
  return c;
}

// One mail as the server took it.
struct ReceivedMail {
  std::string helo, login, from, to;  // the greeting's name, the login, the envelope
  std::string content;                // headers and body as they arrived

  // The value of the first header `name` (without the line end), empty when there is none.
  std::string header(std::string_view name) const {
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) break;
      if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':')
        return line.substr(name.size() + (line.size() > name.size() + 1 && line[name.size() + 1] == ' ' ? 2 : 1));
    }
    return {};
  }
  // What follows the headers.
  std::string body() const {
    const auto at = content.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : content.substr(at + 4);
  }
};

class SmtpTestServer {
public:
  enum class Mode { Plain, Tls, StartTls };

  // Starts the server; with a login, the server asks for it. Throws when it does not come up.
  SmtpTestServer(Mode mode, const TestCertificate& certificate, std::string_view login = {}) {
    if (!login.empty()) set_login(login);
    const std::string script = OVRIM_SMTP_SERVER_SCRIPT;
    const std::string folder = folder_.path().string();
    const char* kind = mode == Mode::Plain ? "plain" : mode == Mode::Tls ? "tls" : "starttls";
    const std::string cert = certificate.cert.string(), key = certificate.key.string();
    std::vector<const char*> argv = {"/usr/bin/python3", script.c_str(), folder.c_str(), kind};
    if (mode != Mode::Plain) {
      argv.push_back(cert.c_str());
      argv.push_back(key.c_str());
    }
    argv.push_back(nullptr);
    // What the server says (its sessions' faults, which the tests cause on purpose) goes to
    // its log, which a server that did not come up shows.
    const std::string log = (folder_ / "log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("the SMTP test server could not be started");
    const auto port_file = folder_ / "port";
    if (!eventually([&] { return std::filesystem::exists(port_file) || exited(); }) || exited())
      throw std::runtime_error("the SMTP test server did not come up:\n" + read(log));
    port_ = std::stoi(read(port_file));
  }
  ~SmtpTestServer() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  int port() const { return port_; }
  // "user:password", the login the server takes from its next attempt on.
  void set_login(std::string_view login) {
    std::ofstream(folder_ / "login.part") << login;
    std::filesystem::rename(folder_ / "login.part", folder_ / "login");
  }

  // The mails taken so far, in order.
  std::vector<ReceivedMail> mails() const {
    std::vector<ReceivedMail> out;
    for (int n = 1;; ++n) {
      const auto base = folder_ / ("mail-" + std::to_string(n));
      if (!std::filesystem::exists(base.string() + ".env")) break;
      ReceivedMail m;
      std::istringstream env(read(base.string() + ".env"));
      for (std::string line; std::getline(env, line);) {
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        (key == "helo" ? m.helo : key == "login" ? m.login : key == "from" ? m.from : m.to) = value;
      }
      m.content = read(base.string() + ".eml");
      out.push_back(std::move(m));
    }
    return out;
  }

private:
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exited() {
    if (!exited_ && ::waitpid(pid_, nullptr, WNOHANG) == pid_) exited_ = true;
    return exited_;
  }

  TempFolder folder_{"ovrim-smtp"};
  pid_t pid_ = 0;
  bool exited_ = false;
  int port_ = 0;
};

// A server that takes connections and never says a word: a mail to it waits until it is
// cancelled or times out.
class SilentServer {
public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      throw std::runtime_error("no silent server");
    port_ = ntohs(a.sin_port);
  }
  ~SilentServer() {
    for (int c : clients_) ::close(c);
    ::close(fd_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int port() const { return port_; }

  // Whether a client connected within `limit` (and now waits for a greeting that never comes).
  bool connected(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) return false;
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return false;
    clients_.push_back(c);
    return true;
  }

private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> clients_;
};

}  // namespace ovtest
