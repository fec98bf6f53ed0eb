#!/usr/bin/env bash
# The tunnel against wireguard-go in the same namespaces and the same run (measured by hand;
# needs root). A wireguard-go hub has two peers in one PC namespace: this engine (10.10.0.2,
# run by tavro-wg-peer) and a wireguard-go client (10.10.0.3). For each rate, 1191-byte
# datagrams go PC -> hub and hub -> PC through each; printed: datagrams delivered a second,
# losses, and CPU time per delivered datagram (from /proc/PID/stat: the engine's whole process,
# which also does the sending or receiving, against wireguard-go alone and with the process
# that sends or receives through its interface). Last, the median round trip of 1-byte UDP
# echoes through the hub.
#   bench/tunnel_vs_wireguard_go.sh [build/tavro-wg-peer]   (RATES="..." SECONDS_EACH=n)
# VERBOSE=1 also prints the engine's pacing report and the hub namespace's UDP receive-buffer
# drops, which is where losses show on a loaded machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/wg/tunnel_e2e_lib.sh" "${1:-$here/../build/tavro-wg-peer}"
rates=${RATES:-"10000 30000 60000"}
seconds_each=${SECONDS_EACH:-4}
payload=1191
ticks=$(getconf CLK_TCK)
client_if=wgc$n

# cpu PID: user and system CPU seconds of a process so far.
cpu() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }
per_datagram_us() { awk -v c="$1" -v d="$2" 'BEGIN { if (d > 0) printf "%.2f", c * 1e6 / d; else print "-" }'; }
diff_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

start_hub
wg genkey >"$work/client.key"
wg pubkey <"$work/client.key" >"$work/client.pub"
in_hub wg set "$hub_if" peer "$(cat "$work/client.pub")" allowed-ips 10.10.0.3/32
write_pc_config "$work/pc.conf" 10.77.0.1:51824
start pc "$pc_ns" tunnel "$work/pc.conf"
wait_for pc '"endpoint":"10.77.0.1:51824"' 10
say pc "quiet 1"

ip netns exec "$pc_ns" env WG_PROCESS_FOREGROUND=1 wireguard-go "$client_if" >"$work/client.log" 2>&1 &
client_pid=$!
pids+=($client_pid)
until in_pc wg show "$client_if" >/dev/null 2>&1; do sleep 0.05; done
in_pc wg set "$client_if" private-key "$work/client.key" peer "$(cat "$work/hub.pub")" endpoint 10.77.0.1:51824 \
  allowed-ips 10.10.0.0/16 persistent-keepalive 25
ip -n "$pc_ns" addr add 10.10.0.3/16 dev "$client_if"
ip -n "$pc_ns" link set "$client_if" up
in_pc "$driver" udp-send 10.10.0.1:9 warm-up >/dev/null
until [ "$(in_hub wg show "$hub_if" latest-handshakes | awk -v k="$(cat "$work/client.pub")" '$1 == k { print $2 }')" -gt 0 ] 2>/dev/null; do
  sleep 0.1
done

# row RATE DIRECTION TUNNEL DELIVERED SECONDS CPU APP_CPU: one line of the table.
row() {
  local app=$7
  [ "$app" = "(same)" ] || app=$(per_datagram_us "$(awk -v a="$6" -v b="$7" 'BEGIN{print a+b}')" "$4")
  printf '%-6s %-11s %-8s %12.0f %8s %14s %14s\n' "$1" "$2" "$3" "$(awk -v g="$4" -v s="$5" 'BEGIN{print g/s}')" \
    $((count - $4)) "$(per_datagram_us "$6" "$4")" "$app"
}

# wireguard_go_row RATE DIRECTION SINK_NS PACER_NS DESTINATION APP: the wireguard-go client
# carries the datagrams; APP names the side whose process CPU is added (the pacer's or the
# sink's), the one that writes into or reads from its interface.
wireguard_go_row() {
  local name="sink_$2_$1"
  name=${name//[^a-z0-9_]/_}
  start "$name" "$3" udp-listen 7000 --count
  wait_for "$name" '"event":"listening"' 5
  local before after paced counted
  before=$(cpu "$client_pid")
  ip netns exec "$4" "$driver" udp-pace "$5" "$1" "$count" "$payload" >"$work/$name.pace"
  wait_for "$name" '"event":"counts"' 10
  after=$(cpu "$client_pid")
  counted=$(last_line "$name" '"event":"counts"')
  paced=$(tail -1 "$work/$name.pace")
  local app_line=$paced
  [ "$6" = counted ] && app_line=$counted
  row "$1" "$2" wg-go "$(field "$counted" unique)" "$(field "$paced" seconds)" "$(diff_of "$before" "$after")" \
    "$(field "$app_line" process_cpu_s)"
}

printf '%-6s %-11s %-8s %12s %8s %14s %14s\n' rate direction tunnel delivered/s lost "cpu us/dgram" "+app us/dgram"
for rate in $rates; do
  count=$((rate * seconds_each))
  # PC -> hub, this engine.
  start sink_ours_$rate "$hub_ns" udp-listen 7000 --count
  wait_for sink_ours_$rate '"event":"listening"' 5
  since=$(lines_of pc)
  before=$(cpu "$pc_pid")
  say pc "pace 40000 10.10.0.1:7000 $rate $count $payload"
  wait_for_new pc '"event":"paced"' $((seconds_each * 4 + 10)) "$since"
  wait_for sink_ours_$rate '"event":"counts"' 10
  after=$(cpu "$pc_pid")
  line=$(last_line sink_ours_$rate '"event":"counts"')
  got=$(field "$line" unique)
  paced=$(last_line pc '"event":"paced"')
  [ "${VERBOSE:-}" ] && echo "$paced; hub: $(ip netns exec "$hub_ns" nstat -z 2>/dev/null | grep -E 'UdpRcvbufErrors|UdpInErrors|IpInDiscards|TcpExtTCPBacklogDrop' | tr -s ' ' | tr '\n' ' ')" >&2
  row "$rate" "pc->hub" engine "$got" "$(field "$paced" seconds)" "$(diff_of "$before" "$after")" "(same)"

  # PC -> hub, wireguard-go: its process, then with the sender that writes into its interface.
  wireguard_go_row "$rate" "pc->hub" "$hub_ns" "$pc_ns" 10.10.0.1:7000 paced

  # hub -> PC, this engine.
  say pc reset-counts
  since=$(lines_of pc)
  before=$(cpu "$pc_pid")
  in_hub "$driver" udp-pace 10.10.0.2:51820 "$rate" "$count" "$payload" >"$work/hub_pace_ours_$rate.out"
  sleep 1
  after=$(cpu "$pc_pid")
  say pc counts
  wait_for_new pc '"event":"counts"' 5 "$since"
  line=$(last_line pc '"event":"counts"')
  got=$(field "$line" unique)
  paced=$(tail -1 "$work/hub_pace_ours_$rate.out")
  row "$rate" "hub->pc" engine "$got" "$(field "$paced" seconds)" "$(diff_of "$before" "$after")" "(same)"

  # hub -> PC, wireguard-go and the receiver that reads from its interface.
  wireguard_go_row "$rate" "hub->pc" "$pc_ns" "$hub_ns" 10.10.0.3:7000 counted
done

ip netns exec "$hub_ns" "$driver" udp-echo 7007 >/dev/null &
pids+=($!)
sleep 0.3
say pc "rtt 40000 10.10.0.1:7007 500"
wait_for pc '"event":"rtt"' 60
ours=$(last_line pc '"event":"rtt"')
theirs=$(in_pc "$driver" udp-rtt 10.10.0.1:7007 500)
echo "1-byte UDP echo through the hub, median round trip: engine $(field "$ours" median_us) us" \
  "(lost $(field "$ours" lost)), wireguard-go $(field "$theirs" median_us) us (lost $(field "$theirs" lost))"
say pc stop
wait_for pc '"thread_ended":true' 5
