# The session socket takes the first free port of 51820..51829, then one the system assigns.
source "$(dirname "$0")/peer_e2e_lib.sh"

for i in $(seq 0 10); do
  start_peer "pc$i" serve --password k7mp2q
  wait_for "$work/pc$i.out" '"event":"ready"' 5
done
for i in $(seq 0 9); do
  grep -qF "\"port\":$((51820 + i))" "$work/pc$i.out" || fail "pc$i did not get port $((51820 + i))"
done
port=$(sed -nE 's/.*"port":([0-9]+).*/\1/p' "$work/pc10.out")
[ "$port" -ne 0 ] && { [ "$port" -lt 51820 ] || [ "$port" -gt 51829 ]; } || fail "pc10 got port $port"
