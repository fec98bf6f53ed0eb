# A partner that stays silent for more than 12 s is a lost connection for the supporter.
source "$(dirname "$0")/peer_e2e_lib.sh"

start_peer serve serve --password k7mp2q
id=$(serve_id)
start_peer one connect "$id" k7mp2q
wait_for "$work/one.out" '"status":"Controlling"' 5
wait_for "$work/serve.out" '"status":"Controlled"' 5
kill -STOP "$serve_pid"
stopped=$SECONDS
wait_for "$work/one.out" '"status":"Idle","text":"Connection lost"' 20
# The partner's last keepalive may have come up to 1 s before the stop, and SECONDS counts
# whole seconds: 12 s of silence show as at least 10 here.
[ $((SECONDS - stopped)) -ge 10 ] || fail "lost before 12 s of silence"
