/*
 * Runs the Node server for the life of the object and talks to it over HTTP. The constructor
 * learns the address from the first line the child prints, and control() builds its requests on
 * that address, so callers need started() to be true first. requests_to() counts over the log that
 * control() fetches.
 */
#include "tests/support/fake_service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/http/http_client.h"

extern char** environ;

namespace quorvane::testing {
namespace {

// The control answers and request logs the tests read: large only for the few tests that load
// the service with many requests.
constexpr std::size_t kControlReplyLimit = std::size_t{32} << 20;

}  // namespace

FakeServiceProcess::FakeServiceProcess()
    : client_(make_http_client(
          {std::chrono::seconds(30), std::chrono::seconds(30), kControlReplyLimit})) {
  const char* root = std::getenv("QUORVANE_SOURCE_DIR");
  const std::string script = std::string(root ? root : ".") + "/tests/fake_service/server.js";
  int out[2];
  // Close-on-exec, so children other threads start meanwhile do not keep the pipe open.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate made by dup2 is not close-on-exec, so the child keeps its standard output while
  // both original pipe ends close at exec.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  const char* argv[] = {"node", script.c_str(), "--port", "0", nullptr};
  const int spawned =
      posix_spawnp(&pid_, "node", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go before the read loop, or a child that exits early would never
  // give end of file.
  close(out[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(out[0]);
    return;
  }
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const std::string prefix = "listening ";
  if (line.rfind(prefix, 0) == 0) url_ = line.substr(prefix.size());
}

FakeServiceProcess::~FakeServiceProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

nlohmann::json FakeServiceProcess::control(const std::string& name, const nlohmann::json& body,
                                           const std::string& method) const {
  HttpRequest request;
  request.method = method;
  request.url = url_ + "/__control/" + name;
  request.headers = {{"content-type", "application/json"}};
  if (method == "POST") request.body = body.dump();
  auto reply = client_->send(request);
  if (!reply || reply->status != 200) {
    ADD_FAILURE() << "control " << name << " of the fake service failed";
    return nullptr;
  }
  // Exceptions are off, so a malformed answer becomes a discarded value, which fails is_array() in
  // requests_to().
  return nlohmann::json::parse(reply->body, nullptr, false);
}

int FakeServiceProcess::requests_to(const std::string& path) const {
  int count = 0;
  const nlohmann::json log = control("log", {}, "GET");
  if (!log.is_array()) return count;
  for (const auto& entry : log) {
    if (entry.value("path", std::string()) == path) ++count;
  }
  return count;
}

}  // namespace quorvane::testing
