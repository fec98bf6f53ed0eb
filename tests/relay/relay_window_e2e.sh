# The internet relay window of a real TAVRO window on a PC joined to the hub only, used as a
# person would: opened from the status bar, Reconnect after a failure and during a retry,
# Check the relay server, Reset with its confirmation, Join the relay, a wg-quick text typed
# into the paste box and imported. Each state is read off a picture of the window; with
# RELAY_SHOTS set the pictures are kept in that folder.
source "$(dirname "$0")/relay_e2e_lib.sh"
tavro=$(readlink -f "$1")

make_test_ca
start_hub
add_pc w 1
start_relay_service
ns=rpcw$n
in_pc() { ip netns exec "$ns" "$@"; }

# The display listens only on the namespace's own abstract socket.
xvfb_launcher=(ip netns exec "$ns")
start_xvfb "$work/display" 1024x768x24 -nolisten unix || fail "Xvfb did not start"
pids+=("$xvfb_pid")
export DISPLAY=$xvfb_display
in_pc xset -r

# The relay's first answer is that it is full.
say relay "fail POST /enroll 507 1"
wait_for relay '"line":"fail POST /enroll 507 1"' 5
mkdir -p "$work/home"
pc_command w
fifo_start window "${pc_cmd[@]}" env HOME="$work/home" FERNLOOK_READY_FILE="$work/ready" "$tavro" --drawing software
deadline=$((SECONDS + $(scaled 30)))
until [ -s "$work/ready" ]; do
  [ $SECONDS -lt $deadline ] || fail "the window did not show: $(cat "$work/window.err")"
  sleep 0.1
done
window=$(in_pc xdotool search --onlyvisible --name '^TAVRO$' | tail -1)
[ -n "$window" ] || fail "no TAVRO window"

shot=0
# picture NAME: the window now, kept as NAME.png (and in $RELAY_SHOTS when set).
picture() {
  in_pc import -window "$window" "$work/$1.png"
  if [ -n "${RELAY_SHOTS:-}" ]; then
    shot=$((shot + 1))
    mkdir -p "$RELAY_SHOTS"
    cp "$work/$1.png" "$RELAY_SHOTS/$(printf %02d $shot)-$1.png"
  fi
}
# click_at X Y: a click there, then the pointer goes aside, as a hand leaves the button. The
# window reads the pointer's place once per frame, so it stays until a slow frame (sanitizer
# build, loaded machine) has seen the click there.
click_at() {
  in_pc xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.6
  in_pc xdotool mousemove --window "$window" 360 5
}

# words FILE: every word tesseract reads in the picture with its box in window coordinates,
# "LEFT TOP WIDTH HEIGHT WORD"; a word is found by its beginning, as a person reads a word
# that ends in a stop. The part where the relay window stands is read enlarged three times; the
# status bar, read enlarged twice, only while $read_bar is set (before the window opens).
relay_area=(110 30 500 420)
read_bar=1
words() {
  if [ -n "$read_bar" ]; then
    convert "$1" -crop "720x30+0+430" +repage -resize 200% -colorspace Gray -normalize "$work/ocr.png"
    OMP_THREAD_LIMIT=1 tesseract "$work/ocr.png" stdout --psm 6 tsv 2>/dev/null |
      awk -F'\t' 'NR > 1 && $12 != "" { print int($7 / 2), 430 + int($8 / 2), int($9 / 2), int($10 / 2), $12 }'
    return
  fi
  local x=${relay_area[0]} y=${relay_area[1]}
  convert "$1" -crop "${relay_area[2]}x${relay_area[3]}+$x+$y" +repage -resize 300% -colorspace Gray -normalize \
    "$work/ocr.png"
  OMP_THREAD_LIMIT=1 tesseract "$work/ocr.png" stdout --psm 11 tsv 2>/dev/null |
    awk -F'\t' -v x="$x" -v y="$y" 'NR > 1 && $12 != "" { print x + int($7 / 3), y + int($8 / 3), int($9 / 3), int($10 / 3), $12 }'
}

# wait_for_words NAME SECONDS WORD...: until a picture shows every word; kept as NAME.
wait_for_words() {
  local name=$1 deadline=$((SECONDS + $(scaled "$2"))) word missing
  shift 2
  while :; do
    picture "$name"
    words "$work/$name.png" >"$work/$name.words"
    missing=
    for word in "$@"; do grep -qF " $word" "$work/$name.words" || missing+=" $word"; done
    [ -z "$missing" ] && { [ -n "${RELAY_SHOTS:-}" ] && echo "$SECONDS s: $name" >&2; return 0; }
    [ $SECONDS -lt $deadline ] || fail "the window does not show$missing (it reads: $(awk '{printf "%s ", $5}' "$work/$name.words"))"
    sleep 0.3
  done
}

# click_word NAME WORD [LEFT]: clicks the middle of that word in the picture NAME, or LEFT
# points left of the word's left edge.
click_word() {
  local box
  box=$(grep -F " $2" "$work/$1.words" | head -1 || true)
  [ -n "$box" ] || fail "no '$2' to click in $1"
  read -r x y w h _ <<<"$box"
  if [ -n "${3:-}" ]; then
    click_at $((x - $3)) $((y + h / 2))
  else
    click_at $((x + w / 2)) $((y + h / 2))
  fi
}

# type_lines LINE...: each line typed, then Return held long enough for a frame to see it.
type_lines() {
  local line
  for line in "$@"; do
    in_pc xdotool type --delay 15 -- "$line"
    in_pc xdotool keydown Return
    sleep 0.1
    in_pc xdotool keyup Return
    sleep 0.05
  done
}

# red_at NAME X Y: whether that pixel of the picture is the failure red.
red_at() { [ "$(convert "$work/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6)" = D63B3B ]; }

# The relay indicator in the status bar opens the window.
wait_for_words home 30 Relay problem
click_word home problem
read_bar=
wait_for_words failed 10 full Reconnect Check
echo "states: failed" >&2

# Reconnect while the relay asks to wait gives the retry; Reconnect again joins.
say relay "fail POST /enroll 429 1"
wait_for relay '"line":"fail POST /enroll 429 1"' 5
click_word failed Reconnect
wait_for_words retrying 15 Trying 60
# The button stays where it was; the one just clicked still shows pressed to OCR.
click_word failed Reconnect
wait_for_words online 30 Connected 012 ago Check

click_word online Check
wait_for_words checked 15 server online. Reset

click_word checked Reset
wait_for_words confirm 10 takes Cancel
click_word confirm Cancel
wait_for_words cancelled 10 Reset
click_word cancelled Reset
# "Yes, reset" is white on red, left of Cancel.
wait_for_words confirm2 10 takes Cancel
read -r cx cy _ ch _ <<<"$(grep -F " Cancel" "$work/confirm2.words" | head -1)"
red_at confirm2 $((cx - 40)) $((cy + ch / 2)) || fail "no red button left of Cancel"
click_word confirm2 Cancel 40
wait_for relay '"method":"DELETE","path":"/me","token":true' 10
wait_for_words left 15 Off: left WireGuard

# "Join the relay" enrolls again, with a new Partner ID; then the same PC leaves once more.
enrolled=$(count_of relay '"event":"enrolled"')
click_word left Join
wait_for_words joined 30 Connected ago Reset
[ "$(count_of relay '"event":"enrolled"')" -gt "$enrolled" ] || fail "Join did not enroll"
grep -qF " 001" "$work/joined.words" && fail "Join kept the old Partner ID"
click_word joined Reset
wait_for_words confirm3 10 takes Cancel
read -r cx cy _ ch _ <<<"$(grep -F " Cancel" "$work/confirm3.words" | head -1)"
red_at confirm3 $((cx - 40)) $((cy + ch / 2)) || fail "no red button left of Cancel"
click_word confirm3 Cancel 40
wait_for_words left 15 Off: left WireGuard

# The paste box: a malformed text first, then the settings of the user's own hub, typed.
wg genkey >"$work/pc.key"
in_hub wg set "$hub_if" peer "$(wg pubkey <"$work/pc.key")" allowed-ips 10.10.7.9/32
key=$(cat "$work/pc.key")
click_word left .conf
wait_for_words paste 10 Paste Import
click_word paste Paste
# The box lies below its hint: a click there, then the text as keys.
read -r px py _ ph _ <<<"$(grep -F " Paste" "$work/paste.words" | head -1)"
click_at $((px + 150)) $((py + ph + 30))
type_lines "[Interface]" "${key%=}"
wait_for_words typed 10 Import
click_word typed Import
wait_for_words malformed 10 "import:" read line
grep -qF -- "${key:0:6}" "$work/malformed.words" && fail "the notice shows more than four characters of the key"
click_at $((px + 150)) $((py + ph + 30))
type_lines "[Interface]" "PrivateKey = $key" "Address = 10.10.7.9/32" "[Peer]" "PublicKey = $(cat "$work/hub.pub")" \
  "Endpoint = $hub_address:51824" "AllowedIPs = 10.10.0.0/16"
wait_for_words typed 10 Import
# Clicked while the window is busy (stopped here), so that the whole click reaches it at once.
window_pid=$(in_pc xdotool getwindowpid "$window")
kill -STOP "$window_pid"
click_word typed Import
kill -CONT "$window_pid"
wait_for_words imported 30 Connected imported Reconnect

echo "relay window: ok"
