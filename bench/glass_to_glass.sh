#!/usr/bin/env bash
# Glass-to-glass time of the remote view on loopback, in a network namespace of its own: the
# window (display A) controls tavro-peer serve on display B; B's whole screen changes colour
# 50 times and bench/glass-to-glass times each change until the window shows it.
#   bash bench/glass_to_glass.sh build/tavro [CHANGES]
source "$(dirname "$0")/../tests/ui/window_session_lib.sh"
meter="$(dirname "$1")/bench/glass-to-glass"
[ -x "$meter" ] || fail "no bench/glass-to-glass beside $1"
changes=${2:-50}

Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp -nolisten unix 4>"$work/display_b" 2>/dev/null &
xvfb_b=$!
trap 'for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
      kill $xvfb $xvfb_b 2>/dev/null || true; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 300); do [ -s "$work/display_b" ] && break; sleep 0.1; done
display_b=:$(cat "$work/display_b")

DISPLAY=$display_b start_peer serve serve --password k7mp2q --home "$work/partner"
id=$(serve_id)
start_window
replace_text 535 186 "$id"
replace_text 535 240 k7mp2q
click 535 288
wait_for "$work/serve.out" '"status":"Controlled"' 20
wait_for_size 1200x780 20
# Out of the way of the picture's middle.
xdotool mousemove --window "$window" 5 770
sleep 2
"$meter" "$display_b" "$DISPLAY" "$window" 600 390 "$changes"
