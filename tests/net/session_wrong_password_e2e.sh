# A wrong password fails on the supporter; each new attempt replaces the unconfirmed one and
# counts a failure, and from the third failure the partner refuses the address.
source "$(dirname "$0")/peer_e2e_lib.sh"

start_peer serve serve --password k7mp2q
id=$(serve_id)

attempt() {
  start_peer "try$1" connect "$id" wrong1
  wait_for "$work/try$1.out" "\"status\":\"$2\"" 5
}
attempt 1 Failed
grep -qF '"text":"Wrong password"' "$work/try1.out" || fail "no Wrong password on the supporter"
attempt 2 Failed
wait_for "$work/TAVRO-log.txt" "Incoming connection from 127.0.0.1: wrong password (1x)" 5
attempt 3 Failed
wait_for "$work/TAVRO-log.txt" "Incoming connection from 127.0.0.1: wrong password (2x)" 5
# The fourth first message counts the third failure, which locks the address out; it is
# itself dropped, so the supporter hears no answer.
attempt 4 Handshaking
wait_for "$work/TAVRO-log.txt" "Incoming connection from 127.0.0.1: wrong password (3x), locked out for 60 s" 5
attempt 5 Handshaking
wait_for "$work/TAVRO-log.txt" "Incoming connection from 127.0.0.1: refused, locked out for " 5
# Wrong passwords never change the partner's password, and it never reaches the log.
if grep -qF '"event":"password"' "$work/serve.out"; then fail "the password changed"; fi
expect_no_line "$work/TAVRO-log.txt" k7mp2q
