#!/usr/bin/env bash
# The supervisor tries the three renderers, words why each ended and sums it up; the test
# variable makes a window process fail fast; an oversized log is rotated at start.
tavro=$1
source "$(dirname "$0")/lib.sh"
export TMPDIR=$work HOME=$work
unset DISPLAY WAYLAND_DISPLAY APPDATA
log=$work/TAVRO-log.txt

# A log one byte over the limit is deleted before the start line is written.
head -c 524289 /dev/zero | tr '\0' x > "$log"
run_status code env FERNLOOK_TEST_CRASH=card,software,opengl "$tavro" --verbose "a b"
[ "$code" -eq 1 ] || fail "supervisor ended with $code, not 1"
[ "$(head -c 1 "$log")" = "[" ] || fail "the oversized log was not rotated"
expect_line "$log" "TAVRO 1.1.0 starting: $tavro --verbose a b"
for renderer in "graphics card" "software drawing" "OpenGL"; do
  expect_line "$log" "opening the window with $renderer"
  expect_line "$log" "$renderer stopped: stopped itself after an error (0xC0000409)"
  expect_line "$log" "• $renderer: stopped itself after an error (0xC0000409)"
done
expect_line "$log" "TAVRO could not open its window on this PC."
expect_line "$log" "Updating the graphics driver usually fixes this. Details were saved to $log"
expect_no_line "$log" "crash:"
! ls "$work"/TAVRO-ready-* >/dev/null 2>&1 || fail "a ready file was left behind"

# A log of exactly the limit survives.
rm -f "$log"
head -c 524288 /dev/zero | tr '\0' x > "$log"
run_status code env FERNLOOK_TEST_CRASH=card,software,opengl "$tavro"
[ "$(head -c 1 "$log")" = "x" ] || fail "a log of exactly 512 KiB was rotated"

# Without a display no renderer shows a window (none may fall back to an invisible one).
rm -f "$log"
run_status code timeout "$(scaled 60)" "$tavro"
[ "$code" -eq 1 ] || fail "supervisor without a display ended with $code, not 1"
expect_line "$log" "• OpenGL: the window could not be created (see the log)"

# The variable makes only the named renderer fail fast, with SIGABRT and no log line.
rm -f "$log"
run_status code env FERNLOOK_TEST_CRASH=software "$tavro" --drawing software
[ "$code" -eq 134 ] || fail "window process with a crashing renderer ended with $code, not SIGABRT"
expect_line "$log" "opening the window with software drawing"
[ "$(wc -l < "$log")" -eq 1 ] || fail "the fail-fast wrote log lines"
run_status code timeout "$(scaled 60)" env "FERNLOOK_TEST_CRASH= card,opengl" "$tavro" --drawing card
[ "$code" -ne 134 ] || fail "a piece with a leading blank matched card"

# A FIFO planted at the log path neither hangs the program at its first line nor gets it.
rm -f "$log"
mkfifo "$log"
run_status code timeout "$(scaled 20)" env FERNLOOK_TEST_CRASH=card "$tavro" --drawing card
[ "$code" -eq 134 ] || fail "with a FIFO at the log path the window process ended with $code"
rm -f "$log"

echo "supervisor fallback: ok"
