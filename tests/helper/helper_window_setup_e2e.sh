#!/usr/bin/env bash
# A window run as root sets the helper up by itself at its start: a missing helper is
# installed, a running helper of another build replaced, a stopped one started again from the
# installed copy, and a running helper of the same build left alone.
source "$(dirname "$0")/helper_e2e_lib.sh"
start_display console 0644

windows=0
# open_window PROGRAM: a window of PROGRAM on the console display, in its own process group and
# temporary folder; sets $window_log.
open_window() {
  windows=$((windows + 1))
  local folder=$work/window-$windows
  mkdir -m 0700 "$folder"
  window_log=$folder/TAVRO-log.txt
  DISPLAY=$console_display XAUTHORITY=$work/console.xauth TMPDIR=$folder HOME=$folder \
    FERNLOOK_READY_FILE=$folder/ready setsid "$1" --drawing software >"$folder/out" 2>&1 &
  window_group=$!
  pids+=($window_group)
  wait_until 60 test -s "$folder/ready"
}

close_window() {
  kill -- -"$window_group" 2>/dev/null || true
  wait "$window_group" 2>/dev/null || true
}

log_has() { grep -qF -- "$2" "$1" 2>/dev/null; }

# Nothing installed: the window installs the helper.
open_window "$tavro"
wait_until 30 log_has "$window_log" "helper: installed and started, running $installed"
expect_line "$window_log" "helper: running as admin: setting the helper up by itself"
cmp -s "$tavro" "$installed" || fail "the window did not install its own build"
wait_until 30 service_running
close_window

# Another build while the helper runs: stopped, replaced, started again.
cp "$tavro" "$work/other" && printf x >>"$work/other" && chmod 755 "$work/other"
service=$(service_pid)
open_window "$work/other"
wait_until 30 log_has "$window_log" "helper: installed and started, running $installed"
cmp -s "$work/other" "$installed" || fail "the other build's window left the copy as it was"
wait_until 30 service_running
[ "$(service_pid)" != "$service" ] || fail "the service was not started again"
close_window

# The installed copy with its service stopped: started again, the copy kept.
service=$(service_pid)
kill -TERM "$service"
wait_until 30 ended "$service"
inode=$(stat -c %i "$installed")
open_window "$installed"
wait_until 30 log_has "$window_log" "helper: installed and started, running $installed"
[ "$(stat -c %i "$installed")" = "$inode" ] || fail "the installed copy was replaced by itself"
wait_until 30 service_running
close_window

# The same build running: left alone. The set-up decides at once; a second is ample to see
# that it did nothing.
service=$(service_pid)
open_window "$work/other"
sleep 1
close_window
expect_no_line "$window_log" "helper: running as admin"
[ "$(service_pid)" = "$service" ] && service_running || fail "the running helper of the same build was touched"

# A window elevated for a user whose TMPDIR names a folder of root's (say /etc/sudoers.d, where
# any file breaks sudo): the supervisor's ready file and the log go only where that user may
# write, so nothing is made there while the window shows.
roots_tmp=$work/roots-tmp
mkdir -m 0755 "$roots_tmp" "$work/elevated"
DISPLAY=$console_display XAUTHORITY=$work/console.xauth TMPDIR=$roots_tmp HOME=$work/elevated PKEXEC_UID=65534 \
  setsid "$tavro" >"$work/elevated/out" 2>&1 &
window_group=$!
pids+=($window_group)
wait_until 60 log_has "$work/elevated/out" "window is showing"
made=$(find "$roots_tmp" -mindepth 1)
[ -z "$made" ] || fail "the elevated window made files in root's folder that the user's TMPDIR names: $made"
close_window

echo "helper window set-up: ok"
