#!/usr/bin/env bash
# The window as a supporter, used as a person uses it: typing a partner's ID and password
# reaches the partner by a click on Connect and by Enter; a bad ID or an empty password shows
# its failure in red and sends nothing; Cancel ends a search.
source "$(dirname "$0")/window_session_lib.sh"

# Where the home screen's items are in the 720 by 460 window.
id_box=(535 186)
password_box=(535 240)
connect=(535 288)
cancel=(405 318)
status_dot=(17 445)
status_text=400x22+26+434

# expect_status TEXT: the status line reads TEXT within a few seconds.
expect_status() {
  local deadline=$((SECONDS + $(scaled 10))) text
  while :; do
    picture "$work/status.png"
    text=$(read_text "$work/status.png" "$status_text" "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789' ")
    [[ $text == *"$1"* ]] && return 0
    [ $SECONDS -lt $deadline ] || fail "status line reads '$text', not '$1'"
    sleep 0.2
  done
}

start_peer serve serve --password k7mp2q --home "$work/partner"
id=$(serve_id)
start_window
[ "$(size_of_window)" = 720x460 ] || fail "the window opened at $(size_of_window)"
wait_for_colour "${status_dot[@]}" 22a04b 10

# A bad ID: the failure in red, and no search starts (it would turn the dot orange).
replace_text "${id_box[@]}" "12345678"
replace_text "${password_box[@]}" "k7mp2q"
click "${connect[@]}"
wait_for_colour "${status_dot[@]}" d63b3b 10
expect_status "A partner ID has 9 digits"
# A blank password.
replace_text "${id_box[@]}" "$id"
replace_text "${password_box[@]}" "   "
click "${connect[@]}"
wait_for_colour "${status_dot[@]}" d63b3b 10
expect_status "Type your partner's password"
scaled_sleep 1
wait_for_colour "${status_dot[@]}" d63b3b 1
expect_no_line "$work/serve.out" '"event":"status"'

# Connect by a click: this PC controls the partner in the large window.
replace_text "${password_box[@]}" "k7mp2q"
click "${connect[@]}"
wait_for "$work/serve.out" '"status":"Controlled"' 20
wait_for_size 1200x780 20
say serve bye
wait_for_size 720x460 20
wait_for "$work/serve.out" '"event":"password"' 10
wait_for_colour "${status_dot[@]}" 22a04b 10

# Connect by Enter in the password box, to another partner.
start_peer other serve --password m4xq9z --home "$work/other"
wait_for "$work/other.out" '"event":"ready"' 5
other_id=$(sed -nE 's/.*"event":"ready".*"id":([0-9]+).*/\1/p' "$work/other.out" | head -1)
replace_text "${id_box[@]}" "$other_id"
replace_text "${password_box[@]}" "m4xq9z"
xdotool key Return
wait_for "$work/other.out" '"status":"Controlled"' 20
wait_for_size 1200x780 20
say other bye
wait_for_size 720x460 20

# Cancel while searching for a partner nobody is.
replace_text "${id_box[@]}" "111 111 111"
click "${connect[@]}"
wait_for_colour "${status_dot[@]}" e88a10 10
click "${cancel[@]}"
wait_for_colour "${status_dot[@]}" 22a04b 4
expect_status "Ready to connect"
echo "window supporter: ok"
