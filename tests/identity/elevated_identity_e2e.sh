#!/usr/bin/env bash
# An elevated run (root, with PKEXEC_UID or SUDO_UID naming the user) and the user's own run
# see one identity and ID, and what the elevated run makes in the user's home and log is the
# user's. nobody (65534) plays the user, with a home of the test's own: a copy of the user
# database giving that home is bound over /etc/passwd in a private mount namespace.
probe=$1
[ "$(id -u)" -eq 0 ] || { echo "elevated identity: needs root, skipped"; exit 77; }
if [ -z "${TAVRO_PRIVATE_MOUNTS:-}" ]; then
  exec env TAVRO_PRIVATE_MOUNTS=1 unshare -m bash "$0" "$@"
fi
source "$(dirname "$0")/../e2e/lib.sh"
chmod 755 "$work"
home=$work/home tmp=$work/tmp
mkdir -m 700 "$home" && chown 65534:65534 "$home"
mkdir -m 1777 "$tmp"
awk -F: -v OFS=: -v home="$home" '$3 == 65534 { $6 = home } { print }' /etc/passwd > "$work/passwd"
mount --bind "$work/passwd" /etc/passwd
[ "$(getent passwd 65534 | cut -d: -f6)" = "$home" ] || fail "the test's user database is not in place"
mapfile -t kept < <(sanitizer_env)

# The way pkexec or sudo starts the elevated copy: a cleared environment, HOME maybe root's
# (a stand-in here, so a fault never writes into the machine's own).
mkdir -m 700 "$work/root-home"
as_root_for_user() { env -i "${kept[@]}" PATH=/usr/bin:/bin HOME="$work/root-home" TMPDIR="$tmp" "$@" "$probe"; }
as_user() {
  setpriv --reuid 65534 --regid 65534 --clear-groups \
    env -i "${kept[@]}" PATH=/usr/bin:/bin HOME="$home" TMPDIR="$tmp" "$probe"
}

elevated=$(as_root_for_user PKEXEC_UID=65534) || fail "the elevated run failed"
[ "${elevated#* }" = "$home/TAVRO" ] || fail "the elevated run used the data folder ${elevated#* }"
[ -f "$home/TAVRO/identity.key" ] || fail "the elevated run saved no identity"
[ -f "$home/.local/share/tavro-protect/user.key" ] || fail "no protection key in the user's home"
not_theirs=$(find "$home" "$tmp/TAVRO-log.txt" ! -user 65534)
[ -z "$not_theirs" ] || fail "the elevated run left files the user does not own: $not_theirs"

own=$(as_user) || fail "the user's own run failed"
[ "$own" = "$elevated" ] || fail "the user's own run saw '$own', the elevated one '$elevated'"
by_sudo=$(as_root_for_user SUDO_UID=65534) || fail "the run under sudo failed"
[ "$by_sudo" = "$elevated" ] || fail "the run under sudo saw '$by_sudo', the others '$elevated'"

# Each of the three runs wrote its line to the one log, the user's own run included.
id_text=$(echo "${elevated%% *}" | sed -E 's/(...)(...)(...)/\1 \2 \3/')
[ "$(grep -c "identity probe: $id_text\$" "$tmp/TAVRO-log.txt")" -eq 3 ] || fail "the log lacks the runs' lines"

# The user points their data folder and their protection key's folder at folders of root's, and
# TMPDIR at a third, one holding a stale temporary of our naming: the elevated run makes, reads
# and removes nothing there, and still starts.
rm -rf "$home/TAVRO" "$home/.local/share/tavro-protect"
for folder in data keys tmp; do mkdir -m 755 "$work/roots-$folder"; done
stale=$work/roots-data/identity.key.tmp-0123456789abcdef
echo "root's" > "$stale" && touch -d '2 minutes ago' "$stale"
ln -s "$work/roots-data" "$home/TAVRO"
ln -s "$work/roots-keys" "$home/.local/share/tavro-protect"
chown -h 65534:65534 "$home/TAVRO" "$home/.local/share/tavro-protect"
led=$(env -i "${kept[@]}" PATH=/usr/bin:/bin HOME="$work/root-home" TMPDIR="$work/roots-tmp" PKEXEC_UID=65534 "$probe") \
  || fail "the elevated run failed with the user's links"
[ "${led#* }" = "$home/TAVRO" ] || fail "the elevated run used the data folder ${led#* }"
made=$(find "$work"/roots-* -mindepth 1 ! -path "$stale")
[ -z "$made" ] || fail "the elevated run made files in root's folders through the user's links: $made"
[ -f "$stale" ] || fail "the elevated run removed a file of root's through the user's link"
echo "elevated identity: ok"
