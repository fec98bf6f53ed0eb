#!/usr/bin/env bash
# Each renderer opens the window, tells it has shown through the ready file, and saves
# the window's picture.
source "$(dirname "$0")/window_test_lib.sh"

for renderer in card software opengl; do
  rm -f "$log" "$work/ready"
  FERNLOOK_READY_FILE=$work/ready run_tavro --screenshot "$work/$renderer.png" --drawing "$renderer"
  [ "$status" -eq 0 ] || fail "$renderer ended with $status: $(cat "$work/stderr")"
  expect_picture "$work/$renderer.png" png
  [ "$(cat "$work/ready")" = ok ] || fail "$renderer wrote no ready file"
  [ "$(stat -c %a "$work/ready")" = 600 ] || fail "ready file mode $(stat -c %a "$work/ready")"
  expect_log "window is showing"
  if [ "$renderer" = opengl ]; then expect_no_log "drawing with"; else expect_log "drawing with"; fi
done

# Software drawing runs on SDL's CPU renderer.
rm -f "$log"
run_tavro --screenshot "$work/a.png" --drawing software
expect_log "drawing with SDL software renderer (software, Cpu)"

# The ready file is never written through a link someone left in its place.
ln -s "$work/target" "$work/ready-link"
FERNLOOK_READY_FILE=$work/ready-link run_tavro --screenshot "$work/c.png" --drawing software
[ "$status" -eq 0 ] || fail "a linked ready file stopped the window ($status)"
[ ! -e "$work/target" ] || fail "the ready file was written through a link"
echo "window renderers: ok"
