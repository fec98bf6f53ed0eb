#!/usr/bin/env bash
# A user who is not an administrator tries to have root run a program of theirs through the
# helper's folders: links in their own folder to folders of root's, re-pointed to folders of
# their own right after root has checked them (a watcher on the rename root makes there). As
# the folders of their elevated TAVRO start (the prompt gives root's run nothing of theirs but
# the display, home and temporary folder), and as the folders of an administrator's own careless
# environment (resolved once, only the resolved path used): the program folder on a fresh
# install, the system folder on an update. Their program never runs as root.
source "$(dirname "$0")/helper_e2e_lib.sh"
private_opt
start_display console 0644

# The user (nobody) with a home of the test's own, so the elevated window finds its data folder
# there.
user_home=$work/user
mkdir -m 0755 "$user_home" "$user_home/tmp"
chown 65534:65534 "$user_home" "$user_home/tmp"
awk -F: -v OFS=: -v home="$user_home" '$3 == 65534 { $6 = home } { print }' /etc/passwd >"$work/passwd"
mount --bind "$work/passwd" /etc/passwd
as_user() { setpriv --reuid 65534 --regid 65534 --clear-groups "$@"; }

# Their program writes who ran it into the proof folder.
proof=$work/proof
mkdir -m 1777 "$proof"
as_user mkdir -p "$user_home/evil-programs/TAVRO" "$user_home/evil-system/services"
as_user tee "$user_home/evil-programs/TAVRO/TAVRO.exe" >/dev/null <<EVIL
#!/bin/sh
echo "\$(id -u) \$0 \$*" >>"$proof/ran"
EVIL
as_user chmod 0755 "$user_home/evil-programs/TAVRO/TAVRO.exe"
# And a service record of theirs that starts it.
as_user tee "$user_home/evil-system/services/TavroHelper.service" >/dev/null <<RECORD
name=TavroHelper
display-name=TAVRO helper (admin screens)
description=
start=auto
arg=$user_home/evil-programs/TAVRO/TAVRO.exe
arg=--service
pid=0
start-time=0
state=1
RECORD

# never_ran_as_root REGISTRY: once the service recorded there has started (it reports running,
# or a program of the user's has run in its place), root ran nothing of the user's and made
# nothing in their folders.
started_or_ran() { [ -s "$proof/ran" ] || grep -qx state=4 "$1/services/TavroHelper.service" 2>/dev/null; }
never_ran_as_root() {
  wait_until 30 started_or_ran "$1"
  if [ -e "$proof/ran" ] && grep -q '^0 ' "$proof/ran"; then fail "root ran the user's program: $(cat "$proof/ran")"; fi
  local made
  made=$(find "$user_home/evil-programs" "$user_home/evil-system" ! -user 65534)
  [ -z "$made" ] || fail "root made in the user's folders: $made"
}

# point LINK TARGET: the user's link leads there (re-pointed in one rename).
point() { as_user ln -sfn "$2" "$1"; }

# swap_after_rename NAME LINK TARGET FOLDER FILE: the user's watcher re-points LINK to TARGET
# as soon as FILE is renamed into FOLDER; sets swapped_NAME to the file that tells it did.
swap_after_rename() {
  local status=$work/swap-$1.status
  : >"$status"
  chmod 0666 "$status"
  # The new link is made beforehand, so the swap is one rename.
  as_user ln -sfn "$3" "$2.new"
  as_user bash -c 'inotifywait -m -e moved_to --format %f "$3" 2>>"$5" | while read -r name; do
      [ "$name" = "$4" ] || continue
      mv -T "$1.new" "$1" && echo swapped >>"$5"
      exit 0
    done' swap "$2" "$3" "$4" "$5" "$status" &
  pids+=($!)
  printf -v "swapped_$1" '%s' "$status"
  wait_until 30 grep -q "Watches established" "$status"
}

# installed_at PROGRAM SYSTEM: the service is recorded in SYSTEM's registry, runs PROGRAM and
# was started with SYSTEM as its system folder.
installed_at() {
  local at=$2/services/TavroHelper.service pid
  [ "$(sed -n 's/^arg=//p' "$at" | head -1)" = "$1" ] || fail "the service's command is $(sed -n 's/^arg=//p' "$at" | head -1)"
  pid=$(sed -n 's/^pid=//p' "$at")
  wait_until 30 grep -qx "state=4" "$at"
  [ "$(exe_of "$pid")" = "$1" ] || fail "the service runs $(exe_of "$pid")"
  tr '\0' '\n' <"/proc/$pid/environ" | grep -qxF "TAVRO_SYSTEM_FOLDER=$2" || fail "the service's system folder is not $2"
}

# 1. Their TAVRO start, elevated: their folders do not reach root's run. Both links lead to
# folders of root's other than root's own, so a run that took them would install there.
mkdir -m 0755 "$work/decoy-programs" "$work/decoy-programs/TAVRO" "$work/decoy-system" "$work/decoy-system/services"
point "$user_home/programs" "$work/decoy-programs"
point "$user_home/system" "$work/decoy-system"
swap_after_rename decoy_programs "$user_home/programs" "$user_home/evil-programs" "$work/decoy-programs/TAVRO" TAVRO.exe
swap_after_rename decoy_system "$user_home/system" "$user_home/evil-system" "$work/decoy-system/services" \
  TavroHelper.service
# Root's own settings: the system folder of the test, the default program folder (/opt).
start_prompts "TAVRO_SYSTEM_FOLDER=$TAVRO_SYSTEM_FOLDER"
mapfile -t kept < <(sanitizer_env)
as_user env -i "${kept[@]}" PATH="$work/bin:/usr/bin:/bin" HOME="$user_home" TMPDIR="$user_home/tmp" \
  DISPLAY="$console_display" XAUTHORITY="$work/console.xauth" \
  ProgramFiles="$user_home/programs" TAVRO_SYSTEM_FOLDER="$user_home/system" "$tavro" &
pids+=($!)
window_log=$user_home/tmp/TAVRO-log.txt
wait_until 60 grep -qE "helper: (installed and started|Couldn't)|can't" "$window_log"
never_ran_as_root "$TAVRO_SYSTEM_FOLDER"
expect_line "$window_log" "helper: installed and started, running /opt/TAVRO/TAVRO.exe"
grep -qF -- "ProgramFiles=" "$work/elevated-commands" && fail "the prompt was given the user's program folder"
grep -qF -- "TAVRO_SYSTEM_FOLDER=" "$work/elevated-commands" && fail "the prompt was given the user's system folder"
installed_at /opt/TAVRO/TAVRO.exe "$TAVRO_SYSTEM_FOLDER"
[ -z "$(find "$work/decoy-programs/TAVRO" "$work/decoy-system/services" -mindepth 1)" ] || fail "the user's choice of folders was used"
# The supervisors and the window go at once, the supervisors (started before) first, so none
# is left to show a box for its window.
kill -KILL $(live_pids "^$(readlink -f "$tavro")( --drawing [a-z]+)?\$" | sort -n)
env -u ProgramFiles "$tavro" --uninstall-helper 2>>"$work/installs.err" || fail "removal failed"
[ ! -e /opt/TAVRO ] || fail "the removal left /opt/TAVRO"

# 2. An administrator installs with a program folder named through the user's link: the copy,
# its command line and the log name the folder the link led to when it was checked.
mkdir -m 0755 "$work/real-programs" "$work/real-programs/TAVRO"
point "$user_home/programs" "$work/real-programs"
swap_after_rename programs "$user_home/programs" "$user_home/evil-programs" "$work/real-programs/TAVRO" TAVRO.exe
run_status code env ProgramFiles="$user_home/programs" "$tavro" --install-helper 2>"$work/careless.err"
[ "$code" -eq 0 ] || fail "the install through the link failed: $(cat "$work/careless.err")"
wait_until 30 grep -qx swapped "$swapped_programs"
never_ran_as_root "$TAVRO_SYSTEM_FOLDER"
expect_line "$root_log" "helper: installed and started, running $work/real-programs/TAVRO/TAVRO.exe"
installed_at "$work/real-programs/TAVRO/TAVRO.exe" "$TAVRO_SYSTEM_FOLDER"
env ProgramFiles="$work/real-programs" "$tavro" --uninstall-helper 2>>"$work/installs.err" || fail "removal failed"

# 3. An update with the system folder named through the user's link, re-pointed as soon as the
# stopping service's report is written: the registry read for the start is still root's.
mkdir -m 0755 "$work/real-system"
point "$user_home/system" "$work/real-system"
export ProgramFiles=$work/real-programs
run_status code env TAVRO_SYSTEM_FOLDER="$user_home/system" "$tavro" --install-helper 2>"$work/careless.err"
[ "$code" -eq 0 ] || fail "the install with the linked system folder failed: $(cat "$work/careless.err")"
installed_at "$work/real-programs/TAVRO/TAVRO.exe" "$work/real-system"
cp "$tavro" "$work/other" && printf x >>"$work/other" && chmod 755 "$work/other"
swap_after_rename system "$user_home/system" "$user_home/evil-system" "$work/real-system/services" TavroHelper.service
run_status code env TAVRO_SYSTEM_FOLDER="$user_home/system" "$work/other" --install-helper 2>"$work/careless.err"
[ "$code" -eq 0 ] || fail "the update with the linked system folder failed: $(cat "$work/careless.err")"
wait_until 30 grep -qx swapped "$swapped_system"
never_ran_as_root "$work/real-system"
cmp -s "$work/other" "$work/real-programs/TAVRO/TAVRO.exe" || fail "the update did not replace the copy"
installed_at "$work/real-programs/TAVRO/TAVRO.exe" "$work/real-system"
grep -qx "pid=0" "$user_home/evil-system/services/TavroHelper.service" || fail "root wrote the user's service record"

echo "helper link swap: ok"
