# Across the 120-second rekey against a wireguard-go hub: datagrams flow both ways the whole
# time, none is lost or repeated, and the hub sees the second handshake.
source "$(dirname "$0")/tunnel_e2e_lib.sh"
start_hub
write_pc_config "$work/pc.conf" 10.77.0.1:51824
start pc "$pc_ns" tunnel "$work/pc.conf"
wait_for pc '"endpoint":"10.77.0.1:51824"' 10
first=$(hub_handshake)
start sink "$hub_ns" udp-listen 7000 --count
wait_for sink '"event":"listening"' 5
say pc "quiet 1"
# 130 s at 20 datagrams a second each way.
ip netns exec "$hub_ns" "$driver" udp-pace 10.10.0.2:51820 20 2600 200 >"$work/hub-pace.out" &
pids+=($!)
hub_pace=$!
say pc "pace 40000 10.10.0.1:7000 20 2600 200"
wait_for pc '"event":"paced"' 150
wait "$hub_pace" || fail "the hub's pacer failed"
wait_for sink '"event":"counts"' 10
eventually 5 counts_settled pc 2600 || true
to_hub=$(last_line sink '"event":"counts"')
to_pc=$(last_line pc '"event":"counts"')
echo "to the hub: $to_hub"
echo "to the PC: $to_pc"
for line in "$to_hub" "$to_pc"; do
  [ "$(field "$line" unique)" = 2600 ] && [ "$(field "$line" repeated)" = 0 ] || fail "lost or repeated: $line"
done
second=$(hub_handshake)
[ "$second" -ge $((first + 115)) ] || fail "no rekey: handshakes at $first and $second"
say pc status
wait_for pc '"event":"status"' 5
line=$(last_line pc '"event":"status"')
[ "$(field "$line" handshake_age_ms)" -lt 30000 ] || fail "the engine's handshake is old: $line"
say pc stop
wait_for pc '"thread_ended":true' 5
