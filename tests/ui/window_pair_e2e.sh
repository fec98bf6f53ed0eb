#!/usr/bin/env bash
# Two windows in a session, as two people use them: the supporter's on its display (A), the
# partner's on a display of its own (B), joined by the ID and password read off the partner's
# window. Both chat lists follow the messages to the 25th, and one the supporter has scrolled up
# stays where it is; an Enter on blanks or on an over-long text leaves the keyboard with the
# message box, so the keys that mend the text never reach B; clicks on the About and relay
# windows over the picture and a drag of the chat panel's edge across it reach nothing on B,
# and a click on the picture itself does.
source "$(dirname "$0")/window_session_lib.sh"
probe="$(dirname "$1")/x11-probe"
[ -x "$probe" ] || fail "no x11-probe beside $1"
# Where the chat lists are, their scroll bars left out, and where the message boxes are.
supporter_list=250x700+925+35
supporter_scroll_bar=10x700+1180+35
partner_list=245x330+448+86
supporter_box=(1030 753)
partner_box=(550 433)

# fill_share FILE WxH+X+Y FILL: each row of that part of the picture with the share of its
# points that have the fill, "Y PERCENT" a line, Y in the picture's coordinates.
fill_share() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$2"
  convert "$1" -crop "$2" +repage -fill black -opaque "#$3" -fill white +opaque black -negate -scale "1x$h!" \
    -colorspace Gray txt:- | sed -nE 's/^0,([0-9]+): \(([0-9.]+).*/\1 \2/p' |
    awk -v dy="$y" '{ print $1 + dy, int($2 * 100 / 255 + 0.5) }'
}
# last_bubble FILE WxH+X+Y: the lowest chat bubble in that part of the picture, "WxH+X+Y FILL"
# (1e6fd9 for this side's, eef2f7 for the other side's): the last run of rows a tenth or more
# of which has a bubble's fill, as wide as the fill goes there.
last_bubble() {
  local w h x y band top bottom fill width left
  IFS='x+' read -r w h x y <<<"$2"
  band=$(for colour in 1e6fd9 eef2f7; do fill_share "$1" "$2" "$colour" | sed "s/\$/ $colour/"; done | sort -n |
    awk '$2 >= 10 { if ($1 > bottom + 1 || $3 != fill) { top = $1; fill = $3 }; bottom = $1 }
         END { if (fill != "") print top, bottom, fill }')
  [ -n "$band" ] || return 0
  read -r top bottom fill <<<"$band"
  IFS='x+' read -r width _ left _ <<<"$(convert "$1" -crop "${w}x$((bottom - top + 1))+$x+$top" +repage \
    -fill black -opaque "#$fill" -fill white +opaque black -format '%@' info:)"
  echo "${width}x$((bottom - top + 1))+$((x + left))+$top $fill"
}
# last_message FILE WxH+X+Y: the text of the lowest bubble there, as read.
last_message() {
  local box fill light=()
  read -r box fill <<<"$(last_bubble "$1" "$2")"
  [ -n "$box" ] || return 0
  # Light text on the blue bubbles.
  [ "$fill" != 1e6fd9 ] || light=(-negate)
  convert "$1" -crop "$box" +repage -resize 300% -colorspace Gray "${light[@]}" -normalize -bordercolor white \
    -border 30 "$work/bubble.png"
  ocr "$work/bubble.png" "enopst0123456789 " | tr -d '\n\f'
}
supporter_reads() { picture "$work/supporter-list.png"; [ "$(last_message "$work/supporter-list.png" "$supporter_list")" = "$1" ]; }
partner_reads() { on_partner picture "$work/partner-list.png"; [ "$(last_message "$work/partner-list.png" "$partner_list")" = "$1" ]; }
# wait_for_last_message TEXT: both chat lists show it as their lowest message.
wait_for_last_message() {
  wait_until 10 "the supporter's list does not end with '$1'" supporter_reads "$1"
  wait_until 10 "the partner's list does not end with '$1'" partner_reads "$1"
}
# counted BYTES: the supporter's byte counter above the message box ("1400 / 1355 bytes")
# begins with that count (its small red digits read closely).
counted() {
  picture "$work/counter.png"
  read_candidates "$work/counter.png" 36x18+927+725 0123456789 '^[0-9]{4}$' | grep -qxF -- "$1"
}
# partner_says TEXT: typed into the partner's message box and sent with Enter.
partner_says() {
  on_partner click "${partner_box[@]}"
  DISPLAY=$display_b type_text "$1"
  DISPLAY=$display_b xdotool key Return
}

start_display display_b 1920x1080
# The partner's window on B, with a log of its own.
mkdir -p "$work/partner-tmp" "$work/supporter-tmp"
partner_log=$work/partner-tmp/TAVRO-log.txt
DISPLAY=$display_b window_home=$work/partner start_window env TMPDIR="$work/partner-tmp"
partner_window=$window
# on_partner COMMAND...: the command with the partner's window and display.
on_partner() { DISPLAY=$display_b window=$partner_window "$@"; }
window_home=$work/supporter start_window env TMPDIR="$work/supporter-tmp"
supporter_pid=$window_pid

id=$(on_partner shown_id)
[[ $id =~ ^[1-9][0-9]{8}$ ]] || fail "the partner's ID reads '$id'"

# The supporter opens the internet relay window and the About window, which stay open over the
# session's picture. A menu shows only in a frame after the click on its title.
picture "$work/supporter-home.png"
click 115 10
wait_until 10 "the Settings menu did not open" changed_since "$work/supporter-home.png" 100x14+95+52
click 140 59
picture "$work/relay-open.png"
click 176 10
wait_until 10 "the Help menu did not open" changed_since "$work/relay-open.png" 80x14+170+47
click 200 54
wait_for_colour 360 250 ffffff 10

# tried PASSWORD: the partner's ID and the password typed and Connect clicked (at their right
# ends, beside the two windows); true once the supporter's window has grown for the session,
# false once the partner has counted it wrong.
tried() {
  local wrong
  wrong=$(grep -c "wrong password" "$partner_log" || true)
  replace_text 650 186 "$id"
  replace_text 650 240 "$1"
  click 650 288
  local deadline=$((SECONDS + $(scaled 20)))
  until [ "$(size_of_window)" = 1200x780 ]; do
    [ "$(grep -c "wrong password" "$partner_log" || true)" -eq "$wrong" ] || return 1
    [ $SECONDS -lt $deadline ] || fail "the session neither began nor failed"
    sleep 0.1
  done
}
# The password as the partner's window shows it; one that reads unclearly (or two ways, and
# both refused) is made anew there, as a person would ask for, before the third wrong one
# would lock this PC out.
wrong=0
until [ "$(size_of_window)" = 1200x780 ]; do
  readings=$(on_partner password_readings)
  for password in $readings; do
    tried "$password" && break
    wrong=$((wrong + 1))
    [ "$wrong" -lt 2 ] || fail "the passwords as read were refused"
  done
  [ "$(size_of_window)" = 1200x780 ] && break
  cp "$work/password.png" "$work/password-before.png"
  on_partner click 121 253
  on_partner wait_until 10 "the partner's password did not change" changed_since "$work/password-before.png" "$password_text"
done
wait_until 10 "the remote bar did not show" bar_has_buttons 4

# The supporter opens the chat; its message box takes the messages.
click_bar_button 1
wait_for_colour 1120 745 f7f9fc 10
click "${supporter_box[@]}"
# Typed as one run of keys, each message ended by Return.
keys=()
for n in $(seq 1 24); do keys+=(n o t e space $(echo "$n" | sed 's/./& /g') Return); done
xdotool key --delay 10 "${keys[@]}"
# The 25th from the partner, once the 24th has reached it: both lists end with the 25th. The
# window takes a key press a frame, so on a loaded machine the 200 keys take their time.
wait_until 30 "the partner's list does not end with 'note 24'" partner_reads "note 24"
partner_says "note 25"
wait_for_last_message "note 25"

# The supporter turns the wheel up over the list: the partner's next message leaves it where it
# is, only its scroll bar moves; turned back down, the list shows the message at its end.
xdotool mousemove --window "$window" 1050 300 click --repeat 3 4
wait_until 10 "the supporter's list did not scroll up" changed_since "$work/supporter-list.png" "$supporter_list"
picture "$work/scrolled-up.png"
partner_says "note 26"
wait_until 10 "the partner's list does not end with 'note 26'" partner_reads "note 26"
wait_until 10 "the supporter's scroll bar did not move" changed_since "$work/scrolled-up.png" "$supporter_scroll_bar"
picture "$work/after-26.png"
moved=$(compare -metric AE -crop "$supporter_list" "$work/scrolled-up.png" "$work/after-26.png" null: 2>&1 || true)
[ "$moved" = 0 ] || fail "the list scrolled up by the supporter moved ($moved points differ)"
xdotool click --repeat 20 5
wait_until 10 "the supporter's list does not end with 'note 26'" supporter_reads "note 26"

# From here the partner's display notes every input event that reaches it, in an input-only
# window over the whole screen (which takes the keyboard there).
DISPLAY=$display_b "$probe" watch >"$work/input.log" &
pids+=($!)
wait_for "$work/input.log" ready 10

# Blanks and Enter send nothing, and the box keeps the keyboard: the BackSpace and the word typed
# next mend the text, which then goes with Enter.
click "${supporter_box[@]}"
type_text "   "
xdotool key Return
xdotool key BackSpace
type_text "oops"
xdotool key Return
wait_for_last_message "oops"
# An over-long text (pasted) stays in the box with its byte count, and keeps the keyboard too.
printf 'x%.0s' $(seq 1400) | xclip -selection clipboard 2>/dev/null
xdotool key ctrl+v
wait_until 10 "the pasted text does not count 1400 bytes" counted 1400
xdotool key Return
xdotool key BackSpace
type_text "oops"
# One BackSpace and four letters: the box's count moves by three.
wait_until 10 "the mended text does not count 1403 bytes" counted 1403
xdotool key ctrl+a BackSpace

# Clicks on TAVRO's windows over the picture stay in them: the About window, then the relay
# window beside it (which comes to the front).
click 360 200
click 590 300
# The chat panel's edge dragged over the picture moves the panel, nothing on the partner's side.
# Dragged while the window is busy (stopped here), so that all of the drag reaches it at once.
kill -STOP "$supporter_pid"
xdotool mousemove --window "$window" 921 400 mousedown 1 mousemove --window "$window" 820 400 \
  mousemove --window "$window" 720 400 mouseup 1
kill -CONT "$supporter_pid"
wait_for_colour 900 22 ffffff 10  # the panel's heading row, where the view's ground was

# A click on the picture itself is the partner's. Once it has arrived, whatever the supporter
# did before it would have too: B saw that click and nothing else, no key, no other press, no
# pointer elsewhere.
click 40 500
wait_for "$work/input.log" "release 1" 10
sed '0,/^ready$/d' "$work/input.log" >"$work/arrived.log"
[ "$(grep -v '^motion' "$work/arrived.log" | tr '\n' ' ')" = "press 1 release 1 " ] ||
  fail "the partner's display saw: $(tr '\n' ';' <"$work/arrived.log")"
[ "$(grep '^motion' "$work/arrived.log" | sort -u | wc -l)" -eq 1 ] ||
  fail "the partner's pointer went elsewhere: $(tr '\n' ';' <"$work/arrived.log")"
echo "window pair: ok"
