#!/usr/bin/env bash
# Glass-to-glass time of the remote view on loopback, in a network namespace of its own: the
# window (display A) controls tavro-peer serve on display B; B's whole screen changes colour
# 50 times and bench/glass-to-glass times each change until the window shows it.
#   bash bench/glass_to_glass.sh build/tavro [CHANGES]
source "$(dirname "$0")/../tests/ui/window_session_lib.sh"
meter="$(dirname "$1")/bench/glass-to-glass"
[ -x "$meter" ] || fail "no bench/glass-to-glass beside $1"
changes=${2:-50}

start_display display_b 1920x1080
DISPLAY=$display_b start_peer serve serve --password k7mp2q --home "$work/partner"
id=$(serve_id)
start_window
connect_window "$id" k7mp2q
# Out of the way of the picture's middle.
xdotool mousemove --window "$window" 5 770
sleep 2
"$meter" "$display_b" "$DISPLAY" "$window" 600 390 "$changes"
