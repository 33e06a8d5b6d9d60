/*
 * Opens the loopback socket in the order the system requires: create, set options, bind, listen,
 * then ask which port was given. Each early return closes the socket through its UniqueFd.
 */
#include "platform/base/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quorvane {

namespace {

// Reads errno, so call it directly after the failing step, before another call can overwrite it.
Failure<std::string> failed(const char* step) {
  return Failure{std::string("the loopback socket could not ") + step + ": " +
                 std::strerror(errno)};
}

}  // namespace

Result<LoopbackListener> open_loopback_listener() {
  // Close-on-exec from the start, so a browser launched meanwhile never inherits it.
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return failed("be opened");
  int on = 1;
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    return failed("be set up");
  }
  // Loopback only, on a port the system picks.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for a free port; getsockname below learns which.
  address.sin_port = 0;
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return failed("be bound to 127.0.0.1");
  }
  if (::listen(socket.get(), SOMAXCONN) != 0) return failed("listen");
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return failed("name its address");
  }
  if (bound.sin_family != AF_INET || bound.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) {
    // No system call failed here, so errno has no reason to add.
    return Failure{"the loopback socket is not bound to 127.0.0.1"};
  }
  // The port arrives in network byte order and is handed on in host order.
  return LoopbackListener{std::move(socket), ntohs(bound.sin_port)};
}

}  // namespace quorvane
