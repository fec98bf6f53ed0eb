#!/usr/bin/env bash
# Installing, updating and removing the helper as root: the copy in the program folder, the
# service that runs it and its agent; another build, the installed copy itself, a service that
# will not stop, a link at the target, two installs at once, program folders other users can
# change (for an install and for a removal), an install killed during its copy, a user without
# the rights, and a user's failed actions through the elevation prompt (their text and log).
source "$(dirname "$0")/helper_e2e_lib.sh"
start_display console 0644
write_console console
pipe=$TAVRO_SYSTEM_FOLDER/pipes/TAVRO-desktop-${console_display#:}

services() { live_pids 'TAVRO.exe --service$'; }
# A service that reported stopped may take a moment to end.
one_service() { [ "$(services | wc -l)" -eq 1 ]; }
no_helper_processes() { [ -z "$(services)" ] && [ -z "$(agent_pids)" ]; }
an_agent() { [ -n "$(agent_pids)" ]; }
no_agent() { [ -z "$(agent_pids)" ]; }

expect_installed_from() {
  [ "$(stat -c '%a %u %g %F' "$installed")" = "755 0 0 regular file" ] || fail "copy is $(stat -c '%a %u %g %F' "$installed")"
  cmp -s "$1" "$installed" || fail "the copy is not $1"
  wait_until 30 service_running
  [ "$(exe_of "$(service_pid)")" = "$installed" ] || fail "the service runs $(exe_of "$(service_pid)")"
}

# A user without the rights: the service list's text, nothing made.
mkdir "$work/nobody" && chown nobody "$work/nobody"
run_status code setpriv --reuid 65534 --regid 65534 --clear-groups env TMPDIR="$work/nobody" \
  "$tavro" --install-helper 2>"$work/nobody.err"
[ "$code" -eq 1 ] || fail "install as nobody ended with $code"
grep -qxF "helper: can't open the service list (error 5)" "$work/nobody.err" || fail "nobody got: $(cat "$work/nobody.err")"
[ ! -e "$installed" ] && [ ! -e "$record" ] || fail "install as nobody left something"

# A user's action through the elevation prompt, as an admin screens button runs it: a failed
# one's text names the user's own log, which they can read and which holds the reason (a
# program folder or a system folder that others can change); without pkexec the text says so,
# and the log too.
start_prompts "TAVRO_SYSTEM_FOLDER=$TAVRO_SYSTEM_FOLDER" "ProgramFiles=$work/prompted"
asking=$work/asking
mkdir "$asking" && chown nobody "$asking"
mkdir -m 0777 "$work/prompted"
mkdir "$work/no-pkexec"
mapfile -t kept < <(sanitizer_env)
as_nobody() { setpriv --reuid 65534 --regid 65534 --clear-groups "$@"; }
# action_message PATH: the message of the user's install with that PATH.
action_message() {
  as_nobody env -i "${kept[@]}" HOME="$asking" TMPDIR="$asking" PATH="$1" "$peer" helper-action --install-helper |
    sed -n 's/.*"message":"\([^"]*\)".*/\1/p'
}
expect_users_line() {
  as_nobody cat "$asking/TAVRO-log.txt" | sed -E 's/^\[[0-9]+\] //' | grep -qxF -- "$1" ||
    fail "no line '$1' in the asking user's log: $(as_nobody cat "$asking/TAVRO-log.txt")"
}
failed_text="The helper setup failed. See TAVRO-log.txt in $asking."
message=$(action_message "$work/bin:/usr/bin:/bin")
[ "$message" = "$failed_text" ] || fail "a failed action through the prompt reads: $message"
expect_users_line "helper: can't make $work/prompted/TAVRO: $work/prompted can be changed by other users"
chmod 0777 "$TAVRO_SYSTEM_FOLDER"
message=$(action_message "$work/bin:/usr/bin:/bin")
[ "$message" = "$failed_text" ] || fail "an action with an open system folder reads: $message"
expect_users_line "helper: can't use the service list: $TAVRO_SYSTEM_FOLDER can be changed by other users"
expect_users_line "helper: can't open the service list (error 5)"
# The same as root, without the prompt: the error number the text shows, the reason logged.
run_status code "$tavro" --install-helper 2>"$work/open-system.err"
open_reason="helper: can't use the service list: $TAVRO_SYSTEM_FOLDER can be changed by other users"
[ "$code" -eq 1 ] && grep -qxF "helper: can't open the service list (error 5)" "$work/open-system.err" &&
  grep -qxF "$open_reason" "$work/open-system.err" ||
  fail "an install with an open system folder ended with $code: $(cat "$work/open-system.err")"
chmod 0755 "$TAVRO_SYSTEM_FOLDER"
[ "$(prompts_asked)" -eq 2 ] || fail "$(prompts_asked) prompts for two actions"
message=$(action_message "$work/no-pkexec")
[ "$message" = "Couldn't ask for admin rights: pkexec isn't installed." ] ||
  fail "without pkexec the action reads: $message"
expect_users_line "helper: can't ask for admin rights: pkexec isn't installed"
[ ! -e "$installed" ] && [ ! -e "$record" ] || fail "a failed action left something"

# A fresh install: the copy, the service running it, an agent with its private socket.
install_from "$tavro"
started=$(date +%s%N)
expect_installed_from "$tavro"
expect_line "$root_log" "helper: installed and started, running $installed"
wait_until 30 test -S "$pipe"
echo "agent socket $(( ($(date +%s%N) - started) / 1000000 )) ms after the install returned"
[ "$(stat -c '%a %u' "$pipe")" = "600 0" ] || fail "socket is $(stat -c '%a %u' "$pipe")"
[ "$(stat -c '%a %u' "$(dirname "$pipe")")" = "755 0" ] || fail "socket folder is $(stat -c '%a %u' "$(dirname "$pipe")")"
wait_until 30 an_agent
agent=$(agent_pids)
[ "$(exe_of "$agent")" = "$installed" ] || fail "the agent runs $(exe_of "$agent")"

# From the installed copy: the copy stays as it is, the service starts again.
inode=$(stat -c %i "$installed")
service=$(service_pid)
install_from "$installed"
[ "$(stat -c %i "$installed")" = "$inode" ] || fail "the installed copy was replaced by itself"
[ "$(service_pid)" != "$service" ] || fail "the service did not start again"
expect_installed_from "$tavro"

# Another build (one byte more, runs the same): copy and service replaced, a new agent.
cp "$tavro" "$work/other" && printf x >>"$work/other" && chmod 755 "$work/other"
service=$(service_pid)
wait_until 30 an_agent
agent=$(agent_pids)
install_from "$work/other"
[ "$(service_pid)" != "$service" ] || fail "the service was not replaced"
expect_installed_from "$work/other"
ended "$agent" || fail "the old agent still runs"
wait_until 30 an_agent

# A service that will not stop in time fails the install, and the copy stays.
service=$(service_pid)
kill -STOP "$service"
run_status code "$tavro" --install-helper 2>"$work/stuck.err"
[ "$code" -eq 1 ] || fail "install over a stuck service ended with $code"
grep -qxF "helper: can't copy TAVRO to $installed: Text file busy" "$work/stuck.err" || fail "stuck: $(cat "$work/stuck.err")"
cmp -s "$work/other" "$installed" || fail "the copy changed under a running service"
kill -CONT "$service"
wait_until 30 ended "$service"

# Removed from the installed copy: the service goes, the copy and its folder stay.
"$installed" --uninstall-helper 2>>"$work/installs.err" || fail "removal from the copy failed"
[ ! -e "$record" ] || fail "the service is still recorded"
[ -e "$installed" ] || fail "the installed copy removed itself"
wait_until 30 no_agent

# Removed from elsewhere: service, copy and folder gone.
install_from "$tavro"
"$tavro" --uninstall-helper 2>>"$work/installs.err" || fail "removal failed"
expect_line "$root_log" "helper: removed"
[ ! -e "$record" ] && [ ! -e "$ProgramFiles/TAVRO" ] || fail "removal left $(ls -A "$ProgramFiles")"
wait_until 30 no_helper_processes

# An install waits while another holds the install lock: nothing is made until it is let go.
exec {held}>"$TAVRO_SYSTEM_FOLDER/install.lock"
flock "$held"
"$tavro" --install-helper {held}>&- 2>"$work/waiting.err" &
waiting=$!
sleep 2
alive "$waiting" || fail "an install went ahead while another held the lock: $(cat "$work/waiting.err")"
[ ! -e "$record" ] && [ ! -e "$installed" ] || fail "an install made something while another held the lock"
exec {held}>&-
wait "$waiting" || fail "the install that waited failed: $(cat "$work/waiting.err")"
expect_installed_from "$tavro"
"$tavro" --uninstall-helper 2>>"$work/installs.err" || fail "removal failed"
wait_until 30 no_helper_processes

# Two installs at once where there is no helper: one after the other, one service made, a
# whole copy.
"$tavro" --install-helper 2>"$work/first.err" &
first=$!
"$work/other" --install-helper 2>"$work/second.err" &
second=$!
wait $first || fail "first of two installs: $(cat "$work/first.err")"
wait $second || fail "second of two installs: $(cat "$work/second.err")"
wait_until 30 service_running
wait_until 30 one_service
cmp -s "$tavro" "$installed" || cmp -s "$work/other" "$installed" || fail "the copy is neither build"
[ "$(ls -A "$ProgramFiles/TAVRO")" = TAVRO.exe ] || fail "left beside the copy: $(ls -A "$ProgramFiles/TAVRO")"

"$tavro" --uninstall-helper 2>>"$work/installs.err" || fail "removal failed"

# A link at the target is replaced; the file it points to is left as it was.
mkdir -m 0755 "$ProgramFiles/TAVRO"
echo "someone else's file" >"$work/precious" && chmod 0640 "$work/precious"
ln -s "$work/precious" "$installed"
install_from "$tavro"
[ "$(cat "$work/precious")" = "someone else's file" ] && [ "$(stat -c %a "$work/precious")" = 640 ] ||
  fail "the file behind the link changed"
expect_installed_from "$tavro"
"$tavro" --uninstall-helper 2>>"$work/installs.err" || fail "removal failed"

# A removal where the program folder has become changeable by others: a failure with its
# reason before anything is changed, never "removed". The service reports running a moment
# after the install has started it.
install_from "$tavro"
wait_until 30 service_running
chmod 0777 "$ProgramFiles"
run_status code "$tavro" --uninstall-helper 2>"$work/untrusted-removal.err"
[ "$code" -eq 1 ] || fail "the removal from an untrusted folder ended with $code"
grep -qxF "helper: can't remove $installed: $ProgramFiles can be changed by other users" "$work/untrusted-removal.err" ||
  fail "untrusted removal: $(cat "$work/untrusted-removal.err")"
expect_no_line "$work/untrusted-removal.err" "helper: removed"
[ -e "$installed" ] && service_running || fail "the failed removal changed the helper"
chmod 0755 "$ProgramFiles"
# A copy that cannot be deleted (a mount over it) fails the removal too, with the system's reason.
mount --bind "$tavro" "$installed"
run_status code "$tavro" --uninstall-helper 2>"$work/busy-removal.err"
umount "$installed"
[ "$code" -eq 1 ] || fail "the removal that kept the copy ended with $code"
grep -qxF "helper: can't remove $installed: Device or resource busy" "$work/busy-removal.err" ||
  fail "busy removal: $(cat "$work/busy-removal.err")"
"$tavro" --uninstall-helper 2>>"$work/installs.err" || fail "removal failed"
[ ! -e "$ProgramFiles/TAVRO" ] || fail "removal left $(ls -A "$ProgramFiles")"
wait_until 30 no_helper_processes

# An install killed during its copy (by the file size limit: as abruptly as by kill -9) leaves
# part of the program beside the copy. The next install takes it away, and so does a removal,
# so the folder goes; only files of that naming: another file there, and a link of that
# naming's shape, stay as they are.
unfinished_copy() { compgen -G "$ProgramFiles/TAVRO/TAVRO.exe.new-*" || true; }
kill_install_during_copy() {
  run_status code bash -c 'ulimit -c 0 -f 1024; exec "$1" --install-helper' killed "$tavro" 2>>"$work/killed.err"
  [ "$code" -eq $((128 + $(kill -l XFSZ))) ] || fail "the install cut short ended with $code"
  local part
  part=$(unfinished_copy)
  [ -n "$part" ] && [ "$(stat -c %s "$part")" -eq $((1024 * 1024)) ] ||
    fail "no part of a copy was left: $(ls -lA "$ProgramFiles/TAVRO")"
}
kill_install_during_copy
echo "another naming" >"$ProgramFiles/TAVRO/TAVRO.exe.new-kept"
echo "someone else's file" >"$work/precious-2"
ln -s "$work/precious-2" "$ProgramFiles/TAVRO/TAVRO.exe.new-0123456789abcdef"
install_from "$tavro"
expect_installed_from "$tavro"
[ "$(ls -A "$ProgramFiles/TAVRO" | tr '\n' ' ')" = "TAVRO.exe TAVRO.exe.new-0123456789abcdef TAVRO.exe.new-kept " ] ||
  fail "beside the copy after the next install: $(ls -A "$ProgramFiles/TAVRO")"
[ -L "$ProgramFiles/TAVRO/TAVRO.exe.new-0123456789abcdef" ] && [ "$(cat "$work/precious-2")" = "someone else's file" ] ||
  fail "the link of the copy's naming, or the file behind it, changed"
rm "$ProgramFiles/TAVRO/TAVRO.exe.new-kept" "$ProgramFiles/TAVRO/TAVRO.exe.new-0123456789abcdef"
# Killed while its service was running: the service was stopped, the old copy stays whole.
kill_install_during_copy
cmp -s "$tavro" "$installed" || fail "the install cut short changed the copy"
"$tavro" --uninstall-helper 2>>"$work/installs.err" || fail "removal failed"
[ ! -e "$ProgramFiles/TAVRO" ] || fail "removal after an install cut short left $(ls -A "$ProgramFiles/TAVRO")"
wait_until 30 no_helper_processes

# A program folder that other users can change is not used.
for folder in open users; do
  mkdir -m 0755 "$work/$folder"
  [ $folder = open ] && chmod 0777 "$work/open" || chown nobody "$work/users"
  [ $folder = open ] && why="can be changed by other users" || why="does not belong to root"
  run_status code env ProgramFiles="$work/$folder" "$tavro" --install-helper 2>"$work/$folder.err"
  [ "$code" -eq 1 ] || fail "install into the $folder folder ended with $code"
  grep -qxF "helper: can't make $work/$folder/TAVRO: $work/$folder $why" "$work/$folder.err" ||
    fail "$folder: $(cat "$work/$folder.err")"
  [ -z "$(ls -A "$work/$folder")" ] || fail "something was put into the $folder folder"
  [ ! -e "$record" ] || fail "a service was made for the $folder folder"
done

echo "helper install: ok"
