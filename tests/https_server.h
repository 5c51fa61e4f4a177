/*
 * Runs a Python script as a child process and gives a test the port to reach it on. The
 * constructor passes it a folder and the certificate's two files, then waits for a file named port
 * in that folder and reads the number from it. The child's output goes to a log there, which is
 * quoted when the server does not come up. The wait and the destructor share exited_, so a child
 * already reaped is not signalled.
 */
#pragma once
// The TLS stand-in of the web-service tests: tests/https_server.py (python3's http.server over
// ssl) on 127.0.0.1 with a throwaway certificate of make_test_certificate(), started by a test
// and stopped with it. It answers every request with "METHOD PATH BODY".

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/smtp_server.h"
#include "tests/temp_folder.h"
#include "tests/wait.h"

namespace ovtest {

class HttpsTestServer {
public:
  explicit HttpsTestServer(const TestCertificate& certificate) {
    const std::string script = OVRIM_HTTPS_SERVER_SCRIPT;
    const std::string folder = folder_.path().string();
    const std::string cert = certificate.cert.string(), key = certificate.key.string();
    // The pointers borrow from the strings above, which must outlive the spawn; the null ends the
    // list.
    std::vector<const char*> argv = {"/usr/bin/python3", script.c_str(), folder.c_str(), cert.c_str(), key.c_str(),
                                     nullptr};
    const std::string log = (folder_ / "log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Comes after the open above: stderr copies whatever stdout is at that moment, here the log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("the HTTPS test server could not be started");
    const auto port_file = folder_ / "port";
    // A child that ends early stops the wait at once; the second exited() tells that apart from a
    // port file found.
    if (!eventually([&] { return std::filesystem::exists(port_file) || exited(); }) || exited())
      throw std::runtime_error("the HTTPS test server did not come up:\n" + read(log));
    port_ = std::stoi(read(port_file));
  }
  ~HttpsTestServer() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view host, std::string_view path = "/") const {
    return "https://" + std::string(host) + ":" + std::to_string(port_) + std::string(path);
  }

private:
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // With WNOHANG, waitpid gives 0 while the child runs and its pid once it has ended. That reaps
  // it, so the result is kept: a later call could not get it again.
  bool exited() {
    if (!exited_ && ::waitpid(pid_, nullptr, WNOHANG) == pid_) exited_ = true;
    return exited_;
  }

  TempFolder folder_{"ovrim-https"};
  pid_t pid_ = 0;
  bool exited_ = false;
  int port_ = 0;
};

}  // namespace ovtest
