/*
 * Checks that the HTTP client trusts the roots it was built with or handed, and not those the
 * machine offers. The fixture issues a throwaway root and a server certificate with the openssl
 * tool, then runs openssl s_server on a loopback port in a child process for the tests to fetch
 * from. Plain curl acts as the control: it shows that the server works for a client that does
 * trust the root, so a TLS failure in our client can be put down to its roots. A separate test
 * counts the built-in roots against the certificate files installed on the machine.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/http/builtin_roots.h"
#include "platform/http/http_client.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kBodyLimit = std::size_t{1} << 20;

// Leaves the port at zero, so bind makes the kernel pick an unused one and getsockname reads it
// back. The socket is closed before returning so that the server process can bind that number
// itself.
std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Makes a bare TCP connection and drops it; no TLS is spoken, as the caller only needs to know
// that the server is listening.
bool accepts_connections(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// A curl handle set up the way a careless client would: whatever roots it is given, and the
// system's defaults otherwise. 0 when the exchange succeeded.
CURLcode careless_get(const std::string& url, const char* ca_file) {
  CURL* h = curl_easy_init();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 5000L);
  // The callback reports every byte as taken, since any other count makes curl abort the transfer.
  // The unary plus turns the lambda into a plain function pointer, which a variadic call needs.
  curl_easy_setopt(
      h, CURLOPT_WRITEFUNCTION,
      +[](char*, size_t size, size_t count, void*) { return size * count; });
  // With a null ca_file the option is left alone, so curl falls back on its default store; the
  // mount test relies on this.
  if (ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, ca_file);
  const CURLcode code = curl_easy_perform(h);
  curl_easy_cleanup(h);
  return code;
}

// A loopback HTTPS server whose certificate was issued by a root made for this test alone.
class TestRootServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it can't be a string literal.
    char pattern[] = "/tmp/quorvane-tls-XXXXXX";
    dir_ = mkdtemp(pattern);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before openssl reads it.
    std::ofstream(dir_ / "server.ext") << "basicConstraints=CA:FALSE\n"
                                          "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                          "extendedKeyUsage=serverAuth\n";
    const std::string d = dir_.string();
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The certs directory holds the root twice, under its subject hash with suffix .0 and as
    // ca-certificates.crt, so it can stand in for both the hashed directory and the bundle.
    const std::string commands =
        "cd " + d + " && openssl req -x509" + key +
        " -keyout root.key -out root.pem -days 2 -subj '/CN=Quorvane test root'"
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
        " && openssl req" +
        key +
        " -keyout server.key -out server.csr -subj '/CN=127.0.0.1'"
        " && openssl x509 -req -in server.csr -CA root.pem -CAkey root.key -CAcreateserial"
        " -days 2 -extfile server.ext -out server.pem"
        " && mkdir certs && cp root.pem certs/$(openssl x509 -hash -noout -in root.pem).0"
        " && cp root.pem certs/ca-certificates.crt";
    // The parentheses make the redirection cover the whole chain and keep the cd inside the
    // subshell. The steps are joined by &&, so zero means that each one succeeded.
    ASSERT_EQ(std::system(("(" + commands + ") >/dev/null 2>&1").c_str()), 0);

    port_ = free_port();
    server_ = fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      const std::string accept = "127.0.0.1:" + std::to_string(port_);
      const std::string cert = d + "/server.pem";
      const std::string cert_key = d + "/server.key";
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(),
             "-key", cert_key.c_str(), "-www", "-quiet", nullptr);
      // Reached only when exec fails. _exit ends the child without running the exit handlers it
      // inherited from the test process.
      _exit(127);
    }
    // Waits up to about 5 s (500 sleeps of 10 ms), because the child needs time to start listening
    // after the fork.
    for (int i = 0; i < 500 && !accepts_connections(port_); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(accepts_connections(port_));
    url_ = "https://127.0.0.1:" + std::to_string(port_) + "/";
  }

  void TearDown() override {
    // TearDown also runs after a failed SetUp, when server_ may still be -1, and kill with -1
    // would signal every process it is allowed to.
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    unsetenv("SSL_CERT_FILE");
    unsetenv("SSL_CERT_DIR");
    unsetenv("CURL_CA_BUNDLE");
    fs::remove_all(dir_);
  }

  // Counts only an error of kind tls as a refusal, so a timeout or a dead server can't pass for
  // one.
  bool refused_by_our_client() const {
    HttpClientOptions options(5s, 5s, kBodyLimit);
    auto reply = make_http_client(options)->send({"GET", url_, {}, {}});
    return !reply.ok() && reply.error().kind == HttpErrorKind::tls;
  }

  fs::path dir_;
  std::uint16_t port_ = 0;
  pid_t server_ = -1;
  std::string url_;
};

TEST_F(TestRootServer, RefusedAlthoughTheServerIsGoodForItsRoot) {
  // The server is sound for a client that trusts the test root...
  ASSERT_EQ(careless_get(url_, (dir_ / "root.pem").c_str()), CURLE_OK);
  // ...and so is our client's way of checking it, given that root in place of the built-in ones...
  std::ifstream root_file(dir_ / "root.pem");
  HttpClientOptions trusting(30s, 30s, kBodyLimit);
  trusting.trusted_roots_pem.assign(std::istreambuf_iterator<char>(root_file), {});
  auto accepted = make_http_client(trusting)->send({"GET", url_, {}, {}});
  ASSERT_TRUE(accepted.ok()) << http_error_kind_name(accepted.error().kind);
  EXPECT_EQ(accepted->status, 200);
  // ...but with the built-in roots the server is refused.
  EXPECT_TRUE(refused_by_our_client());
}

// Only our client is tried here, with the variables set in the test process itself; TearDown
// unsets them so that later tests don't inherit them.
TEST_F(TestRootServer, RefusedWhenTheEnvironmentPointsAtTheRoot) {
  setenv("SSL_CERT_FILE", (dir_ / "root.pem").c_str(), 1);
  setenv("SSL_CERT_DIR", (dir_ / "certs").c_str(), 1);
  setenv("CURL_CA_BUNDLE", (dir_ / "root.pem").c_str(), 1);
  EXPECT_TRUE(refused_by_our_client());
}

// In a private mount namespace the test root becomes the whole system store (bundle and hashed
// directory), which a client with default settings then trusts; ours still refuses. Nothing
// outside the child process sees the change.
TEST_F(TestRootServer, RefusedWhenTheRootIsInTheSystemStore) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The order matters: the new namespace comes first, then private propagation, so that the bind
    // mount over /etc/ssl/certs can't spread back to the host.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount((dir_ / "certs").c_str(), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) != 0) {
      _exit(77);
    }
    // Results travel as exit codes: 0 refused, 1 trusted, 2 control failed, 77 no namespace. _exit
    // also keeps the child from running TearDown, which would stop the server the parent still
    // owns.
    if (careless_get(url_, nullptr) != CURLE_OK) _exit(2);
    _exit(refused_by_our_client() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here (needs root)";
  ASSERT_NE(WEXITSTATUS(status), 2) << "a default client did not trust the system store";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "our client trusted the system store";
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(BuiltinRoots, HoldEveryMozillaRootOfTheBuildMachine) {
  std::size_t files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/usr/share/ca-certificates/mozilla"))
    files += entry.path().extension() == ".crt";
  const std::string_view pem = builtin_root_certificates_pem();
  std::size_t certificates = 0;
  // Each search resumes one character past the last match, so no marker is counted twice.
  for (std::size_t at = pem.find("-----BEGIN CERTIFICATE-----"); at != std::string_view::npos;
       at = pem.find("-----BEGIN CERTIFICATE-----", at + 1))
    ++certificates;
  // Guards the equality below against a nearly empty directory, where matching counts would prove
  // little.
  EXPECT_GT(files, 100u);
  EXPECT_EQ(certificates, files);
}

}  // namespace
}  // namespace quorvane
