# A still picture arrives whole over a link that loses 10 % of the datagrams each way: the
# partner's screen changes once the session runs on a lossy link, and the supporter shows the
# new picture, some 120 chunks of which no single send gets through whole, because the
# repeats of the still picture fill in what each send lost.
source "$(dirname "$0")/lossy_peer_lib.sh"
probe="$(dirname "$1")/x11-probe"
[ -x "$probe" ] || fail "no x11-probe beside $1"

lossy_link_up
start_on_partner_display "$work/show4.log" "$probe" show 4
wait_for "$work/show4.log" shown 10

# The session opens on a clean link: what is measured here is the picture, not the handshake.
mkdir "$work/frames"
start_partner serve serve --password k7mp2q --home "$work/partner"
id=$(serve_id)
start_supporter one connect "$id" k7mp2q --home "$work/supporter" --save-frames "$work/frames"
wait_for "$work/one.out" '"status":"Controlling"' 10
wait_for "$work/one.out" '"event":"frame"' 10

impaired_link_set -l 10
echo "link at 10 % loss: $(impaired_link_ping 300)"
frames_before=$(grep -c '"event":"frame"' "$work/one.out")
start_on_partner_display "$work/show5.log" "$probe" show 5
wait_for "$work/show5.log" shown 10

# new_picture_shows: a frame after the change is picture 5 (each frame is compared once).
compared=$frames_before
new_picture_shows() {
  local frames quality
  frames=$(grep -c '"event":"frame"' "$work/one.out")
  [ "$frames" -gt "$compared" ] || return 1
  compared=$frames
  quality=$("$probe" psnr "$work/frames/latest.png" 5) || return 1
  awk -v q="$quality" 'BEGIN { exit !(q > 30) }'
}
eventually 30 new_picture_shows || fail "the changed picture did not arrive whole at 10 % loss within $(scaled 30) s"
echo "the still picture arrived whole at 10 % loss"
