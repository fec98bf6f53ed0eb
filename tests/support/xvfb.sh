# Sourced by the scripts that need a display of their own (after time_scale.sh).
# start_xvfb FILE WxHxD [OPTION...]: a private Xvfb with that screen on a display number of its
# own, written to FILE; sets xvfb_pid and xvfb_display (":N"), or returns 1 when the server has
# not started within 30 s. The options go to Xvfb (say "-nolisten unix": only the abstract
# socket, private to a network namespace). A command in the array xvfb_launcher, when set,
# starts the server (inside a namespace, say).
# The server never resets: by default it resets whenever its last client leaves (a test's
# xdotool or xwininfo, say), and refuses connections while it does. And it has a keymap folder
# of its own where it may mount one (root, also in a user namespace): a server compiles its
# keymap into /var/lib/xkb/server-N.xkm, N its display number, and servers in other network
# namespaces have the same numbers, so two starting at once spoil each other's keymap ("Failed
# to activate virtual core keyboard").
start_xvfb() {
  local file=$1 screen=$2 own_keymaps=()
  shift 2
  [ "$(id -u)" -ne 0 ] || own_keymaps=(unshare -m --propagation private
    sh -c 'mount -t tmpfs -o mode=0755 tavro-xkb /var/lib/xkb && exec "$@"' xvfb)
  # Emptied here, not by the background command's redirection, which may come after the wait
  # below has looked.
  : >"$file"
  "${xvfb_launcher[@]}" "${own_keymaps[@]}" Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" \
    3>"$file" 2>/dev/null &
  xvfb_pid=$!
  local deadline=$((SECONDS + $(scaled 30)))
  until [ -s "$file" ]; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
  xvfb_display=:$(cat "$file")
}
