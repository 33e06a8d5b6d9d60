#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/base/unique_fd.h"

namespace quorvane {

using LoopClock = std::chrono::steady_clock;

// What an accepted connection waits for next.
enum class ConnectionWaits {
  to_read,
  to_write,
  elsewhere,  // for something outside its socket (bytes still being made): woken by wake()
};

// How much of its request a newly accepted connection had sent by the time it was accepted.
enum class Arrived {
  gone,     // the peer closed or the connection failed: dropped without a word
  partial,  // still coming
  whole,    // complete, or as complete as it will get: ready to be acted on
};

// One accepted connection. A server's protocol derives its own connection from this one, which
// holds what the loop needs: the socket, what it waits for and until when. The connection is
// closed when its time is up, at the earlier of its last progress plus its patience and its
// limit: a connection that makes no progress of its own is never kept alive by other traffic.
// What its peer sent before then counts though the loop reads it later.
class LoopbackConnection {
 public:
  LoopbackConnection(UniqueFd socket, LoopClock::time_point now);
  virtual ~LoopbackConnection() = default;
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  // Called once, as the connection is accepted and before it has a place: reads what has
  // arrived of its request.
  virtual Arrived take_arrived(LoopClock::time_point now) = 0;
  // Goes on after its socket became ready, after a wake-up while it waits elsewhere, or after
  // take_arrived found its request whole; false once it is to be closed.
  virtual bool advance(LoopClock::time_point now) = 0;
  // Whether the connection may be closed to make room for a newcomer (not while answering).
  virtual bool may_make_way() const { return true; }

  int socket() const { return socket_.get(); }
  LoopClock::time_point opened() const { return opened_; }
  ConnectionWaits waits() const { return waits_; }
  LoopClock::time_point deadline() const;

 protected:
  // Bytes moved: the patience counts again from `now`.
  void progressed(LoopClock::time_point now) { last_progress_ = now; }
  // What it waits for from now on, how long it may go without progress while it does, and the
  // moment it is closed at the latest.
  void expect(ConnectionWaits waits, std::chrono::milliseconds patience,
              LoopClock::time_point limit = LoopClock::time_point::max());

 private:
  friend class LoopbackServerLoop;
  UniqueFd socket_;
  LoopClock::time_point opened_;
  LoopClock::time_point last_progress_;
  std::chrono::milliseconds patience_ = std::chrono::milliseconds::max();
  LoopClock::time_point limit_ = LoopClock::time_point::max();
  ConnectionWaits waits_ = ConnectionWaits::to_read;
  bool had_its_turn_ = false;  // polled at least once since it was accepted
};

// A server's own part of the loop.
class LoopbackProtocol {
 public:
  virtual ~LoopbackProtocol() = default;
  // The protocol's connection for a socket just accepted.
  virtual std::unique_ptr<LoopbackConnection> connection(UniqueFd socket,
                                                         LoopClock::time_point now) = 0;
  // At the start of every turn of the loop: the protocol's own timekeeping.
  virtual void turn(LoopClock::time_point /*now*/) {}
  // When the protocol next needs a turn though nothing happens on any socket; none for never.
  virtual std::optional<LoopClock::time_point> next_turn() const { return std::nullopt; }
};

struct LoopbackServerRules {
  // Connections held at once. At the cap, a newcomer's place is made by closing the
  // longest-open connection that may make way and has had its turn to be read (or any that may
  // make way, for a newcomer whose request is whole); without one the newcomer is closed. A
  // whole request is acted on before its place is taken: one done with at once (answered and
  // closed, or nothing to answer) closes nobody.
  std::size_t max_connections = 16;
  // Only peers at exactly 127.0.0.1 are served; others are closed without a word, and a peer
  // of a family other than IPv4 or IPv6 is a failure.
  bool only_127_0_0_1 = false;
  // A failure of poll() or accept() that is not one connection's (descriptors or memory run
  // out, the listening socket breaks) ends run() with it, unless a name is given here: the loop
  // then says so on standard error with that name, once for each run of failures of the step,
  // and goes on: after a failed poll() it waits a moment; after a failed accept() the open
  // connections are served meanwhile and accepting is tried again a moment later.
  std::string outlives_failures_as;
};

// Serves a listening socket on the loopback: one thread, poll() over nonblocking sockets. The
// rules that keep a flood of local connections from crowding out the real client live here:
// a bounded number of accepts per turn, each newcomer's request read as it is accepted, a cap
// on open connections with room made by the rules above, and every connection's own deadline.
// A connection whose peer hangs up (closes, resets, or shuts only its sending side) or whose
// socket fails, whatever it waits for, gets a last turn to act on what it sent and is closed.
class LoopbackServerLoop {
 public:
  // Takes the listening socket (nonblocking) and makes the loop's wake-up.
  static Result<std::unique_ptr<LoopbackServerLoop>> create(UniqueFd listening_socket,
                                                            LoopbackServerRules rules);
  ~LoopbackServerLoop();
  LoopbackServerLoop(const LoopbackServerLoop&) = delete;
  LoopbackServerLoop& operator=(const LoopbackServerLoop&) = delete;

  // Serves until stop(), or until a failure the rules do not outlive. On the calling thread.
  // Connections still open are closed when it returns.
  Status run(LoopbackProtocol& protocol);

  // Any thread, also the loop's own (a protocol that is done): run() returns at its next step.
  void stop();
  // Any thread: the loop takes a turn, in which connections that wait elsewhere go on.
  void wake() const;
  // A wake() that may outlive the loop, and does nothing once the loop is gone.
  std::function<void()> waker() const;

 private:
  LoopbackServerLoop(UniqueFd listening_socket, std::shared_ptr<UniqueFd> wake,
                     LoopbackServerRules rules);
  using Connections = std::list<std::unique_ptr<LoopbackConnection>>;

  Status turn(LoopbackProtocol& protocol);
  void close_expired(LoopClock::time_point now);
  int wait_ms(const LoopbackProtocol& protocol, LoopClock::time_point now) const;
  Status accept_new(LoopbackProtocol& protocol, bool listener_hung_up);
  void admit(LoopbackProtocol& protocol, UniqueFd socket, LoopClock::time_point now);
  Connections::iterator one_to_make_way(bool for_a_whole_request);
  Status poll_failed(int error);
  Status accept_failed(const std::string& why);
  void tell_once(bool& told, const char* step, const std::string& why) const;

  UniqueFd listener_;
  std::shared_ptr<UniqueFd> wake_;  // eventfd; shared with wakers that may outlive the loop
  LoopbackServerRules rules_;
  std::atomic<bool> stopping_{false};
  Connections connections_;
  std::vector<pollfd> watched_;  // kept from turn to turn: no allocation per turn
  LoopClock::time_point accept_paused_until_{};
  // A failure of the step was told and the step has not succeeded since.
  bool poll_failing_ = false;
  bool accept_failing_ = false;
};

}  // namespace quorvane
