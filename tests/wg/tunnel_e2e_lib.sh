# Shared by the tunnel end-to-end scripts: a PC namespace and a hub namespace joined by a veth
# pair (PC 10.77.0.2, hub 10.77.0.1), wireguard-go as the relay hub with tunnel address
# 10.10.0.1/16 so that its kernel answers there, and tavro-wg-peer driven through FIFOs.
# $1 is the tavro-wg-peer executable.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/driven_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/hub_lib.sh"
driver=$(readlink -f "$1")
[ -x "$driver" ] || fail "no tavro-wg-peer at $1"
n=$$
pc_ns=twpc$n
hub_ns=twhub$n
hub_if=wgt$n
pids=()
wg_pid=
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "$wg_pid" ] && kill "$wg_pid" 2>/dev/null
  wait 2>/dev/null || true
  ip netns del "$pc_ns" 2>/dev/null || true
  ip netns del "$hub_ns" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
umask 077

in_pc() { ip netns exec "$pc_ns" "$@"; }
in_hub() { ip netns exec "$hub_ns" "$@"; }

ip netns add "$pc_ns"
ip netns add "$hub_ns"
for ns in "$pc_ns" "$hub_ns"; do ip -n "$ns" link set lo up; done
veth_link "$pc_ns" "vp$n" 10.77.0.2/24 "$hub_ns" "vh$n" 10.77.0.1/24

wg genkey >"$work/hub.key"
wg pubkey <"$work/hub.key" >"$work/hub.pub"
wg genkey >"$work/pc.key"
wg pubkey <"$work/pc.key" >"$work/pc.pub"
wg genpsk >"$work/psk"

# start_hub: wireguard-go in the hub namespace, the PC as its one peer (with the pre-shared key).
start_hub() {
  start_wireguard_go
  in_hub wg set "$hub_if" private-key "$work/hub.key" listen-port 51824 \
    peer "$(cat "$work/pc.pub")" preshared-key "$work/psk" allowed-ips 10.10.0.2/32
  ip -n "$hub_ns" addr add 10.10.0.1/16 dev "$hub_if"
  ip -n "$hub_ns" link set "$hub_if" up
}

# write_pc_config FILE ENDPOINT: this PC's wg-quick file for the hub at ENDPOINT.
write_pc_config() {
  cat >"$1" <<EOC
[Interface]
PrivateKey = $(cat "$work/pc.key")
Address = 10.10.0.2/32

[Peer]
PublicKey = $(cat "$work/hub.pub")
PresharedKey = $(cat "$work/psk")
Endpoint = $2
AllowedIPs = 10.10.0.0/16
EOC
}

# start NAME NS ARGS...: tavro-wg-peer in namespace NS, standard input from the FIFO
# $work/NAME.in, output in $work/NAME.out.
start() {
  local name=$1 ns=$2
  shift 2
  mkfifo "$work/$name.in"
  local fd
  exec {fd}<>"$work/$name.in"
  printf -v "${name}_fd" '%d' "$fd"
  ip netns exec "$ns" "$driver" "$@" <"$work/$name.in" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
  printf -v "${name}_pid" '%d' $!
}

# wait_for_new NAME TEXT SECONDS SINCE: as wait_for, among the lines after the first SINCE.
wait_for_new() {
  local file="$work/$1.out" deadline=$((SECONDS + $(scaled "$3")))
  until tail -n +$(($4 + 1)) "$file" 2>/dev/null | grep -qF -- "$2"; do
    [ $SECONDS -lt $deadline ] || { cat "$file" >&2; fail "no new '$2' from $1 within $(scaled "$3") s"; }
    sleep 0.05
  done
}

# counts_settled NAME MIN: asks the driver NAME for its counts; true once they show at least
# MIN distinct datagrams and are what they were at the last asking, so the stragglers are in.
counts_settled() {
  local since line counts
  since=$(lines_of "$1")
  say "$1" counts
  wait_for_new "$1" '"event":"counts"' 5 "$since"
  line=$(last_line "$1" '"event":"counts"')
  counts="$(field "$line" datagrams) $(field "$line" unique)"
  [ "$(field "$line" unique)" -ge "$2" ] && [ "$counts" = "${last_counts:-}" ] && return 0
  last_counts=$counts
  sleep 0.2
  return 1
}

# lines_of NAME: how many lines NAME has written so far.
lines_of() { wc -l <"$work/$1.out"; }

# last_line NAME TEXT: the last line of NAME's output that contains TEXT.
last_line() { grep -F -- "$2" "$work/$1.out" | tail -1; }

# field LINE NAME: a number or string field of one JSON line.
field() { sed -nE "s/.*\"$2\":\"?([^\",}]*)\"?.*/\1/p" <<<"$1"; }

# flood_stat NAME FIELD: one count of the attacker NAME (tavro-wg-peer flood), asked for now.
flood_stat() {
  local since
  since=$(lines_of "$1")
  say "$1" stats
  wait_for_new "$1" '"event":"stats"' 5 "$since"
  field "$(tail -n +$((since + 1)) "$work/$1.out" | grep -F '"event":"stats"' | head -1)" "$2"
}

# hub_handshakes: seconds since 1970 of the hub's latest handshake with the PC (0: none).
hub_handshake() { in_hub wg show "$hub_if" latest-handshakes | awk '{print $2}'; }
hub_endpoint() { in_hub wg show "$hub_if" endpoints | awk '{print $2}'; }
