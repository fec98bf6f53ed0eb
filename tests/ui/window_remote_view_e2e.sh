#!/usr/bin/env bash
# The window as a supporter in a session, used as a person uses it. The partner's screen, on
# a display of its own (B), shows in the remote view; the pointer, clicks, wheel and keys reach
# B where they should and nowhere else; full screen, the bar's tab, the chat with its unread
# count, Disconnect; a chat's Enter stays in the chat, a key held on Disconnect does not stay
# down on B, and a held key repeats on B at B's own rate.
source "$(dirname "$0")/window_session_lib.sh"
probe="$(dirname "$1")/x11-probe"
[ -x "$probe" ] || fail "no x11-probe beside $1"

# The partner's display, as large as the streamed picture's source.
start_display display_b 1920x1080

# Full screen needs a window manager on the supporter's display.
openbox --config-file /dev/null >"$work/openbox.log" 2>&1 &
pids+=($!)

DISPLAY=$display_b "$probe" show 4 >"$work/show.log" &
pids+=($!)
wait_for "$work/show.log" shown 10
DISPLAY=$display_b "$probe" watch >"$work/input.log" &
pids+=($!)
wait_for "$work/input.log" ready 10
DISPLAY=$display_b start_peer serve serve --password k7mp2q --home "$work/partner"
id=$(serve_id)

# button_text N: the Nth button's label as read off the window (light text on a dark fill).
button_text() {
  local run
  run=$(bar_buttons | sed -n "$1p")
  read -r first last _ <<<"$run"
  convert "$work/bar.png" -crop "$((last - first + 1))x18+$first+7" +repage -resize 400% -colorspace Gray -negate \
    -normalize -bordercolor white -border 30 "$work/ocr.png"
  OMP_THREAD_LIMIT=1 tesseract "$work/ocr.png" stdout --psm 7 -c tessedit_char_whitelist="CEFacefhilnrstux()0123456789 " \
    2>/dev/null | tr -d '\n\f'
}
# Blanks are left out of the comparison: OCR splits a short word on some machines ("Ch at").
button_reads() { local text; text=$(button_text "$1"); [[ ${text// /} == *"${2// /}"* ]]; }
wait_for_button_text() { wait_until 10 "bar button $1 does not read '$2'" button_reads "$1" "$2"; }

# B's input log: the last pointer position, and lines counted.
b_motion() { grep '^motion' "$work/input.log" | tail -1 | cut -d' ' -f2-; }
count_lines() { grep -cxF -- "$1" "$work/input.log" || true; }
# wait_for_motion_near "X Y": B's pointer arrives within 2 pixels of it.
motion_near() {
  awk -v a="$(b_motion)" -v b="$1" 'BEGIN { n = split(a, p, " "); split(b, q, " ");
                                            exit !(n == 2 && (p[1] - q[1])^2 <= 4 && (p[2] - q[2])^2 <= 4) }'
}
wait_for_motion_near() { wait_until 10 "B's pointer did not arrive near '$1'" motion_near "$1"; }
seen_times() { [ "$(count_lines "$1")" -ge "$2" ]; }
wait_for_count() { wait_until 10 "B did not see '$1' $2 times" seen_times "$1" "$2"; }

start_window
connect_window "$id" k7mp2q

# The partner's picture: 1920x1080 streamed as 1600x900, drawn 1200x675 from 52.5 points
# down, compared with the streamed picture sampled at that scale as the view's texture is.
"$probe" streamed 4 "$work/streamed.png"
convert "$work/streamed.png" -interpolate bilinear -interpolative-resize '1200x675!' "$work/expected.png"
deadline=$((SECONDS + $(scaled 20)))
while :; do
  picture "$work/view.png"
  convert "$work/view.png" -crop 1200x675+0+52 +repage "$work/shown.png"
  quality=$(compare -metric PSNR "$work/shown.png" "$work/expected.png" null: 2>&1 || true)
  awk -v q="$quality" 'BEGIN { exit !(q + 0 > 30 || q == "inf") }' && break
  [ $SECONDS -lt $deadline ] || fail "the remote view's PSNR is $quality dB, not above 30"
  sleep 0.5
done
echo "PSNR of the remote view: $quality dB"

# The picture's four corners are B's.
xdotool mousemove --window "$window" 0 53
wait_for_motion_near "0 0"
xdotool mousemove --window "$window" 1199 53
wait_for_motion_near "1919 0"
xdotool mousemove --window "$window" 1199 727
wait_for_motion_near "1919 1079"
xdotool mousemove --window "$window" 0 727
wait_for_motion_near "0 1079"

# Left, right and middle clicks and the wheel both ways, at the middle of the picture.
xdotool mousemove --window "$window" 600 390
wait_for_motion_near "960 540"
for button in 1 3 2 4 5; do
  xdotool click "$button"
  wait_for_count "release $button" 1
done
[ "$(count_lines "press 1")" -eq 1 ] || fail "one click pressed B's left button $(count_lines "press 1") times"
# Typed keys with their own modifiers.
xdotool type --delay 60 aB
xdotool key ctrl+c
wait_for_count "key-press c ctrl" 1
# Its release comes a frame later (the window takes a key event a frame), before what follows.
wait_for_count "key-release c" 1
[ "$(count_lines "key-press a")" -eq 1 ] || fail "'a' reached B $(count_lines "key-press a") times"
[ "$(count_lines "key-press b shift")" -eq 1 ] || fail "'B' did not reach B with Shift"

# A window wider than the picture: bands beside it, and the bar over it. Nothing there reaches
# B; the move after them does, and it is the only thing that does.
xdotool windowsize "$window" 1200 500
wait_for_size 1200x500 10
before=$(wc -l <"$work/input.log")
for at in "60 250" "1140 250" "600 12"; do
  # shellcheck disable=SC2086
  xdotool mousemove --window "$window" $at click 1
done
xdotool mousemove --window "$window" 400 250
wait_for_motion_near "528 540"
tail -n +$((before + 1)) "$work/input.log" >"$work/outside.log"
[ "$(wc -l <"$work/outside.log")" -eq 1 ] || fail "the bands and the bar sent: $(tr '\n' ';' <"$work/outside.log")"
xdotool windowsize "$window" 1200 780
wait_for_size 1200x780 10

# Full screen and back.
click_bar_button 2
wait_for_size 1280x800 10
wait_for_button_text 2 "Exit full screen"
click_bar_button 2
wait_for_size 1200x780 10
wait_for_button_text 2 "Full screen"

# The bar hides to its tab and comes back.
click_bar_button 4
wait_until 10 "the bar did not hide to its tab" bar_has_buttons 1
click 600 16
wait_until 10 "the bar did not come back" bar_has_buttons 4

# A message from the partner counts on the closed chat's button; opening the chat shows it.
say serve "chat hello from B"
wait_for_button_text 1 "Chat (1)"
click_bar_button 1
wait_for_colour 1120 745 f7f9fc 10  # the message box
[ "$(bar_buttons | sed -n 1p | cut -d' ' -f3)" = 1e6fd9 ] || fail "the open chat's button is not blue"
wait_for_button_text 1 "Chat"
[[ $(button_text 1) != *"("* ]] || fail "the open chat still counts: $(button_text 1)"
# "hi" and Enter in the message box reach the partner, and no key of them reaches B.
click 1030 753
type_text "hi"
xdotool key Return
wait_for "$work/serve.out" '"text":"hi"' 10
expect_no_line "$work/input.log" "key-press Return"
expect_no_line "$work/input.log" "key-press h"
# Back on the picture the keys are B's again, also when the click and the key reach a busy
# window (stopped here) at once.
kill -STOP "$window_pid"
click 460 390
xdotool key x
kill -CONT "$window_pid"
wait_for_count "key-press x" 1

# A key held down repeats on B at B's own rate, not also at the supporter's.
xset r rate 300 20
DISPLAY=$display_b xset r rate 300 20
xset r on
# The bound follows the time the key was really held: on a loaded machine xdotool's release
# can come late, and B then repeats longer at its own rate; twice the rate stays beyond it.
held_from=$(date +%s.%N)
xdotool keydown y
sleep 1.5
xdotool keyup y
held_until=$(date +%s.%N)
xset -r
wait_for_count "key-release y" 1
sleep 0.5
presses=$(count_lines "key-press y")
at_b_rate=$(awk -v a="$held_from" -v b="$held_until" 'BEGIN { n = 1 + (b - a - 0.3) * 20; printf "%d", n < 1 ? 1 : n }')
echo "a key held for 1.5 s pressed on B $presses times ($at_b_rate at B's rate alone over the time held)"
[ "$presses" -ge 10 ] && [ "$presses" -le $((at_b_rate * 3 / 2)) ] || fail "a held key pressed $presses times on B"

# A key held down while Disconnect is clicked is not left down on B.
xdotool keydown z
wait_for_count "key-press z" 1
click_bar_button 3
wait_for_size 720x460 20
wait_for "$work/serve.out" '"text":"The partner ended the session"' 10
xdotool keyup z
[ "$(DISPLAY=$display_b "$probe" keys)" = end ] || fail "keys left down on B: $(DISPLAY=$display_b "$probe" keys | tr '\n' ' ')"
echo "window remote view: ok"
