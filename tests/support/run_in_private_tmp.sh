#!/usr/bin/env bash
# Runs a test program as root in a private mount namespace whose /tmp is a fresh tmpfs that
# only root may change, so folders made there count as root's own all the way down.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: runs as root" >&2
  exit 1
fi
if [ -z "${TAVRO_PRIVATE_TMP:-}" ]; then
  exec env TAVRO_PRIVATE_TMP=1 unshare --mount bash "$0" "$@"
fi
support=$(cd "$(dirname "$0")" && pwd)
source "$support/time_scale.sh"
source "$support/private_tmp.sh"
mount_private_tmp "$support" "$1"
unset TMPDIR
exec timeout "$(scaled 120)" "$@"
