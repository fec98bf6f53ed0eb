#!/usr/bin/env bash
# Installs what is missing, builds TAVRO and starts it with the given arguments. On a
# machine without a display it runs under a virtual one, so --screenshot works everywhere.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tavro >/dev/null
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/tavro "$@"
fi
exec build/tavro "$@"
