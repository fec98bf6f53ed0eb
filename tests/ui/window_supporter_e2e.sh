#!/usr/bin/env bash
# The window as a supporter, used as a person uses it on a 1920 by 1080 desktop with a task bar:
# the buttons and the unticked box of the Settings menu show the theme's border; typing a
# partner's ID and password reaches the partner by a click on Connect and by Enter, and the
# window grown for the session stays within the screen above the task bar; a bad ID or an empty
# password shows its failure in red and sends nothing; Cancel ends a search; a search that finds
# nobody shows its long failure apart from the relay indicator, cut where it must be, whole
# under the pointer.
window_screen=1920x1080
source "$(dirname "$0")/window_session_lib.sh"
# The desktop's usable area ends 40 pixels above the screen's bottom, where a task bar would be.
# No window manager runs: openbox (as most do) moves a window that grows past the screen by
# itself, and the window must stay on the screen also where nothing does that for it.
usable_height=1040
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1920, $usable_height"

# The hover text over the status line of the 620 by 420 window reads the failure whole.
hover_text_shows() {
  local box
  picture "$work/hover.png"
  # The tooltip is the white box above the status bar.
  box=$(convert "$work/hover.png" -crop 620x60+0+330 +repage -fill black +opaque '#FFFFFF' -trim info: 2>/dev/null |
    awk '{ split($4, at, "+"); printf "%s+%d+%d\n", $3, at[2], at[3] + 330 }')
  [ -n "$box" ] || return 1
  [ "$(read_text "$work/hover.png" "$box" "$readable")" = \
    "Partner not found on this network. Internet relay: This PC hasn't joined the internet relay yet." ]
}

# Where the home screen's items are in the 720 by 460 window.
id_box=(535 186)
password_box=(535 240)
connect=(535 288)
cancel=(405 318)
status_dot=(17 445)
status_text=400x22+26+434
copy_button=70x40+175+180
new_button=70x40+85+234
connect_button=370x60+350+258
settings_menu=(115 10)
allow_input_entry=(150 39)
allow_input_box=40x34+86+22
home_ground=(360 380)
readable="ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'.:, "

# expect_framed PICTURE WxH+X+Y FILL WHAT: the item filled with FILL in that part of the picture
# shows a #D5DDE8 edge on each of its four sides (within two pixels of where its fill ends).
expect_framed() {
  local missing
  missing=$(convert "$1" -crop "$2" +repage txt:- | sed -nE 's/^([0-9]+),([0-9]+): .*#([0-9A-Fa-f]{6}).*/\1 \2 \3/p' |
    awk -v fill="$3" '
      { colour = tolower($3); at[$1, $2] = colour
        if (colour == fill) {
          if (!n++) { l = r = $1; t = b = $2 }
          if ($1 < l) l = $1; if ($1 > r) r = $1; if ($2 < t) t = $2; if ($2 > b) b = $2
        } }
      function edge(x, y, dx, dy,   i) {
        for (i = -2; i <= 2; i++) if (at[x + i * dx, y + i * dy] == "d5dde8") return 1
        return 0
      }
      END {
        if (!n) { print "no " fill " there"; exit }
        mx = int((l + r) / 2); my = int((t + b) / 2)
        if (!edge(l, my, 1, 0)) print "no left edge"
        if (!edge(r, my, -1, 0)) print "no right edge"
        if (!edge(mx, t, 0, 1)) print "no top edge"
        if (!edge(mx, b, 0, -1)) print "no bottom edge"
      }')
  [ -z "$missing" ] || fail "$4 in $2: $(echo $missing)"
}

# The window with its frame (where a window manager gives it one), "LEFT TOP RIGHT BOTTOM" on the
# screen.
frame_of_window() {
  local x y w h extents
  x=$(xwininfo -id "$window" | sed -nE 's/.*Absolute upper-left X: *(-?[0-9]+).*/\1/p')
  y=$(xwininfo -id "$window" | sed -nE 's/.*Absolute upper-left Y: *(-?[0-9]+).*/\1/p')
  IFS=x read -r w h <<<"$(size_of_window)"
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS |
    sed -nE 's/.* = ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)$/\1 \2 \3 \4/p')
  read -r fl fr ft fb <<<"${extents:-0 0 0 0}"
  echo "$((x - fl)) $((y - ft)) $((x + w + fr)) $((y + h + fb))"
}
window_within_usable_area() {
  read -r l t r b <<<"$(frame_of_window)"
  [ "$l" -ge 0 ] && [ "$t" -ge 0 ] && [ "$r" -le 1920 ] && [ "$b" -le "$usable_height" ]
}

# status_bar_apart PICTURE: the status line's dark text ends at least 8 points (the item
# spacing) before the relay indicator's orange begins, in the status bar's text row; prints where
# the indicator begins.
status_bar_apart() {
  local height row apart
  height=$(identify -format '%h' "$1")
  row=$((height - 26))
  apart=$(convert "$1" -crop "4000x22+0+$row" +repage txt:- |
    sed -nE 's/^([0-9]+),[0-9]+: \(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3 \4/p' |
    awk '$1 >= 26 { if ($2 - $4 >= 40) { if (orange == "" || $1 < orange) orange = $1 }
                    else if ($4 - $2 >= 8 && ($2 + $3 + $4) / 3 < 190 && $1 > dark) dark = $1 }
         END { print dark + 0, orange + 0 }')
  read -r dark orange <<<"$apart"
  [ "$orange" -gt 0 ] && [ $((orange - dark - 1)) -ge 8 ] ||
    fail "in $1 the status text reaches $dark, the indicator begins at $orange"
  echo "$orange"
}

# expect_status_bar_apart: at the window's size now, the failure text and the indicator apart,
# each readable: the text is the failure's beginning, cut, and the indicator reads whole.
expect_status_bar_apart() {
  local width height indicator text
  IFS=x read -r width height <<<"$(size_of_window)"
  picture "$work/apart.png"
  indicator=$(status_bar_apart "$work/apart.png")
  text=$(read_text "$work/apart.png" "$((indicator - 36))x22+26+$((height - 26))" "$readable")
  [[ $text == "Partner not found on this network. Internet relay: "* ]] ||
    fail "at ${width}x$height the status reads '$text'"
  [[ $text != *"relay yet."* ]] || fail "at ${width}x$height the status is not cut: '$text'"
  text=$(read_text "$work/apart.png" "$((width - indicator - 16))x22+$((indicator + 14))+$((height - 26))" "$readable")
  [ "$text" = "Relay retrying..." ] || fail "at ${width}x$height the relay indicator reads '$text'"
}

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

# The buttons show the theme's edge, and so does the Settings menu's box once it is unticked
# (with the pointer away, where the menu stays open).
xdotool mousemove --window "$window" "${home_ground[@]}"
picture "$work/home.png"
expect_framed "$work/home.png" "$copy_button" b4d5fd '"Copy"'
expect_framed "$work/home.png" "$new_button" b4d5fd '"⟳ New"'
expect_framed "$work/home.png" "$connect_button" 1e6fd9 Connect
click "${settings_menu[@]}"
sleep 0.3
click "${allow_input_entry[@]}"
xdotool mousemove --window "$window" "${home_ground[@]}"
wait_for_colour 106 38 f7f9fc 10
picture "$work/unticked.png"
expect_framed "$work/unticked.png" "$allow_input_box" f7f9fc "the unticked box"
box_middle=$(convert "$work/unticked.png" -crop 8x8+102+34 +repage -unique-colors -format '%w %[hex:p{0,0}]' info:)
[ "$box_middle" = "1 F7F9FC" ] || fail "the box is not unticked: its middle is $box_middle"
click "${allow_input_entry[@]}"
click "${home_ground[@]}"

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

# Connect by a click: this PC controls the partner in the large window, which stays within the
# usable area (it opened in the middle of the screen and grows from there).
replace_text "${password_box[@]}" "k7mp2q"
click "${connect[@]}"
wait_for "$work/serve.out" '"status":"Controlled"' 20
wait_for_size 1200x780 20
deadline=$((SECONDS + $(scaled 10)))
until window_within_usable_area; do
  [ $SECONDS -lt $deadline ] || fail "the grown window lies at $(frame_of_window), beyond the usable 1920x$usable_height"
  sleep 0.1
done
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

# A search for a partner nobody is fails with a long text: at the home size and at the minimum
# size it stops before the relay indicator, and the pointer on it shows it whole.
click "${connect[@]}"
wait_for_colour "${status_dot[@]}" d63b3b 20
expect_status_bar_apart
xdotool windowsize "$window" 620 420
wait_for_size 620x420 10
expect_status_bar_apart
xdotool mousemove --window "$window" 200 405
wait_until 10 "no hover text over the status line" hover_text_shows
echo "window supporter: ok"
