# Sourced as root inside a private mount namespace. mount_private_tmp PATH...: /tmp becomes a
# fresh tmpfs that only root may change, so folders made there count as root's own all the way
# down. Each PATH under /tmp (a checkout or build in a temporary folder) stays at its own place:
# its top folder below /tmp is bound back into the new /tmp.
mount_private_tmp() {
  local path rest top tops=() fds=() fd i
  for path in "$@"; do
    path=$(realpath -m -- "$path")
    [[ $path == /tmp/* ]] || continue
    rest=${path#/tmp/}
    top=/tmp/${rest%%/*}
    [[ " ${tops[*]} " == *" $top "* ]] && continue
    exec {fd}<"$top"
    tops+=("$top")
    fds+=("$fd")
  done
  mount -t tmpfs -o mode=0755 tavro-test-tmp /tmp
  for i in "${!tops[@]}"; do
    mkdir -m 0755 "${tops[i]}"
    mount --no-canonicalize --bind "/proc/self/fd/${fds[i]}" "${tops[i]}"
    eval "exec ${fds[i]}<&-"
  done
}
