# An attacker of the test's own, at an address of its own on the hub's side (10.77.0.5), against
# the engine with a wireguard-go hub: a hub initiation captured before the engine started and
# replayed from there is answered but moves none of the PC's traffic; and under a flood of
# replayed initiations and of junk ones with a valid mac1, the engine answers the attackers with
# cookies while the hub's own handshake completes through its cookie at the hub's first retry
# (wireguard-go retries 5 s after an unanswered initiation, so that is the least it can take).
source "$(dirname "$0")/tunnel_e2e_lib.sh"
flood_rate=5000  # each of two attackers
start_hub
ip -n "$hub_ns" addr add 10.77.0.5/24 dev "vh$n"
pc_key=$(cat "$work/pc.pub")

# hub_forgets_pc [ENDPOINT]: the hub drops the PC, sessions and all, and takes it back.
hub_forgets_pc() {
  in_hub wg set "$hub_if" peer "$pc_key" remove
  in_hub wg set "$hub_if" peer "$pc_key" preshared-key "$work/psk" allowed-ips 10.10.0.2/32 ${1:+endpoint "$1"}
}

# The hub initiates towards the attacker, which keeps that initiation; then it forgets the PC.
start capture "$hub_ns" capture 10.77.0.5:52000 "$work/captured.hex"
wait_for capture '"event":"listening"' 5
hub_forgets_pc 10.77.0.5:52000
in_hub "$driver" udp-send 10.10.0.2:51820 "to be captured" >/dev/null
wait_for capture '"event":"captured"' 10
hub_forgets_pc

write_pc_config "$work/pc.conf" 10.77.0.1:51824
start pc "$pc_ns" tunnel "$work/pc.conf"
wait_for pc '"endpoint":"10.77.0.1:51824"' 10
pc_endpoint=$(hub_endpoint)
start listen "$hub_ns" udp-listen 7000
wait_for listen '"event":"listening"' 5

# The captured initiation from the attacker's address: its timestamp is new to this engine, so
# it is answered; the PC's datagrams still go to the hub.
start replay "$hub_ns" flood "$pc_endpoint" 1 1 --replay "$work/captured.hex" --from 10.77.0.5
replay_answered() { [ "$(flood_stat replay responses)" -ge 1 ]; }
eventually 5 replay_answered || fail "the replayed initiation was not answered: $(cat "$work/replay.out")"
say pc "send 40000 10.10.0.1:7000 after the replay"
wait_for listen '"text":"after the replay"' 5
[ "$(flood_stat replay transport)" = 0 ] || fail "the PC sent its traffic to the attacker: $(cat "$work/replay.out")"
say replay stop

# Two attackers flood the engine at once, one with replays of the captured initiation and one
# with junk, each from an address of its own; meanwhile the hub forgets the PC and initiates
# towards it, and its datagrams must reach the PC at the hub's first retry.
ip -n "$hub_ns" addr add 10.77.0.6/24 dev "vh$n"
start replays "$hub_ns" flood "$pc_endpoint" "$flood_rate" 30 --replay "$work/captured.hex" --from 10.77.0.5
start junk "$hub_ns" flood "$pc_endpoint" "$flood_rate" 30 --junk "$pc_key" --from 10.77.0.6
for attacker in replays junk; do
  wait_for "$attacker" '"event":"flooding"' 5
  under_load() { [ "$(flood_stat "$attacker" cookie_replies)" -gt 0 ]; }
  eventually 5 under_load || fail "the engine gave the $attacker no cookies: $(cat "$work/$attacker.out")"
done
# The hub forgets the PC; datagrams from the hub to the PC, 5 a second, start; the first after
# the hub takes the PC back makes it initiate.
in_hub wg set "$hub_if" peer "$pc_key" remove
ip netns exec "$hub_ns" "$driver" udp-pace 10.10.0.2:51820 5 100 16 >/dev/null &
pids+=($!)
sleep 0.3
since=$(lines_of pc)
hub_forgets_pc "$pc_endpoint"
begin=$(date +%s%N)
wait_for_new pc '"from":"10.10.0.1:' 8 "$since"
echo "the hub's datagrams reached the PC $((($(date +%s%N) - begin) / 1000000)) ms after it initiated"
for attacker in replays junk; do
  [ "$(flood_stat "$attacker" responses)" = 0 ] || fail "the engine answered the $attacker: $(cat "$work/$attacker.out")"
  say "$attacker" stop
  wait_for "$attacker" '"event":"stopped"' 5
  echo "$attacker: $(last_line "$attacker" '"event":"stopped"')"
done

say pc stop
wait_for pc '"thread_ended":true' 5
