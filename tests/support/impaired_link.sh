# Sourced by the scripts that need two PCs on a real impaired link (after tests/e2e/lib.sh; root
# only). The supporter's namespace ($link_a, 10.78.0.1) and the partner's ($link_b, 10.78.0.2)
# each have one veth link into a middle namespace, where a bridge takes each side's frames to a
# tap device: vde_switch carries them on tap A's side and wirefilter between the switch and tap
# B delays, loses and limits them, in both directions, as a real internet path does.
#
#   impaired_link_up                 the three namespaces, with a clean link
#   impaired_link_set ARG...         wirefilter again with these arguments ("-d 50+10 -l 5");
#                                    left is the supporter's side, right the partner's (so
#                                    "RL" is the partner's uplink); none: a clean link
#   impaired_link_cut / _mend        the partner's namespace drops everything / nothing
#   impaired_link_ping COUNT         "LOSS% AVERAGE_MS" of COUNT pings from A to B
#   impaired_link_down               everything away (call it from the EXIT trap)
#   in_link_a CMD... / in_link_b     a command in one PC's namespace

link_a=ila$$
link_b=ilb$$
link_middle=ilm$$
link_a_address=10.78.0.1
link_b_address=10.78.0.2
link_wirefilter_pid=

in_link_a() { ip netns exec "$link_a" "$@"; }
in_link_b() { ip netns exec "$link_b" "$@"; }
in_link_middle() { ip netns exec "$link_middle" "$@"; }

impaired_link_up() {
  command -v vde_switch >/dev/null && command -v wirefilter >/dev/null || fail "vde_switch and wirefilter are missing"
  cc -shared -fPIC -O2 -Wall -o "$work/socket_buffers.so" "$(dirname "${BASH_SOURCE[0]}")/socket_buffers.c" -ldl ||
    fail "the socket buffer preload does not build"
  ip netns add "$link_a"
  ip netns add "$link_b"
  ip netns add "$link_middle"
  # Names are given after "dev": ip takes a bare short name for an abbreviated keyword.
  ip link add dev lan netns "$link_a" type veth peer name side_a netns "$link_middle"
  ip link add dev lan netns "$link_b" type veth peer name side_b netns "$link_middle"
  local ns
  for ns in "$link_a" "$link_b" "$link_middle"; do ip -n "$ns" link set dev lo up; done
  ip -n "$link_a" addr add "$link_a_address/24" dev lan
  ip -n "$link_b" addr add "$link_b_address/24" dev lan
  for ns in "$link_a" "$link_b"; do
    ip -n "$ns" link set dev lan up
    ip -n "$ns" route add default dev lan
  done
  local side
  for side in a b; do
    in_link_middle ip tuntap add dev "tap_$side" mode tap
    in_link_middle ip link add dev "bridge_$side" type bridge
    in_link_middle ip link set dev "side_$side" master "bridge_$side"
    in_link_middle ip link set dev "tap_$side" master "bridge_$side"
    for dev in "side_$side" "tap_$side" "bridge_$side"; do in_link_middle ip link set dev "$dev" up; done
  done
  in_link_middle sysctl -qw net.unix.max_dgram_qlen=2000
  in_link_middle env LD_PRELOAD="$work/socket_buffers.so" vde_switch --daemon --hub --tap tap_a \
    --sock "$work/vde" --pidfile "$work/vde.pid" </dev/null >"$work/vde.log" 2>&1 || fail "vde_switch did not start"
  eventually 10 test -S "$work/vde/ctl" || fail "vde_switch has no control socket: $(cat "$work/vde.log")"
  # wirefilter reads commands from its standard input and ends at its end: a FIFO held open.
  mkfifo "$work/wirefilter.in"
  exec {link_wirefilter_fd}<>"$work/wirefilter.in"
  impaired_link_set
}

impaired_link_set() {
  [ -z "$link_wirefilter_pid" ] || { kill "$link_wirefilter_pid" 2>/dev/null; wait "$link_wirefilter_pid" 2>/dev/null || true; }
  # Not through in_link_middle: $! must be wirefilter's own process, not a subshell's.
  ip netns exec "$link_middle" env LD_PRELOAD="$work/socket_buffers.so" wirefilter -v "$work/vde:tap://tap_b" "$@" \
    <"$work/wirefilter.in" >>"$work/wirefilter.log" 2>&1 &
  link_wirefilter_pid=$!
  # Frames pass once both ends are plugged in: a ping through says so.
  eventually 10 in_link_a ping -c 1 -W 1 -q "$link_b_address" >/dev/null ||
    fail "the impaired link does not carry a ping: $(tail -5 "$work/wirefilter.log")"
}

impaired_link_cut() {
  in_link_b nft -f - <<'EON'
table inet tavro_cut {
  chain input { type filter hook input priority -10; policy drop; }
  chain output { type filter hook output priority -10; policy drop; }
}
EON
}

impaired_link_mend() { in_link_b nft delete table inet tavro_cut; }

impaired_link_ping() {
  in_link_a ping -c "$1" -i 0.01 -q "$link_b_address" 2>/dev/null |
    awk '/packet loss/ { for (i = 1; i <= NF; i++) if ($i ~ /%$/) loss = $i }
         /^rtt/ { split($4, t, "/"); avg = t[2] }
         END { printf "%s %s\n", loss, avg }'
}

impaired_link_down() {
  [ -z "$link_wirefilter_pid" ] || kill "$link_wirefilter_pid" 2>/dev/null || true
  [ -f "$work/vde.pid" ] && kill "$(cat "$work/vde.pid")" 2>/dev/null || true
  local ns
  for ns in "$link_a" "$link_b" "$link_middle"; do ip netns del "$ns" 2>/dev/null || true; done
}
