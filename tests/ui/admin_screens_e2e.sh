#!/usr/bin/env bash
# The admin screens window as a person uses it: opened from the Settings menu, its buttons
# install, update and remove the helper, first from a window of an ordinary user through the
# elevation prompt (a fake pkexec that has the test's root run the command), then from a
# window that runs as root and needs no prompt. The helper lands in moved program and system
# folders inside private namespaces (helper_e2e_lib.sh). ADMIN_PICTURES names a folder that
# keeps the window's picture in each state.
source "$(dirname "$0")/../helper/helper_e2e_lib.sh"
source "$(dirname "$0")/window_display_lib.sh"
pictures=${ADMIN_PICTURES:-$work/pictures}
mkdir -p "$pictures"

# The elevation prompt (helper_e2e_lib.sh): root's own settings move the program and system
# folders to the test's.
start_prompts "ProgramFiles=$ProgramFiles" "TAVRO_SYSTEM_FOLDER=$TAVRO_SYSTEM_FOLDER"

mkdir -m 0755 "$work/window"
chown nobody:nogroup "$work/window"
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env TMPDIR="$work/window" PATH="$work/bin:$PATH")
start_window "${as_nobody[@]}"

# Positions in the window (720 by 460) with the admin window open over the home screen.
settings_menu=(115 10)
admin_entry=(160 77)

first_button=(180 220)
# "Remove helper" follows the first button, whose label is longer before an install.
remove_beside_install=(407 220)
remove_beside_update=(330 220)
close_button=(587 49)
letters="ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,'()/"
state_dot=(132 193)
state_line=300x18+142+185
home_gap=(340 205)
outcome_line=470x18+126+232
first_label=470x46+125+66

open_admin_window() {
  click "${settings_menu[@]}"
  sleep 0.3
  click "${admin_entry[@]}"
}

# expect_state RRGGBB NAME: the state line's dot turns that colour (within the one-second
# repaint; grey stands for two states, which expect_state_text tells apart); the window's
# picture is kept under NAME.
expect_state() {
  wait_for_colour "${state_dot[@]}" "$1" 15
  picture "$pictures/$2.png"
}

# expect_reading AREA PATTERN: that part of the window reads as the extended regular
# expression (the one-second repaint shows changes).
expect_reading() {
  local deadline=$((SECONDS + $(scaled 15))) seen
  while :; do
    picture "$work/now.png"
    seen=$(read_text "$work/now.png" "$1" "$letters")
    [[ $seen =~ ^$2$ ]] && return 0
    [ $SECONDS -lt $deadline ] || fail "the window reads '$seen' at $1, not '$2'"
    sleep 0.3
  done
}
expect_outcome() { expect_reading "$outcome_line" "$1"; }
expect_state_text() { expect_reading "$state_line" "$1"; }
installed_text='The helper is installed\. Admin prompts now show to partners\.'
removed_text='The helper is removed\.'

# expect_installed NAME: running, as the dot shows, from a 0755 root copy of this build.
expect_installed() {
  expect_state 22a04b "$1"
  [ "$(stat -c '%a %u %g' "$installed")" = "755 0 0" ] || fail "copy is $(stat -c '%a %u %g' "$installed")"
  cmp -s "$tavro" "$installed" || fail "the copy is not $tavro"
  wait_until 10 service_running
}

# expect_removed NAME: not installed, as the dot shows; no copy, no service.
expect_removed() {
  expect_state 6b7888 "$1"
  [ ! -e "$installed" ] && [ ! -e "$record" ] || fail "the removal left the copy or the service"
}

open_admin_window
expect_state 6b7888 not-installed
# The first explanation's lines break at blanks only: the quote that closes the prompt's question
# stays with its last word instead of starting a line.
mapfile -t lines < <(read_lines "$pictures/not-installed.png" "$first_label" "$letters?\"")
read_as=$(printf '%s|' "${lines[@]}")
[ "${#lines[@]}" -eq 3 ] || fail "the first explanation reads: $read_as"
for line in "${lines[@]}"; do
  [[ $line != [\",]* ]] || fail "a line of the first explanation starts with '${line:0:2}': $read_as"
done
[[ ${lines[*]} == *'make changes?",'* ]] || fail "the question's quote is not with its word: $read_as"

# Install through the prompt. While it is open the window waits and offers no second action.
touch "$asks/hold"
click "${first_button[@]}"
wait_until 10 a_prompt_open
expect_outcome "Waiting for Windows.*"
picture "$pictures/busy.png"
click "${remove_beside_install[@]}"
click "${first_button[@]}"
scaled_sleep 1
[ "$(compgen -G "$asks/*.ask" | wc -l)" -eq 1 ] || fail "a disabled button asked again"
rm "$asks/hold"
expect_installed running
expect_outcome "$installed_text"
grep -qxF "/usr/bin/env DISPLAY=$DISPLAY HOME=$work/window TMPDIR=$work/window $(readlink -f "$tavro") --install-helper" \
  "$work/elevated-commands" ||
  fail "the prompt ran: $(cat "$work/elevated-commands")"

# Stopped outside the program: the window shows it within a second; an update starts it again.
kill "$(service_pid)"
expect_state e88a10 stopped
click "${first_button[@]}"
expect_installed updated
[ "$(prompts_asked)" -eq 2 ] || fail "$(prompts_asked) prompts for two actions"

# A declined prompt: its text in grey, the buttons offered again.
touch "$asks/decline"
click "${first_button[@]}"
expect_outcome "Windows didn't give admin rights \(the prompt was declined\)\."
picture "$pictures/declined.png"
rm "$asks/decline"
service_running || fail "a declined update stopped the helper"

click "${remove_beside_update[@]}"
expect_removed removed
expect_outcome "$removed_text"
[ "$(prompts_asked)" -eq 3 ] || fail "$(prompts_asked) prompts for three actions"

# A service list that cannot be trusted: the helper cannot be checked, only an update is offered.
chmod 0777 "$TAVRO_SYSTEM_FOLDER"
expect_state_text "Couldn't check the helper"
picture "$pictures/unknown.png"
click "${remove_beside_update[@]}"
scaled_sleep 1
[ "$(prompts_asked)" -eq 3 ] || fail "Remove helper asked for the rights with the helper unchecked"
chmod 0755 "$TAVRO_SYSTEM_FOLDER"

# The close button closes the window; the menu opens it again with the last outcome.
click "${close_button[@]}"
wait_for_colour "${home_gap[@]}" eef2f7 10
open_admin_window
expect_outcome "$removed_text"
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true

# As root the window sets the helper up by itself at its start; the install lock, held here,
# keeps that going while the window is looked at: it waits and offers no action.
exec {held}>"$TAVRO_SYSTEM_FOLDER/install.lock"
flock "$held"
start_window env PATH="$work/bin:$PATH" {held}>&-
open_admin_window
expect_outcome "Waiting for Windows.*"
picture "$pictures/root-set-up-busy.png"
click "${first_button[@]}"
scaled_sleep 1
[ -z "$(live_pids '--install-helper$')" ] || fail "a button started an action during the set-up"
exec {held}>&-
expect_installed root-set-up
expect_outcome "TAVRO was opened as admin, so it set the helper up by itself\."

# And its buttons need no prompt: the program runs itself with the switch.
click "${remove_beside_update[@]}"
expect_removed root-removed
expect_outcome "$removed_text"
click "${first_button[@]}"
expect_installed root-installed
[ "$(prompts_asked)" -eq 3 ] || fail "the window as root asked for the rights"

echo "admin screens: ok"
