# Shared by the window's session scripts: the network namespace, the peers and their FIFOs
# (tests/net/peer_e2e_lib.sh), a private display inside the namespace, the window, and a
# person's ways with it: clicks, typing, pictures of the window and reading them back, and the
# remote bar's buttons.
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

# bar_buttons [FILE]: the remote bar's buttons from left to right (in the picture, else in the
# window now), "FIRST LAST COLOUR" a line: the runs of a button fill along a row just inside
# their top edge.
bar_buttons() {
  local file=${1:-$work/bar.png}
  [ $# -gt 0 ] || picture "$file"
  convert "$file" -crop "$(size_of_window | cut -dx -f1)x1+0+8" +repage txt:- |
    awk 'NR > 1 { split($1, at, ","); print at[1], tolower($3) }' |
    awk '$2 != colour { if (n >= 8 && colour ~ /243b5a|d63b3b|1e6fd9/) print start, last, substr(colour, 2)
                        colour = $2; start = $1; n = 0 }
         { last = $1; n++ }'
}
# bar_button N: the middle of the Nth button (1 chat, 2 full screen, 3 Disconnect, 4 hide).
bar_button() { bar_buttons | awk -v n="$1" 'NR == n { print int(($1 + $2) / 2) }'; }
bar_has_buttons() { [ "$(bar_buttons | wc -l)" -eq "$1" ]; }
click_bar_button() {
  local x
  x=$(bar_button "$1")
  [ -n "$x" ] || fail "no bar button $1: $(bar_buttons | tr '\n' ';')"
  click "$x" 16
}
