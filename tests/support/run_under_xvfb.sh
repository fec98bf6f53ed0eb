#!/usr/bin/env bash
# Runs a test program on a private Xvfb display. XVFB_SCREEN sets the screen (default
# 1280x800x24); XVFB_ARGS adds server options, e.g. "-extension MIT-SHM".
set -euo pipefail
source "$(dirname "$0")/time_scale.sh"
work=$(mktemp -d)
# shellcheck disable=SC2086
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x800x24}" -nolisten tcp ${XVFB_ARGS:-} 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq $((100 * time_scale))); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
timeout "$(scaled 120)" "$@"
