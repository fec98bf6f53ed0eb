#!/usr/bin/env bash
# Started as a user other than root, the supervisor asks for elevation through pkexec (a fake
# one here), passes its arguments as an array and starts no window process itself; without
# pkexec, or without a polkit service to show the real one's prompt, it says so in its box.
tavro=$1
source "$(dirname "$0")/lib.sh"
chmod 755 "$work"
cp "$tavro" "$work/tavro"
chmod 755 "$work/tavro"
mkdir "$work/bin" "$work/user"
chown nobody "$work/user"
cat > "$work/bin/pkexec" <<FAKE
#!/bin/sh
printf '%s\n' "\$@" > "$work/user/pkexec-arguments"
exit \${FAKE_PKEXEC_EXIT:-0}
FAKE
chmod 755 "$work/bin/pkexec"
log=$work/user/TAVRO-log.txt
# box_reason: the box's last paragraph, after the text that asks to click Yes, as logged.
box_reason() { sed -E 's/^\[[0-9]+\] //' "$log" | grep -A2 -xF "Please open TAVRO again and click Yes when Windows asks." | sed -n 3p; }

mapfile -t kept < <(sanitizer_env)
as_nobody() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i "${kept[@]}" PATH="$work/bin:/usr/bin:/bin" TMPDIR="$work/user" HOME="$work/user" "$@"
}

# Declined prompt: the reason and the explanation are logged, the run ends with 0; the box adds
# nothing, as the user was asked.
run_status code as_nobody FAKE_PKEXEC_EXIT=126 "$work/tavro" --verbose "a b" 'x;y'
[ "$code" -eq 0 ] || fail "declined elevation ended with $code"
expect_line "$log" "not admin: asking Windows for admin rights"
expect_line "$log" "Windows didn't give admin rights (the prompt was declined)."
expect_line "$log" "TAVRO needs administrator rights to give remote support."
expect_line "$log" "Please open TAVRO again and click Yes when Windows asks."
expect_no_line "$log" "opening the window"
[ -z "$(box_reason)" ] || fail "the box after a declined prompt adds '$(box_reason)'"
expected_arguments=$(printf '%s\n' /usr/bin/env "HOME=$work/user" "TMPDIR=$work/user" "$work/tavro" --verbose "a b" 'x;y')
[ "$(cat "$work/user/pkexec-arguments")" = "$expected_arguments" ] ||
  fail "pkexec got: $(cat "$work/user/pkexec-arguments")"

# No pkexec: the log and the box say so, not that a prompt was declined.
rm -f "$log"
mkdir "$work/no-pkexec"
run_status code as_nobody PATH="$work/no-pkexec" "$work/tavro"
[ "$code" -eq 0 ] || fail "elevation without pkexec ended with $code"
expect_line "$log" "Couldn't ask for admin rights: pkexec isn't installed."
expect_line "$log" "TAVRO needs administrator rights to give remote support."
[ "$(box_reason)" = "Couldn't ask for admin rights: pkexec isn't installed." ] || fail "the box gives as reason: '$(box_reason)'"
expect_no_line "$log" "declined"

# The real pkexec where no polkit service answers (none in this mount namespace's /run): no
# prompt could be shown, and the box says so.
[ -x /usr/bin/pkexec ] || fail "pkexec is not installed"
rm -f "$log"
run_status code unshare --mount sh -c 'mount -t tmpfs tavro-no-bus /run && exec "$@"' sh \
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i "${kept[@]}" PATH=/usr/bin:/bin TMPDIR="$work/user" HOME="$work/user" "$work/tavro"
[ "$code" -eq 0 ] || fail "elevation without polkit ended with $code"
[ "$(box_reason)" = "Couldn't ask for admin rights: no polkit agent could show the prompt." ] ||
  fail "the box gives as reason: '$(box_reason)'"
expect_no_line "$log" "declined"

# Granted: the elevated copy does the rest; no box here.
rm -f "$log"
run_status code as_nobody FAKE_PKEXEC_EXIT=0 "$work/tavro"
[ "$code" -eq 0 ] || fail "granted elevation ended with $code"
expect_line "$log" "not admin: asking Windows for admin rights"
expect_no_line "$log" "needs administrator rights"
expect_no_line "$log" "opening the window"

# Screenshot mode needs no rights: no prompt, the window processes start.
rm -f "$log" "$work/user/pkexec-arguments"
run_status code as_nobody FERNLOOK_TEST_CRASH=card,software,opengl "$work/tavro" --screenshot
[ "$code" -eq 1 ] || fail "screenshot supervisor ended with $code"
[ ! -e "$work/user/pkexec-arguments" ] || fail "screenshot mode asked for elevation"
expect_no_line "$log" "not admin"
expect_line "$log" "opening the window with graphics card"

echo "elevation: ok"
