#!/usr/bin/env bash
# Chat beyond Latin-1, read off the window as a person reads it: the partner's messages in
# Polish, Greek, Russian and Chinese and with the euro sign show in its bubbles; what this PC
# types (on a keyboard that has those letters) and pastes shows in the message box as it is
# typed, reaches the partner whole, and shows in this PC's own bubbles. Each text is read by
# OCR in its own language.
source "$(dirname "$0")/window_session_lib.sh"

# The partner shows a small empty screen, so the remote view stays still.
start_display display_b 320x200
DISPLAY=$display_b start_peer serve serve --password k7mp2q --home "$work/partner"
id=$(serve_id)
start_window
connect_window "$id" k7mp2q
export LC_ALL=C.UTF-8
window_width=1200
panel_left=$((window_width - 280))
message_box=(1030 753)
message_text=196x20+934+743
list_ground=(1060 600)

# The remote bar's chat button: the first run of a button's fill along a row inside the bar.
chat_button_x() {
  picture "$work/bar.png"
  convert "$work/bar.png" -crop "${window_width}x1+0+8" +repage txt:- |
    awk 'NR > 1 { split($1, at, ","); c = tolower($3)
                  if (c != colour) { if (n >= 8 && colour ~ /243b5a/ && !found) { print int((start + last) / 2); found = 1 }
                                     colour = c; start = at[1]; n = 0 }
                  last = at[1]; n++ }'
}

# bubbles FILL: in the last picture, the chat panel's bubbles of that fill, top to bottom, a box
# "WxH+X+Y" a line.
bubbles() {
  convert "$work/chat.png" -crop "280x700+$panel_left+30" +repage -fill black +opaque "#$1" -fill white -opaque "#$1" \
    -define connected-components:verbose=true -define connected-components:area-threshold=300 \
    -connected-components 4 null: |
    awk -v left="$panel_left" '$NF == "gray(255)" || $NF == "srgb(255,255,255)" {
      split($2, box, /[x+]/); print box[4] + 30, box[1] "x" box[2] "+" box[3] + left "+" box[4] + 30 }' |
    sort -n | cut -d' ' -f2
}

# read_in LANGUAGE WxH+X+Y [NEGATE]: the text in that part of the last picture, as OCR in the
# language reads it (light text on a dark fill made dark on light first), the part's edges left
# out; the micro sign, which looks as the Greek mu, read as mu.
read_in() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$2"
  convert "$work/chat.png" -crop "$((w - 8))x$((h - 6))+$((x + 4))+$((y + 3))" +repage -resize 300% -colorspace Gray \
    ${3:+-negate} -normalize -bordercolor white -border 30 "$work/ocr.png"
  tesseract "$work/ocr.png" stdout --psm 7 -l "$1" 2>/dev/null | tr -d '\n\f' | sed 's/µ/μ/g; s/ *$//'
}

# The places a text shows: "box" (the message box), "partner N" and "own N" (the Nth bubble of
# the partner's, light grey, or of this PC's, blue with white text).
place() {
  case $1 in
    box) echo "$message_text" ;;
    partner) bubbles eef2f7 | sed -n "$2p" ;;
    own) bubbles 1e6fd9 | sed -n "$2p" ;;
  esac
}
reads() {
  local where
  picture "$work/chat.png"
  where=$(place "$1" "${2:-}")
  [ -n "$where" ] && seen=$(read_in "$3" "$where" $([ "$1" != own ] || echo negate)) && [ "$seen" = "$4" ]
}
# expect_reads PLACE NUMBER LANGUAGE TEXT: the place reads TEXT in the language within a few
# seconds (the atlas takes a new text's characters in the frame after it first shows).
expect_reads() {
  local deadline=$((SECONDS + $(scaled 10)))
  seen=
  until reads "$@"; do
    [ $SECONDS -lt $deadline ] || fail "$1 $2 reads '$seen', not '$4'"
    sleep 0.2
  done
}

# keyboard_for TEXT: the keyboard gets a key for each character of the text beyond ASCII, as a
# keyboard of that language has; xdotool would otherwise change the key map for each one as it
# types, and the window may read a key after it changed back.
keyboard_for() {
  local code=200 c rules=()
  while IFS= read -r c; do
    # A letter's key has its small letter and, with Shift, its capital.
    rules+=(-e "keycode $code = $(printf 'U%04X U%04X' "'$c" "'${c^^}")")
    code=$((code + 1))
  done < <(printf '%s' "${1,,}" | grep -o . | grep -P '[^\x00-\x7F]' | sort -u)
  xmodmap "${rules[@]}"
}

# send TEXT [LANGUAGE]: the text just typed or pasted into the message box, read there in the
# language when given (with a click beside the box first, which leaves the text in it without
# the blinking cursor over its last letter, and one on the box again), sent by Enter; the
# partner has it whole, and it shows as this PC's next bubble before the next text is typed, as
# a person waits to see a message go out.
sent=0
own_bubbles_are() {
  picture "$work/chat.png"
  [ "$(bubbles 1e6fd9 | wc -l)" -eq "$1" ]
}
send() {
  if [ -n "${2:-}" ]; then
    click "${list_ground[@]}"
    expect_reads box - "$2" "$1"
    click "${message_box[@]}"
  fi
  xdotool key Return
  wait_for "$work/serve.out" "\"text\":\"$1\"" 10
  sent=$((sent + 1))
  wait_until 10 "message $sent does not show as this PC's bubble" own_bubbles_are "$sent"
}
paste_text() {
  printf '%s' "$1" | xclip -selection clipboard
  xdotool key ctrl+v
}

polish="Zażółć gęślą jaźń €"
greek="Γειά σου κόσμε"
russian="Привет, мир"
chinese="你好，世界"

x=$(chat_button_x)
[ -n "$x" ] || fail "no chat button on the remote bar"
click "$x" 16
wait_for_colour 1120 745 f7f9fc 10  # the message box

# Each way brings characters new to the window: this PC types Polish and pastes Chinese, each
# read in the box as it is typed; the partner writes Greek and Russian.
keyboard_for "$polish$greek"
click "${message_box[@]}"
type_text "$polish"
send "$polish" pol
paste_text "$chinese"
send "$chinese" chi_sim
say serve "chat $greek"
say serve "chat $russian"
expect_reads partner 1 ell "$greek"
expect_reads partner 2 rus "$russian"
# And the other way round.
say serve "chat $polish"
say serve "chat $chinese"
type_text "$greek"
send "$greek"
paste_text "$russian"
send "$russian"
expect_reads partner 3 pol "$polish"
expect_reads partner 4 chi_sim "$chinese"
expect_reads own 1 pol "$polish"
expect_reads own 2 chi_sim "$chinese"
expect_reads own 3 ell "$greek"
expect_reads own 4 rus "$russian"
echo "window chat scripts: ok"
