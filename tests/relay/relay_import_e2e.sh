# A user's own hub: a pasted wg-quick text gets the PC Online without any relay service, also
# after a restart and over a stale enrollment; a malformed text is refused with the parser's
# words, showing no more than four characters of a secret key; an import while joined is refused.
source "$(dirname "$0")/relay_e2e_lib.sh"

make_test_ca
start_hub
add_pc a 1
wg genkey >"$work/pc.key"
wg pubkey <"$work/pc.key" >"$work/pc.pub"
in_hub wg set "$hub_if" peer "$(cat "$work/pc.pub")" allowed-ips 10.10.7.9/32
cat >"$work/own-hub.conf" <<EOC

[Interface]
# DeviceId = from-my-hub
PrivateKey = $(cat "$work/pc.key")
Address = 10.10.7.9/32

[Peer]
PublicKey = $(cat "$work/hub.pub")
Endpoint = $hub_address:51824
AllowedIPs = 10.10.0.0/16
PersistentKeepalive = 25

EOC

# Joined through the relay service first, so that an import is refused and a stale
# enrollment is left behind once the service is gone.
start_relay_service
start_peer a a serve --password apass2 --relay --home "$work/a"
wait_for a '"state":"Online"' 30
say a "relay-import $work/own-hub.conf"
wait_for a '"notice":"Reset this PC'"'"'s relay identity first."' 10
stop a
kill "$relay_pid"
wait "$relay_pid" 2>/dev/null || true
rm "$work/a/TAVRO/relay-v2.dat"

# No relay service: the enrollment retries until the import stops it.
start_peer a a serve --password apass2 --relay --home "$work/a"
wait_for a '"state":"Retrying","text":"Can'"'"'t reach the relay server (' 15
say a "relay-import $work/own-hub.conf"
wait_for a '"notice":"Settings imported."' 10
wait_for a '"state":"Online"' 15
last_line a '"state":"Online"' | grep -F '"imported":true' | grep -qF '"address":"10.10.7.9"' ||
  fail "not the imported settings: $(last_line a Online)"
files=$(relay_files a "$work/a")
grep -qF '"config":""' <<<"$files" || fail "the saved import still has a device id or is missing: $files"
grep -qF '"device"' <<<"$files" && fail "the stale enrollment survived the import: $files"
sleep 1.5  # no retry tick enrolls any more
grep -F '"event":"relay"' "$work/a.out" | tail -1 | grep -qF '"state":"Online"' || fail "left Online: $(last_line a relay)"

# After a restart the import runs again by itself.
stop a
start_peer a a serve --password apass2 --relay --home "$work/a"
wait_for a '"state":"Online"' 15
last_line a '"state":"Online"' | grep -qF '"imported":true' || fail "not imported after a restart"
[ "$(count_of a '"state":"Joining"')" -eq 0 ] || fail "the restart tried to enroll"

# Malformed texts: the parser's words with the line as written, no secret key beyond its first
# four characters.
key=$(cat "$work/pc.key")
psk=$(wg genpsk)
printf '[Interface]\nAddress 10.10.7.9/32\n' >"$work/no-equals.conf"
# A key pasted without its "=" padding is a line the parser cannot read, and quotes.
printf '[Interface]\n%s\n' "${key%=}" >"$work/bare-key.conf"
printf '[Interface]\nAddress = 10.10.7.9/32\nPrivateKey = %s%s\n' "$key" "zz" >"$work/bad-key.conf"
printf '[Interface]\nAddress = 10.10.7.9/32\nPrivateKey = %s\n[Peer]\nPresharedKey = %s!\n' "$key" "$psk" >"$work/bad-psk.conf"
say a "relay-import $work/no-equals.conf"
wait_for a "\"notice\":\"Can't import: Can't read the line \\\"Address 10.10.7.9/32\\\"\"" 10
say a "relay-import $work/bare-key.conf"
wait_for a "\"notice\":\"Can't import: Can't read the line \\\"${key:0:4}…\\\"\"" 10
say a "relay-import $work/bad-key.conf"
wait_for a "\"notice\":\"Can't import: \\\"${key:0:4}…\\\" is not a WireGuard key\"" 10
say a "relay-import $work/bad-psk.conf"
wait_for a "\"notice\":\"Can't import: \\\"${psk:0:4}…\\\" is not a WireGuard key\"" 10
grep -qF -e "${key:0:5}" -e "${psk:0:5}" "$work/a.out" && fail "more than four characters of a secret key show"
stop a
echo "relay import: ok"
