#include "tests/support/fake_issuer.h"

#include <cstdio>
#include <cstdlib>

#include "platform/base/loopback_listener.h"

namespace quorvane::testing {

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
}

nlohmann::json FakeIssuer::control(const std::string& name, const nlohmann::json& body) {
  if (name == "oauth/grant") note_secret(body.value("refresh_token", std::string()));
  return service_.control(name, body);
}

std::string unreachable_issuer() {
  // A port that was just free and is closed again.
  auto listener = open_loopback_listener();
  if (!listener) return "http://127.0.0.1:9";
  return "http://127.0.0.1:" + std::to_string(listener->port);
}

}  // namespace quorvane::testing
