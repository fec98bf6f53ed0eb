# A flood of garbage first messages from one address is dropped before any cryptography,
# so a supporter at another address still connects, and the flood leaves no log lines.
source "$(dirname "$0")/peer_e2e_lib.sh"

start_peer serve serve --password k7mp2q
id=$(serve_id)
port=$(sed -nE 's/.*"event":"ready".*"port":([0-9]+).*/\1/p' "$work/serve.out" | head -1)
"$peer" flood 127.0.0.1 "$port" 127.0.0.2 20000 6 >"$work/flood.out" 2>"$work/flood.err" &
pids+=($!)
sleep 1
start_peer one connect "$id" k7mp2q
wait_for "$work/one.out" '"status":"Controlling"' 8
wait_for "$work/serve.out" '"status":"Controlled"' 5
wait_for "$work/flood.out" '"event":"flooded"' 10
# Unhindered, 20,000 a second keep the partner's session thread busy with key exchanges.
sent=$(sed -nE 's/.*"sent":([0-9]+).*/\1/p' "$work/flood.out")
[ "$sent" -gt 60000 ] || fail "the flood sent only $sent datagrams"
expect_no_line "$work/TAVRO-log.txt" "127.0.0.2"
