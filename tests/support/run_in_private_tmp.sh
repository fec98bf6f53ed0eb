#!/usr/bin/env bash
# Runs a test program as root in a private mount namespace whose /tmp is a fresh tmpfs that
# only root may change, so folders made there count as root's own all the way down.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: runs as root" >&2
  exit 1
fi
source "$(dirname "$0")/time_scale.sh"
bound=$(scaled 120)
exec unshare --mount sh -c 'mount -t tmpfs -o mode=0755 tavro-test-tmp /tmp && unset TMPDIR && exec timeout '"$bound"' "$@"' \
  run_in_private_tmp "$@"
