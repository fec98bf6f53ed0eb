#!/usr/bin/env bash
# Capture and input through the desktop agent: a copy of tavro-peer installed as the helper
# serves a tavro-peer partner, which streams the console's picture while the console takes
# input and the secure display's picture once that takes it; input lands on the display that
# takes input. Another build is turned away (its frames stay local) until it is installed
# itself; a client that is not root, one of another session, another program, and a fake
# agent are all refused.
source "$(dirname "$0")/helper_e2e_lib.sh"
probe=$build/x11-probe
agent_probe=$build/agent-probe
[ -x "$probe" ] && [ -x "$agent_probe" ] || fail "no x11-probe or agent-probe beside $1"

start_display console 0644
start_display secure 0600
session=${console_display#:}
pipe=$TAVRO_SYSTEM_FOLDER/pipes/TAVRO-desktop-$session
on_console() { DISPLAY=$console_display XAUTHORITY=$work/console.xauth "$@"; }
on_secure() { DISPLAY=$secure_display XAUTHORITY=$work/secure.xauth "$@"; }

on_console "$probe" show 4 >"$work/console-show.log" &
pids+=($!)
on_secure "$probe" show 5 >"$work/secure-show.log" &
pids+=($!)
wait_for "$work/console-show.log" shown 30
wait_for "$work/secure-show.log" shown 30
on_console "$probe" watch >"$work/console-input.log" &
pids+=($!)
on_secure "$probe" watch >"$work/secure-input.log" &
pids+=($!)
wait_for "$work/console-input.log" ready 30
wait_for "$work/secure-input.log" ready 30
write_console console

# latest_frame_is SEED: the latest frame the supporter saved is that known picture.
latest_frame_is() {
  local quality
  quality=$("$probe" psnr "$work/frames/latest.png" "$1" 2>/dev/null) || return 1
  awk -v q="$quality" 'BEGIN { exit !(q > 30) }'
}

# frame_shows SEED: the same, for waiting: each frame is compared once (a comparison is slow
# in a sanitizer build), so without a new frame the answer is "not yet".
frames_compared=0
frame_shows() {
  local frames
  frames=$(grep -c '"event":"frame"' "$work/one_$stream.out" 2>/dev/null) || return 1
  [ "$frames" -gt "$frames_compared" ] || return 1
  frames_compared=$frames
  latest_frame_is "$1"
}

# pointer_pixel FRACTION EXTENT: the pixel a pointer move to that fraction of the side lands on
# (65536 absolute steps a side).
pointer_pixel() { awk -v f="$1" -v e="$2" 'BEGIN { print int(int(f * 65535) * e / 65536) }'; }

# stream_from PROGRAM NAME: a partner running PROGRAM on the console, and a supporter saving
# its frames.
stream_from() {
  rm -rf "$work/frames" "$work/partner" "$work/supporter"
  stream=$2
  frames_compared=0
  mkdir "$work/frames" "$work/partner"
  chown nobody "$work/partner"
  local tool=$peer
  peer=$1
  export DISPLAY=$console_display XAUTHORITY=$work/console.xauth
  start_peer serve_$2 serve --password k7mp2q --home "$work/partner"
  unset DISPLAY XAUTHORITY
  peer=$tool
  local serve_out=$work/serve_$2.out
  wait_for "$serve_out" '"event":"ready"' 30
  local id
  id=$(sed -nE 's/.*"event":"ready".*"id":([0-9]+).*/\1/p' "$serve_out" | head -1)
  start_peer one_$2 connect "$id" k7mp2q --home "$work/supporter" --save-frames "$work/frames"
  wait_for "$work/one_$2.out" '"status":"Controlling"' 30
}

# end_stream NAME: both peers of stream_from's NAME end, so the next pair finds its ports.
end_stream() {
  local serve_pid_var="serve_${1}_pid" one_pid_var="one_${1}_pid"
  kill "${!serve_pid_var}" "${!one_pid_var}" 2>/dev/null || true
  wait "${!serve_pid_var}" "${!one_pid_var}" 2>/dev/null || true
}

install_from "$peer"
wait_until 30 test -S "$pipe"

# The same build: the console's picture, then the secure display's once it takes input.
stream_from "$peer" same
wait_until 30 frame_shows 4
write_console secure
wait_until 30 frame_shows 5
echo "secure display streamed through the agent"
# A person moves again when the pointer does not follow: on a loaded machine the verdict on the
# input connection can come after the client's time-out, and that move is then injected here,
# on the console. Each try goes to a point of its own, so the one that arrives is told apart.
secure_motion=
for fraction in 0.25 0.3 0.35 0.4; do
  say one_same "move $fraction $fraction"
  motion="motion $(pointer_pixel "$fraction" 1920) $(pointer_pixel "$fraction" 1080)"
  if eventually 8 has_text "$work/secure-input.log" "$motion"; then secure_motion=$motion; break; fi
done
[ -n "$secure_motion" ] || fail "no move of the supporter reached the secure display"
say one_same "button 0 1"
say one_same "button 0 0"
wait_for "$work/secure-input.log" "release 1" 30
write_console console
wait_until 30 frame_shows 4
say one_same "move 0.75 0.75"
wait_for "$work/console-input.log" "motion 1439 809" 30
expect_no_line "$work/console-input.log" "$secure_motion"
expect_no_line "$work/secure-input.log" "motion 1439 809"
say one_same bye
wait_for "$work/serve_same.out" '"text":"The partner ended the session"' 30
end_stream same

# The same build run by another user, who may open the socket: closed without a verdict, so
# the frames stay local.
cat >"$work/peer-as-nobody" <<WRAPPER
#!/bin/sh
exec setpriv --reuid 65534 --regid 65534 --clear-groups --inh-caps +dac_override --ambient-caps +dac_override \
  "$peer" "\$@"
WRAPPER
chmod 755 "$work/peer-as-nobody"
write_console secure
stream_from "$work/peer-as-nobody" nobody
wait_until 30 frame_shows 4
sleep 4
latest_frame_is 4 || fail "another user's frames came through the agent"
end_stream nobody

# Another build: refused, so its frames stay local (the console) while the secure display takes
# input; once it is installed itself, its next try is accepted.
cp "$peer" "$work/peer-other" && printf x >>"$work/peer-other" && chmod 755 "$work/peer-other"
write_console secure
stream_from "$work/peer-other" other
wait_until 30 frame_shows 4
expect_line "$root_log" "helper: turned away a program that isn't this same TAVRO (update the helper after updating TAVRO)"
sleep 2
latest_frame_is 4 || fail "another build's frames came through the agent"
installed_at=$SECONDS
install_from "$work/peer-other"
wait_until 30 frame_shows 5
echo "another build accepted $((SECONDS - installed_at)) s after it was installed"
say one_other bye
wait_for "$work/serve_other.out" '"text":"The partner ended the session"' 30
end_stream other

# Strangers at the socket. Another program of this session: refused with a verdict.
[ "$(on_console "$agent_probe" connect "$pipe")" = "verdict 0" ] || fail "another program got a verdict other than 0"
# A client of another session: closed without a verdict.
[ "$(DISPLAY=:77 "$agent_probe" connect "$pipe")" = closed ] || fail "a client of another session got a verdict"
# Not root: the socket is closed to it, and with the file checks overruled the agent closes.
as_nobody() { setpriv --reuid 65534 --regid 65534 --clear-groups "$@"; }
[ "$(on_console as_nobody "$agent_probe" connect "$pipe")" = "no connection: Permission denied" ] ||
  fail "nobody could connect"
[ "$(on_console as_nobody --inh-caps +dac_override --ambient-caps +dac_override "$agent_probe" connect "$pipe")" = closed ] ||
  fail "nobody got a verdict"

# A fake agent: no one but root can take the socket's name, and the client believes only root.
"$work/peer-other" --uninstall-helper 2>>"$work/installs.err" || fail "removal failed"
rm -f "$pipe"
[ "$(as_nobody "$agent_probe" fake-agent "$pipe" | head -1)" = "can't listen: Permission denied" ] ||
  fail "nobody could take the socket's name"
as_nobody --inh-caps +dac_override --ambient-caps +dac_override "$agent_probe" fake-agent "$pipe" >"$work/fake.log" &
pids+=($!)
wait_for "$work/fake.log" listening 30
stream_from "$peer" fake
wait_until 30 frame_shows 4
wait_for "$work/fake.log" client 30
sleep 1
expect_no_line "$work/fake.log" request
latest_frame_is 4 || fail "a frame came from the fake agent"

echo "helper agent: ok"
