#!/usr/bin/env bash
# Two PCs on one LAN (network namespaces joined by veth), each behind a stateful firewall that
# drops what it was not asked for, opened with the README's rule: first nftables, then ufw with
# its default deny of incoming traffic. The partner is found only when both PCs have the rule:
# without it on the partner the probe is dropped, and without it on the supporter the partner's
# answer to a broadcast probe is (it answers from its own address, which the supporter's
# connection tracking does not count as a reply).
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/../e2e/driven_lib.sh"
peer="$(dirname "$1")/tavro-peer"
[ -x "$peer" ] || fail "no tavro-peer beside $1"
readme="$(dirname "$0")/../../README.md"
# The rules as the README gives them, run as they stand (without the sudo in front).
nft_rule=$(grep -m1 -oE 'nft add rule inet filter input udp dport 51820-51829 accept' "$readme") ||
  fail "the README gives no nftables rule for UDP 51820-51829"
ufw_rule=$(grep -m1 -oE 'ufw allow 51820:51829/udp' "$readme") ||
  fail "the README gives no ufw rule for UDP 51820-51829"
ufw_rule=${ufw_rule#ufw }

n=$$
namespaces=()
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# lan NAME: two PCs, $NAME-s the supporter (10.77.0.1) and $NAME-p the partner (10.77.0.2).
lan() {
  local supporter=$1-s partner=$1-p
  ip netns add "$supporter"
  namespaces+=("$supporter")
  ip netns add "$partner"
  namespaces+=("$partner")
  for ns in "$supporter" "$partner"; do ip -n "$ns" link set lo up; done
  veth_link "$supporter" "$1a" 10.77.0.1/24 "$partner" "$1b" 10.77.0.2/24
  ip -n "$supporter" route add default dev "$1a"
  ip -n "$partner" route add default dev "$1b"
}

# start NAME NS ARGS...: tavro-peer in namespace NS, input from the FIFO $work/NAME.in.
start() {
  local name=$1 ns=$2 fd
  shift 2
  mkfifo "$work/$name.in"
  exec {fd}<>"$work/$name.in"
  printf -v "${name}_fd" '%d' "$fd"
  mkdir -p "$work/$name-home"
  ip netns exec "$ns" env TMPDIR="$work" "$peer" "$@" --home "$work/$name-home" <"$work/$name.in" \
    >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
}

# try NAME SUPPORTER_NS ID: a supporter connects to the partner; true when it controls it, false
# when the partner is not found.
try() {
  start "$1" "$2" connect "$3" k7mp2q
  local deadline=$((SECONDS + $(scaled 30)))
  until grep -q '"status":"\(Controlling\|Failed\)"' "$work/$1.out"; do
    [ $SECONDS -lt $deadline ] || fail "$1 neither connected nor failed: $(cat "$work/$1.out")"
    sleep 0.1
  done
  if grep -q '"status":"Controlling"' "$work/$1.out"; then return 0; fi
  grep -q '"text":"Partner not found' "$work/$1.out" || fail "$1 failed otherwise: $(cat "$work/$1.out")"
  return 1
}

# behind NAME OPEN: on the LAN NAME, whose firewalls are up, a partner found only once OPEN NS
# has opened the firewall of both PCs.
behind() {
  local name=$1 open=$2 id
  start "${name}_partner" "$name-p" serve --password k7mp2q
  wait_for "${name}_partner" '"event":"ready"' 10
  id=$(sed -nE 's/.*"event":"ready".*"id":([0-9]+).*/\1/p' "$work/${name}_partner.out" | head -1)
  ! try "${name}_closed" "$name-s" "$id" || fail "$name: found through two closed firewalls"
  "$open" "$name-p"
  ! try "${name}_partner_open" "$name-s" "$id" || fail "$name: found although the supporter's firewall drops the answer"
  "$open" "$name-s"
  try "${name}_both_open" "$name-s" "$id" || fail "$name: not found with the rule on both PCs"
  wait_for "${name}_partner" '"status":"Controlled"' 10
}

# nftables: a PC's firewall before TAVRO's rule lets in answers to its own traffic and loopback.
lan "fn$n"
for ns in "fn$n-s" "fn$n-p"; do
  ip netns exec "$ns" nft -f - <<'RULES'
table inet filter {
  chain input {
    type filter hook input priority filter; policy drop;
    ct state established,related accept
    iif lo accept
  }
}
RULES
done
nft_open() { ip netns exec "$1" $nft_rule; }
behind "fn$n" nft_open

# ufw, as installed, in each PC's namespace only: its files (/etc/ufw, /etc/default/ufw,
# /lib/ufw) are that PC's own copies and /run its own, so this machine's firewall and files
# stay as they are.
# ufw_on NS ARGS...: ufw in that PC's namespace.
ufw_on() {
  local ns=$1
  shift
  ip netns exec "$ns" unshare -m --propagation private sh -c '
    files=$1
    shift
    mount --bind "$files/etc" /etc/ufw && mount --bind "$files/default" /etc/default/ufw &&
      mount --bind "$files/lib" /lib/ufw && mount -t tmpfs -o mode=0755 tavro-ufw-run /run && exec ufw "$@"' \
    ufw "$work/ufw-$ns" "$@" >>"$work/ufw.out" 2>&1 || fail "ufw $* in $ns failed: $(cat "$work/ufw.out")"
}
lan "fu$n"
for ns in "fu$n-s" "fu$n-p"; do
  mkdir "$work/ufw-$ns"
  cp -a /etc/ufw "$work/ufw-$ns/etc"
  cp -a /etc/default/ufw "$work/ufw-$ns/default"
  cp -a /lib/ufw "$work/ufw-$ns/lib"
  # A new PC's: no rules of this machine's own.
  cp /usr/share/ufw/iptables/user.rules /usr/share/ufw/iptables/user6.rules "$work/ufw-$ns/etc/"
  ufw_on "$ns" default deny incoming
  ufw_on "$ns" --force enable
done
ufw_open() { ufw_on "$1" $ufw_rule; }
behind "fu$n" ufw_open
echo "session firewall: ok"
