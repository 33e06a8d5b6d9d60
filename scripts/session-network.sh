# Sourced by the scripts that start test sessions (session-run, node-tests, the real-program
# runner): whether a session can have a loopback network of its own here, and the lock that
# sessions hold when they cannot.
#
# A session picks free ports and hands them to processes that bind them later: WebKitWebDriver
# does so for the program's inspector, and the tests choose the driver's own port so. When another
# process binds such a port meanwhile, the WebDriver session is never made and the test waits
# until its limit. On a loopback of its own only the session's own processes take ports. Without
# one (not root, a container that may not make namespaces, no ip), sessions share the machine's
# ports and run one at a time, so that no session's start meets another session's ports; other
# programs' ports can still, rarely, meet them. QUORVANE_SESSION_OWN_NETWORK=1 makes the lack of
# a network of its own a failure instead.

# Machine-wide, as the ports are: the sessions of every checkout, run and user wait for each other.
# A folder, which any user may open to lock (a file that another user made in /tmp may be refused).
shared_ports_lock=/tmp/quorvane-shared-ports

# Prints why a session cannot have a network of its own here (unshare's or ip's own words), or
# nothing when it can.
session_network_problem() {
  local why
  why=$(unshare --net ip link set lo up 2>&1) && return 0
  [ -n "$why" ] || why="unshare --net ip link set lo up failed"
  [ "$(id -u)" -eq 0 ] || why="$why (a network of its own needs root)"
  echo "$why"
}

# Whether sessions here share the machine's ports (and so take turns), rather than each having a
# network of its own or failing for the lack of one.
sessions_share_ports() {
  [ "${QUORVANE_SESSION_OWN_NETWORK:-}" != 1 ] && [ -n "$(session_network_problem)" ]
}
