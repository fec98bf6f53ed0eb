#!/usr/bin/env bash
# Sessions over a real internet link: two PCs whose link loses and delays datagrams (vde_switch
# and wirefilter between namespaces, tests/support/impaired_link.sh; root only), tavro-peer on
# both sides, the partner's desktop a photo-like picture with terminals (150-210 chunks a
# picture). On each link it measures what a person meets: the first still picture, the picture
# after one change of a still screen, whether the first Connect succeeds, 200 typed characters
# lost or doubled, keys or buttons held 2 s after the last release, drags that leave a button
# held, what is held after a 5 s cut of the link, and whether chat shows in the order written.
# On a clean link it measures what the pictures cost instead: pictures a second, bytes on the
# wire and CPU time per picture while a terminal scrolls and while one adds a line every 0.3 s,
# and the same per second of a still screen.
# Each figure is printed beside today's: those of a second build measured in the same run
# (--before), or else the figures the measurement first found.
#   bash bench/lossy_link.sh build/tavro [--before OTHER/tavro] [--links LIST] [--sessions N]
#        [--typed N] [--drags N] [--chats N] [--cap SECONDS] [--brief]
# LIST: comma-separated names of the links below (default all). --brief: one link, a short
# scenario, for test.sh (it checks that the measurement runs, not what it finds).
source "$(dirname "$0")/../tests/net/lossy_peer_lib.sh"
probe="$(dirname "$1")/x11-probe"
[ -x "$probe" ] || fail "no x11-probe beside $1"
after_peer=$peer
shift

# Name, then wirefilter's arguments. Left is the supporter, right the partner, so "RL" is the
# partner's uplink: 10 Mbit/s behind a 64 KB drop-tail queue, as a small home router has.
link_names=(clean 1% 1%+100ms 2% 2%+100ms 5% 5%+100ms 10% 10%+100ms slow-uplink)
declare -A link_args=(
  [clean]="-l 0" [1%]="-l 1" [1%+100ms]="-d 50+10 -l 1" [2%]="-l 2" [2%+100ms]="-d 50+10 -l 2"
  [5%]="-l 5" [5%+100ms]="-d 50+10 -l 5" [10%]="-l 10" [10%+100ms]="-d 50+10 -l 10"
  [slow-uplink]="-N -d LR40 -b RL1250000 -c RL65536"
)
before_peer=
links=
sessions=4
typed=200
drags=10
chats=10
cap=15
while [ $# -gt 0 ]; do
  case $1 in
    --before) before_peer="$(dirname "$2")/tavro-peer"; [ -x "$before_peer" ] || fail "no tavro-peer beside $2"; shift 2 ;;
    --links) links=$2; shift 2 ;;
    --sessions) sessions=$2; shift 2 ;;
    --typed) typed=$2; shift 2 ;;
    --drags) drags=$2; shift 2 ;;
    --chats) chats=$2; shift 2 ;;
    --cap) cap=$2; shift 2 ;;
    --brief) links=5%; sessions=1; typed=40; drags=2; chats=3; cap=20; shift ;;
    *) fail "unknown option $1" ;;
  esac
done
[ -z "$links" ] || IFS=, read -r -a link_names <<<"$links"
for name in "${link_names[@]}"; do [ -n "${link_args[$name]:-}" ] || fail "no link named $name"; done


# A photo-like picture (a fractal with grain, fixed seeds) under three terminals with text, and
# a fourth terminal that the change of a still screen maps and unmaps. The two screens as
# streamed are kept to tell the pictures apart.
desktop_up() {
  convert -size 1920x1080 -seed 24 plasma:fractal -seed 24 -attenuate 0.5 +noise Gaussian "$work/photo.png"
  start_on_partner_display "$work/photo.log" "$probe" show-file "$work/photo.png"
  wait_for "$work/photo.log" shown 20
  local text='for i in $(seq 1 60); do echo "$i  /usr/share/doc/$(ls /usr/share/doc | sed -n "${i}p")"; done; exec sleep infinity'
  local geometry
  for geometry in 80x30+60+60 90x24+900+120 70x20+300+640; do
    start_on_partner_display "$work/xterm-$geometry.log" xterm -geometry "$geometry" -T "term $geometry" -e sh -c "$text"
  done
  start_on_partner_display "$work/xterm-change.log" xterm -geometry 72x22+700+420 -bg '#203040' -fg '#e0e0a0' \
    -T change-term -e sh -c "ls -l /usr/bin | head -40; exec sleep infinity"
  eventually 20 find_change_window || fail "the terminals did not open"
  scaled_sleep 1
  on_partner_display "$probe" capture "$work/screen-mapped.png"
  on_partner_display xdotool windowunmap --sync "$change_window"
  scaled_sleep 0.5
  on_partner_display "$probe" capture "$work/screen-unmapped.png"
  change_mapped=0
  convert "$work/screen-mapped.png" -quality 60 -sampling-factor 4:2:0 jpg:- | wc -c |
    awk '{ printf "partner desktop: about %d chunks a picture\n", ($1 + 1149) / 1150 }'
  # Every key and button reaches this window, over the whole screen, and is logged.
  start_on_partner_display "$work/input.log" "$probe" watch
  wait_for "$work/input.log" ready 10
}

find_change_window() {
  change_window=$(on_partner_display xdotool search --name '^change-term$' 2>/dev/null | head -1)
  [ -n "$change_window" ] && [ "$(on_partner_display xdotool search --name '^term ' 2>/dev/null | wc -l)" -eq 3 ]
}

# The change of a still screen: the fourth terminal appears or goes.
toggle_change_window() {
  if [ "$change_mapped" -eq 1 ]; then
    on_partner_display xdotool windowunmap --sync "$change_window"
    change_mapped=0
  else
    on_partner_display xdotool windowmap --sync "$change_window"
    change_mapped=1
  fi
}

current_screen_picture() { [ "$change_mapped" -eq 1 ] && echo "$work/screen-mapped.png" || echo "$work/screen-unmapped.png"; }
other_screen_picture() { [ "$change_mapped" -eq 1 ] && echo "$work/screen-unmapped.png" || echo "$work/screen-mapped.png"; }


# ms_of LINE: when the supporter saw it; a frame's own time when the build tells it.
ms_of() {
  local taken
  taken=$(sed -nE 's/.*"taken_ms":([0-9]+).*/\1/p' <<<"$1")
  [ -n "$taken" ] && echo "$taken" || sed -nE 's/.*[{,]"ms":([0-9]+).*/\1/p' <<<"$1"
}

# line_after FILE LINE_NUMBER TEXT: the first line after that line number holding the text.
line_after() { tail -n +"$(($2 + 1))" "$1" 2>/dev/null | grep -F -m1 -- "$3"; }

lines_of() { wc -l <"$1" 2>/dev/null || echo 0; }

seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b - a) / 1000 }'; }


peer_count=0

# A new partner for each build and link: its lock-out table starts empty.
start_measured_partner() {
  peer_count=$((peer_count + 1))
  partner=partner$peer_count
  start_partner "$partner" serve --password k7mp2q --home "$work/home-$partner"
  wait_for "$work/$partner.out" '"event":"ready"' 10
  partner_id=$(sed -nE 's/.*"event":"ready".*"id":([0-9]+).*/\1/p' "$work/$partner.out" | head -1)
}

stop_peer() {
  local pid_var="${1}_pid"
  kill "${!pid_var}" 2>/dev/null || true
  wait "${!pid_var}" 2>/dev/null || true
}

# The password it started with until it makes a new one (after each session).
partner_password() {
  local made
  made=$(sed -nE 's/.*"event":"password".*"password":"([^"]+)".*/\1/p' "$work/$partner.out" | tail -1)
  echo "${made:-k7mp2q}"
}

# connect_supporter [--unsaved]: a new supporter connects to the partner; sets $supporter, and
# $connected to 1 when the session opened. Its pictures are saved unless told otherwise.
connect_supporter() {
  peer_count=$((peer_count + 1))
  supporter=supporter$peer_count
  mkdir -p "$work/frames-$supporter"
  local saved=(--save-frames "$work/frames-$supporter")
  [ "${1:-}" != --unsaved ] || saved=()
  start_supporter "$supporter" connect "$partner_id" "$(partner_password)" --home "$work/home-supporter" "${saved[@]}"
  local out=$work/$supporter.out deadline=$((SECONDS + 20))
  connected=0
  until grep -qE '"status":"(Controlling|Failed)"' "$out" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 0
    sleep 0.05
  done
  grep -q '"status":"Controlling"' "$out" && connected=1 || true
}

# end_session: the supporter says bye and goes; back once the partner is free again.
end_session() {
  say "$supporter" bye
  local controlled_line
  controlled_line=$(grep -n '"status":"Controlled"' "$work/$partner.out" | tail -1 | cut -d: -f1)
  eventually 15 line_after "$work/$partner.out" "${controlled_line:-0}" '"status":"Idle"' >/dev/null || true
  stop_peer "$supporter"
}

# frame_showing SUPPORTER AFTER_LINE PICTURE SECONDS: the time (ms) of the first frame after that
# line of the supporter's output that shows the picture rather than the other screen, or nothing
# within SECONDS. Each frame is looked at once.
frame_showing() {
  local out=$work/$1.out seen=$2 want=$3 deadline=$((SECONDS + $4)) other line lines written
  other=$( [ "$want" = "$work/screen-mapped.png" ] && echo "$work/screen-unmapped.png" || echo "$work/screen-mapped.png")
  written=$(written_at "$work/frames-$1/latest.png")
  while [ $SECONDS -lt $deadline ]; do
    lines=$(lines_of "$out")
    while [ "$seen" -lt "$lines" ]; do
      seen=$((seen + 1))
      line=$(sed -n "${seen}p" "$out")
      [[ $line == *'"event":"frame"'* ]] || continue
      written=$(saved_since "$work/frames-$1/latest.png" "$written")
      if closer_to "$work/frames-$1/latest.png" "$want" "$other"; then
        ms_of "$line"
        return 0
      fi
    done
    sleep 0.05
  done
}

written_at() { stat -c %.3Y "$1" 2>/dev/null || echo 0; }

# saved_since PICTURE TIME: back once the picture file was written again after that time of
# its last writing, which a build that reports a frame before it saves it does a little later
# (3 s at most); prints the new time.
saved_since() {
  local deadline=$((SECONDS + 3)) now
  now=$(written_at "$1")
  while [ "$now" = "$2" ] && [ $SECONDS -lt $deadline ]; do
    sleep 0.02
    now=$(written_at "$1")
  done
  echo "$now"
}

closer_to() {
  local near far
  near=$("$probe" psnr-files "$1" "$2") || return 1
  far=$("$probe" psnr-files "$1" "$3") || return 1
  awk -v a="$near" -v b="$far" 'BEGIN { exit !(a > b) }'
}

# pictures_session: one session: whether Connect succeeded, the first still picture, and the
# picture after one change of the still screen (seconds, or "> CAP").
# A Connect that fails counts as such, and the pictures are measured on a second try.
pictures_session() {
  connect_supporter
  if [ "$connected" -eq 0 ]; then
    figure_add connect "failed"
    stop_peer "$supporter"
    connect_supporter
    [ "$connected" -eq 1 ] || { stop_peer "$supporter"; return; }
  else
    figure_add connect "ok"
  fi
  local out=$work/$supporter.out open_line open_ms shown
  open_line=$(grep -n '"status":"Controlling"' "$out" | head -1 | cut -d: -f1)
  open_ms=$(ms_of "$(sed -n "${open_line}p" "$out")")
  shown=$(frame_showing "$supporter" "$open_line" "$(current_screen_picture)" "$cap")
  figure_add first_picture "$( [ -n "$shown" ] && seconds_between "$open_ms" "$shown" || echo "> $cap")"

  toggle_change_window
  local mark_line=$(($(lines_of "$out")))
  say "$supporter" "allow-input 1"  # its echo marks the change in the supporter's clock
  local mark
  mark=$(eventually 5 line_after "$out" "$mark_line" '"event":"allow_input"') || true
  mark_line=$(grep -n '"event":"allow_input"' "$out" | tail -1 | cut -d: -f1)
  shown=$(frame_showing "$supporter" "${mark_line:-$(lines_of "$out")}" "$(current_screen_picture)" "$cap")
  figure_add changed_picture "$( [ -n "$shown" ] && [ -n "$mark" ] && seconds_between "$(ms_of "$mark")" "$shown" || echo "> $cap")"
  end_session
}

# held_now: what the partner's desktop holds down, as "Shift_L button1" (empty: nothing).
held_now() {
  { on_partner_display "$probe" keys; on_partner_display "$probe" buttons | sed 's/^[0-9]/button&/'; } |
    awk '$1 != "end" { held = held " " $1 } END { print substr(held, 2) }'
}

# The characters that reached the partner's screen since a line of the input log: a letter
# for each key press of one, capital with Shift.
typed_since() {
  tail -n +"$(($1 + 1))" "$work/input.log" |
    awk '$1 == "key-press" && length($2) == 1 && $2 ~ /[a-z]/ { printf "%s", ($3 == "shift" ? toupper($2) : $2) }'
}

# lost_and_doubled SENT GOT: "LOST DOUBLED", from their longest common subsequence.
lost_and_doubled() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    n = length(a); m = length(b)
    for (j = 0; j <= m; j++) prev[j] = 0
    for (i = 1; i <= n; i++) {
      cur[0] = 0
      for (j = 1; j <= m; j++) {
        if (substr(a, i, 1) == substr(b, j, 1)) cur[j] = prev[j - 1] + 1
        else cur[j] = (prev[j] > cur[j - 1] ? prev[j] : cur[j - 1])
      }
      for (j = 0; j <= m; j++) prev[j] = cur[j]
    }
    printf "%d %d\n", n - prev[m], m - prev[m]
  }'
}

# typing: N characters at some 15 a second, every seventh a capital (Shift around it).
typing() {
  local words=thequickbrownfoxjumpsoverthelazydog sent= i letter vk start
  start=$(lines_of "$work/input.log")
  for ((i = 0; i < typed; i++)); do
    letter=${words:$((i % ${#words})):1}
    vk=$(printf '%d' "'${letter^^}")
    if ((i % 7 == 6)); then
      say "$supporter" "key 16 1"
      sleep 0.02
      sent+=${letter^^}
    else
      sent+=$letter
    fi
    say "$supporter" "key $vk 1"
    sleep 0.03
    say "$supporter" "key $vk 0"
    ((i % 7 == 6)) && { sleep 0.02; say "$supporter" "key 16 0"; }
    sleep 0.03
  done
  sleep 2
  local held
  held=$(held_now)
  # The characters of a slow copy or an endless repeat come in later: counted 2 s on.
  sleep 2
  read -r lost doubled < <(lost_and_doubled "$sent" "$(typed_since "$start")")
  figure_set typed "$lost / $doubled"
  figure_set held_after_typing "${held:-nothing}"
}

# drags: each presses the left button, moves, releases; what is held 2 s after each release.
drag_test() {
  local i step x held_count=0
  for ((i = 0; i < drags; i++)); do
    x=$(awk -v i="$i" 'BEGIN { printf "%.3f", 0.05 + 0.02 * (i % 10) }')
    say "$supporter" "move $x 0.85"
    sleep 0.05
    say "$supporter" "button 0 1"
    for step in 1 2 3 4; do
      sleep 0.04
      say "$supporter" "move $(awk -v x="$x" -v s="$step" 'BEGIN { printf "%.3f", x + 0.03 * s }') 0.88"
    done
    sleep 0.04
    say "$supporter" "button 0 0"
    sleep 2
    [[ " $(held_now) " == *" button1 "* ]] && held_count=$((held_count + 1))
  done
  figure_set drags_held "$held_count of $drags"
}

# cut: Shift and the left button go down, the link is cut, both are released during the cut,
# the link comes back after 5 s; what is held 3 s later.
cut_test() {
  say "$supporter" "key 16 1"
  say "$supporter" "button 0 1"
  sleep 0.5
  impaired_link_cut
  sleep 0.5
  say "$supporter" "key 16 0"
  say "$supporter" "button 0 0"
  sleep 4.5
  impaired_link_mend
  sleep 3
  local held
  held=$(held_now)
  figure_set held_after_cut "${held:-nothing}"
}

# chat_test: the supporter writes N messages 50 ms apart; how many the partner's chat panel
# lists after a later one: its last "chat_log", or, from a peer that has none (it showed lines as
# they came), the "chat" events.
chat_test() {
  local i start
  start=$(lines_of "$work/$partner.out")
  for ((i = 1; i <= chats; i++)); do
    say "$supporter" "chat order $i"
    sleep 0.05
  done
  eventually 10 test "$(tail -n +"$((start + 1))" "$work/$partner.out" | grep -c '"text":"order ')" -ge "$chats" || true
  local shown events
  events=$(tail -n +"$((start + 1))" "$work/$partner.out")
  if grep -q '"event":"chat_log"' <<<"$events"; then
    shown=$(grep '"event":"chat_log"' <<<"$events" | tail -n 1 | grep -oE '"order [0-9]+"' | tr -dc '0-9\n')
  else
    shown=$(sed -nE 's/.*"event":"chat".*"text":"order ([0-9]+)".*/\1/p' <<<"$events")
  fi
  figure_set chat "$(awk -v n="$chats" '{ if ($1 < top) late++; if ($1 > top) top = $1; got++ }
    END { if (late) printf "%d of %d after a later one", late, n; else if (got < n) printf "%d of %d came", got, n; else print "in order" }' <<<"$shown")"
}

# input_session: the input and chat figures in one session.
input_session() {
  connect_supporter
  if [ "$connected" -eq 0 ]; then
    stop_peer "$supporter"
    connect_supporter
  fi
  if [ "$connected" -eq 0 ]; then
    local figure
    for figure in typed held_after_typing drags_held held_after_cut chat; do figure_set "$figure" "no session"; done
    stop_peer "$supporter"
    return
  fi
  typing
  drag_test
  cut_test
  chat_test
  end_session
}

# cpu_ticks NAME: the CPU time a peer has used, in clock ticks (user and system).
cpu_ticks() {
  local pid_var="${1}_pid"
  awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/${!pid_var}/stat"
}

partner_sent_bytes() { in_link_b cat /sys/class/net/lan/statistics/tx_bytes; }

frames_of() { grep -c '"event":"frame"' "$work/$1.out" || true; }

# cost_sample: "PARTNER_TICKS SUPPORTER_TICKS PARTNER_BYTES FRAMES SECONDS" now.
cost_sample() {
  echo "$(cpu_ticks "$partner") $(cpu_ticks "$supporter") $(partner_sent_bytes) $(frames_of "$supporter") $(date +%s.%N)"
}

# cost_figures WHAT BEFORE AFTER: the figures of the span between two samples, per picture for
# a changing screen and per second for a still one.
cost_figures() {
  local ticks_per_s
  ticks_per_s=$(getconf CLK_TCK)
  read -r pa sa ba fa ta <<<"$2"
  read -r pb sb bb fb tb <<<"$3"
  local seconds frames
  seconds=$(awk -v a="$ta" -v b="$tb" 'BEGIN { print b - a }')
  frames=$((fb - fa))
  if [ "$1" != still ]; then
    figure_set "${1}_rate" "$(awk -v f="$frames" -v s="$seconds" 'BEGIN { printf "%.1f", f / s }')"
    [ "$frames" -gt 0 ] || frames=1
    figure_set "${1}_bytes" "$(awk -v b="$((bb - ba))" -v f="$frames" 'BEGIN { printf "%.0f", b / f / 1000 }')"
    figure_set "${1}_partner_cpu" "$(awk -v t="$((pb - pa))" -v h="$ticks_per_s" -v f="$frames" 'BEGIN { printf "%.1f", t * 1000 / h / f }')"
    figure_set "${1}_supporter_cpu" "$(awk -v t="$((sb - sa))" -v h="$ticks_per_s" -v f="$frames" 'BEGIN { printf "%.1f", t * 1000 / h / f }')"
  else
    figure_set still_bytes "$(awk -v b="$((bb - ba))" -v s="$seconds" 'BEGIN { printf "%.0f", b / s / 1000 }')"
    figure_set still_partner_cpu "$(awk -v t="$((pb - pa))" -v h="$ticks_per_s" -v s="$seconds" 'BEGIN { printf "%.1f", t * 1000 / h / s }')"
    figure_set still_supporter_cpu "$(awk -v t="$((sb - sa))" -v h="$ticks_per_s" -v s="$seconds" 'BEGIN { printf "%.1f", t * 1000 / h / s }')"
  fi
}

# cost_phase WHAT COMMAND: 10 s of the partner's screen with a terminal running the command.
cost_phase() {
  start_on_partner_display "$work/$1.log" xterm -geometry 100x40+400+200 -e sh -c "$2"
  local terminal=${pids[-1]} start
  sleep 2
  start=$(cost_sample)
  sleep 10
  cost_figures "$1" "$start" "$(cost_sample)"
  kill "$terminal" 2>/dev/null || true
  wait "$terminal" 2>/dev/null || true
}

# cost_session: 10 s of a still screen, 10 s of a terminal that scrolls without end, 10 s of one
# that adds a line every 0.3 s.
cost_session() {
  connect_supporter --unsaved
  [ "$connected" -eq 1 ] || { stop_peer "$supporter"; return; }
  wait_for "$work/$supporter.out" '"event":"frame"' 10
  sleep 2
  local start
  start=$(cost_sample)
  sleep 10
  cost_figures still "$start" "$(cost_sample)"
  cost_phase scrolling 'while :; do ls -l /usr/lib/x86_64-linux-gnu; done'
  cost_phase ticking 'while :; do date +%T.%N; sleep 0.3; done'
  end_session
}


declare -A figures
figure_names=(scrolling_rate scrolling_bytes scrolling_partner_cpu scrolling_supporter_cpu
  ticking_rate ticking_bytes ticking_partner_cpu ticking_supporter_cpu still_bytes still_partner_cpu
  still_supporter_cpu connect first_picture changed_picture typed held_after_typing drags_held held_after_cut chat)
declare -A figure_titles=(
  [scrolling_rate]="scrolling: pictures a second" [scrolling_bytes]="scrolling: KB on the wire a picture"
  [scrolling_partner_cpu]="scrolling: partner CPU ms a picture"
  [scrolling_supporter_cpu]="scrolling: supporter CPU ms a picture"
  [ticking_rate]="a line each 0.3 s: pictures a second" [ticking_bytes]="a line each 0.3 s: KB on the wire a picture"
  [ticking_partner_cpu]="a line each 0.3 s: partner CPU ms a picture"
  [ticking_supporter_cpu]="a line each 0.3 s: supporter CPU ms a picture"
  [still_bytes]="still screen: KB on the wire a second" [still_partner_cpu]="still screen: partner CPU ms a second"
  [still_supporter_cpu]="still screen: supporter CPU ms a second"
  [connect]="first Connect" [first_picture]="first still picture (s)" [changed_picture]="picture after one change (s)"
  [typed]="typed characters lost / doubled of $typed" [held_after_typing]="held 2 s after the last key"
  [drags_held]="drags that leave a button held" [held_after_cut]="held after a 5 s cut" [chat]="chat order"
)
# What the measurement first found (issue figures), shown when no second build is measured.
declare -A found_before=(
  [1%,first_picture]="0.06-11" [1%,changed_picture]="0.1-7.8" [1%,typed]="1-5 lost"
  [1%,held_after_typing]="an endless repeat in some runs"
  [2%,first_picture]="7.6, 9.9, or not in 30" [2%,changed_picture]="4.5, 10, or never" [2%,typed]="6-7 lost"
  [5%,first_picture]="never in 30" [5%,changed_picture]="never" [5%,typed]="14-33 lost"
  [5%,held_after_typing]="keys held in every run"
  [10%,first_picture]="never in 30" [10%,changed_picture]="never" [10%,typed]="14-33 lost"
  [10%,held_after_typing]="keys held in every run" [10%,drags_held]="3 of 60" [10%,connect]="4 of 22 failed"
  [slow-uplink,first_picture]="never" [slow-uplink,changed_picture]="never"
)
for level in 1% 2% 5% 10%; do
  found_before[$level,held_after_cut]="the Shift and the button held until the session ended"
  found_before[$level,chat]="a lost one after the next in 9 of 15 runs"
done

measuring=
measured_link=
figure_add() {
  local key="$measured_link,$1,$measuring"
  figures[$key]="${figures[$key]:+${figures[$key]}, }$2"
}
figure_set() { figures["$measured_link,$1,$measuring"]=$2; }

measure_build() {
  measuring=$1
  peer=$2
  start_measured_partner
  if [ "$measured_link" = clean ]; then
    cost_session
  else
    local i
    for ((i = 0; i < sessions; i++)); do pictures_session; done
    [ "$measured_link" = slow-uplink ] || input_session
  fi
  stop_peer "$partner"
  peer=$after_peer
}

# A list of connect results as "N of M".
connect_summary() {
  awk -F', ' '{ for (i = 1; i <= NF; i++) if ($i == "ok") ok++; printf "%d of %d succeeded", ok, NF }' <<<"$1"
}

print_figures() {
  printf '\n%-14s %-44s | %-44s | %s\n' link figure "before" "after"
  local name figure before after
  for name in "${link_names[@]}"; do
    for figure in "${figure_names[@]}"; do
      after=${figures[$name,$figure,after]:-}
      [ -n "$after" ] || continue
      if [ -n "$before_peer" ]; then before=${figures[$name,$figure,before]:-}; else before=${found_before[${name%+100ms},$figure]:-}; fi
      if [ "$figure" = connect ]; then
        after=$(connect_summary "$after")
        [ -z "$before_peer" ] || before=$(connect_summary "$before")
      fi
      printf '%-14s %-44s | %-44s | %s\n' "$name" "${figure_titles[$figure]}" "${before:--}" "$after"
    done
  done
}

lossy_link_up
desktop_up
for name in "${link_names[@]}"; do
  measured_link=$name
  # shellcheck disable=SC2086
  impaired_link_set ${link_args[$name]}
  echo "link $name (wirefilter ${link_args[$name]}): ping loss and round trip $(impaired_link_ping 300) ms"
  measure_build after "$after_peer"
  [ -z "$before_peer" ] || measure_build before "$before_peer"
done
print_figures
