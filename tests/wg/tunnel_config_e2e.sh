# The configuration text the engine's writer makes is what wg accepts: wg-quick strip, then wg
# setconf on a wireguard-go interface, and wg shows the same keys, endpoint and networks.
source "$(dirname "$0")/tunnel_e2e_lib.sh"
cat >"$work/input.conf" <<EOC
# deviceid = dev-42
[interface]
privatekey = $(cat "$work/pc.key")
address = 10.10.4.2/16, fd00::2/64
[peer]
publickey = $(cat "$work/hub.pub")
presharedkey = $(cat "$work/psk")
endpoint = 10.77.0.1:51824
allowedips = 10.10.0.0/16, 0.0.0.0/0, 192.168.50.0/24
persistentkeepalive = +15
EOC
"$driver" rewrite "$work/input.conf" >"$work/$hub_if.conf" || fail "rewrite refused the file"
expect_line "$work/$hub_if.conf" "# DeviceId = dev-42"
expect_line "$work/$hub_if.conf" "Address = 10.10.4.2/32"
expect_line "$work/$hub_if.conf" "AllowedIPs = 10.10.0.0/16, 192.168.50.0/24"
start_wireguard_go
wg-quick strip "$work/$hub_if.conf" >"$work/stripped.conf" || fail "wg-quick strip refused the file"
in_hub wg setconf "$hub_if" "$work/stripped.conf" || fail "wg setconf refused: $(cat "$work/stripped.conf")"
shown=$(in_hub wg showconf "$hub_if")
for expected in "PrivateKey = $(cat "$work/pc.key")" "PublicKey = $(cat "$work/hub.pub")" \
    "PresharedKey = $(cat "$work/psk")" "Endpoint = 10.77.0.1:51824" \
    "AllowedIPs = 10.10.0.0/16, 192.168.50.0/24" "PersistentKeepalive = 15"; do
  grep -qxF -- "$expected" <<<"$shown" || fail "wg showconf lacks '$expected': $shown"
done
