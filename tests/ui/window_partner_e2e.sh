#!/usr/bin/env bash
# The window as the partner: a supporter reads the ID and password off the window, as a
# person would, and reaches it; "Copy" puts the grouped ID on the clipboard; "⟳ New" and the
# end of a controlled session each show another password.
source "$(dirname "$0")/window_session_lib.sh"

# Where the home screen's items are in the 720 by 460 window.
id_text=178x36+8+181
password_text=86x32+8+237
copy=(209 199)
new_password=(121 253)
status_dot=(17 445)
session_bar=(420 24)
# The menus: titles on the menu bar, entries below them.
connection_menu=(45 10)
copy_my_id=(45 30)
disconnect=(45 66)
quit=(45 88)
help_menu=(176 10)
about=(200 48)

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
