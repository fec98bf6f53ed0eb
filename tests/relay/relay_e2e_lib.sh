# Shared by the relay end-to-end scripts: a test CA made by openssl, the relay hub (wireguard-go
# at 198.51.100.240:51824 in its own namespace, forwarding between its tunnel peers only along
# the short-lived paths the relay service opens), the tests' relay service under the built-in
# name relay.tavro.invalid, and PCs in namespaces joined to the hub only. A PC's programs see
# the name and the CA through bind mounts in a mount namespace of their own, so the program is
# tested exactly as built. $1 is the tavro executable; the test programs are beside it.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/driven_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/hub_lib.sh"
build=$(dirname "$(readlink -f "$1")")
peer=$build/tavro-peer
relay_service=$build/test-relay-service
[ -x "$peer" ] && [ -x "$relay_service" ] || fail "no tavro-peer or test-relay-service in $build"
n=$$
hub_ns=rhub$n
hub_if=wgr$n
nft_table=tavro_relay
hub_address=198.51.100.240
pcs=()
pids=()
fifo_fds=()
wg_pid=
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
  [ -n "$wg_pid" ] && kill "$wg_pid" 2>/dev/null
  wait 2>/dev/null || true
  for ns in "${pcs[@]}"; do ip netns del "$ns" 2>/dev/null || true; done
  ip netns del "$hub_ns" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
umask 077
export TMPDIR=$work

in_hub() { ip netns exec "$hub_ns" "$@"; }

# make_test_ca: a CA, the relay's certificate for its built-in name, a bundle of the system's
# roots with the CA, and a hosts file that names the hub's address.
make_test_ca() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=TAVRO test CA $n" \
    -keyout "$work/ca.key" -out "$work/ca.crt" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=relay.tavro.invalid" \
    -keyout "$work/relay.key" -out "$work/relay.csr" 2>/dev/null
  printf 'subjectAltName=DNS:relay.tavro.invalid\n' >"$work/relay.ext"
  openssl x509 -req -in "$work/relay.csr" -CA "$work/ca.crt" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
    -extfile "$work/relay.ext" -out "$work/relay.crt" 2>/dev/null
  cat /etc/ssl/certs/ca-certificates.crt "$work/ca.crt" >"$work/bundle.crt"
  printf '127.0.0.1 localhost\n%s relay.tavro.invalid\n' "$hub_address" >"$work/hosts"
}

# start_hub: the hub namespace with wireguard-go and its forward chain.
start_hub() {
  ip netns add "$hub_ns"
  ip -n "$hub_ns" link set lo up
  ip -n "$hub_ns" addr add "$hub_address/32" dev lo
  in_hub sysctl -qw net.ipv4.ip_forward=1 net.ipv4.conf.all.send_redirects=0 net.ipv4.conf.default.send_redirects=0
  in_hub nft -f - <<EON
table inet $nft_table {
  set paths { type ipv4_addr . ipv4_addr . inet_service; flags timeout; }
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "$hub_if" oifname "$hub_if" ip saddr . ip daddr . udp dport @paths accept
  }
}
EON
  wg genkey >"$work/hub.key"
  wg pubkey <"$work/hub.key" >"$work/hub.pub"
  start_wireguard_go
  in_hub wg set "$hub_if" private-key "$work/hub.key" listen-port 51824
  ip -n "$hub_ns" addr add 10.10.0.1/16 dev "$hub_if"
  ip -n "$hub_ns" link set "$hub_if" up
  in_hub sysctl -qw "net.ipv4.conf.$hub_if.send_redirects=0"
}

# add_pc NAME INDEX: a PC namespace whose only link goes to the hub (10.77.INDEX.2).
add_pc() {
  local ns=rpc$1$n
  ip netns add "$ns"
  pcs+=("$ns")
  ip -n "$ns" link set lo up
  veth_link "$ns" "vp$1$n" "10.77.$2.2/24" "$hub_ns" "vh$1$n" "10.77.$2.1/24"
  ip -n "$ns" route add default via "10.77.$2.1"
}

# pc_command NAME: sets $pc_cmd to the words that run a command in the PC's namespace with the
# relay's name and the test CA (an external command, so that a background one is the program).
pc_command() {
  pc_cmd=(ip netns exec "rpc$1$n" unshare -m --propagation private sh -c
    'mount --bind "$0/hosts" /etc/hosts && mount --bind "$0/bundle.crt" /etc/ssl/certs/ca-certificates.crt && exec "$@"'
    "$work")
}

# as_pc NAME COMMAND...: runs the command there in the foreground.
as_pc() {
  pc_command "$1"
  shift
  "${pc_cmd[@]}" "$@"
}

# fifo_start NAME COMMAND...: the command in the background with standard input from the FIFO
# $work/NAME.in (kept open through $NAME_fd) and output in $work/NAME.out; sets $NAME_pid.
fifo_start() {
  local name=$1
  shift
  rm -f "$work/$name.in"
  mkfifo "$work/$name.in"
  local fd
  exec {fd}<>"$work/$name.in"
  printf -v "${name}_fd" '%d' "$fd"
  fifo_fds+=("$fd")
  # The program holds no other program's FIFO open, so closing one ends that one's input.
  local closes="" f
  for f in "${fifo_fds[@]}"; do [ "$f" = "$fd" ] || closes+=" $f>&-"; done
  eval "\"\$@\" <\"\$work/\$name.in\" >\"\$work/\$name.out\" 2>\"\$work/\$name.err\" $fd>&- $closes &"
  pids+=($!)
  printf -v "${name}_pid" '%d' $!
}

# start_relay_service [ARGS...]: the relay service on the hub's address, port 443.
start_relay_service() {
  fifo_start relay ip netns exec "$hub_ns" "$relay_service" --cert "$work/relay.crt" --key "$work/relay.key" \
    --listen "$hub_address" --hub-if "$hub_if" --hub-pub "$(cat "$work/hub.pub")" --nft-table "$nft_table" "$@"
  wait_for relay '"event":"ready"' 10
}

# start_peer NAME PC ARGS...: tavro-peer on that PC.
start_peer() {
  local name=$1 pc=$2
  shift 2
  pc_command "$pc"
  fifo_start "$name" "${pc_cmd[@]}" "$peer" "$@"
}

# stop NAME: closes the program's input, as a closing window drops its handles, and waits for it.
stop() {
  local fd_var="${1}_fd" pid_var="${1}_pid"
  eval "exec ${!fd_var}>&-"
  wait "${!pid_var}" 2>/dev/null || true
}

# The relay service's last lines belong to every failure report.
wait_for_report() {
  [ -f "$work/relay.out" ] && { echo "--- relay service:"; tail -n 30 "$work/relay.out"; }
  return 0
}

# count_of NAME TEXT: how many lines of NAME's output contain TEXT.
count_of() { grep -cF -- "$2" "$work/$1.out" || true; }

# last_line NAME TEXT: the last line of NAME's output that contains TEXT.
last_line() { grep -F -- "$2" "$work/$1.out" | tail -1; }

# relay_partner_id NAME: the Partner ID of NAME's last relay event that has one.
relay_partner_id() {
  grep -F '"event":"relay"' "$work/$1.out" | grep -F '"partner_id"' | tail -1 | sed -nE 's/.*"partner_id":([0-9]+).*/\1/p'
}

# relay_files NAME HOME: what the state files under HOME hold, as one JSON line.
relay_files() {
  as_pc "$1" "$peer" relay-files --home "$2"
}
