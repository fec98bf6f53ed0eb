# Shared by the window end-to-end scripts: a private Xvfb display, a private temporary
# folder (log and ready files), and checks of picture files.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/time_scale.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
tavro=$1
work=$(mktemp -d)
export TMPDIR=$work HOME=$work
unset APPDATA FERNLOOK_TEST_CRASH FERNLOOK_READY_FILE TAVRO_SHOW
source "$(dirname "${BASH_SOURCE[0]}")/../support/no_helper_setup.sh"
log=$work/TAVRO-log.txt

xvfb_pid=
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb "$work/display" 1280x800x24 || { echo "FAIL: Xvfb did not start" >&2; exit 1; }
export DISPLAY=$xvfb_display

fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && sed "s/^/  log: /" "$log" >&2; exit 1; }

# Runs tavro with a bound on its time, so a stuck window (or an error box that no one
# closes) fails the test instead of hanging it. Sets $status.
run_tavro() {
  status=0
  timeout "$(scaled 60)" "$tavro" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
}

# signature_of FILE: the first bytes as hex.
signature_of() { od -An -tx1 -N8 "$1" | tr -d ' \n'; }

# expect_picture FILE png|jpeg|bmp: the file's signature and its size of 720 by 460.
expect_picture() {
  local file=$1 kind=$2 signature size
  [ -f "$file" ] || fail "no picture at $file"
  signature=$(signature_of "$file")
  case $kind in
    png) [ "$signature" = 89504e470d0a1a0a ] || fail "$file is not PNG ($signature)" ;;
    jpeg) [[ $signature == ffd8ff* ]] || fail "$file is not JPEG ($signature)" ;;
    bmp) [[ $signature == 424d* ]] || fail "$file is not BMP ($signature)" ;;
  esac
  size=$(file -b "$file" | grep -oE '[0-9]+ ?x ?-?[0-9]+' | tail -1 | tr -d ' ')
  [ "$size" = 720x460 ] || fail "$file is $size, not 720x460"
}

expect_log() { grep -qF -- "$1" "$log" || fail "log lacks: $1"; }
expect_no_log() { ! grep -qF -- "$1" "$log" || fail "log has: $1"; }
