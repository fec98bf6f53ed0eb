# Two PCs that can meet only through the hub enroll by themselves, reach Online, and one
# controls the other by its relay Partner ID with the session inside the tunnel; a restart keeps
# each Partner ID; a relay that has forgotten a PC makes it join again; a second client on the
# same data folder stays out; Reset leaves the relay and forgets both files.
source "$(dirname "$0")/relay_e2e_lib.sh"

make_test_ca
start_hub
add_pc a 1
add_pc b 2
start_relay_service

start_peer a a serve --password apass2 --relay --home "$work/a"
start_peer b b serve --password bpass3 --relay --home "$work/b"
wait_for a '"state":"Online"' 30
wait_for b '"state":"Online"' 30
id_a=$(relay_partner_id a)
id_b=$(relay_partner_id b)
[ -n "$id_a" ] && [ -n "$id_b" ] && [ "$id_a" != "$id_b" ] || fail "Partner IDs '$id_a' and '$id_b'"
[ "$(count_of relay '"agent":"TAVRO"')" -eq "$(count_of relay '"event":"request"')" ] || fail "a request without the user agent"

# The PCs share no network: only the hub's path carries the session.
say a "connect $(printf '%09d' "$id_b") bpass3"
wait_for a '"status":"Controlling"' 30
wait_for b '"status":"Controlled"' 10
wait_for b '"suffix":" · via internet relay"' 5
# The path opened for A's connect runs from A's tunnel address to B's (who enrolled first varies).
address_of() { last_line "$1" '"state":"Online"' | sed -nE 's/.*"address":"([0-9.]+)".*/\1/p'; }
wait_for relay "\"event\":\"path\",\"from\":\"$(address_of a)\",\"to\":\"$(address_of b)\"" 1
say a "chat hello through the hub"
say b "chat and back"
wait_for b '"text":"hello through the hub"' 10
wait_for a '"text":"and back"' 10
sleep 1.5  # a chat that was not acknowledged would be sent again by now
[ "$(count_of b '"text":"hello through the hub"')" -eq 1 ] || fail "the chat arrived more than once"
say a bye
wait_for b '"text":"The partner ended the session"' 10

# A restart keeps the Partner ID and does not enroll again.
enrolled=$(count_of relay '"event":"enrolled"')
stop a
start_peer a a serve --password apass2 --relay --home "$work/a"
wait_for a '"state":"Online"' 30
[ "$(relay_partner_id a)" = "$id_a" ] || fail "after a restart A has $(relay_partner_id a), not $id_a"
[ "$(count_of relay '"event":"enrolled"')" -eq "$enrolled" ] || fail "the restart enrolled again"

# A relay that has forgotten B answers 401 to /me at start: B joins again with a new ID.
stop b
say relay "fail GET /me 401 1"
wait_for relay '"line":"fail GET /me 401 1"' 5
start_peer b b serve --password bpass3 --relay --home "$work/b"
wait_for b '"notice":"The relay had forgotten this PC, so it joined again with a new Partner ID."' 30
wait_for b '"state":"Online"' 30
new_b=$(relay_partner_id b)
[ -n "$new_b" ] && [ "$new_b" != "$id_b" ] || fail "B kept $id_b after the relay forgot it"

# A second client of the same data folder makes no request and says why.
requests=$(count_of relay '"event":"request"')
start_peer second a serve --password cpass4 --relay --home "$work/a"
wait_for second '"text":"Another TAVRO window on this PC is already using the internet relay."' 10
stop second
[ "$(count_of relay '"event":"request"')" -eq "$requests" ] || fail "the second client sent a request"
[ -e "$work/a/TAVRO/relay.lock" ] || fail "relay.lock is gone"

# Reset sends DELETE /me and forgets both files.
say a relay-reset
wait_for relay '"method":"DELETE","path":"/me","token":true' 10
wait_for a '"notice":"This PC left the relay. Its Partner ID and tunnel key are deleted. \"Join the relay\" gets a new ID."' 10
last_line a '"event":"relay"' | grep -qF '"state":"NotJoined"' || fail "A is not NotJoined after Reset: $(last_line a '"event":"relay"')"
files=$(relay_files a "$work/a")
grep -qE '"config"|"device"' <<<"$files" && fail "state files left after Reset: $files"
[ -e "$work/a/TAVRO/relay.lock" ] || fail "relay.lock was deleted"

# No output anywhere shows a token.
tokens=$(grep -ho 'tok-[0-9]*-[0-9]*' "$work"/*.out "$work"/*.err 2>/dev/null || true)
[ -z "$tokens" ] || fail "a token shows in the output: $tokens"
stop a
stop b
echo "relay session: ok"
