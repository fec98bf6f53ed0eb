# Shared by the session end-to-end scripts: each runs inside its own network namespace with
# only loopback, and drives tavro-peer processes through FIFOs.
if [ -z "${TAVRO_PEER_NETNS:-}" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    exec env TAVRO_PEER_NETNS=1 unshare -n bash "$0" "$@"
  else
    exec env TAVRO_PEER_NETNS=1 unshare -rn bash "$0" "$@"
  fi
fi
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
ip link set lo up
peer="$(dirname "$1")/tavro-peer"
[ -x "$peer" ] || fail "no tavro-peer beside $1"
export TMPDIR="$work"
pids=()
xservers=()
# Peers that have ended already must not stop the clean-up of the others. X clients end by
# themselves once their server goes, so the servers go last.
trap 'for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
      for p in "${xservers[@]}"; do kill "$p" 2>/dev/null || true; done
      wait 2>/dev/null || true; rm -rf "$work"' EXIT

# start_display NAME WxH: a private X server of that size; sets $NAME to its display (":N").
# Only the abstract socket, which is private to this namespace: a path socket in the shared
# /tmp/.X11-unix would take the place of an outside server with the same number.
start_display() {
  start_xvfb "$work/$1.number" "$2x24" -nolisten unix || fail "Xvfb for $1 did not start"
  xservers+=("$xvfb_pid")
  printf -v "$1" '%s' "$xvfb_display"
}

# start_peer NAME ARGS...: runs tavro-peer with stdin from the FIFO $work/NAME.in (kept open on
# file descriptor of the caller's choice through $NAME_fd) and output in $work/NAME.out.
start_peer() {
  local name=$1
  shift
  mkfifo "$work/$name.in"
  local fd
  exec {fd}<>"$work/$name.in"
  printf -v "${name}_fd" '%d' "$fd"
  "$peer" "$@" <"$work/$name.in" >"$work/$name.out" 2>"$work/$name.err" &
  printf -v "${name}_pid" '%d' $!
  pids+=($!)
}

# say NAME LINE: one command line to the peer.
say() {
  local fd_var="${1}_fd"
  echo "$2" >&"${!fd_var}"
}

# wait_for FILE TEXT SECONDS: until a line of the file contains the text.
wait_for() {
  local deadline=$((SECONDS + $(scaled "$3")))
  until grep -qF -- "$2" "$1" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || { echo "--- $1:" >&2; cat "$1" >&2; fail "no '$2' in $1 within $(scaled "$3") s"; }
    sleep 0.05
  done
}

# serve_id: the ID the partner announced.
serve_id() {
  wait_for "$work/serve.out" '"event":"ready"' 5
  sed -nE 's/.*"event":"ready".*"id":([0-9]+).*/\1/p' "$work/serve.out" | head -1
}

# current_password: the partner's password now.
current_password() {
  sed -nE 's/.*"event":"password".*"password":"([^"]+)".*/\1/p' "$work/serve.out" | tail -1
}
