#!/usr/bin/env bash
# The window's start in screenshot mode on a private Xvfb: the time from starting the process
# to its ready file (written at the fifth frame, when the window is showing) and the process's
# resident memory then, over several runs of each renderer; medians, and the range.
#   bash bench/window_start.sh build/tavro [RUNS] [RENDERER...]
set -euo pipefail
source "$(dirname "$0")/../tests/support/time_scale.sh"
source "$(dirname "$0")/../tests/support/xvfb.sh"
tavro=$1
runs=${2:-10}
shift $(($# >= 2 ? 2 : 1))
renderers=("${@:-software}")
[ ${#renderers[@]} -gt 0 ] || renderers=(software)
work=$(mktemp -d)
xvfb_pid=
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb "$work/display" 1280x800x24 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=$xvfb_display TMPDIR=$work HOME=$work
unset TAVRO_SHOW FERNLOOK_TEST_CRASH

# median: of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -n | awk 'NR == 1 { low = $1 } { high = $1 } END { print low "-" high }'; }

for renderer in "${renderers[@]}"; do
  : >"$work/ms" && : >"$work/rss"
  for _ in $(seq "$runs"); do
    rm -f "$work/ready"
    start=$(date +%s%N)
    FERNLOOK_READY_FILE="$work/ready" "$tavro" --drawing "$renderer" --screenshot "$work/shot.png" \
      >/dev/null 2>&1 &
    pid=$!
    until [ -s "$work/ready" ]; do
      kill -0 "$pid" 2>/dev/null || { echo "the window ended before it showed" >&2; exit 1; }
      sleep 0.002
    done
    echo $((($(date +%s%N) - start) / 1000000)) >>"$work/ms"
    awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" >>"$work/rss"
    wait "$pid"
  done
  printf '%-9s start to showing: median %s ms (%s)   resident then: median %s KiB (%s)   %s runs\n' "$renderer" \
    "$(median <"$work/ms")" "$(range <"$work/ms")" "$(median <"$work/rss")" "$(range <"$work/rss")" "$runs"
done
