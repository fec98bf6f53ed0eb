# A private display inside the script's network namespace, the window on it, and a person's
# ways with it: clicks, typing, pictures of the window and reading them back. Sourced after
# tests/net/peer_e2e_lib.sh (or a library built on it), with $tavro set.
# The peer scripts' private display (tests/net/peer_e2e_lib.sh), started here without its
# start_display, whose name a helper script's library gives to its own.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -nolisten unix 3>"$work/window-display" 2>/dev/null &
xservers+=($!)
eventually 30 test -s "$work/window-display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/window-display")
# A test's keys are pressed and released by xdotool; on a loaded machine the release can come
# late enough for the server's key repeat to type a character twice.
xset -r

# start_window [RUN_AS...]: the window process on software drawing, its identity under
# $work/window, started through RUN_AS when given (another user, say); sets $window (the X
# window) once it has shown.
start_window() {
  mkdir -p "$work/window"
  rm -f "$work/window/ready"
  "$@" env HOME="$work/window" FERNLOOK_READY_FILE="$work/window/ready" "$tavro" --drawing software \
    >"$work/window.out" 2>&1 &
  window_pid=$!
  pids+=($window_pid)
  # Generous: on a loaded machine (sanitizers, suites beside) the first frames can take long.
  local deadline=$((SECONDS + $(scaled 90)))
  until [ -s "$work/window/ready" ]; do
    [ $SECONDS -lt $deadline ] || fail "the window did not show: $(cat "$work/window.out")"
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

# read_text FILE WxH+X+Y CHARACTERS [SCALE [GREY]]: the one line of text in that part of the
# picture, read by OCR restricted to the characters, the part enlarged by SCALE percent (300);
# with GREY (a percentage) made black and white at that grey first.
read_text() {
  convert "$1" -crop "$2" +repage -resize "${4:-300}%" -colorspace Gray -normalize ${5:+-threshold "$5"} \
    -bordercolor white -border 30 "$work/ocr.png"
  # One thread: its OpenMP workers spin, which starves everything else on a loaded machine.
  OMP_THREAD_LIMIT=1 tesseract "$work/ocr.png" stdout --psm 7 -c tessedit_char_whitelist="$3" 2>/dev/null | tr -d '\n\f'
}

# read_agreed FILE WxH+X+Y CHARACTERS PATTERN: a reading of the form PATTERN that two
# enlargements agree on, as a person looks twice; empty when none do. For large bold text, in
# black and white: the soft edges of an enlarged bold "g" made two enlargements read "9".
read_agreed() {
  local scale seen readings=()
  for scale in 300 250 400 350 200; do
    seen=$(read_text "$1" "$2" "$3" "$scale" 50%)
    [[ $seen =~ $4 ]] || continue
    for earlier in "${readings[@]}"; do
      [ "$earlier" = "$seen" ] && { echo "$seen"; return 0; }
    done
    readings+=("$seen")
  done
}

