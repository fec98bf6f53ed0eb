# Sourced by the scripts that need a display of their own (after time_scale.sh).
# start_xvfb FILE WxHxD [OPTION...]: a private Xvfb with that screen on a display number of its
# own, written to FILE; sets xvfb_pid and xvfb_display (":N"), or returns 1 when the server has
# not started within 30 s. The options go to Xvfb (say "-nolisten unix": only the abstract
# socket, private to a network namespace). A command in the array xvfb_launcher, when set,
# starts the server (inside a namespace, say).
start_xvfb() {
  local file=$1 screen=$2
  shift 2
  "${xvfb_launcher[@]}" Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3>"$file" 2>/dev/null &
  xvfb_pid=$!
  local deadline=$((SECONDS + $(scaled 30)))
  until [ -s "$file" ]; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
  xvfb_display=:$(cat "$file")
}
