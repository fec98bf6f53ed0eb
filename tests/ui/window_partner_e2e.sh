#!/usr/bin/env bash
# The window as the partner: a supporter reads the ID and password off the window, as a
# person would, and reaches it; "Copy" puts the grouped ID on the clipboard; "⟳ New" and the
# end of a controlled session each show another password. While controlled: the session bar
# names the supporter, chat goes both ways as bubbles, switching input off stops the
# supporter's input at once, and "End the session" ends it on both sides.
source "$(dirname "$0")/window_session_lib.sh"
probe="$(dirname "$1")/x11-probe"
[ -x "$probe" ] || fail "no x11-probe beside $1"

# Where the home screen's items are in the 720 by 460 window.
id_text=178x36+8+181
password_text=86x32+8+237
copy=(209 199)
new_password=(121 253)
status_dot=(17 445)
session_bar=(420 24)
# The controlled layout's items.
session_title=300x22+24+27
allow_input=(43 192)
end_session=(123 234)
message_box=(550 433)
chat_column=460
# The menus: titles on the menu bar, entries below them.
connection_menu=(45 10)
copy_my_id=(45 30)
disconnect=(45 66)
quit=(45 88)
help_menu=(176 10)
about=(200 48)

# colour_in_column X Y HEIGHT RRGGBB: a pixel of that colour in the window's column X from Y down.
colour_in_column() {
  picture "$work/column.png"
  convert "$work/column.png" -crop "1x$3+$1+$2" +repage txt:- | grep -qi "#$4"
}
pointer_location() { xdotool getmouselocation | cut -d' ' -f1-2; }
pointer_at() { [ "$(pointer_location)" = "$1" ]; }
# keys_down NAMES: exactly these keys (one a line) are down on this display.
keys_down() { [ "$("$probe" keys | sed '$d')" = "$1" ]; }

shown_id() {
  picture "$work/home.png"
  read_agreed "$work/home.png" "$id_text" '0123456789 ' '^[0-9]{3} ?[0-9]{3} ?[0-9]{3}$' | tr -d ' '
}
shown_password() {
  picture "$work/home.png"
  read_agreed "$work/home.png" "$password_text" abcdefghjkmnpqrstuvwxyz23456789 '^[a-z2-9]{6}$'
}

# wait_for_other_password OLD SECONDS: the password shown once it is no longer OLD.
wait_for_other_password() {
  local deadline=$((SECONDS + $2)) seen
  while :; do
    seen=$(shown_password)
    [[ $seen =~ ^[a-z2-9]{6}$ && $seen != "$1" ]] && { echo "$seen"; return 0; }
    [ $SECONDS -lt $deadline ] || fail "the password still reads '$seen'"
    sleep 0.2
  done
}

# wait_for_clipboard TEXT
wait_for_clipboard() {
  local deadline=$((SECONDS + 10))
  until [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "the clipboard holds '$(xclip -o -selection clipboard 2>&1)', not '$1'"
    sleep 0.2
  done
}

start_window
id=$(shown_id)
[[ $id =~ ^[1-9][0-9]{8}$ ]] || fail "the ID reads '$id'"
first=$(shown_password)
[[ $first =~ ^[a-z2-9]{6}$ ]] || fail "the password reads '$first'"

click "${copy[@]}"
grouped="${id:0:3} ${id:3:3} ${id:6:3}"
wait_for_clipboard "$grouped"
# The menu's "Copy my ID" does the same.
printf 'something else' | xclip -selection clipboard
wait_for_clipboard "something else"
click "${connection_menu[@]}"
click "${copy_my_id[@]}"
wait_for_clipboard "$grouped"

click "${new_password[@]}"
password=$(wait_for_other_password "$first" 10)

# A supporter with what the window shows now.
start_peer one connect "$id" "$password" --home "$work/supporter"
wait_for "$work/one.out" '"status":"Controlling"' 20
wait_for_colour "${session_bar[@]}" 0b2a4a 20
[ "$(size_of_window)" = 720x460 ] || fail "being controlled changed the window to $(size_of_window)"

# This PC ends the session from the menu: the home screen again, with a password made for
# the next one.
click "${connection_menu[@]}"
click "${disconnect[@]}"
wait_for "$work/one.out" '"text":"The partner ended the session"' 20
wait_for_colour "${status_dot[@]}" 22a04b 20
wait_for_other_password "$password" 10 >/dev/null
expect_line "$work/TAVRO-log.txt" "Session ended: made a new password"

# A second session, with the password shown now.
password=$(shown_password)
start_peer two connect "$id" "$password" --home "$work/supporter"
wait_for "$work/two.out" '"status":"Controlling"' 20
wait_for_colour "${session_bar[@]}" 0b2a4a 20
supporter_id=$(sed -nE 's/.*"event":"ready".*"id":([0-9]+).*/\1/p' "$work/two.out" | head -1)
picture "$work/controlled.png"
convert "$work/controlled.png" -crop "$session_title" +repage -resize 300% -colorspace Gray -negate -normalize \
  -bordercolor white -border 30 "$work/title.png"
title=$(OMP_THREAD_LIMIT=1 tesseract "$work/title.png" stdout --psm 7 2>/dev/null | tr -d '\n\f')
expected="${supporter_id:0:3} ${supporter_id:3:3} ${supporter_id:6:3} is connected to this computer"
[ "$title" = "$expected" ] || fail "the session bar reads '$title', not '$expected'"

# A message each way, as bubbles: the partner's on the left, this PC's on the right.
say two "chat hello from the supporter"
wait_until 10 "no bubble of the supporter's message" colour_in_column "$chat_column" 85 60 eef2f7
click "${message_box[@]}"
type_text "hi there"
xdotool key Return
wait_for "$work/two.out" '"text":"hi there"' 10
# Sending gives the keyboard back to the box: the next message is typed at once.
type_text "and again"
xdotool key Return
wait_for "$work/two.out" '"text":"and again"' 10
wait_until 10 "no bubble of this PC's message at the right" colour_in_column 700 100 60 1e6fd9

# The supporter's input: a key held down is let go at once when input is switched off, and
# nothing comes through until it is switched on again.
click 200 320  # the card's empty part: no text box has the keyboard
say two "move 0.5 0.5"
wait_until 10 "the supporter's move did not arrive" pointer_at "x:639 y:399"
say two "key 16 1"
wait_until 10 "the supporter's Shift is not down" keys_down "Shift_L"
click "${allow_input[@]}"
clicked_at=$(pointer_location)
wait_until 5 "switching input off left keys down" keys_down ""
say two "move 0.1 0.1"
say two "chat after the refused move"
wait_until 10 "the message after the refused move did not show" colour_in_column "$chat_column" 130 60 eef2f7
[ "$(pointer_location)" = "$clicked_at" ] || fail "a move arrived while input was off: $(pointer_location)"
click "${allow_input[@]}"
say two "move 0.25 0.25"
wait_until 10 "input switched on again did not arrive" pointer_at "x:319 y:199"

# "End the session" ends it on both sides, and the next password is another.
click "${end_session[@]}"
wait_for "$work/two.out" '"text":"The partner ended the session"' 20
wait_for_colour "${status_dot[@]}" 22a04b 20
wait_for_other_password "$password" 10 >/dev/null

# Help opens the About window over the home screen; "Quit" closes the window.
click "${help_menu[@]}"
click "${about[@]}"
wait_for_colour 360 250 ffffff 10
click "${connection_menu[@]}"
click "${quit[@]}"
run_status code timeout 20 tail --pid="$window_pid" -f /dev/null
[ "$code" -eq 0 ] || fail "the window did not close"
wait "$window_pid" || fail "the window ended with $?"
echo "window partner: ok"
