# A private display inside the script's network namespace, the window on it, and a person's
# ways with it: clicks, typing, pictures of the window and reading them back. Sourced after
# tests/net/peer_e2e_lib.sh (or a library built on it), with $tavro set.
# The display listens only on the namespace's own abstract socket; window_screen, when set
# before, gives its size (1280x800).
start_xvfb "$work/window-display" "${window_screen:-1280x800}x24" -nolisten unix || fail "Xvfb did not start"
xservers+=("$xvfb_pid")
export DISPLAY=$xvfb_display
# A test's keys are pressed and released by xdotool; on a loaded machine the release can come
# late enough for the server's key repeat to type a character twice.
xset -r

# start_window [RUN_AS...]: the window process on software drawing, its identity under
# $work/window (or $window_home when set), started through RUN_AS when given (another user,
# say); sets $window (the X window) and $window_pid once it has shown.
start_window() {
  local home=${window_home:-$work/window}
  mkdir -p "$home"
  rm -f "$home/ready"
  "$@" env HOME="$home" FERNLOOK_READY_FILE="$home/ready" "$tavro" --drawing software >"$home.out" 2>&1 &
  window_pid=$!
  pids+=($window_pid)
  # Generous: on a loaded machine (sanitizers, suites beside) the first frames can take long.
  local deadline=$((SECONDS + $(scaled 90)))
  until [ -s "$home/ready" ]; do
    [ $SECONDS -lt $deadline ] || fail "the window did not show: $(cat "$home.out")"
    sleep 0.1
  done
  window=$(xdotool search --onlyvisible --name '^TAVRO$' | tail -1)
  [ -n "$window" ] || fail "no TAVRO window"
}

# click X Y: a left click at window coordinates.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# type_text TEXT: typed as keys, as a person does.
type_text() { xdotool type --delay 20 -- "$1"; }

# replace_text X Y TEXT: clicks the text box there, selects what it holds and types TEXT.
replace_text() {
  click "$1" "$2"
  sleep 0.2
  xdotool key ctrl+a BackSpace
  [ -z "$3" ] || type_text "$3"
}

# size_of_window: "WIDTHxHEIGHT".
size_of_window() { xdotool getwindowgeometry "$window" | sed -nE 's/.*Geometry: ([0-9]+x[0-9]+).*/\1/p'; }

# wait_for_size WxH SECONDS
wait_for_size() {
  local deadline=$((SECONDS + $(scaled "$2")))
  until [ "$(size_of_window)" = "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "the window is $(size_of_window), not $1"
    sleep 0.1
  done
}

# picture FILE: the window as it shows now.
picture() { import -window "$window" "$1"; }

# colour_at FILE X Y: the pixel's colour as RRGGBB.
colour_at() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | tr A-F a-f; }

# wait_for_colour X Y RRGGBB SECONDS: until that pixel of the window has the colour.
wait_for_colour() {
  local deadline=$((SECONDS + $(scaled "$4"))) seen
  while :; do
    picture "$work/now.png"
    seen=$(colour_at "$work/now.png" "$1" "$2")
    [ "$seen" = "$3" ] && return 0
    [ $SECONDS -lt $deadline ] || fail "pixel $1,$2 is #$seen, not #$3"
    sleep 0.2
  done
}

# changed_since FILE WxH+X+Y: that part of the window differs from the same part of FILE.
changed_since() {
  picture "$work/now.png"
  [ "$(compare -metric AE -crop "$2" "$1" "$work/now.png" null: 2>&1)" != 0 ]
}

# ocr_view FILE WxH+X+Y SCALE OUT [GREY]: that part of the picture enlarged by SCALE percent, in
# grey (black and white at GREY percent when given), with a white margin, into OUT.
ocr_view() {
  convert "$1" -crop "$2" +repage -resize "$3%" -colorspace Gray -normalize ${5:+-threshold "$5%"} \
    -bordercolor white -border 30 "$4"
}

# ocr PICTURE CHARACTERS: its one line of text, read restricted to the characters; PICTURE may
# also be a list of pictures, a line each, whose texts come apart by form feeds.
ocr() {
  # One thread: its OpenMP workers spin, which starves everything else on a loaded machine.
  OMP_THREAD_LIMIT=1 tesseract "$1" stdout --psm 7 -c tessedit_char_whitelist="$2" 2>/dev/null
}

# read_text FILE WxH+X+Y CHARACTERS [SCALE]: the one line of text in that part of the picture,
# read by OCR restricted to the characters, the part enlarged by SCALE percent (300).
read_text() {
  ocr_view "$1" "$2" "${4:-300}" "$work/ocr.png"
  ocr "$work/ocr.png" "$3" | tr -d '\n\f'
}

# read_lines FILE WxH+X+Y CHARACTERS: the lines of text in that part of the picture, a line
# each, read by OCR restricted to the characters, the part enlarged three times.
read_lines() {
  ocr_view "$1" "$2" 300 "$work/ocr.png"
  OMP_THREAD_LIMIT=1 tesseract "$work/ocr.png" stdout --psm 6 -c tessedit_char_whitelist="$3" 2>/dev/null |
    sed '/^[[:space:]]*$/d'
}

# read_candidates FILE WxH+X+Y CHARACTERS PATTERN: the readings of the form PATTERN that at
# least three of ten views of that part give (five enlargements, each made black and white at
# two greys), a line each, the most given first, two at most; as a person looks closely at a
# text that has to be right and still sees that a glyph could be either of two ("v" or "y"
# beside a descender, a bold "g" or "9").
read_candidates() {
  local grey scale views=0 list=$work/ocr-views.txt
  : >"$list"
  for grey in 45 55; do
    for scale in 300 250 400 350 200; do
      views=$((views + 1))
      ocr_view "$1" "$2" "$scale" "$work/ocr-view-$views.png" "$grey"
      echo "$work/ocr-view-$views.png" >>"$list"
    done
  done
  ocr "$list" "$3" | tr -d '\n' | tr '\f' '\n' | { grep -E "$4" || true; } | sort | uniq -c | sort -rn |
    awk 'NR <= 2 && $1 >= 3 { sub(/^ *[0-9]+ /, ""); print }'
}

# Where the home screen of the 720 by 460 window shows its ID and password.
id_text=178x36+8+181
password_text=86x32+8+237

# shown_id: the nine digits of the ID the home screen shows.
shown_id() {
  picture "$work/home.png"
  read_candidates "$work/home.png" "$id_text" '0123456789 ' '^[0-9]{3} ?[0-9]{3} ?[0-9]{3}$' | head -1 | tr -d ' '
}

# password_readings: what the password shown now reads as, the likeliest first (two at most, as
# the same glyphs can read two ways), once two pictures in a row read the same, as a person
# looks twice at a text that has to be right (a picture taken while a loaded machine was still
# drawing the window read "5f3rts"); the picture read is kept in $work/password.png. Empty when
# none is within 10 s.
password_readings() {
  local deadline=$((SECONDS + $(scaled 10))) seen before=
  while :; do
    picture "$work/password.png"
    seen=$(read_candidates "$work/password.png" "$password_text" abcdefghjkmnpqrstuvwxyz23456789 '^[a-z2-9]{6}$')
    [ -n "$seen" ] && [ "$seen" = "$before" ] && { echo "$seen"; return 0; }
    [ $SECONDS -lt $deadline ] || { echo "$before"; return 0; }
    before=$seen
    sleep 0.2
  done
}
