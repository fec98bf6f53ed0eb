# The first candidate endpoint is dead: after its 5-second time-out the engine moves on to the
# configured endpoint. And an endpoint name that does not resolve, with no other candidate,
# stops the start with its text.
source "$(dirname "$0")/tunnel_e2e_lib.sh"
start_hub
write_pc_config "$work/pc.conf" 10.77.0.1:51824
start pc "$pc_ns" tunnel "$work/pc.conf" --candidate 10.77.0.99:51824
wait_for pc '"candidates":["10.77.0.99:51824","10.77.0.1:51824"]' 5
wait_for pc '"endpoint":"10.77.0.1:51824"' 15
line=$(grep -F '"tries":1' "$work/pc.out" | head -1)
[ -n "$line" ] || fail "no first initiation seen"
[ "$(field "$line" endpoint)" = null ] || fail "the first initiation was answered: $line"
say pc stop
wait_for pc '"thread_ended":true' 5

write_pc_config "$work/nowhere.conf" no-such-relay.invalid:51824
run_status status in_pc "$driver" tunnel "$work/nowhere.conf" </dev/null >"$work/nowhere.out" 2>&1
[ "$status" -eq 1 ] || fail "the start did not fail: $(cat "$work/nowhere.out")"
grep -qF '"text":"Can'"'"'t find the relay at \"no-such-relay.invalid:51824\""' "$work/nowhere.out" ||
  fail "wrong text: $(cat "$work/nowhere.out")"
