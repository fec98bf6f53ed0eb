#!/usr/bin/env bash
# Started as a user other than root, the supervisor asks for elevation through pkexec (a fake
# one here), passes its arguments as an array and starts no window process itself; without
# pkexec it says that pkexec is missing.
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

mapfile -t kept < <(sanitizer_env)
as_nobody() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i "${kept[@]}" PATH="$work/bin:/usr/bin:/bin" TMPDIR="$work/user" HOME="$work/user" "$@"
}

# Declined prompt: the reason and the explanation are logged, the run ends with 0.
run_status code as_nobody FAKE_PKEXEC_EXIT=126 "$work/tavro" --verbose "a b" 'x;y'
[ "$code" -eq 0 ] || fail "declined elevation ended with $code"
expect_line "$log" "not admin: asking Windows for admin rights"
expect_line "$log" "Windows didn't give admin rights (the prompt was declined)."
expect_line "$log" "TAVRO needs administrator rights to give remote support."
expect_line "$log" "Please open TAVRO again and click Yes when Windows asks."
expect_no_line "$log" "opening the window"
expected_arguments=$(printf '%s\n' /usr/bin/env "HOME=$work/user" "TMPDIR=$work/user" "$work/tavro" --verbose "a b" 'x;y')
[ "$(cat "$work/user/pkexec-arguments")" = "$expected_arguments" ] ||
  fail "pkexec got: $(cat "$work/user/pkexec-arguments")"

# No pkexec: the log says so, not that a prompt was declined.
rm -f "$log"
mkdir "$work/no-pkexec"
run_status code as_nobody PATH="$work/no-pkexec" "$work/tavro"
[ "$code" -eq 0 ] || fail "elevation without pkexec ended with $code"
expect_line "$log" "Couldn't ask for admin rights: pkexec isn't installed."
expect_line "$log" "TAVRO needs administrator rights to give remote support."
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
