#!/usr/bin/env bash
# Two PCs on one LAN (network namespaces joined by veth), each behind a stateful nftables
# firewall that drops what it was not asked for, opened with the README's rule. The partner is
# found only when both PCs have it: without it on the partner the probe is dropped, and
# without it on the supporter the partner's answer to a broadcast probe is (it answers from
# its own address, which the supporter's connection tracking does not count as a reply).
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/../e2e/driven_lib.sh"
peer="$(dirname "$1")/tavro-peer"
[ -x "$peer" ] || fail "no tavro-peer beside $1"
readme="$(dirname "$0")/../../README.md"
# The rule as the README gives it, run as it stands (without the sudo in front).
rule=$(grep -m1 -oE 'nft add rule inet filter input udp dport 51820-51829 accept' "$readme") ||
  fail "the README gives no nftables rule for UDP 51820-51829"

n=$$
supporter_ns=fws$n
partner_ns=fwp$n
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  ip netns del "$supporter_ns" 2>/dev/null || true
  ip netns del "$partner_ns" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$supporter_ns"
ip netns add "$partner_ns"
ip link add "fa$n" netns "$supporter_ns" type veth peer name "fb$n" netns "$partner_ns"
ip -n "$supporter_ns" addr add 10.77.0.1/24 dev "fa$n"
ip -n "$partner_ns" addr add 10.77.0.2/24 dev "fb$n"
for ns in "$supporter_ns" "$partner_ns"; do ip -n "$ns" link set lo up; done
ip -n "$supporter_ns" link set "fa$n" up
ip -n "$partner_ns" link set "fb$n" up
ip -n "$supporter_ns" route add default dev "fa$n"
ip -n "$partner_ns" route add default dev "fb$n"

# A PC's firewall before TAVRO's rule: answers to its own traffic and loopback only.
for ns in "$supporter_ns" "$partner_ns"; do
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
open_firewall() { ip netns exec "$1" $rule; }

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

start partner "$partner_ns" serve --password k7mp2q
wait_for partner '"event":"ready"' 10
id=$(sed -nE 's/.*"event":"ready".*"id":([0-9]+).*/\1/p' "$work/partner.out" | head -1)

# try NAME: a supporter connects to the partner; true when it controls it, false when the
# partner is not found.
try() {
  start "$1" "$supporter_ns" connect "$id" k7mp2q
  local deadline=$((SECONDS + $(scaled 30)))
  until grep -q '"status":"\(Controlling\|Failed\)"' "$work/$1.out"; do
    [ $SECONDS -lt $deadline ] || fail "$1 neither connected nor failed: $(cat "$work/$1.out")"
    sleep 0.1
  done
  if grep -q '"status":"Controlling"' "$work/$1.out"; then return 0; fi
  grep -q '"text":"Partner not found' "$work/$1.out" || fail "$1 failed otherwise: $(cat "$work/$1.out")"
  return 1
}

! try closed || fail "found through two closed firewalls"
open_firewall "$partner_ns"
! try partner_open || fail "found although the supporter's firewall drops the partner's answer"
open_firewall "$supporter_ns"
try both_open || fail "not found with the rule on both PCs"
wait_for partner '"status":"Controlled"' 10
echo "session firewall: ok"
