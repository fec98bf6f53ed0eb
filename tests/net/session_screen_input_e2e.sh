# A partner on its own 1920x1080 X display streams a known picture to the supporter, whose
# 1600x900 frame matches it; the supporter's pointer, button, wheel and key events reach the
# partner's display, and none do while the partner does not allow input.
source "$(dirname "$0")/peer_e2e_lib.sh"
probe="$(dirname "$1")/x11-probe"
[ -x "$probe" ] || fail "no x11-probe beside $1"

start_display DISPLAY 1920x1080
export DISPLAY

"$probe" show 4 >"$work/show.log" &
pids+=($!)
wait_for "$work/show.log" shown 10
"$probe" watch >"$work/input.log" &
pids+=($!)
wait_for "$work/input.log" ready 10

mkdir "$work/frames"
start_peer serve serve --password k7mp2q --home "$work/partner"
id=$(serve_id)
start_peer one connect "$id" k7mp2q --home "$work/supporter" --save-frames "$work/frames"
wait_for "$work/one.out" '"status":"Controlling"' 5
wait_for "$work/one.out" '"event":"frame","height":900,' 10
grep -q '"event":"frame","height":900,.*"width":1600' "$work/one.out" || fail "frame is not 1600x900"
for _ in $(seq 100); do [ -s "$work/frames/latest.png" ] && break; sleep 0.05; done
quality=$("$probe" psnr "$work/frames/latest.png" 4) || fail "no saved frame"
echo "PSNR of the streamed frame: $quality dB"
awk -v q="$quality" 'BEGIN { exit !(q > 30) }' || fail "streamed frame PSNR $quality dB is not above 30"

# Input while allowed.
say one "move 0.25 0.25"
wait_for "$work/input.log" "motion 479 269" 5
say one "button 0 1"
say one "button 0 0"
wait_for "$work/input.log" "release 1" 5
say one "button 1 1"
say one "button 1 0"
wait_for "$work/input.log" "release 3" 5
say one "wheel 120"
wait_for "$work/input.log" "release 4" 5
say one "wheel -120"
wait_for "$work/input.log" "release 5" 5
say one "key 16 1"
say one "key 65 1"
say one "key 65 0"
say one "key 16 0"
wait_for "$work/input.log" "key-press a shift" 5
wait_for "$work/input.log" "key-release Shift_L" 5
say one "key 46 1"
say one "key 46 0"
wait_for "$work/input.log" "key-release Delete" 5

# Not allowed: nothing arrives. The chat after the events shows they were handled (in order).
say serve "allow-input 0"
wait_for "$work/serve.out" '"allow":false' 5
say one "move 0.75 0.75"
say one "button 0 1"
say one "button 0 0"
say one "key 66 1"
say one "key 66 0"
say one "chat after the refused input"
wait_for "$work/serve.out" '"text":"after the refused input"' 5
say serve "allow-input 1"
wait_for "$work/serve.out" '"allow":true' 5
say one "move 0.1 0.1"
wait_for "$work/input.log" "motion 191 107" 5
expect_no_line "$work/input.log" "motion 1439 809"
expect_no_line "$work/input.log" "key-press b"
[ "$(grep -c '^release 1$' "$work/input.log")" -eq 1 ] || fail "a refused button arrived"

say one bye
wait_for "$work/serve.out" '"text":"The partner ended the session"' 5
