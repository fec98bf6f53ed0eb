#!/usr/bin/env bash
# The screenshot goes out in the format the file name's extension names.
source "$(dirname "$0")/window_test_lib.sh"

check() {
  local path=$1 kind=$2
  run_tavro --screenshot "$path" --drawing software
  [ "$status" -eq 0 ] || fail "$path: ended with $status"
  expect_picture "$path" "$kind"
}
check "$work/a.png" png
check "$work/new/folder/B.PNG" png
check "$work/c.apng" png
check "$work/d.jpg" jpeg
check "$work/e.JPEG" jpeg
check "$work/f.jfif" jpeg
check "$work/g.bmp" bmp

# No format: a line on standard error, no file, and the window still closes with 0.
for path in "$work/h.gif" "$work/no-extension"; do
  run_tavro --screenshot "$path" --drawing software
  [ "$status" -eq 0 ] || fail "$path: ended with $status"
  [ ! -e "$path" ] || fail "$path was written"
  grep -q '^could not save screenshot: .' "$work/stderr" || fail "$path: no message on standard error"
done
echo "window formats: ok"
