# Two peers find each other by probe, chat both ways and end by bye, once from each side.
source "$(dirname "$0")/peer_e2e_lib.sh"

start_peer serve serve --password k7mp2q --home "$work/partner"
id=$(serve_id)

# The supporter ends the first session.
start_peer one connect "$id" k7mp2q --home "$work/supporter"
wait_for "$work/one.out" '"status":"Controlling"' 5
wait_for "$work/serve.out" '"status":"Controlled"' 5
say one "chat hello from the supporter"
say serve "chat hello from the partner"
wait_for "$work/serve.out" '{"event":"chat","ms":' 5
wait_for "$work/serve.out" '"text":"hello from the supporter"' 5
wait_for "$work/one.out" '"text":"hello from the partner"' 5
say one "move 0.5 0.25"
say one "key 46 1"
say one bye
wait_for "$work/one.out" '"status":"Idle","text":"Disconnected"' 5
wait_for "$work/serve.out" '"text":"The partner ended the session"' 5
wait_for "$work/serve.out" '"event":"password"' 5
[ "$(grep -c '"event":"chat"' "$work/serve.out")" -eq 1 ] || fail "the supporter's chat arrived more than once"
expect_line "$work/TAVRO-log.txt" "Incoming connection from 127.0.0.1: password correct, session started"
expect_line "$work/TAVRO-log.txt" "Session ended: made a new password"
password=$(current_password)
expect_no_line "$work/TAVRO-log.txt" "$password"

# The partner ends the second one; the supporter connects with the new password.
start_peer two connect "$id" "$password" --home "$work/supporter"
wait_for "$work/two.out" '"status":"Controlling"' 5
say two "chat again"
wait_for "$work/serve.out" '"text":"again"' 5
say serve bye
wait_for "$work/two.out" '"status":"Idle","text":"The partner ended the session"' 5
wait_for "$work/serve.out" '"status":"Idle","text":"Disconnected"' 5
echo "handshake: $(grep -E '"status":"(Handshaking|Controlling)"' "$work/two.out" | tr '\n' ' ')"
