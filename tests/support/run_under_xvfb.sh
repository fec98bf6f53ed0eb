#!/usr/bin/env bash
# Runs a test program on a private Xvfb display. XVFB_SCREEN sets the screen (default
# 1280x800x24); XVFB_ARGS adds server options, e.g. "-extension MIT-SHM".
set -euo pipefail
source "$(dirname "$0")/time_scale.sh"
source "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
xvfb_pid=
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck disable=SC2086
start_xvfb "$work/display" "${XVFB_SCREEN:-1280x800x24}" ${XVFB_ARGS:-} || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=$xvfb_display
timeout "$(scaled 120)" "$@"
