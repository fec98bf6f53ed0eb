#!/usr/bin/env bash
# Every text of every window whole and apart in the window's home size (720 by 460), read off
# pictures by OCR as a person reads them: the home screen, the About window and the guide (the
# screenshot mode's views), the admin screens and internet relay windows, the partner's screen
# with its session bar and empty chat, and the supporter's with the chat open. A text counts as
# read when its letters and digits appear in the reading in order and together, so a text
# cut off or run into another fails (a few letters misread are allowed). First, a --screenshot without a path starts an ordinary
# window, which the rest of the test looks at.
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
# reading FILE WxH+X+Y [light]: that part of the picture, read as lines of text (light text on
# a dark ground made dark on light first).
reading() {
  local view=$work/texts-ocr.png
  ocr_view "$1" "$2" 300 "$view"
  [ "${3:-}" != light ] || convert "$view" -negate "$view"
  OMP_THREAD_LIMIT=1 tesseract "$view" stdout --psm 6 2>/dev/null
}
# expect_texts NAME FILE WxH+X+Y[,light] TEXT...: each text whole in that part of the picture.
expect_texts() {
  local name=$1 file=$2 area=${3%,light} ground= read_as text
  [[ $3 != *,light ]] || ground=light
  shift 3
  read_as=$(letters "$(reading "$file" "$area" $ground)")
  for text in "$@"; do
    read_in "$(letters "$text")" "$read_as" ||
      fail "$name: '$text' is not whole in $area; read: $(reading "$file" "$area" $ground)"
  done
}

# The screenshot mode's views.
view() {
  if [ -n "$1" ]; then export TAVRO_SHOW=$1; else unset TAVRO_SHOW; fi
  timeout "$(scaled 60)" "$tavro" --screenshot "$work/view-$1.png" --drawing software >/dev/null 2>&1 ||
    fail "the view '$1' did not come"
  unset TAVRO_SHOW
}
view ""
expect_texts "home, left" "$work/view-.png" 355x330+0+95 "Allow remote control" \
  "Give this ID and password to the person who will connect to you." "Your ID" "Password" "Quick start guide"
expect_texts "home, right" "$work/view-.png" 360x330+360+95 "Control a remote computer" \
  "Type your partner's ID and password." "Partner ID" "Password"
expect_texts "the menu and status bars" "$work/view-.png" 720x20+0+0 Connection Settings Help
expect_texts "the status bar" "$work/view-.png" 720x28+0+432 "Ready to connect" "Relay off"
view about
expect_texts "About" "$work/view-about.png" 420x300+150+40 "About TAVRO" "TAVRO" "Remote Support · Version 1.1.0" \
  "Fast, secure remote support for your team and your customers." \
  "Connect to any PC with just an ID and a password. No setup and no network changes." \
  "Works across offices, homes and the internet through TAVRO's secure relay." \
  "Every session is encrypted end to end. Only the two connected PCs can see it." \
  "The PC owner stays in control: make a new password at any time, or turn remote control off." \
  "Handle admin prompts remotely once the TAVRO helper is set up."
view guide
expect_texts "the guide" "$work/view-guide.png" 460x460+130+0 "Quick start guide" "Getting started with TAVRO" \
  "1" "Open TAVRO on both PCs" \
  'Copy TAVRO.exe to the PC and open it. There is nothing to install. If Windows shows "Windows protected your PC", choose More info, then Run anyway.' \
  "2" "Share the ID and password" \
  "On the PC that needs support, give the Your ID and Password shown on the main screen to your support person." \
  "3" "Connect" "On the support PC, enter that ID and password under Control a remote computer and click Connect." \
  "4" "Finish the session" \
  "Click Disconnect at any time. TAVRO then changes the password by itself, so the old one can never be used again." \
  "Tips" "When Windows asks about the firewall, click Allow access." \
  "TAVRO runs as administrator: click Yes when Windows asks. Admin (UAC) prompts can then be handled remotely." \
  "While connected, the bar at the top has Chat, Full screen and Disconnect. Click" \
  "to hide it and the small tab to show it again." \
  "If TAVRO does not open, send the file TAVRO-log.txt from the %TEMP% folder to your support team."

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

# The admin screens window over the home screen (Settings menu).
click 115 10
wait_until 10 "the Settings menu did not open" changed_since "$work/status.png" 100x14+95+52
click 160 77
wait_for_colour 360 60 ffffff 10
sleep 1  # the one-second repaint shows the helper's state
picture "$work/admin.png"
expect_texts "admin screens" "$work/admin.png" 480x420+120+40 \
  'When a program asks "Do you want to allow this app to make changes?", Windows shows that prompt on a protected screen. Without help, your partner sees a dark screen and can'"'"'t click it.' \
  'The TAVRO helper is a small Windows service on the PC that is being controlled. It lets partners see and click admin prompts, admin windows and the lock screen. TAVRO runs as administrator, so it installs or updates the helper by itself when it opens.' \
  "Update / restart helper" "Remove helper" \
  "The helper runs a copy of TAVRO from Program Files, starts with Windows, and only serves programs on this PC. It does not open anything to the network." \
  'Partners still need this PC'"'"'s password, and "Let partners use my mouse and keyboard" still applies.'
click 587 49

# The internet relay window (Settings menu).
picture "$work/before-relay.png"
click 115 10
wait_until 10 "the Settings menu did not open" changed_since "$work/before-relay.png" 100x14+95+52
click 140 59
wait_for_colour 360 60 eef2f7 10
picture "$work/relay.png"
expect_texts "internet relay" "$work/relay.png" 500x350+110+30 \
  "Every TAVRO joins this WireGuard relay by itself, so PCs on different networks reach each other by Partner ID." \
  "Partner ID" "Reconnect" "Check the relay server" "Use a WireGuard .conf file instead" "Good to know" \
  "TAVRO holds no secret: this PC's own relay key and token are kept locked to this Windows user, and the password is never sent to the relay." \
  "The hub only opens a short-lived path to one port of a partner after Connect asks for it. Sessions stay end-to-end encrypted and still need the partner's password." \
  "After 3 wrong passwords from one address, this PC ignores that address for 1 minute, then longer." \
  "All relay traffic passes one hub at one internet address: a little extra delay, and if the hub is down only same-network connections work." \
  "Networks that block outgoing UDP to port 51824 can't use the relay (there is no fallback yet)." \
  "Use from outside the relay owner's own network has not been tested yet."
click 597 39

# The partner's screen: a supporter connects with what the window shows.
wait_for_colour 360 250 eef2f7 10
id=$(shown_id)
supporter=
for password in $(password_readings); do
  start_peer "try$password" connect "$id" "$password" --home "$work/supporter"
  wait_until 20 "no answer to the supporter" grep -q '"status":"\(Controlling\|Failed\)"' "$work/try$password.out"
  if grep -q '"status":"Controlling"' "$work/try$password.out"; then supporter=try$password; break; fi
done
[ -n "$supporter" ] || fail "the password as read was refused"
wait_for_colour 420 24 0b2a4a 20
sleep 1
picture "$work/controlled.png"
expect_texts "being controlled" "$work/controlled.png" 400x330+20+75 \
  "Your screen is being shared" "can see this screen." \
  "Everything travels through a WireGuard-style tunnel that only you two can read." \
  "Let them use my mouse and keyboard" "End the session"
expect_texts "the partner's chat" "$work/controlled.png" 270x380+443+58 "Chat" \
  "Messages travel through the same encrypted tunnel." "Send"
expect_texts "the session bar" "$work/controlled.png" 600x30+0+22,light "is connected to this computer" "encrypted"
expect_texts "the session bar's button" "$work/controlled.png" 110x30+610+22,light "Disconnect"
say "$supporter" bye
wait_for_colour 17 445 22a04b 20

# The supporter's screen with the chat open, in the home size.
start_display display_b 1280x800
DISPLAY=$display_b start_peer serve serve --password k7mp2q --home "$work/partner"
connect_window "$(serve_id)" k7mp2q
wait_until 10 "the remote bar did not show" bar_has_buttons 4
click_bar_button 1
xdotool windowsize "$window" 720 460
wait_for_size 720x460 10
box_shows() { picture "$work/now.png"; [ "$(colour_at "$work/now.png" 500 433)" = f7f9fc ]; }
wait_until 10 "the chat's message box did not show" box_shows
picture "$work/controlling.png"
expect_texts "the supporter's chat" "$work/controlling.png" 270x425+443+35 "Chat" \
  "Messages travel through the same encrypted tunnel." "Send"
echo "window texts: ok"
