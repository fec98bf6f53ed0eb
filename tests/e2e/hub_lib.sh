# Shared by the end-to-end scripts with wireguard-go as the relay hub in the namespace $hub_ns.

# start_wireguard_go: the interface $hub_if in the foreground, its pid in $wg_pid (wireguard-go
# itself, not ip netns exec, so that a clean-up ends it), once its control socket answers.
start_wireguard_go() {
  ip netns exec "$hub_ns" env WG_PROCESS_FOREGROUND=1 wireguard-go "$hub_if" >"$work/wireguard-go.log" 2>&1 &
  wg_pid=$!
  local tries=0
  until ip netns exec "$hub_ns" wg show "$hub_if" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || fail "wireguard-go did not come up: $(cat "$work/wireguard-go.log")"
    sleep 0.05
  done
}
