# Two PCs on a real impaired link (100 ms round trip, 10 % and 5 % loss each way; tavro-peer on
# both sides, the partner on its own X display): every first Connect succeeds, chat shows in the
# order written, typed text and drags arrive without a character lost or doubled beyond a
# little, and nothing stays held on the partner's desktop after the last release or a 5 s cut.
source "$(dirname "$0")/lossy_peer_lib.sh"
probe="$(dirname "$1")/x11-probe"
[ -x "$probe" ] || fail "no x11-probe beside $1"

count() {
  local n
  n=$(grep -cF -- "$2" "$1" 2>/dev/null) || true
  echo "${n:-0}"
}
# at_least N FILE TEXT: N lines of the file or more hold the text.
at_least() { [ "$(count "$2" "$3")" -ge "$1" ]; }
held_on_partner() {
  echo "$(on_partner_display "$probe" keys | sed '$d') $(on_partner_display "$probe" buttons | sed '$d')" | xargs
}
nothing_held() { [ -z "$(held_on_partner)" ]; }

lossy_link_up
start_on_partner_display "$work/input.log" "$probe" watch
wait_for "$work/input.log" ready 10

start_partner serve serve --password k7mp2q --home "$work/partner"
wait_for "$work/serve.out" '"event":"ready"' 10
id=$(serve_id)
impaired_link_set -d 50+10 -l 10
echo "link at 10 % loss: $(impaired_link_ping 300) (loss, average round trip in ms)"

# Every first Connect succeeds; each session ends with bye, and the partner then has a new
# password. Counted by the partner's log line, which no quick change of status can hide.
connects=6
password=k7mp2q
confirmed_or_failed() {
  at_least "$1" "$work/TAVRO-log.txt" "password correct, session started" || grep -qF '"status":"Failed"' "$work/one.out"
}
start_supporter one connect "$id" "$password" --home "$work/supporter"
for attempt in $(seq 1 $connects); do
  [ "$attempt" -eq 1 ] || say one "connect $id $password"
  eventually 10 confirmed_or_failed "$attempt" || fail "connect $attempt has no outcome"
  [ "$(count "$work/one.out" '"status":"Failed"')" -eq 0 ] || fail "connect $attempt failed: $(grep Failed "$work/one.out" | tail -1)"
  [ "$attempt" -eq $connects ] && break
  say one bye
  eventually 15 at_least "$attempt" "$work/serve.out" '"event":"password"' || fail "the partner kept its session"
  password=$(current_password)
done
echo "first Connect succeeded $connects times of $connects at 10 % loss"

# Chat in the order written.
expected_chat=
for i in $(seq -w 1 20); do
  say serve "chat m$i"
  expected_chat+="\"m$i\","
  sleep 0.02
done
wait_for "$work/one.out" "\"texts\":[${expected_chat%,}]" 10
echo "chat: 20 messages shown in the order written"

# type_text NAME: 200 characters as a quick typist makes them, each key held 40 ms, every
# seventh a capital with Shift held around it.
type_text() {
  local before i vk
  before=$(wc -l <"$work/input.log")
  : >"$work/meant.$1"
  for i in $(seq 0 199); do
    vk=$((65 + (i * 5) % 26))
    if [ $((i % 7)) -eq 0 ]; then
      say one "key 16 1"
      sleep 0.02
      printf '%b\n' "\\$(printf '%03o' "$vk")" >>"$work/meant.$1"
    else
      printf '%b\n' "\\$(printf '%03o' $((vk + 32)))" >>"$work/meant.$1"
    fi
    say one "key $vk 1"
    sleep 0.04
    say one "key $vk 0"
    [ $((i % 7)) -ne 0 ] || { sleep 0.02; say one "key 16 0"; }
    sleep 0.01
  done
  # Past the desktop's repeat delay (660 ms), so a key left down would repeat.
  scaled_sleep 2
  nothing_held || fail "held on the partner's desktop 2 s after the last release: $(held_on_partner)"
  tail -n +$((before + 1)) "$work/input.log" | awk '$1 == "key-press" && $2 != "Shift_L" {
    print ($3 == "shift" ? toupper($2) : $2) }' >"$work/got.$1"
  # A capital that came as a small letter (or the other way) did not arrive as typed: lost, not
  # doubled; doubled is what came more often than typed.
  lost=$(diff "$work/meant.$1" "$work/got.$1" | grep -c '^<' || true)
  doubled=$(diff -i "$work/meant.$1" "$work/got.$1" | grep -c '^>' || true)
  echo "typed at $1: 200 characters, $lost lost or in the wrong case, $doubled doubled"
}
typing_failed() {
  echo "--- typed (<) and what the partner's desktop got (>):" >&2
  diff "$work/meant.$1" "$work/got.$1" >&2 || true
  fail "at $1 loss: $lost lost or in the wrong case, $doubled doubled"
}
type_text "10 %"
[ "$lost" -le 2 ] && [ "$doubled" -eq 0 ] || typing_failed "10 %"
impaired_link_set -d 50+10 -l 5
type_text "5 %"
[ "$lost" -le 1 ] && [ "$doubled" -eq 0 ] || typing_failed "5 %"
impaired_link_set -d 50+10 -l 10

# Drags: no release is lost, so no button stays down into the next drag.
drags=20
before=$(wc -l <"$work/input.log")
for i in $(seq 1 $drags); do
  say one "move 0.$((10 + i)) 0.3"$'\n'"button 0 1"
  for step in 1 2 3; do
    sleep 0.03
    say one "move 0.$((10 + i)) 0.$((3 + step))"
  done
  say one "button 0 0"
  sleep 0.05
done
eventually 5 nothing_held || fail "held after the last drag: $(held_on_partner)"
buttons=$(tail -n +$((before + 1)) "$work/input.log" | awk '$1 == "press" || $1 == "release"' | tr '\n' ' ')
echo "drags at 10 %: $drags, button events on the partner's desktop: $(echo "$buttons" | wc -w)"
[ "$(echo "$buttons" | grep -o 'press 1' | wc -l)" -ge $((drags - 1)) ] || fail "drags lost: $buttons"
echo "$buttons" | awk '{ for (i = 1; i <= NF; i += 4) if ($i != "press" || $(i + 2) != "release") exit 1 }' ||
  fail "a drag left the button down: $buttons"

# A 5 s cut while Shift and the left button are down: released during the cut, nothing stays
# held once the partner has heard nothing for 2 s, and the session goes on after.
say one "key 16 1"$'\n'"button 0 1"
shift_and_button_down() { [ "$(held_on_partner)" = "Shift_L 1" ]; }
eventually 5 shift_and_button_down || fail "Shift and the button did not go down: $(held_on_partner)"
impaired_link_cut
say one "key 16 0"$'\n'"button 0 0"
sleep 5
nothing_held || fail "held 5 s into the cut: $(held_on_partner)"
impaired_link_mend
scaled_sleep 3.5  # the release copies that outlast the cut
nothing_held || fail "held after the cut: $(held_on_partner)"
before=$(wc -l <"$work/input.log")
say one "key 66 1"$'\n'"key 66 0"
typed_after_cut() { tail -n +$((before + 1)) "$work/input.log" | grep '^key-press' >"$work/after-cut"; }
eventually 10 typed_after_cut || fail "no key reached the partner after the cut"
[ "$(cat "$work/after-cut")" = "key-press b" ] || fail "typed after the cut: $(cat "$work/after-cut")"
expect_no_line "$work/one.out" "Connection lost"
echo "5 s cut: nothing held after it, the session went on"

say one bye
wait_for "$work/serve.out" '"text":"The partner ended the session"' 10
