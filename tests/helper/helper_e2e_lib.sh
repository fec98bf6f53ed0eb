# Shared by the helper's end-to-end scripts. Each runs as root inside private mount, network
# and process namespaces: /tmp there is a fresh tmpfs that only root may change (so folders in
# it can hold the program and system folders), nothing can reach a network, and every process
# the script starts, the detached service and its agents too, ends with the namespace.
if [ -z "${TAVRO_HELPER_NAMESPACES:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "the helper tests run as root" >&2
    exit 1
  fi
  exec env TAVRO_HELPER_NAMESPACES=1 unshare --mount --net --pid --fork --mount-proc bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_tmp.sh"
mount_private_tmp "$(dirname "${BASH_SOURCE[0]}")" "$1"
# The peer scripts' helpers (work folder, peers on FIFOs, wait_for), already in a namespace.
export TAVRO_PEER_NETNS=1
source "$(dirname "${BASH_SOURCE[0]}")/../net/peer_e2e_lib.sh"
chmod 0755 "$work"
tavro=$1
build=$(dirname "$1")
export TAVRO_SYSTEM_FOLDER=$work/system
export ProgramFiles=$work/programs
installed=$ProgramFiles/TAVRO/TAVRO.exe
root_log=$TAVRO_SYSTEM_FOLDER/log/TAVRO-log.txt
record=$TAVRO_SYSTEM_FOLDER/services/TavroHelper.service
mkdir -m 0755 "$TAVRO_SYSTEM_FOLDER"

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/TAVRO-log.txt "$root_log"; do
    [ -f "$f" ] && { echo "--- $f:" >&2; cat "$f" >&2; }
  done
  [ -f "$record" ] && { echo "--- $record:" >&2; cat "$record" >&2; }
  exit 1
}

# alive PID: the process exists and has not ended (a zombie has).
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ] && [ "${stat%% *}" != X ]
}

ended() { ! alive "$1"; }

# start_ticks PID: when the process started, in clock ticks after boot.
start_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat") || return 1
  stat=${stat##*) }
  echo "$stat" | awk '{ print $20 }'
}

# live_pids PATTERN: the processes whose command line (blank-separated) matches the extended
# regular expression, zombies left out.
live_pids() {
  local entry pid
  for entry in /proc/[0-9]*; do
    pid=${entry#/proc/}
    [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] || continue
    tr '\0' ' ' 2>/dev/null <"$entry/cmdline" | sed 's/ $//' | grep -qE -- "$1" && alive "$pid" && echo "$pid"
  done
  return 0
}

record_field() { sed -n "s/^$1=//p" "$record" 2>/dev/null; }

service_pid() { record_field pid; }

# service_running: the recorded service process is alive and reported running.
service_running() {
  local pid
  pid=$(service_pid)
  [ -n "$pid" ] && [ "$pid" != 0 ] && alive "$pid" && [ "$(record_field state)" = 4 ]
}

agent_pids() { live_pids '--desktop-agent$'; }

# exe_of PID: the file the process runs.
exe_of() { readlink "/proc/$1/exe"; }

# lock_held FILE: some process holds the lock on the file (an agent its pipe's, say), as the
# kernel's list of locks tells; asked without taking the lock, which would turn an agent away.
lock_held() {
  local inode
  inode=$(stat -c %i "$1" 2>/dev/null) || return 1
  grep -qE "^[0-9]+: FLOCK +ADVISORY +WRITE +[0-9]+ [0-9a-f]+:[0-9a-f]+:$inode " /proc/locks
}

# wait_until SECONDS COMMAND...: until the command succeeds; fails the test after the time.
wait_until() {
  local deadline=$((SECONDS + $(scaled "$1")))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "not within the time: $*"
    sleep 0.05
  done
}

# start_display NAME MODE: an Xvfb server whose cookie only a reader of $work/NAME.xauth
# (made with MODE) has; sets NAME_display to ":N".
start_display() {
  local name=$1 cookie
  cookie=$(mcookie)
  xauth -q -f "$work/$name.server-auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
  start_xvfb "$work/$name.number" 1920x1080x24 -auth "$work/$name.server-auth" || fail "Xvfb $name did not start"
  pids+=("$xvfb_pid")
  printf -v "${name}_display" '%s' "$xvfb_display"
  local display_var="${name}_display"
  xauth -q -f "$work/$name.xauth" add "${!display_var}" . "$cookie" 2>/dev/null
  chmod "$2" "$work/$name.xauth"
}

# write_console INPUT [DISPLAY COOKIE]: the console record, with the console display (the
# given one or $console_display) and the secure display; INPUT is console or secure.
write_console() {
  local display=${2:-$console_display} cookie=${3:-$work/console.xauth}
  {
    echo "display=$display"
    echo "cookie=$cookie"
    if [ -n "${secure_display:-}" ]; then
      echo "secure-display=$secure_display"
      echo "secure-cookie=$work/secure.xauth"
    fi
    echo "input=$1"
  } >"$TAVRO_SYSTEM_FOLDER/console.new"
  chmod 0644 "$TAVRO_SYSTEM_FOLDER/console.new"
  mv "$TAVRO_SYSTEM_FOLDER/console.new" "$TAVRO_SYSTEM_FOLDER/console"
}

# install_from PROGRAM: runs its --install-helper; fails the test unless it succeeds.
install_from() {
  "$1" --install-helper 2>>"$work/installs.err" || fail "install from $1 failed: $(tail -1 "$work/installs.err")"
}

# private_opt: /opt becomes a fresh tmpfs that only root may change, for the runs that install
# into the default program folder.
private_opt() { mount -t tmpfs -o mode=0755 tavro-test-opt /opt; }

# start_prompts [NAME=VALUE...]: the elevation prompt. A fake pkexec first in $work/bin (put it
# first in PATH) hands its command to the test's root, which runs it as pkexec does: as root in
# a cleared environment naming the asking user (PKEXEC_UID), with only the given settings of
# root's own. Each command run is one line of $work/elevated-commands; its output goes to
# $work/elevated.out. While $asks/hold exists a prompt stays open; $asks/decline declines it.
start_prompts() {
  asks=$work/asks
  mkdir -m 0777 "$asks"
  mkdir -p -m 0755 "$work/bin"
  cat >"$work/bin/pkexec" <<FAKE
#!/bin/bash
[ -e "$asks/decline" ] && exit 126
printf '%s\0' "\$(id -u)" "\$@" >"$asks/\$\$.new"
mv "$asks/\$\$.new" "$asks/\$\$.ask"
until [ -e "$asks/\$\$.done" ]; do sleep 0.05; done
exit "\$(cat "$asks/\$\$.done")"
FAKE
  chmod 0755 "$work/bin/pkexec"
  run_prompts "$@" &
  pids+=($!)
}

run_prompts() {
  local ask code asker argv kept
  mapfile -t kept < <(sanitizer_env)
  while :; do
    for ask in "$asks"/*.ask; do
      [ -e "$ask" ] && [ ! -e "$asks/hold" ] || continue
      mapfile -d '' -t argv <"$ask"
      asker=${argv[0]}
      argv=("${argv[@]:1}")
      printf '%s\n' "${argv[*]}" >>"$work/elevated-commands"
      code=0
      env -i "${kept[@]}" "$@" PKEXEC_UID="$asker" PATH=/usr/sbin:/usr/bin:/sbin:/bin "${argv[@]}" \
        </dev/null >>"$work/elevated.out" 2>&1 || code=$?
      echo "$code" >"${ask%.ask}.new-done"
      mv "${ask%.ask}.new-done" "${ask%.ask}.done"
      rm -f "$ask"
    done
    sleep 0.05
  done
}

a_prompt_open() { compgen -G "$asks/*.ask" >/dev/null; }
prompts_asked() { [ -f "$work/elevated-commands" ] && wc -l <"$work/elevated-commands" || echo 0; }
