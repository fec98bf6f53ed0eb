# The wireguard-go hub under load, then restarted. An attacker of the test's own (10.77.0.5)
# floods the hub with junk initiations that carry a valid mac1 for its key, until the hub
# answers with cookies only; the engine gets in through its cookie all the same. Then the hub
# restarts and loses every session: the PC's datagrams reach it again once the engine, having
# heard nothing back for 15 s, makes a new handshake.
source "$(dirname "$0")/tunnel_e2e_lib.sh"
start_hub
ip -n "$hub_ns" addr add 10.77.0.5/24 dev "vh$n"

# Bursts of 250, 16 a second: each fills the hub's handshake queue, which keeps it under load
# for a second, so the load has no gaps.
start flood "$hub_ns" flood 10.77.0.1:51824 4000 60 --junk "$(cat "$work/hub.pub")" --from 10.77.0.5 --burst 250
wait_for flood '"event":"flooding"' 5
hub_under_load() { [ "$(flood_stat flood cookie_replies)" -gt 0 ]; }
eventually 5 hub_under_load || fail "the hub gave the attacker no cookies: $(cat "$work/flood.out")"
cookies_before=$(flood_stat flood cookie_replies)
write_pc_config "$work/pc.conf" 10.77.0.1:51824
# The engine's first initiation gets a cookie, so its handshake comes with the retry 5 s later.
# Should the first slip through a rare gap in the load and be answered at once, the engine is
# started again, at most three times.
took=
for attempt in 1 2 3; do
  pc=pc$attempt
  start "$pc" "$pc_ns" tunnel "$work/pc.conf"
  wait_for "$pc" '"endpoint":"10.77.0.1:51824"' 15
  first_try=$(field "$(grep -F '"tries":1' "$work/$pc.out" | head -1)" ms)
  handshake=$(field "$(grep -F '"endpoint":"10.77.0.1:51824"' "$work/$pc.out" | head -1)" ms)
  if [ $((handshake - first_try)) -ge 5000 ]; then
    took=$((handshake - first_try))
    break
  fi
  echo "the hub answered the engine's first initiation at once (attempt $attempt)"
  say "$pc" stop
  wait_for "$pc" '"thread_ended":true' 5
done
[ -n "$took" ] || fail "the hub answered the engine's first initiation every time: no load"
[ "$(flood_stat flood cookie_replies)" -gt "$cookies_before" ] || fail "the hub was no longer under load"
echo "the handshake through the hub's cookie took $took ms"
say flood stop
wait_for flood '"event":"stopped"' 5
echo "attacker: $(last_line flood '"event":"stopped"')"

start listen "$hub_ns" udp-listen 7000
wait_for listen '"event":"listening"' 5
say "$pc" "send 40000 10.10.0.1:7000 before the restart"
wait_for listen '"text":"before the restart"' 5

# The hub restarts with the same key and the PC as its peer, without its sessions or its address.
kill "$wg_pid"
wait "$wg_pid" 2>/dev/null || true
start_hub
restart=$SECONDS
deadline=$((restart + $(scaled 30)))
sends=0
until has_text "$work/listen.out" '"text":"after the restart"'; do
  [ $SECONDS -lt $deadline ] || fail "no datagram reached the restarted hub within $(scaled 30) s"
  say "$pc" "send 40000 10.10.0.1:7000 after the restart"
  sends=$((sends + 1))
  sleep 0.5
done
echo "the restarted hub got the PC's datagrams after $((SECONDS - restart)) s ($sends sent)"
say "$pc" stop
wait_for "$pc" '"thread_ended":true' 5
