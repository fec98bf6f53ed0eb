# Shared by the end-to-end scripts: a work folder removed on exit, failure reports that show
# the log, and waits bounded by the run's time scale.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/time_scale.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
# One thread for the OCR (tesseract): its OpenMP workers spin while they wait, and on a loaded
# machine one reading then takes minutes instead of seconds.
export OMP_THREAD_LIMIT=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/no_helper_setup.sh"

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/TAVRO-log.txt "$work"/*/TAVRO-log.txt; do
    [ -f "$f" ] && { echo "--- $f:" >&2; cat "$f" >&2; }
  done
  exit 1
}

# expect_line FILE LINE: the file holds LINE as a whole line after its time stamp.
expect_line() {
  grep -qxF -- "$2" <(sed -E 's/^\[[0-9]+\] //' "$1") || fail "no line '$2' in $1"
}

# expect_no_line FILE TEXT: no line of the file contains TEXT.
expect_no_line() {
  ! grep -qF -- "$2" "$1" || fail "unexpected '$2' in $1"
}

# run_status VAR COMMAND...: runs the command and stores its exit status in VAR.
run_status() {
  local __var=$1
  shift
  set +e
  "$@"
  printf -v "$__var" '%d' $?
  set -e
}

# sanitizer_env: the sanitizer settings of this run as NAME=VALUE lines, for commands started
# with a cleared environment (env -i), so a sanitizer build still finds its suppressions.
sanitizer_env() {
  local name
  for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS LD_PRELOAD; do
    [ -z "${!name:-}" ] || printf '%s=%s\n' "$name" "${!name}"
  done
}

# eventually SECONDS COMMAND...: true as soon as the command succeeds, false if it has not
# within the scaled bound.
eventually() {
  local deadline=$((SECONDS + $(scaled "$1")))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# has_text FILE TEXT: a line of the file contains the text (no file yet: none does).
has_text() { grep -qF -- "$2" "$1" 2>/dev/null; }

# veth_link NS_A IF_A ADDRESS_A NS_B IF_B ADDRESS_B: a veth pair from IF_A in namespace NS_A to
# IF_B in NS_B, each end up with its address (address/prefix).
veth_link() {
  ip link add "$2" netns "$1" type veth peer name "$5" netns "$4"
  ip -n "$1" addr add "$3" dev "$2"
  ip -n "$4" addr add "$6" dev "$5"
  ip -n "$1" link set "$2" up
  ip -n "$4" link set "$5" up
}
