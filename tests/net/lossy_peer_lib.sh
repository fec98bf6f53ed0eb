# Sourced by the scripts that run tavro-peer sessions between two PCs on a real impaired link
# (tests/support/impaired_link.sh; root only): the partner's display and peer in the partner's
# namespace, the supporter's peer in the supporter's. Everything of peer_e2e_lib.sh (start_peer,
# say, wait_for, serve_id, current_password) works as there, with these in addition:
#   lossy_link_up                   the link (clean) and the partner's 1920x1080 display in $DISPLAY
#   start_partner NAME ARGS...      tavro-peer ARGS in the partner's namespace, on the display
#   start_supporter NAME ARGS...    tavro-peer ARGS in the supporter's namespace
#   on_partner_display CMD...       an X client of the partner's display, in its namespace
#   start_on_partner_display LOG CMD...  the same in the background, output in LOG, ended at exit
# $peer names the tavro-peer that start_partner and start_supporter run (it may be changed
# between calls: two builds side by side).
# Checked before peer_e2e_lib.sh runs the script again in a user namespace, where everyone is 0.
[ "$(id -u)" -eq 0 ] || { echo "the impaired link needs root: skipped"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/peer_e2e_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/impaired_link.sh"
# The link goes before the work folder that holds its sockets, the X servers last.
trap 'for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
      impaired_link_down
      for p in "${xservers[@]}"; do kill "$p" 2>/dev/null || true; done
      wait 2>/dev/null || true; rm -rf "$work"' EXIT

lossy_link_up() {
  impaired_link_up
  # The partner's X server listens only on its abstract socket, which is its namespace's own.
  local xvfb_launcher=(ip netns exec "$link_b")
  start_display DISPLAY 1920x1080
  export DISPLAY
}

on_partner_display() { in_link_b env DISPLAY="$DISPLAY" "$@"; }

# Started here itself, so $! is the client's own process (ip execs it), not a subshell's.
start_on_partner_display() {
  local log=$1
  shift
  ip netns exec "$link_b" env DISPLAY="$DISPLAY" "$@" >"$log" 2>&1 &
  pids+=($!)
}

# One wrapper a side, so start_peer runs it in that side's namespace.
peer_in() {
  local wrapper=$work/peer-in-$1-$$-$RANDOM
  printf '#!/bin/sh\nexec ip netns exec %q env DISPLAY=%q %q "$@"\n' "$1" "${2:-}" "$peer" >"$wrapper"
  chmod +x "$wrapper"
  echo "$wrapper"
}

start_partner() {
  local name=$1 wrapper
  shift
  wrapper=$(peer_in "$link_b" "$DISPLAY")
  peer=$wrapper start_peer "$name" "$@"
}

start_supporter() {
  local name=$1 wrapper
  shift
  wrapper=$(peer_in "$link_a")
  peer=$wrapper start_peer "$name" "$@"
}
