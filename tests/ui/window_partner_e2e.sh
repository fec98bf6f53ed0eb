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
copy_my_id=(45 36)
disconnect=(45 72)
quit=(45 94)
help_menu=(176 10)
about=(200 54)

# colour_in_column X Y HEIGHT RRGGBB: a pixel of that colour in the window's column X from Y down.
colour_in_column() {
  picture "$work/column.png"
  convert "$work/column.png" -crop "1x$3+$1+$2" +repage txt:- | grep -qi "#$4"
}
pointer_location() { xdotool getmouselocation | cut -d' ' -f1-2; }
pointer_at() { [ "$(pointer_location)" = "$1" ]; }
# keys_down NAMES: exactly these keys (one a line) are down on this display.
keys_down() { [ "$("$probe" keys | sed '$d')" = "$1" ]; }
# wait_for_other_password SECONDS: until the password shows other pixels than when it was last
# read, as a person sees it change.
wait_for_other_password() {
  cp "$work/password.png" "$work/password-before.png"
  wait_until "$1" "the password did not change" changed_since "$work/password-before.png" "$password_text"
}

# connect_supporter NAME: a supporter connects with the ID and the password the window shows,
# typing the other reading when the first is refused as wrong, as a person would; sets
# $supporter to the name of the one that got through (NAME, or NAME_again).
connect_supporter() {
  local readings password attempt=$1 tried
  readings=$(password_readings)
  [ -n "$readings" ] || fail "the password does not read clearly"
  for password in $readings; do
    start_peer "$attempt" connect "$id" "$password" --home "$work/supporter"
    wait_until 20 "$attempt neither connected nor failed" grep -q '"status":"\(Controlling\|Failed\)"' "$work/$attempt.out"
    if grep -q '"status":"Controlling"' "$work/$attempt.out"; then
      supporter=$attempt
      return 0
    fi
    tried=$attempt
    attempt=${1}_again
  done
  fail "the password as read ($(echo $readings)) was refused: $(grep '"status":"Failed"' "$work/$tried.out" | tail -1)"
}

# wait_for_clipboard TEXT
wait_for_clipboard() {
  local deadline=$((SECONDS + $(scaled 10)))
  until [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "the clipboard holds '$(xclip -o -selection clipboard 2>&1)', not '$1'"
    sleep 0.2
  done
}

start_window
id=$(shown_id)
[[ $id =~ ^[1-9][0-9]{8}$ ]] || fail "the ID reads '$id'"
[ -n "$(password_readings)" ] || fail "the password does not read clearly"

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
wait_for_other_password 10

# A supporter with what the window shows now.
connect_supporter one
wait_for_colour "${session_bar[@]}" 0b2a4a 20
[ "$(size_of_window)" = 720x460 ] || fail "being controlled changed the window to $(size_of_window)"

# This PC ends the session from the menu: the home screen again, with a password made for
# the next one.
click "${connection_menu[@]}"
click "${disconnect[@]}"
wait_for "$work/$supporter.out" '"text":"The partner ended the session"' 20
wait_for_colour "${status_dot[@]}" 22a04b 20
wait_for_other_password 10
expect_line "$work/TAVRO-log.txt" "Session ended: made a new password"

# A second session, with the password shown now.
connect_supporter two
wait_for_colour "${session_bar[@]}" 0b2a4a 20
supporter_id=$(sed -nE 's/.*"event":"ready".*"id":([0-9]+).*/\1/p' "$work/$supporter.out" | head -1)
picture "$work/controlled.png"
convert "$work/controlled.png" -crop "$session_title" +repage -resize 300% -colorspace Gray -negate -normalize \
  -bordercolor white -border 30 "$work/title.png"
title=$(OMP_THREAD_LIMIT=1 tesseract "$work/title.png" stdout --psm 7 2>/dev/null | tr -d '\n\f')
expected="${supporter_id:0:3} ${supporter_id:3:3} ${supporter_id:6:3} is connected to this computer"
[ "$title" = "$expected" ] || fail "the session bar reads '$title', not '$expected'"

# A message each way, as bubbles: the partner's on the left, this PC's on the right.
say "$supporter" "chat hello from the supporter"
wait_until 10 "no bubble of the supporter's message" colour_in_column "$chat_column" 85 60 eef2f7
click "${message_box[@]}"
type_text "hi there"
xdotool key Return
wait_for "$work/$supporter.out" '"text":"hi there"' 10
# Sending gives the keyboard back to the box: the next message is typed at once.
type_text "and again"
xdotool key Return
wait_for "$work/$supporter.out" '"text":"and again"' 10
wait_until 10 "no bubble of this PC's message at the right" colour_in_column 700 100 60 1e6fd9

# The supporter's input: a key held down is let go at once when input is switched off, and
# nothing comes through until it is switched on again.
click 200 320  # the card's empty part: no text box has the keyboard
say "$supporter" "move 0.5 0.5"
wait_until 10 "the supporter's move did not arrive" pointer_at "x:639 y:399"
say "$supporter" "key 16 1"
wait_until 10 "the supporter's Shift is not down" keys_down "Shift_L"
click "${allow_input[@]}"
clicked_at=$(pointer_location)
wait_until 5 "switching input off left keys down" keys_down ""
say "$supporter" "move 0.1 0.1"
say "$supporter" "chat after the refused move"
wait_until 10 "the message after the refused move did not show" colour_in_column "$chat_column" 130 60 eef2f7
[ "$(pointer_location)" = "$clicked_at" ] || fail "a move arrived while input was off: $(pointer_location)"
click "${allow_input[@]}"
say "$supporter" "move 0.25 0.25"
wait_until 10 "input switched on again did not arrive" pointer_at "x:319 y:199"

# "End the session" ends it on both sides, and the next password is another.
click "${end_session[@]}"
wait_for "$work/$supporter.out" '"text":"The partner ended the session"' 20
wait_for_colour "${status_dot[@]}" 22a04b 20
wait_for_other_password 10

# Help opens the About window over the home screen; "Quit" closes the window.
# The menu is drawn only in a frame after the click: About is clicked once it shows.
picture "$work/before-menu.png"
click "${help_menu[@]}"
wait_until 10 "the Help menu did not open" changed_since "$work/before-menu.png" "80x16+$((about[0] - 30))+$((about[1] - 8))"
click "${about[@]}"
wait_for_colour 360 250 ffffff 10
click "${connection_menu[@]}"
click "${quit[@]}"
run_status code timeout "$(scaled 20)" tail --pid="$window_pid" -f /dev/null
[ "$code" -eq 0 ] || fail "the window did not close"
wait "$window_pid" || fail "the window ended with $?"
echo "window partner: ok"
