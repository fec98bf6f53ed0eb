# Against a wireguard-go hub: the engine's handshake as initiator (with a pre-shared key), the
# hub ping answered by the hub's kernel, UDP both ways through the hub's kernel, then the PC
# changes address (the hub follows), and the hub initiates from another port (the engine
# answers and follows the hub).
source "$(dirname "$0")/tunnel_e2e_lib.sh"
start_hub
write_pc_config "$work/pc.conf" 10.77.0.1:51824
start listen "$hub_ns" udp-listen 7000
wait_for listen '"event":"listening"' 5
start pc "$pc_ns" tunnel "$work/pc.conf"
wait_for pc '"event":"started"' 5
wait_for pc '"endpoint":"10.77.0.1:51824"' 10
wait_for pc '"ping_ms":' 10
[ "$(hub_handshake)" -gt 0 ] || fail "the hub saw no handshake"
line=$(last_line pc '"ping_ms":')
[ "$(field "$line" tries)" = 0 ] || fail "tries not back to 0: $line"

# Our IP and UDP checksums pass the hub's kernel; its datagrams reach us as tunnel datagrams.
say pc "send 40000 10.10.0.1:7000 hello hub"
wait_for listen '"from":"10.10.0.2:40000","ms":' 5
wait_for listen '"text":"hello hub"' 5
in_hub "$driver" udp-send --from 7001 10.10.0.2:51820 "hello pc" >/dev/null
wait_for pc '"from":"10.10.0.1:7001"' 5
line=$(last_line pc '"from":"10.10.0.1:7001"')
[ "$(field "$line" to_port)" = 51820 ] || fail "wrong destination port: $line"
[ "$(field "$line" text)" = "hello pc" ] || fail "wrong payload: $line"

# The PC moves to another address: its next packet tells the hub, which follows.
old_endpoint=$(hub_endpoint)
ip -n "$pc_ns" addr del 10.77.0.2/24 dev "vp$n"
ip -n "$pc_ns" addr add 10.77.0.3/24 dev "vp$n"
say pc "send 40000 10.10.0.1:7000 after the move"
wait_for listen '"text":"after the move"' 5
new_endpoint=$(hub_endpoint)
[ "${new_endpoint%:*}" = 10.77.0.3 ] || fail "the hub did not follow: $old_endpoint then $new_endpoint"

# The hub forgets the PC and initiates itself, from another port, to the PC's new address.
in_hub wg set "$hub_if" peer "$(cat "$work/pc.pub")" remove
in_hub wg set "$hub_if" listen-port 51825 peer "$(cat "$work/pc.pub")" preshared-key "$work/psk" \
  allowed-ips 10.10.0.2/32 endpoint "$new_endpoint"
in_hub "$driver" udp-send --from 7002 10.10.0.2:51820 "the hub initiated" >/dev/null
wait_for pc '"text":"the hub initiated"' 10
wait_for pc '"endpoint":"10.77.0.1:51825"' 5
say pc "send 40000 10.10.0.1:7000 to the new port"
wait_for listen '"text":"to the new port"' 5
say pc status
wait_for pc '"event":"status","handshake_age_ms":' 5
say pc stop
wait_for pc '"event":"stopped","ms":' 5
wait_for pc '"thread_ended":true' 1
