#include "tests/support/fake_issuer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "oauth/callback_listener.h"
#include "platform/http/http_client.h"

namespace quorvane::testing {

FakeIssuer::FakeIssuer() {
  const char* root = std::getenv("QUORVANE_SOURCE_DIR");
  std::string script = std::string(root ? root : ".") + "/tests/fake_service/server.js";
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    execlp("node", "node", script.c_str(), "--port", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const std::string prefix = "listening ";
  if (line.rfind(prefix, 0) == 0) url_ = line.substr(prefix.size());
  HttpClientOptions options;
  options.overall_timeout = std::chrono::seconds(30);
  client_ = make_http_client(options);
}

void note_secret(const std::string& secret) {
  const char* out = std::getenv("QUORVANE_SECRETS_OUT");
  // Shorter literals ("at", "rt") would match ordinary words.
  if (out == nullptr || secret.size() < 8) return;
  if (FILE* file = std::fopen(out, "a")) {
    std::fprintf(file, "%s\n", secret.c_str());
    std::fclose(file);
  }
}

FakeIssuer::~FakeIssuer() {
  // Hands every secret this issuer saw to the standard-error scan.
  if (started() && std::getenv("QUORVANE_SECRETS_OUT") != nullptr) {
    nlohmann::json seen = counters();
    for (const char* list :
         {"issuedAccess", "issuedRefresh", "issuedCodes", "states", "verifiers"}) {
      if (!seen.is_object() || !seen[list].is_array()) continue;
      for (const auto& secret : seen[list]) {
        if (secret.is_string()) note_secret(secret.get<std::string>());
      }
    }
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

nlohmann::json FakeIssuer::control(const std::string& name, const nlohmann::json& body) {
  if (name == "oauth/grant") note_secret(body.value("refresh_token", std::string()));
  HttpRequest request;
  request.method = "POST";
  request.url = url_ + "/__control/" + name;
  request.headers = {{"content-type", "application/json"}};
  request.body = body.dump();
  auto reply = client_->send(request);
  if (!reply || reply->status != 200) {
    ADD_FAILURE() << "control " << name << " of the fake issuer failed";
    return nullptr;
  }
  return nlohmann::json::parse(reply->body, nullptr, false);
}

std::string unreachable_issuer() {
  // A port that was just free and is closed again.
  auto listener = open_loopback_listener();
  if (!listener) return "http://127.0.0.1:9";
  return "http://127.0.0.1:" + std::to_string(listener->port);
}

}  // namespace quorvane::testing
