#!/usr/bin/env bash
# Every text of every window whole and apart in the window's home size (720 by 460) and in its
# least size (620 by 420), read off pictures by OCR as a person reads them: the home screen with
# its menus, the About window and the guide, the admin screens and internet relay windows, the
# partner's screen with its session bar and empty chat, and the supporter's with its remote bar
# and the chat open. A text counts as read when its letters and digits appear in the reading in
# order and together, so a text cut off or run into another fails (a few letters misread are
# allowed). The home size is first read off the screenshot mode's views; then a --screenshot
# without a path starts an ordinary window, which the rest of the test looks at, resized as a
# person drags its edge.
source "$(dirname "$0")/window_session_lib.sh"

# letters TEXT...: the texts' letters and digits, lower-case, the ones OCR mistakes for each
# other (l, 1, |; 0 and o; rn and m) made one.
letters() { printf '%s' "$*" | tr 'A-Z' 'a-z' | tr 'l1|I0' 'iiiio' | tr -cd 'a-z0-9' | sed 's/rn/m/g'; }
# read_in EXPECTED READ: EXPECTED (letters) appears in READ (letters) with at most one letter in
# twenty read wrong, left out or added (small text reads "(he" for "the"), as the least edits
# that turn it into some part of READ.
read_in() {
  awk -v p="$1" -v t="$2" 'BEGIN {
    m = length(p); n = length(t)
    for (i = 0; i <= m; i++) d[i] = i
    best = m
    for (j = 1; j <= n; j++) {
      diag = d[0]; d[0] = 0; c = substr(t, j, 1)
      for (i = 1; i <= m; i++) {
        up = d[i]
        cost = diag + (substr(p, i, 1) == c ? 0 : 1)
        if (d[i] + 1 < cost) cost = d[i] + 1
        if (d[i - 1] + 1 < cost) cost = d[i - 1] + 1
        d[i] = cost; diag = up
      }
      if (d[m] < best) best = d[m]
    }
    exit !(best * 20 <= m)
  }'
}
# reading FILE WxH+X+Y [light|button]: that part of the picture, read as lines of text (light
# text on a dark ground made dark on light first; on a button's coloured ground, in black and
# white as well).
reading() {
  local view=$work/texts-ocr.png picture=$1 grey=
  if [ -n "${3:-}" ]; then
    picture=$work/negated.png
    convert "$1" -negate "$picture"
  fi
  [ "${3:-}" != button ] || grey=55
  ocr_view "$picture" "$2" 300 "$view" $grey
  OMP_THREAD_LIMIT=1 tesseract "$view" stdout --psm 6 2>/dev/null
}
# expect_texts NAME FILE WxH+X+Y[,light|,button] TEXT...: each text whole in that part of the
# picture.
expect_texts() {
  local name=$1 file=$2 area=${3%,*} ground= read_as text
  [[ $3 != *,* ]] || ground=${3##*,}
  shift 3
  read_as=$(letters "$(reading "$file" "$area" $ground)")
  for text in "$@"; do
    read_in "$(letters "$text")" "$read_as" ||
      fail "$name: '$text' is not whole in $area; read: $(reading "$file" "$area" $ground)"
  done
}

# The texts of each view, whatever the window's size.
home_left=("Allow remote control" "Give this ID and password to the person who will connect to you." "Your ID" "Password"
  "Quick start guide")
home_right=("Control a remote computer" "Type your partner's ID and password." "Partner ID" "Password")
about_texts=("TAVRO" "Remote Support · Version 1.1.0"
  "Fast, secure remote support for your team and your customers."
  "Connect to any PC with just an ID and a password. No setup and no network changes."
  "Works across offices, homes and the internet through TAVRO's secure relay."
  "Every session is encrypted end to end. Only the two connected PCs can see it."
  "The PC owner stays in control: make a new password at any time, or turn remote control off."
  "Handle admin prompts remotely once the TAVRO helper is set up.")
guide_texts=("Getting started with TAVRO"
  "1" "Open TAVRO on both PCs"
  'Copy TAVRO.exe to the PC and open it. There is nothing to install. If Windows shows "Windows protected your PC", choose More info, then Run anyway.'
  "2" "Share the ID and password"
  "On the PC that needs support, give the Your ID and Password shown on the main screen to your support person."
  "3" "Connect" "On the support PC, enter that ID and password under Control a remote computer and click Connect."
  "4" "Finish the session"
  "Click Disconnect at any time. TAVRO then changes the password by itself, so the old one can never be used again."
  "Tips" "When Windows asks about the firewall, click Allow access."
  "TAVRO runs as administrator: click Yes when Windows asks. Admin (UAC) prompts can then be handled remotely."
  "While connected, the bar at the top has Chat, Full screen and Disconnect. Click"
  "to hide it and the small tab to show it again."
  "If TAVRO does not open, send the file TAVRO-log.txt from the %TEMP% folder to your support team.")
admin_texts=('When a program asks "Do you want to allow this app to make changes?", Windows shows that prompt on a protected screen. Without help, your partner sees a dark screen and can'"'"'t click it.'
  'The TAVRO helper is a small Windows service on the PC that is being controlled. It lets partners see and click admin prompts, admin windows and the lock screen. TAVRO runs as administrator, so it installs or updates the helper by itself when it opens.'
  "Update / restart helper" "Remove helper"
  "The helper runs a copy of TAVRO from Program Files, starts with Windows, and only serves programs on this PC. It does not open anything to the network."
  'Partners still need this PC'"'"'s password, and "Let partners use my mouse and keyboard" still applies.')
relay_texts=("Every TAVRO joins this WireGuard relay by itself, so PCs on different networks reach each other by Partner ID."
  "Partner ID" "Reconnect" "Check the relay server" "Use a WireGuard .conf file instead" "Good to know"
  "TAVRO holds no secret: this PC's own relay key and token are kept locked to this Windows user, and the password is never sent to the relay."
  "The hub only opens a short-lived path to one port of a partner after Connect asks for it. Sessions stay end-to-end encrypted and still need the partner's password."
  "After 3 wrong passwords from one address, this PC ignores that address for 1 minute, then longer."
  "All relay traffic passes one hub at one internet address: a little extra delay, and if the hub is down only same-network connections work."
  "Networks that block outgoing UDP to port 51824 can't use the relay (there is no fallback yet)."
  "Use from outside the relay owner's own network has not been tested yet.")
being_controlled_texts=("Your screen is being shared" "can see this screen."
  "Everything travels through a WireGuard-style tunnel that only you two can read."
  "Let them use my mouse and keyboard" "End the session")
chat_texts=("Chat" "Messages travel through the same encrypted tunnel." "Send")

# The screenshot mode's views, in the home size.
view() {
  if [ -n "$1" ]; then export TAVRO_SHOW=$1; else unset TAVRO_SHOW; fi
  timeout "$(scaled 60)" "$tavro" --screenshot "$work/view-$1.png" --drawing software >/dev/null 2>&1 ||
    fail "the view '$1' did not come"
  unset TAVRO_SHOW
}
# expect_home NAME FILE RELAY: the home screen's columns, menu bar and status bar (with that relay
# indicator) in a window W by H.
expect_home() {
  expect_texts "$1, left" "$2" $((W / 2 - 5))x$((H - 130))+0+95 "${home_left[@]}"
  expect_texts "$1, right" "$2" $((W / 2))x$((H - 130))+$((W / 2))+95 "${home_right[@]}"
  expect_texts "$1, the menu bar" "$2" ${W}x20+0+0 Connection Settings Help
  expect_texts "$1, the status bar" "$2" ${W}x28+0+$((H - 28)) "Ready to connect" "$3"
}
# first_row COLOUR =|!= [FROM]: of a column of pixels (ImageMagick's txt: on the input), the
# first row from FROM (0) down whose colour is (=) or is not (!=) the colour; read whole, as the
# picture's writer must not be cut off.
first_row() {
  awk -v colour="$1" -v is="$2" -v from="${3:-0}" 'NR > 1 && row == "" {
    split($1, at, ","); sub(":", "", at[2])
    if (at[2] >= from && ((tolower(substr($3, 1, 7)) == colour) == (is == "="))) row = at[2]
  } END { print row }'
}
# title_bar_top [FILE]: the top of the title bar of the window open over the middle of TAVRO's
# in a window W by H (in the picture, else in the window now), if any.
title_bar_top() {
  local file=${1:-$work/now.png}
  [ $# -gt 0 ] || picture "$file"
  convert "$file" -crop "1x$H+$((W / 2))+0" +repage txt:- | first_row "#d1d1d1" =
}
# expect_window NAME FILE WIDTH TITLE TEXT...: the window of that width open over the middle:
# its title whole in its title bar, each text whole below.
expect_window() {
  local name=$1 file=$2 width=$3 title=$4 top left seen
  shift 4
  top=$(title_bar_top "$file")
  [ -n "$top" ] || fail "$name: no window in the picture"
  left=$((W / 2 - width / 2))
  # The title bar's grey ground reads in black and white only.
  ocr_view "$file" $((width - 30))x20+$left+$top 300 "$work/title-ocr.png" 55
  seen=$(OMP_THREAD_LIMIT=1 tesseract "$work/title-ocr.png" stdout --psm 7 2>/dev/null)
  read_in "$(letters "$title")" "$(letters "$seen")" || fail "$name: the title '$title' is not whole; read: $seen"
  expect_texts "$name" "$file" ${width}x$((H - top - 20))+$left+$((top + 20)) "$@"
}
W=720 H=460
view ""
expect_home "home" "$work/view-.png" "Relay off"
view about
expect_window "About" "$work/view-about.png" 420 "About TAVRO" "${about_texts[@]}"
view guide
expect_window "the guide" "$work/view-guide.png" 460 "Quick start guide" "${guide_texts[@]}"

# A --screenshot without a path: an ordinary window (its relay client runs, as the status bar
# shows), which stays open until it is closed.
mkdir -p "$work/window"
log=$work/TAVRO-log.txt
rm -f "$log"
HOME=$work/window "$tavro" --screenshot >"$work/window.out" 2>&1 &
pids+=($!)
window_found() {
  grep -q "window is showing" "$log" 2>/dev/null || return 1
  window=$(xdotool search --onlyvisible --name '^TAVRO$' 2>/dev/null | tail -1)
  [ -n "$window" ]
}
wait_until 90 "the window did not show" window_found
status_relay=150x20+560+436
ordinary() {
  local seen
  picture "$work/status.png"
  seen=$(letters "$(reading "$work/status.png" "$status_relay")")
  [[ $seen == *"$(letters "Joining the relay")"* || $seen == *"$(letters "Relay retrying")"* ]]
}
wait_until 30 "the window shows no relay client at work" ordinary

# resize_to W H: the window dragged to that size, which it takes; W and H follow it.
resize_to() {
  xdotool windowsize "$window" "$1" "$2"
  wait_for_size "$1x$2" 10
  W=$1 H=$2
}
# home_shows: the home screen drawn in the window's size now (its status bar at the bottom).
home_shows() { picture "$work/now.png"; [ "$(colour_at "$work/now.png" $((W / 2)) $((H - 10)))" = ffffff ]; }
window_open() { [ -n "$(title_bar_top)" ]; }
window_closed() { [ -z "$(title_bar_top)" ]; }
# settled FILE: a picture of the window once two in a row are alike.
settled() {
  local deadline=$((SECONDS + $(scaled 10)))
  picture "$1"
  while :; do
    sleep 0.2
    picture "$work/again.png"
    [ "$(compare -metric AE "$1" "$work/again.png" null: 2>&1)" = 0 ] && return 0
    [ $SECONDS -lt $deadline ] || fail "the window did not come to rest"
    mv "$work/again.png" "$1"
  done
}
# open_window MENU_X ITEM_Y FILE: the window that the menu's item opens, its picture in FILE.
open_window() {
  picture "$work/before-menu.png"
  click "$1" 10
  wait_until 10 "the menu at $1 did not open" changed_since "$work/before-menu.png" 100x14+$(($1 - 20))+52
  click $(($1 + 35)) "$2"
  wait_until 10 "no window opened from the menu at $1" window_open
  settled "$3"
}
# close_window WIDTH: the close button of the window of that width open over the middle.
close_window() {
  click $((W / 2 + $1 / 2 - 13)) $(($(title_bar_top) + 8))
  wait_until 10 "the window $1 wide did not close" window_closed
}
unchanged_since() { ! changed_since "$@"; }
# expect_menu NAME X WIDTH ITEM...: the menu that opens at X, each item whole.
expect_menu() {
  local name=$1 x=$2 width=$3
  shift 3
  picture "$work/before-menu.png"
  click "$x" 10
  wait_until 10 "the $name menu did not open" changed_since "$work/before-menu.png" 100x14+$((x - 20))+52
  settled "$work/menu.png"
  expect_texts "the $name menu" "$work/menu.png" "${width}x$((20 * $# + 10))+$((x - 20))+20" "$@"
  click "$x" 10
  wait_until 10 "the $name menu did not close" unchanged_since "$work/before-menu.png" ${W}x200+0+20
}
# expect_windows: the admin screens and internet relay windows over the home screen (Settings
# menu), both as wide as they are, whole in a window W by H.
expect_windows() {
  open_window 115 77 "$work/admin.png"
  expect_window "admin screens at ${W}x$H" "$work/admin.png" 480 "Admin screens (UAC)" "${admin_texts[@]}"
  close_window 480
  open_window 115 59 "$work/relay.png"
  expect_window "internet relay at ${W}x$H" "$work/relay.png" 500 "Internet relay" "${relay_texts[@]}"
  close_window 500
}
expect_windows

# The least size: the home screen with its menus, About, the guide, admin screens and relay.
resize_to 620 420
wait_until 10 "the home screen was not drawn in ${W}x$H" home_shows
settled "$work/home-least.png"
expect_home "home at ${W}x$H" "$work/home-least.png" "Relay retrying"
expect_menu Connection 30 200 "Copy my ID" "Make a new password" "Disconnect" "Quit"
expect_menu Settings 115 300 "Let partners use my mouse and keyboard" "Internet relay…" "Admin screens (UAC)…"
expect_menu Help 175 160 "Quick start guide" "About TAVRO"
open_window 175 53 "$work/about.png"
expect_window "About at ${W}x$H" "$work/about.png" 420 "About TAVRO" "${about_texts[@]}"
close_window 420
open_window 175 35 "$work/guide.png"
expect_window "the guide at ${W}x$H" "$work/guide.png" 460 "Quick start guide" "${guide_texts[@]}"
close_window 460
expect_windows

# The partner's screen, in the least size and in the home size: a supporter connects with what
# the window shows.
wait_for_colour $((W / 2)) 250 eef2f7 10
id=$(shown_id)
supporter=
for password in $(password_readings); do
  start_peer "try$password" connect "$id" "$password" --home "$work/supporter"
  wait_until 20 "no answer to the supporter" grep -q '"status":"\(Controlling\|Failed\)"' "$work/try$password.out"
  if grep -q '"status":"Controlling"' "$work/try$password.out"; then supporter=try$password; break; fi
done
[ -n "$supporter" ] || fail "the password as read was refused"
# Once a picture has gone to the supporter, the session bar's traffic line is as long as it
# gets early in a session.
wait_for "$work/$supporter.out" '"event":"frame"' 20
# box_shows: the chat's message box drawn at the bottom right of the window's size now.
box_shows() { picture "$work/now.png"; [ "$(colour_at "$work/now.png" $((W - 150)) $((H - 25)))" = f7f9fc ]; }
# bar_height: how far down from the menu bar the session bar reaches.
bar_height() {
  convert "$1" -crop "1x100+3+21" +repage txt:- | first_row "#0b2a4a" !=
}
expect_partner_screen() {
  local file=$work/controlled-$W.png bar
  wait_until 20 "the partner's screen was not drawn in ${W}x$H" box_shows
  # Drawn after a picture went to the supporter, when the session bar's time and traffic move.
  cp "$work/now.png" "$work/drawn.png"
  wait_until 10 "the session bar stands still" changed_since "$work/drawn.png" $((W - 120))x30+0+21
  settled "$file"
  bar=$(bar_height "$file")
  expect_texts "being controlled at ${W}x$H" "$file" $((W - 300))x$((H - 40 - bar))+20+$((30 + bar)) \
    "${being_controlled_texts[@]}"
  expect_texts "the partner's chat at ${W}x$H" "$file" 270x$((H - 25 - bar))+$((W - 277))+$((25 + bar)) \
    "${chat_texts[@]}"
  expect_texts "the session bar at ${W}x$H" "$file" $((W - 110))x$bar+0+21,light \
    "is connected to this computer" "encrypted"
  expect_texts "the session bar's button at ${W}x$H" "$file" 110x$bar+$((W - 110))+21,button "Disconnect"
}
expect_partner_screen
resize_to 720 460
expect_partner_screen
say "$supporter" bye
wait_for_colour 17 445 22a04b 20

# The supporter's screen with the remote bar and the chat open, in the home size and in the
# least size (from its session size, as a person shrinks it).
start_display display_b 1280x800
DISPLAY=$display_b start_peer serve serve --password k7mp2q --home "$work/partner"
partner=$(serve_id)
connect_window "$partner" k7mp2q
wait_until 10 "the remote bar did not show" bar_has_buttons 4
click_bar_button 1
# bar_ground FILE: where the remote bar's ground begins along its top, and how far down its
# margin it reaches, as "LEFT HEIGHT".
bar_ground() {
  local left
  left=$(convert "$1" -crop "${W}x1+0+3" +repage txt:- |
    awk 'NR > 1 && left == "" && tolower(substr($3, 1, 7)) == "#0b2a4a" { split($1, at, ","); left = at[1] }
         END { print left }')
  echo "$left $(convert "$1" -crop "1x100+$((left + 10))+0" +repage txt:- | first_row "#0b2a4a" != 2)"
}
expect_supporter_screen() {
  local file=$work/controlling-$W.png left height first last colour button=0
  local buttons=("Chat" "Full screen" "Disconnect")
  wait_until 10 "the supporter's chat was not drawn in ${W}x$H" box_shows
  settled "$file"
  expect_texts "the supporter's chat at ${W}x$H" "$file" 270x$((H - 35))+$((W - 277))+35 "${chat_texts[@]}"
  read -r left height < <(bar_ground "$file")
  read -r first last colour < <(bar_buttons "$file")
  expect_texts "the remote bar at ${W}x$H" "$file" $((first - left))x$height+$left+0,light \
    "$(echo "$partner" | sed -E 's/(...)(...)(...)/\1 \2 \3/')"
  while read -r first last colour && [ $button -lt ${#buttons[@]} ]; do
    expect_texts "the remote bar's button at ${W}x$H" "$file" $((last - first + 1))x$height+$first+0,button \
      "${buttons[button]}"
    button=$((button + 1))
  done < <(bar_buttons "$file")
  [ $button -eq ${#buttons[@]} ] || fail "the remote bar at ${W}x$H shows $button of its buttons"
}
resize_to 720 460
expect_supporter_screen
resize_to 620 420
expect_supporter_screen
echo "window texts: ok"
