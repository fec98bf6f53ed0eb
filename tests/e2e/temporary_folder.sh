#!/usr/bin/env bash
# Each user's log is their own: an ordinary user's start, and the run the prompt elevates for
# them, both log in that user's own folder under /tmp, even where root has left its log in /tmp
# itself. Runs in private namespaces whose /tmp is a fresh tmpfs (helper_e2e_lib.sh).
source "$(dirname "$0")/../helper/helper_e2e_lib.sh"
# Everyone's, as /tmp is.
chmod 1777 /tmp
# The prompt runs the command as root, as pkexec does; the window processes it starts end at
# once, so the elevated run ends with its box (which no display shows) and its log lines.
start_prompts FERNLOOK_TEST_CRASH=card,software,opengl
mkdir -m 0755 "$work/home"
chown nobody:nogroup "$work/home"
# What a run of TAVRO as root leaves in /tmp with no TMPDIR.
(umask 077 && echo "[1] root's own line" >/tmp/TAVRO-log.txt)

mapfile -t kept < <(sanitizer_env)
run_status code setpriv --reuid=65534 --regid=65534 --clear-groups \
  env -i "${kept[@]}" PATH="$work/bin:/usr/bin:/bin" HOME="$work/home" "$tavro"
[ "$code" -eq 0 ] || fail "the start ended with $code"
[ "$(prompts_asked)" -eq 1 ] || fail "$(prompts_asked) prompts for one start"

own=/tmp/TAVRO-65534
[ "$(stat -c '%F %a %u' "$own")" = "directory 700 65534" ] || fail "the user's folder is $(stat -c '%F %a %u' "$own")"
log=$own/TAVRO-log.txt
[ "$(stat -c '%a %u' "$log")" = "600 65534" ] || fail "the user's log is $(stat -c '%a %u' "$log")"
# The start's own lines, then the elevated run's (from its window processes too).
expect_line "$log" "not admin: asking Windows for admin rights"
expect_line "$log" "opening the window with graphics card"
expect_line "$log" "TAVRO could not open its window on this PC."
expect_line "$log" "Updating the graphics driver usually fixes this. Details were saved to $log"
# Nothing of root's in the user's folder (the ready files are gone), and root's log untouched.
[ -z "$(find "$own" -mindepth 1 ! -user 65534)" ] || fail "root's files in the user's folder: $(ls -ln "$own")"
[ -z "$(find "$own" -name 'TAVRO-ready-*')" ] || fail "ready files left: $(ls "$own")"
[ "$(cat /tmp/TAVRO-log.txt)" = "[1] root's own line" ] || fail "root's log changed: $(cat /tmp/TAVRO-log.txt)"
echo "temporary folder: ok"
