#!/usr/bin/env bash
# The service loop: no agent without a console, an agent for the console's session, replaced
# when the console changes (launches at least 3 s apart), started again when killed (its
# socket left behind locks nobody out), one agent a session, and the agent ended before the
# service reports that it stopped. An agent never outlives its service: it ends when the service
# is killed, also when that happens before the agent is under way, a starting service ends one
# left from before, and a removal ends every agent. A console cookie file that is a FIFO or a
# link to /dev/zero ends the agent with its reason.
source "$(dirname "$0")/helper_e2e_lib.sh"
ticks_per_second=$(getconf CLK_TCK)

# agent_display PID: the DISPLAY the agent was started with.
agent_display() { tr '\0' '\n' <"/proc/$1/environ" | sed -n 's/^DISPLAY=//p'; }

one_agent() { [ "$(agent_pids | wc -l)" -eq 1 ]; }

# No display is needed: the agent opens its displays only for requests.
console_display=:50

# Started by hand, the service mode finds it was not started as a service.
run_status code "$tavro" --service 2>"$work/by-hand.err"
[ "$code" -eq 0 ] || fail "--service by hand ended with $code"
grep -qxF "helper: --service only works when Windows starts it as a service" "$work/by-hand.err" ||
  fail "by hand: $(cat "$work/by-hand.err")"

# No console record: the service runs and starts no agent.
install_from "$tavro"
wait_until 30 service_running
sleep 1.5
[ -z "$(agent_pids)" ] || fail "an agent without a console"
[ ! -e "$TAVRO_SYSTEM_FOLDER/pipes/TAVRO-desktop-50" ] || fail "a socket without a console"

# A console: its agent, for its session.
write_console console
wait_until 30 one_agent
first=$(agent_pids)
[ "$(agent_display "$first")" = :50 ] || fail "the agent has DISPLAY $(agent_display "$first")"
wait_until 30 test -S "$TAVRO_SYSTEM_FOLDER/pipes/TAVRO-desktop-50"
expect_line "$root_log" "helper: desktop agent started in session 50"

# A second agent for the same session gives way to the first.
run_status code env DISPLAY=:50 "$installed" --desktop-agent 2>"$work/second-agent.err"
[ "$code" -eq 0 ] || fail "a second agent ended with $code"
grep -qxF "helper: can't open $TAVRO_SYSTEM_FOLDER/pipes/TAVRO-desktop-50 (is another agent running?)" \
  "$work/second-agent.err" || fail "second agent: $(cat "$work/second-agent.err")"
one_agent || fail "the second agent disturbed the first"

# An agent whose service ended before the agent tied its life to the service's (here: a
# service that is not its parent) ends at once, before it serves anything.
env TAVRO_SERVICE_PROCESS="$(service_pid)" DISPLAY=:52 "$installed" --desktop-agent </dev/null >/dev/null 2>&1 &
handed=$!
pids+=("$handed")
wait_until 5 ended "$handed"
run_status code wait "$handed"
[ "$code" -eq $((128 + 9)) ] || fail "an agent whose service had ended ended with $code"
! grep -qF "desktop agent started in session 52" "$root_log" || fail "an agent whose service had ended started"

# The console changes once the next launch is due: the agent is replaced within a turn or two.
sleep 3
changed=$(awk -v hz="$ticks_per_second" '{ printf "%d", $1 * hz }' /proc/uptime)
write_console console :51
wait_until 30 ended "$first"
wait_until 30 one_agent
second=$(agent_pids)
second_started=$(start_ticks "$second")
echo "agent replaced $(( (second_started - changed) * 1000 / ticks_per_second )) ms after the console changed"
[ "$(agent_display "$second")" = :51 ] || fail "the new agent has DISPLAY $(agent_display "$second")"

# Changed straight back: the next launch waits for 3 s after the last.
write_console console :50
wait_until 30 ended "$second"
wait_until 30 one_agent
third=$(agent_pids)
gap=$(( $(start_ticks "$third") - second_started ))
echo "launches $gap ticks apart ($ticks_per_second a second)"
[ "$gap" -ge $((3 * ticks_per_second)) ] || fail "launches only $gap ticks apart"

# A killed agent leaves its socket; the next one takes its place.
kill -KILL "$third"
wait_until 30 ended "$third"
wait_until 30 one_agent
fourth=$(agent_pids)
[ "$fourth" != "$third" ] || fail "the killed agent was not replaced"
sleep 1
[ "$(grep -c "is another agent running" "$root_log")" -eq 1 ] || fail "the killed agent's socket locked its successor out"
ended "$fourth" && fail "the new agent could not serve: $(tail -3 "$root_log")"

# Stop: the agent has ended by the time the service reports stopped.
service=$(service_pid)
kill -TERM "$service"
until [ "$(record_field state)" = 1 ]; do
  alive "$service" || break
  sleep 0.01
done
[ "$(record_field state)" = 1 ] || fail "the service ended without reporting stopped"
ended "$fourth" || fail "the agent still ran when the service reported stopped"
expect_line "$root_log" "helper: service stopped"
wait_until 30 ended "$service"

# The agent ends with its service however the service ends: killed, its agent goes at once.
install_from "$peer"
wait_until 30 one_agent
orphan=$(agent_pids)
kill -KILL "$(service_pid)"
wait_until 5 ended "$orphan"

# An agent that outlived its service (one of a build from before this rule, say) holds the
# session's pipe: the next service ends it before it starts its own, and a client of the new
# build is served at once, not turned away by the old agent nor locked out.
pipe_lock=$TAVRO_SYSTEM_FOLDER/pipes/TAVRO-desktop-50.lock
DISPLAY=:50 "$installed" --desktop-agent </dev/null >/dev/null 2>&1 &
pids+=($!)
leftover=$!
wait_until 30 lock_held "$pipe_lock"
locked_out=$(grep -c "is another agent running" "$root_log")
cp "$peer" "$work/peer-other" && printf x >>"$work/peer-other" && chmod 755 "$work/peer-other"
install_from "$work/peer-other"
served() { DISPLAY=:50 "$work/peer-other" agent-capture | grep -qF '"refused":false,"reply":"no-frame"'; }
wait_until 30 served
ended "$leftover" || fail "the agent left from before still runs"
expect_line "$root_log" "helper: ended a desktop agent that outlived its service (process $leftover)"
[ "$(grep -c "is another agent running" "$root_log")" -eq "$locked_out" ] || fail "the new agent was locked out"

# The console user's cookie files, which root reads in their place. A FIFO there (nobody ever
# writes to it) is refused with its reason, not waited on: the agent serving a client's request
# ends at once and the client is answered; each agent its service starts again, 3 s apart, ends
# the same way. A link to /dev/zero there is refused too, never read.
cookie_refusals() { grep -c "^\[[0-9]*\] helper: can't read the console's X cookie: $1\$" "$root_log" || true; }
refused_at_least() { [ "$(cookie_refusals "$1")" -ge "$2" ]; }
agents_end() {
  local agent
  for agent in $(agent_pids); do wait_until 5 ended "$agent"; done
}
mkfifo -m 0644 "$work/cookie-fifo"
serving=$(agent_pids)
write_console console :50 "$work/cookie-fifo"
run_status code timeout "$(scaled 10)" env DISPLAY=:50 "$work/peer-other" agent-capture >"$work/fifo-capture.out"
[ "$code" -eq 0 ] && grep -qF '"reply":"unavailable"' "$work/fifo-capture.out" ||
  fail "a client of the agent at the FIFO got $code: $(cat "$work/fifo-capture.out")"
wait_until 5 ended "$serving"
wait_until 30 refused_at_least "$work/cookie-fifo is not a regular file" 2
agents_end
ln -s /dev/zero "$work/cookie-zero"
write_console console :50 "$work/cookie-zero"
wait_until 30 refused_at_least "$work/cookie-zero is a link" 1
agents_end
write_console console :50
wait_until 30 lock_held "$pipe_lock"
wait_until 30 served

# A removal ends every agent, one the service did not start too (here of another session),
# before it reports removed.
DISPLAY=:51 "$installed" --desktop-agent </dev/null >/dev/null 2>&1 &
pids+=($!)
wait_until 30 lock_held "$TAVRO_SYSTEM_FOLDER/pipes/TAVRO-desktop-51.lock"
"$tavro" --uninstall-helper 2>>"$work/installs.err" || fail "removal failed"
[ -z "$(agent_pids)" ] || fail "an agent outlived the removal: $(agent_pids)"
expect_line "$root_log" "helper: removed"

echo "helper service: ok"
