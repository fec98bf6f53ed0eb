#!/usr/bin/env bash
# The supervisor's way through the renderers: the test variable, a renderer that cannot
# start, and the first renderer that works ending it with 0.
source "$(dirname "$0")/window_test_lib.sh"

# As a new user runs it: the graphics card draws the picture.
run_tavro --screenshot "$work/home.png"
[ "$status" -eq 0 ] || fail "supervisor ended with $status"
expect_picture "$work/home.png" png
expect_log "opening the window with graphics card"
expect_no_log "stopped:"
ls "$work" | grep -q '^TAVRO-ready-' && fail "a ready file was left behind"

# Card and software made to fail at once: OpenGL still opens the window.
rm -f "$log"
FERNLOOK_TEST_CRASH=card,software run_tavro --screenshot "$work/fallback.png"
[ "$status" -eq 0 ] || fail "fallback ended with $status"
expect_picture "$work/fallback.png" png
expect_log "graphics card stopped: stopped itself after an error (0xC0000409)"
expect_log "software drawing stopped: stopped itself after an error (0xC0000409)"
expect_log "opening the window with OpenGL"

# Without a GL driver the card cannot start (it fails, or Xlib ends it on the GLX error)
# and software drawing, which needs no GL, takes over.
rm -f "$log"
LIBGL_DRIVERS_PATH=$work/no-drivers run_tavro --screenshot "$work/nogl.png"
[ "$status" -eq 0 ] || fail "no-GL run ended with $status"
expect_picture "$work/nogl.png" png
expect_log "graphics card stopped: "
expect_log "drawing with SDL software renderer (software, Cpu)"
expect_no_log "opening the window with OpenGL"

# The test variable ends only the renderer it names, at once, with no window.
rm -f "$log"
FERNLOOK_TEST_CRASH=software run_tavro --screenshot "$work/crash.png" --drawing software
[ "$status" -eq 134 ] || fail "software under the test variable ended with $status, not by abort"
[ ! -e "$work/crash.png" ] || fail "a crashed window saved a picture"
expect_no_log "window is showing"
expect_no_log "crash:"

# A piece with a leading blank names no renderer.
FERNLOOK_TEST_CRASH="software, card" run_tavro --screenshot "$work/card.png" --drawing card
[ "$status" -eq 0 ] || fail "card ended with $status under a non-matching piece"
expect_picture "$work/card.png" png
echo "window fallback: ok"
