#!/usr/bin/env bash
# ./run.sh as a new user meets it, in a copy of this checkout: root's first start builds TAVRO
# with only the packages of running (CMake is told that the tests' packages are missing),
# showing the build's progress, and takes a picture; the next start runs the program at once;
# an ordinary user starts it in root's tree; with a source changed since root's build, the user
# is told in one line what to do. In private namespaces whose /tmp is a fresh tmpfs
# (helper_e2e_lib.sh), which the copy and its build leave with.
source "$(dirname "$0")/../helper/helper_e2e_lib.sh"
# Everyone's, as /tmp is.
chmod 1777 /tmp
unset DISPLAY TMPDIR
source_tree=$(cd "$(dirname "$0")/../.." && pwd)
copy=$work/copy
mkdir -m 0755 "$copy"
# The checkout as it is now (its changes too), without its builds.
git -C "$source_tree" ls-files -z --cached --others --exclude-standard |
  (cd "$source_tree" && tar --null -T - -cf -) | tar -xf - -C "$copy"

# cmake and dpkg-query note each call; a configure is told that the tests' packages are
# missing, and builds without optimisation or debug information, which is enough for a picture.
mkdir -m 0755 "$work/bin"
cat >"$work/bin/cmake" <<WRAPPER
#!/bin/sh
echo "cmake \$*" >>"$work/calls"
case " \$* " in
  *" -S "*) exec /usr/bin/cmake "\$@" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 ;;
esac
exec /usr/bin/cmake "\$@"
WRAPPER
cat >"$work/bin/dpkg-query" <<WRAPPER
#!/bin/sh
echo "dpkg-query \$*" >>"$work/calls"
exec /usr/bin/dpkg-query "\$@"
WRAPPER
chmod 0755 "$work/bin"/*
: >"$work/calls"
chmod 0644 "$work/calls"
export PATH=$work/bin:$PATH
# The build is in the background of the other suites, which wait on what they read off
# pictures: two compilers at a time, at the lowest priority.
export CMAKE_BUILD_PARALLEL_LEVEL=2
calls() { wc -l <"$work/calls"; }

# expect_picture FILE: a PNG of the home screen's size.
expect_picture() {
  [ "$(od -An -tx1 -N8 "$1" 2>/dev/null | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG at $1"
  [ "$(identify -format '%wx%h' "$1")" = 720x460 ] || fail "$1 is $(identify -format '%wx%h' "$1")"
}

# Root's first start: the build, shown as it goes, then the picture.
run_status code timeout "$(scaled 800)" nice -n 19 "$copy/run.sh" --screenshot "$work/first.png" >"$work/first.out" 2>&1
[ "$code" -eq 0 ] || fail "the first start ended with $code: $(tail -n 40 "$work/first.out")"
grep -qE '^\[[0-9]+/[0-9]+\] ' "$work/first.out" || fail "the first start showed no progress: $(head -n 20 "$work/first.out")"
grep -q 'Linking CXX executable tavro' "$work/first.out" || fail "the first start built no program"
expect_picture "$work/first.png"

# The next start runs the program at once: no package check, no configure, no build check.
before=$(calls)
run_status code timeout "$(scaled 60)" "$copy/run.sh" --screenshot "$work/again.png" >"$work/again.out" 2>&1
[ "$code" -eq 0 ] || fail "the second start ended with $code: $(cat "$work/again.out")"
[ "$(calls)" -eq "$before" ] || fail "the second start ran: $(tail -n +$((before + 1)) "$work/calls")"
expect_picture "$work/again.png"

# An ordinary user in root's tree: TAVRO starts (here without rights: the picture needs none).
mkdir -m 0755 "$work/user"
chown nobody:nogroup "$work/user"
mapfile -t kept < <(sanitizer_env)
as_nobody() {
  setpriv --reuid=65534 --regid=65534 --clear-groups env -i "${kept[@]}" PATH="$PATH" HOME="$work/user" "$@"
}
run_status code as_nobody timeout "$(scaled 60)" "$copy/run.sh" --screenshot "$work/user/shot.png" \
  >"$work/user.out" 2>&1
[ "$code" -eq 0 ] || fail "the user's start ended with $code: $(cat "$work/user.out")"
expect_picture "$work/user/shot.png"

# A source changed since root's build: one line that says what to do, and nothing started.
touch "$copy/src/main/main.cpp"
run_status code as_nobody timeout "$(scaled 60)" "$copy/run.sh" --screenshot "$work/user/stale.png" \
  >"$work/stale.out" 2>&1
[ "$code" -ne 0 ] || fail "the start in a stale tree of root's ended with 0"
[ "$(wc -l <"$work/stale.out")" -eq 1 ] || fail "the user was told $(wc -l <"$work/stale.out") lines: $(cat "$work/stale.out")"
grep -q "build it as root (./run.sh once), then start it again" "$work/stale.out" ||
  fail "the user was told: $(cat "$work/stale.out")"
[ ! -e "$work/user/stale.png" ] || fail "a stale program was started"
echo "run script: ok"
