#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/fake_service_process.h"

namespace quorvane::testing {

// The fake service's OAuth issuer area. Every secret it saw goes to the standard-error scan when
// it is destroyed.
class FakeIssuer {
 public:
  FakeIssuer() = default;
  ~FakeIssuer();
  FakeIssuer(const FakeIssuer&) = delete;
  FakeIssuer& operator=(const FakeIssuer&) = delete;

  bool started() const { return service_.started(); }
  // "http://127.0.0.1:PORT": the issuer text of the OAuth configuration.
  const std::string& url() const { return service_.url(); }

  // POST /__control/<name> with a JSON body; the JSON answer (null when the call failed).
  nlohmann::json control(const std::string& name,
                         const nlohmann::json& body = nlohmann::json::object());
  nlohmann::json counters() { return control("oauth/counters"); }
  // A refresh token the issuer accepts, as if issued at an earlier sign-in.
  void grant(const std::string& refresh_token, const std::string& organization = "org-a") {
    control("oauth/grant", {{"refresh_token", refresh_token}, {"organization", organization}});
  }
  // Queues scripted token replies, e.g. {{"status", 503}}.
  void script(const nlohmann::json& replies) { control("oauth/script", {{"replies", replies}}); }
  // Lets the replies scripted with {"held", true} go on.
  void release() { control("release"); }

 private:
  FakeServiceProcess service_;
};

// Records a secret a test used (a token, code, verifier or state) for the scan of standard error
// (tests/src/signin/stderr_secret_scan.sh), when QUORVANE_SECRETS_OUT names the file to append it
// to.
void note_secret(const std::string& secret);

// An issuer address where nothing listens.
std::string unreachable_issuer();

}  // namespace quorvane::testing
