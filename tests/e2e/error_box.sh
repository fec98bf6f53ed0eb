#!/usr/bin/env bash
# A supervisor whose every renderer fails tells why in an error box on the display: the box
# appears with its text while the supervisor waits, and closing it ends the supervisor with 1.
tavro=$1
[ "$(id -u)" -eq 0 ] || { echo "error box: needs administrator rights (root), skipped"; exit 77; }
# As administrator no elevation is asked for and the window processes run outside screenshot
# mode, so all of it runs inside a network namespace of its own. The display listens only on
# the namespace's abstract socket: a path socket in the shared /tmp/.X11-unix can be unlinked
# by another test's server that ends with the same display number.
if [ -z "${TAVRO_BOX_NETNS:-}" ]; then
  exec env TAVRO_BOX_NETNS=1 unshare -n bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
export TMPDIR=$work HOME=$work
unset APPDATA FERNLOOK_READY_FILE
log=$work/TAVRO-log.txt

xvfb_pid=
supervisor=
trap 'kill $supervisor $xvfb_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb "$work/display" 1280x800x24 -nolisten unix || fail "Xvfb did not start"
export DISPLAY=$xvfb_display
# The box draws with the X core fonts (package xfonts-base), which Xvfb finds on its own path.
xlsfonts -fn '-misc-fixed-medium-r-normal--*-120-*' 2>/dev/null | grep -q . ||
  fail "the display has no X core fonts: install xfonts-base"

FERNLOOK_TEST_CRASH=card,software,opengl "$tavro" >"$work/stdout" 2>&1 &
supervisor=$!

# box_window: the id of the top-level window named "TAVRO", once there is one.
box_window() { xwininfo -root -children 2>/dev/null | sed -nE 's/^ *(0x[0-9a-f]+) "TAVRO".*/\1/p' | head -1; }
box_shown() {
  box=$(box_window)
  [ -n "$box" ] && return 0
  kill -0 "$supervisor" 2>/dev/null && return 1
  run_status code wait "$supervisor"
  fail "the supervisor ended ($code) without showing a box: $(cat "$work/stdout")"
}
eventually 30 box_shown || fail "no error box appeared"
[ "$(xdotool getwindowname "$box")" = TAVRO ] || fail "the box is captioned '$(xdotool getwindowname "$box")'"
expect_line "$log" "TAVRO could not open its window on this PC."  # logged before it is shown

# Its text, read off a screenshot of it (upscaled for the OCR), again until it has all been
# drawn.
eval "$(xdotool getwindowgeometry --shell "$box")"
text=
box_read() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -colorspace Gray -negate -resize 400% \
    -threshold 50% "$work/box.png"
  text=$(tesseract "$work/box.png" - 2>/dev/null | tr -s ' \n' ' ')
  [[ $text == *"Updating the graphics driver usually fixes this"* ]]
}
eventually 30 box_read || true
for phrase in "could not open its window on this PC" "card: stopped itself after an error" \
    "software dra" "OpenGL: stopped itself after an error" "Updating the graphics driver usually fixes this" \
    "Details were saved to" "OK"; do
  [[ $text == *"$phrase"* ]] || fail "the box does not read '$phrase': $text"
done

# The supervisor waits for the box; Return presses its OK button.
kill -0 "$supervisor" 2>/dev/null || fail "the supervisor did not wait for the box"
xdotool windowfocus --sync "$box" key Return
supervisor_ended() { ! kill -0 "$supervisor" 2>/dev/null; }
eventually 10 supervisor_ended || fail "the box did not close on Return"
run_status code wait "$supervisor"
supervisor=
[ "$code" -eq 1 ] || fail "the supervisor ended with $code after the box, not 1"
[ -z "$(box_window)" ] || fail "the box is still on the display"
echo "error box: ok"
