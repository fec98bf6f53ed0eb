# A window that ends while it enrolls, killed at moments around the writing of the state
# files, leaves every state file whole: the old one or the new one, never a part.
source "$(dirname "$0")/relay_e2e_lib.sh"

make_test_ca
start_hub
add_pc a 1
start_relay_service
# A second PC's device file, sealed for the same user, makes A's files disagree.
start_peer b a serve --password bpass3 --relay --home "$work/b"
wait_for b '"state":"Connecting"' 30
stop b
start_peer a a serve --password apass2 --relay --home "$work/a"
wait_for a '"state":"Connecting"' 30
stop a

for pause in 0 0.001 0.003 0.006 0.01 0.02 0.05; do
  cp "$work/b/TAVRO/relay-device.dat" "$work/a/TAVRO/relay-device.dat"
  before=$(count_of relay '"event":"enrolled"')
  start_peer a a serve --password apass2 --relay --home "$work/a"
  until [ "$(count_of relay '"event":"enrolled"')" -gt "$before" ]; do sleep 0.001; done
  sleep "$pause"
  kill -KILL "$a_pid"
  wait "$a_pid" 2>/dev/null || true
  files=$(relay_files a "$work/a")
  grep -qE '"config":"dev-[0-9]+"' <<<"$files" || fail "after a kill $pause s in, relay-v2.dat is not whole: $files"
  grep -qE '"device":"dev-[0-9]+"' <<<"$files" || fail "after a kill $pause s in, relay-device.dat is not whole: $files"
done

# The last files still start the client, which resumes or enrolls and gets Online.
start_peer a a serve --password apass2 --relay --home "$work/a"
wait_for a '"state":"Online"' 30
stop a
echo "relay interrupt: ok"
