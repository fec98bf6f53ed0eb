# A relay of the test's own between the engine and a wireguard-go hub loses, repeats, reorders
# and forges packets: a forged response does not end the pending initiation, no datagram
# arrives twice, the tunnel carries on through the losses, and a repeated initiation from the
# hub gets no second response.
source "$(dirname "$0")/tunnel_e2e_lib.sh"
start_hub
start relay "$hub_ns" fault-relay 51900 10.77.0.1:51824 "$(cat "$work/pc.pub")" --drop-every 5 --replay --reorder --forge
wait_for relay '"event":"listening"' 5
write_pc_config "$work/pc.conf" 10.77.0.1:51900
start pc "$pc_ns" tunnel "$work/pc.conf"

# The first initiation is lost; the second is answered first by a forgery, then by the hub.
wait_for relay '"event":"dropped_initiation"' 5
wait_for pc '"endpoint":"10.77.0.1:51900"' 15
wait_for relay '"event":"forged_response"' 1

# Datagrams both ways: some lost, none twice.
start sink "$hub_ns" udp-listen 7000 --count
wait_for sink '"event":"listening"' 5
say pc "quiet 1"
say pc "pace 40000 10.10.0.1:7000 200 400 100"
wait_for pc '"event":"paced"' 15
wait_for sink '"event":"counts"' 10
line=$(last_line sink '"event":"counts"')
[ "$(field "$line" repeated)" = 0 ] || fail "the hub got repeats: $line"
[ "$(field "$line" unique)" -ge 250 ] || fail "too much lost on the way to the hub: $line"
echo "to the hub: $line"
in_hub "$driver" udp-pace 10.10.0.2:51820 200 400 100 >/dev/null
eventually 5 counts_settled pc 250 || true
line=$(last_line pc '"event":"counts"')
[ "$(field "$line" repeated)" = 0 ] || fail "the engine delivered repeats: $line"
[ "$(field "$line" unique)" -ge 250 ] || fail "too much lost on the way to the PC: $line"
echo "to the PC: $line"

# The hub initiates; the relay repeats its initiation later, which gets no second response.
say pc "quiet 0"
in_hub wg set "$hub_if" peer "$(cat "$work/pc.pub")" remove
in_hub wg set "$hub_if" peer "$(cat "$work/pc.pub")" preshared-key "$work/psk" allowed-ips 10.10.0.2/32 \
  endpoint 10.77.0.1:51900
# The relay drops some packets, so the hub sends again until one arrives.
hub_reached_pc() {
  in_hub "$driver" udp-send 10.10.0.2:51820 "after the hub's handshake" >/dev/null
  sleep 0.4
  has_text "$work/pc.out" "after the hub's handshake"
}
eventually 5 hub_reached_pc || wait_for pc "after the hub's handshake" 1
wait_for relay '"count":3,"event":"replayed_handshake"' 5
# Time for a wrong answer to the repeated initiation to show in the stats.
scaled_sleep 0.3
say relay stats
wait_for relay '"event":"stats"' 5
line=$(last_line relay '"event":"stats"')
[ "$(field "$line" initiation_from_pc)" = 2 ] || fail "the forged response cost an initiation: $line"
[ "$(field "$line" response_from_pc)" = 1 ] || fail "a repeated initiation was answered: $line"
[ "$(field "$line" forged_transport)" -gt 0 ] || fail "nothing was forged: $line"
echo "relay: $line"
say pc stop
wait_for pc '"thread_ended":true' 5
