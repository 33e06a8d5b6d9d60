#include "platform/base/loopback_server_loop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

using std::chrono::milliseconds;

// Connections accepted per turn, so that a flood of connects cannot starve the open ones.
constexpr int kAcceptsPerTurn = 64;
// After a failure the loop outlives (descriptors run out, say), how long it leaves things be;
// trying again at once would spin.
constexpr milliseconds kPauseAfterFailure{100};
// The longest poll() wait when nothing is due: the loop never sleeps for ever on a clock.
constexpr long long kLongestWaitMs = 60 * 60 * 1000;
// A peer that closes normally raises POLLRDHUP (and POLLIN), not POLLHUP: without it a connection
// that waits elsewhere or to write would not see its peer go until its own time ran out.
constexpr short kHungUp = POLLERR | POLLHUP | POLLNVAL | POLLRDHUP;
constexpr short kListenerFailed = POLLERR | POLLHUP | POLLNVAL;

// Accept errors that belong to one dying connection, not to the listening socket; Linux reports
// them from accept() and asks callers to try again.
bool is_connection_error(int error) {
  switch (error) {
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
      return true;
    default:
      return false;
  }
}

bool is_exactly_127_0_0_1(const sockaddr_storage& peer) {
  if (peer.ss_family != AF_INET) return false;
  return reinterpret_cast<const sockaddr_in&>(peer).sin_addr.s_addr == htonl(INADDR_LOOPBACK);
}

short poll_events(ConnectionWaits waits) {
  switch (waits) {
    case ConnectionWaits::to_read:
      return POLLIN | POLLRDHUP;
    case ConnectionWaits::to_write:
      return POLLOUT | POLLRDHUP;
    case ConnectionWaits::elsewhere:
      return POLLRDHUP;
  }
  return POLLRDHUP;
}

void wake_through(const UniqueFd& wake) {
  const std::uint64_t one = 1;
  (void)!::write(wake.get(), &one, sizeof one);
}

}  // namespace

LoopbackConnection::LoopbackConnection(UniqueFd socket, LoopClock::time_point now)
    : socket_(std::move(socket)), opened_(now), last_progress_(now) {}

LoopClock::time_point LoopbackConnection::deadline() const {
  if (patience_ == milliseconds::max() || limit_ - last_progress_ <= patience_) return limit_;
  return last_progress_ + patience_;
}

void LoopbackConnection::expect(ConnectionWaits waits, milliseconds patience,
                                LoopClock::time_point limit) {
  waits_ = waits;
  patience_ = patience;
  limit_ = limit;
}

Result<std::unique_ptr<LoopbackServerLoop>> LoopbackServerLoop::create(UniqueFd listening_socket,
                                                                       LoopbackServerRules rules) {
  auto wake = std::make_shared<UniqueFd>(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!wake->valid()) {
    return Failure{std::string("the loop could not make its wake-up: ") + std::strerror(errno)};
  }
  return std::unique_ptr<LoopbackServerLoop>(
      new LoopbackServerLoop(std::move(listening_socket), std::move(wake), std::move(rules)));
}

LoopbackServerLoop::LoopbackServerLoop(UniqueFd listening_socket, std::shared_ptr<UniqueFd> wake,
                                       LoopbackServerRules rules)
    : listener_(std::move(listening_socket)), wake_(std::move(wake)), rules_(std::move(rules)) {}

LoopbackServerLoop::~LoopbackServerLoop() = default;

void LoopbackServerLoop::stop() {
  stopping_.store(true);
  wake();
}

void LoopbackServerLoop::wake() const {
  wake_through(*wake_);
}

std::function<void()> LoopbackServerLoop::waker() const {
  return [wake = std::weak_ptr<UniqueFd>(wake_)] {
    if (auto alive = wake.lock()) wake_through(*alive);
  };
}

Status LoopbackServerLoop::run(LoopbackProtocol& protocol) {
  Status outcome;
  while (!stopping_.load() && outcome.ok()) outcome = turn(protocol);
  connections_.clear();
  return outcome;
}

Status LoopbackServerLoop::turn(LoopbackProtocol& protocol) {
  std::vector<pollfd>& watched = watched_;
  const LoopClock::time_point began = LoopClock::now();
  LoopClock::time_point now = began;
  protocol.turn(now);
  if (stopping_.load()) return {};
  // Those waiting for something outside their socket look for it at every turn; whatever woke
  // the loop may be theirs.
  for (auto it = connections_.begin(); it != connections_.end();) {
    const bool keep = (*it)->waits() != ConnectionWaits::elsewhere || (*it)->advance(now);
    it = keep ? std::next(it) : connections_.erase(it);
    if (stopping_.load()) return {};
  }

  watched.clear();
  watched.push_back({wake_->get(), POLLIN, 0});
  // Left out while accepting rests: poll() reports a broken listening socket whatever is asked.
  const bool accepting = now >= accept_paused_until_;
  watched.push_back({accepting ? listener_.get() : -1, POLLIN, 0});
  for (const auto& connection : connections_) {
    watched.push_back({connection->socket(), poll_events(connection->waits()), 0});
  }
  if (::poll(watched.data(), watched.size(), wait_ms(protocol, now)) < 0) {
    return errno == EINTR ? Status{} : poll_failed(errno);
  }
  poll_failing_ = false;
  if (watched[0].revents & POLLIN) {
    std::uint64_t count;
    (void)!::read(wake_->get(), &count, sizeof count);
  }

  // Open connections first, so that those accepted below are not matched with stale slots.
  now = LoopClock::now();
  std::size_t slot = 2;
  for (auto it = connections_.begin(); it != connections_.end(); ++slot) {
    LoopbackConnection& connection = **it;
    connection.had_its_turn_ = true;
    const short events = watched[slot].revents;
    bool keep = events == 0 || connection.advance(now);
    // Hung up or failed: nothing more will come, and nothing sent would arrive. Polling it
    // again would report the same at once, for ever.
    if (events & kHungUp) keep = false;
    it = keep ? std::next(it) : connections_.erase(it);
    if (stopping_.load()) return {};
  }
  // Only after what has come is read, and only if its time was up when this turn began: the poll
  // above, begun after that, found nothing from it. Its bytes may have come in time while this
  // thread was not run (a busy machine); closed unread, they would reset the connection.
  close_expired(began);
  const short listening = watched[1].revents;
  if (listening & (POLLIN | kListenerFailed)) {
    return accept_new(protocol, (listening & kListenerFailed) != 0);
  }
  return {};
}

void LoopbackServerLoop::close_expired(LoopClock::time_point now) {
  std::erase_if(connections_,
                [now](const auto& connection) { return now >= connection->deadline(); });
}

int LoopbackServerLoop::wait_ms(const LoopbackProtocol& protocol, LoopClock::time_point now) const {
  std::optional<LoopClock::time_point> next = protocol.next_turn();
  for (const auto& connection : connections_) {
    if (!next || connection->deadline() < *next) next = connection->deadline();
  }
  if (now < accept_paused_until_ && (!next || accept_paused_until_ < *next)) {
    next = accept_paused_until_;
  }
  if (!next || *next == LoopClock::time_point::max()) return -1;
  if (*next <= now) return 0;
  // Rounded up, so that the loop does not wake just before the deadline and spin.
  const auto left = std::chrono::ceil<milliseconds>(*next - now).count();
  return static_cast<int>(std::min<long long>(left, kLongestWaitMs));
}

Status LoopbackServerLoop::accept_new(LoopbackProtocol& protocol, bool listener_hung_up) {
  for (int i = 0; i < kAcceptsPerTurn; ++i) {
    sockaddr_storage peer{};
    socklen_t peer_length = sizeof peer;
    UniqueFd socket(::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&peer), &peer_length,
                              SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!socket.valid()) {
      const int error = errno;
      if (error == EINTR || is_connection_error(error)) continue;
      if (error != EAGAIN && error != EWOULDBLOCK) return accept_failed(std::strerror(error));
      // Nothing waiting, yet poll() said the listening socket failed: asking again would get
      // the same answer at once, for ever.
      if (listener_hung_up) return accept_failed("the listening socket hung up");
      accept_failing_ = false;
      return {};
    }
    accept_failing_ = false;
    if (rules_.only_127_0_0_1) {
      if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6) {
        return Failure{std::string("a peer of an unknown address family connected")};
      }
      if (!is_exactly_127_0_0_1(peer)) continue;  // closed without a word
    }
    admit(protocol, std::move(socket), LoopClock::now());
    if (stopping_.load()) return {};
  }
  return {};
}

void LoopbackServerLoop::admit(LoopbackProtocol& protocol, UniqueFd socket,
                               LoopClock::time_point now) {
  std::unique_ptr<LoopbackConnection> newcomer = protocol.connection(std::move(socket), now);
  // The real client sends its request as it connects: under a flood of connections it has
  // arrived by the time its turn to be accepted comes, and it is read before anything can push
  // it out.
  const Arrived arrived = newcomer->take_arrived(now);
  if (arrived == Arrived::gone) return;
  const bool whole = arrived == Arrived::whole;
  // Chosen before the request is acted on, so that a refused newcomer leaves nothing changed.
  auto making_way = connections_.end();
  if (connections_.size() >= rules_.max_connections) {
    making_way = one_to_make_way(whole);
    if (making_way == connections_.end()) return;  // closed without an answer
  }
  // Closed only once the newcomer is to stay: one whose request is done with at once (answered,
  // or nothing to answer) pushes nobody out.
  if (whole && !newcomer->advance(now)) return;
  if (stopping_.load()) return;
  if (making_way != connections_.end()) connections_.erase(making_way);
  connections_.push_back(std::move(newcomer));
}

// One accepted since the last poll may not have its request in yet: only a newcomer whose
// request is whole pushes it out; a newcomer still sending is refused instead. Otherwise a local
// process holding the cap's worth of silent connections would keep the real client out.
LoopbackServerLoop::Connections::iterator LoopbackServerLoop::one_to_make_way(
    bool for_a_whole_request) {
  auto oldest = connections_.end();
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    const LoopbackConnection& connection = **it;
    if (!connection.may_make_way() || (!connection.had_its_turn_ && !for_a_whole_request)) {
      continue;
    }
    if (oldest == connections_.end() || connection.opened() < (*oldest)->opened()) oldest = it;
  }
  return oldest;
}

// poll() fails only for want of memory or a wrong argument (more descriptors watched than the
// process may open). A server that outlives it tries again after a pause, rather than leaving
// everything later unserved.
Status LoopbackServerLoop::poll_failed(int error) {
  if (rules_.outlives_failures_as.empty()) {
    return Failure{std::string("waiting failed: ") + std::strerror(error)};
  }
  tell_once(poll_failing_, "waiting", std::strerror(error));
  std::this_thread::sleep_for(kPauseAfterFailure);
  return {};
}

// accept() fails for want of descriptors or memory, or with a broken listening socket. A server
// that outlives it goes on serving the connections it has and tries accepting again after a
// pause.
Status LoopbackServerLoop::accept_failed(const std::string& why) {
  if (rules_.outlives_failures_as.empty()) return Failure{"accepting failed: " + why};
  tell_once(accept_failing_, "accepting", why);
  accept_paused_until_ = LoopClock::now() + kPauseAfterFailure;
  return {};
}

void LoopbackServerLoop::tell_once(bool& told, const char* step, const std::string& why) const {
  if (!told) {
    std::fprintf(stderr, "%s: %s failed: %s\n", rules_.outlives_failures_as.c_str(), step,
                 why.c_str());
  }
  told = true;
}

}  // namespace quorvane
