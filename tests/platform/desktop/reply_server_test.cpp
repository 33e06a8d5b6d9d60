/*
 * Tests the loopback HTTP server that hands offered bytes to the page, using plain sockets as the
 * client. The server runs on the GLib main loop, so fetch sends its blocking request from a second
 * thread while the test thread keeps turning that loop. The tests cover single use of an address,
 * refusals by method, origin and token, expiry of offers, and shutdown with offers still waiting.
 */
#include "platform/desktop/reply_server.h"

#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

namespace quorvane::desktop {
namespace {

constexpr const char* kOrigin = "quorvane://localhost";

// The status stays 0 when the connection fails or no complete head arrives, so such a result
// matches no expected status.
struct Fetched {
  int status = 0;
  std::string head;
  std::string body;
  bool has_header(const std::string& line) const {
    // Matches a whole line by its line breaks, so a header that merely begins with the same text
    // does not count. This needs the head to keep its final line break.
    return head.find("\r\n" + line + "\r\n") != std::string::npos;
  }
};

struct Address {
  int port = 0;
  std::string path;
};

Address split(const std::string& address) {
  const std::string prefix = "http://127.0.0.1:";
  EXPECT_EQ(address.rfind(prefix, 0), 0u) << address;
  const auto slash = address.find('/', prefix.size());
  return {std::stoi(address.substr(prefix.size(), slash - prefix.size())), address.substr(slash)};
}

// One HTTP/1.1 request on a fresh connection, read to the end.
Fetched request(const Address& to, const std::string& method, const char* origin) {
  Fetched out;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(to.port));
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    close(fd);
    return out;
  }
  std::string text = method + " " + to.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (origin) text += std::string("Origin: ") + origin + "\r\n";
  // Asking the server to close is what ends the read loop below, which stops only at end of stream
  // or on an error.
  text += "Connection: close\r\nContent-Length: 0\r\n\r\n";
  (void)!write(fd, text.data(), text.size());
  std::string all;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, n);
  close(fd);
  const auto end = all.find("\r\n\r\n");
  if (end == std::string::npos) return out;
  // Keeps the first two of the four separator characters, so the last header also ends in a line
  // break for has_header.
  out.head = all.substr(0, end + 2);
  out.body = all.substr(end + 4);
  // In "HTTP/1.1 200 OK" the status code begins at offset 9.
  out.status = std::stoi(out.head.substr(9, 3));
  return out;
}

// Runs the request on its own thread while this thread turns the main loop the server lives on.
Fetched fetch(const std::string& address, const std::string& method = "GET",
              const char* origin = kOrigin) {
  // The captured references stay valid because this function does not return before the request
  // has finished.
  auto pending = std::async(std::launch::async,
                            [&] { return request(split(address), method, origin); });
  while (pending.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    // Does not block, because the request finishing is no event on this loop and a blocking call
    // might never notice it.
    g_main_context_iteration(nullptr, FALSE);
  }
  return pending.get();
}

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The first term repeats every 256 bytes once cut to a char. The second adds one per 512-byte
  // block, so byte 0 is 0 and byte 512 is 1, and a lost or repeated block shows.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 9));
  return bytes;
}

TEST(ReplyServer, ServesEachOfferOnceToThePagesOrigin) {
  auto server = ReplyServer::start(kOrigin);
  ASSERT_TRUE(server.ok()) << server.error();
  // At 4 MiB the body is far larger than the client's 64 KiB buffer, so it has to arrive over many
  // reads.
  const std::string bytes = pattern(4 << 20);
  const std::string address = (*server)->offer(bytes);
  const std::string other = (*server)->offer("second");
  EXPECT_NE(address, other);
  EXPECT_EQ((*server)->waiting(), 2u);

  const Fetched first = fetch(address);
  EXPECT_EQ(first.status, 200);
  // Compared as a bool so a failure prints the size and not megabytes of data.
  EXPECT_TRUE(first.body == bytes) << first.body.size();
  EXPECT_TRUE(first.has_header("Access-Control-Allow-Origin: quorvane://localhost")) << first.head;
  EXPECT_TRUE(first.has_header("Cache-Control: no-store")) << first.head;
  EXPECT_TRUE(first.has_header("Content-Type: application/octet-stream")) << first.head;
  EXPECT_EQ((*server)->waiting(), 1u);

  // The first fetch used up the offer, so its address is now unknown, while the other offer is
  // unaffected.
  EXPECT_EQ(fetch(address).status, 404);
  EXPECT_EQ(fetch(other).body, "second");
  EXPECT_EQ((*server)->waiting(), 0u);
}

// Refused requests leave the offer waiting for the page.
TEST(ReplyServer, RefusesOtherMethodsOriginsAndTokens) {
  auto server = ReplyServer::start(kOrigin);
  ASSERT_TRUE(server.ok()) << server.error();
  const std::string address = (*server)->offer("kept");
  // Changes only the last character, giving a token of the right length that was never issued.
  const std::string guessed = address.substr(0, address.size() - 1) +
                              (address.back() == '0' ? "1" : "0");
  struct Case {
    std::string address, method;
    const char* origin;
    int status;
  } cases[] = {
      {address, "POST", kOrigin, 405},
      {address, "HEAD", kOrigin, 405},
      {address, "GET", nullptr, 403},
      {address, "GET", "null", 403},
      {address, "GET", "http://127.0.0.1:8080", 403},
      {address, "GET", "quorvane://localhost.evil", 403},
      {guessed, "GET", kOrigin, 404},
      {address.substr(0, address.rfind('/') + 1), "GET", kOrigin, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.address + " from " + (c.origin ? c.origin : "(none)"));
    const Fetched answer = fetch(c.address, c.method, c.origin);
    EXPECT_EQ(answer.status, c.status);
    // Refusals carry no such header, even for requests that name the right origin.
    EXPECT_EQ(answer.head.find("Access-Control-Allow-Origin"), std::string::npos);
  }
  EXPECT_EQ((*server)->waiting(), 1u);
  // The offer can still be fetched after all eight refusals, so none of them used it up.
  EXPECT_EQ(fetch(address).body, "kept");
}

TEST(ReplyServer, DropsAnOfferNobodyFetches) {
  auto server = ReplyServer::start(kOrigin, std::chrono::milliseconds(20));
  ASSERT_TRUE(server.ok()) << server.error();
  const std::string address = (*server)->offer("late");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((*server)->waiting() > 0 && std::chrono::steady_clock::now() < deadline) {
    // May block here, since the expiry timer itself wakes the loop. The deadline is only checked
    // between turns.
    g_main_context_iteration(nullptr, TRUE);
  }
  EXPECT_EQ((*server)->waiting(), 0u);
  EXPECT_EQ(fetch(address).status, 404);
}

TEST(ReplyServer, EndingWithOffersWaitingLeavesNoTimers) {
  {
    auto server = ReplyServer::start(kOrigin, std::chrono::milliseconds(10));
    ASSERT_TRUE(server.ok()) << server.error();
    (void)(*server)->offer("never fetched");
  }
  // An expiry timer left behind would run on freed state here (the sanitizers would see it).
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, FALSE);
}

}  // namespace
}  // namespace quorvane::desktop
