# Shared by the window's session scripts: the network namespace, the peers and their FIFOs
# (tests/net/peer_e2e_lib.sh), a private display inside the namespace, the window, and a
# person's ways with it: clicks, typing, pictures of the window and reading them back.
source "$(dirname "${BASH_SOURCE[0]}")/../net/peer_e2e_lib.sh"
tavro=$1

source "$(dirname "${BASH_SOURCE[0]}")/window_display_lib.sh"

# wait_until SECONDS WHAT COMMAND...: until the command succeeds; after that long the test fails
# saying WHAT.
wait_until() {
  local deadline=$((SECONDS + $(scaled "$1"))) what=$2
  shift 2
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "$what"
    sleep 0.1
  done
}

# connect_window ID PASSWORD: typed into the home screen, Connect clicked; back once the window
# controls the partner "serve" in its large size.
connect_window() {
  replace_text 535 186 "$1"
  replace_text 535 240 "$2"
  click 535 288
  wait_for "$work/serve.out" '"status":"Controlled"' 20
  wait_for_size 1200x780 20
}
