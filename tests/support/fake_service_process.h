#pragma once

// Starts tests/fake_service/server.js as a child process on a free loopback port and talks to
// its control endpoints.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/http/http_client.h"

extern char** environ;

namespace quorvane::testing {

class FakeServiceProcess {
 public:
  FakeServiceProcess() {
    const char* source = std::getenv("QUORVANE_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/tests/fake_service/server.js";
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {"node", script.c_str(), "--port", "0", nullptr};
    const int spawned =
        posix_spawnp(&pid_, "node", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) throw std::runtime_error("node could not be started");
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    const std::string prefix = "listening ";
    if (line.rfind(prefix, 0) != 0) throw std::runtime_error("fake service did not start");
    url_ = line.substr(prefix.size());
  }
  ~FakeServiceProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  FakeServiceProcess(const FakeServiceProcess&) = delete;
  FakeServiceProcess& operator=(const FakeServiceProcess&) = delete;

  const std::string& url() const { return url_; }

  nlohmann::json control(const std::string& name,
                         const nlohmann::json& body = nlohmann::json::object(),
                         const std::string& method = "POST") const {
    HttpRequest request;
    request.method = method;
    request.url = url_ + "/__control/" + name;
    request.headers = {{"content-type", "application/json"}};
    if (method == "POST") request.body = body.dump();
    auto reply = client_->send(request);
    if (!reply.ok() || reply->status != 200)
      throw std::runtime_error("control " + name + " failed");
    return nlohmann::json::parse(reply->body);
  }

  // Requests the fake received for this path (control requests are not logged).
  int requests_to(const std::string& path) const {
    int count = 0;
    for (const auto& entry : control("log", {}, "GET")) {
      if (entry["path"] == path) ++count;
    }
    return count;
  }

 private:
  pid_t pid_ = -1;
  std::string url_;
  std::unique_ptr<HttpClient> client_ = make_http_client({});
};

}  // namespace quorvane::testing
