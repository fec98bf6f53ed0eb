#!/usr/bin/env bash
# The screenshot mode's views: the home screen, the two windows over it, and the sample
# session in the large window with the sample picture under the remote bar.
source "$(dirname "$0")/window_test_lib.sh"

# colour_at FILE X Y: RRGGBB.
colour_at() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | tr A-F a-f; }
expect_colour() { [ "$(colour_at "$1" "$2" "$3")" = "$4" ] || fail "$1 at $2,$3 is #$(colour_at "$1" "$2" "$3"), not #$4"; }
size_of() { identify -format '%wx%h' "$1"; }
# expect_near FILE X Y RRGGBB: each channel within 2 of the colour (gradients, filtering).
expect_near() {
  local seen i
  seen=$(colour_at "$1" "$2" "$3")
  for i in 0 2 4; do
    local d=$((16#${seen:$i:2} - 16#${4:$i:2}))
    [ "$d" -ge -2 ] && [ "$d" -le 2 ] || fail "$1 at $2,$3 is #$seen, not about #$4"
  done
}

shot() {
  local view=$1 file=$work/$2.png
  if [ -n "$view" ]; then export TAVRO_SHOW=$view; else unset TAVRO_SHOW; fi
  run_tavro --screenshot "$file" --drawing software
  [ "$status" -eq 0 ] || fail "'$view' ended with $status: $(cat "$work/stderr")"
}

for view in "" about guide; do
  shot "$view" "home-$view"
  file=$work/home-$view.png
  [ "$(size_of "$file")" = 720x460 ] || fail "'$view' is $(size_of "$file")"
  expect_colour "$file" 0 40 0b2a4a     # the header's gradient, left edge
  expect_near "$file" 719 40 1e6fd9     # right edge
  expect_colour "$file" 360 10 ffffff   # the menu bar
  expect_colour "$file" 17 445 22a04b   # the status dot: ready
done
# The windows cover the middle of the home screen; the plain view shows the columns' ground.
expect_colour "$work/home-.png" 360 250 eef2f7
expect_colour "$work/home-about.png" 360 250 ffffff
expect_colour "$work/home-guide.png" 360 250 ffffff

for view in session session-hidden; do
  shot "$view" "$view"
  file=$work/$view.png
  [ "$(size_of "$file")" = 1200x780 ] || fail "'$view' is $(size_of "$file")"
  expect_colour "$file" 600 2 0b2a4a     # the remote bar at the top centre
  expect_colour "$file" 20 20 121822     # the remote view's ground above the picture
  # The picture fills the width: 1280 by 720 scaled to 1200 by 675, centred; at 600,400 it
  # shows its pixel 640,371.
  expect_near "$file" 600 400 28709a
  expect_colour "$file" 600 720 20242c   # its task bar
done
echo "window views: ok"
