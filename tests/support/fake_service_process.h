#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace quorvane {
class HttpClient;
}

namespace quorvane::testing {

// The fake service (tests/fake_service/server.js) as a child process on a free loopback port,
// reached through its control endpoints. Ends the child when destroyed.
class FakeServiceProcess {
 public:
  FakeServiceProcess();
  ~FakeServiceProcess();
  FakeServiceProcess(const FakeServiceProcess&) = delete;
  FakeServiceProcess& operator=(const FakeServiceProcess&) = delete;

  bool started() const { return !url_.empty(); }
  // "http://127.0.0.1:PORT".
  const std::string& url() const { return url_; }

  // <method> /__control/<name> with a JSON body; the JSON answer, or null and a test failure
  // when the call failed.
  nlohmann::json control(const std::string& name,
                         const nlohmann::json& body = nlohmann::json::object(),
                         const std::string& method = "POST") const;

  // Requests the fake received for this path (control requests are not logged).
  int requests_to(const std::string& path) const;

 private:
  pid_t pid_ = -1;
  std::string url_;
  std::unique_ptr<HttpClient> client_;
};

}  // namespace quorvane::testing
