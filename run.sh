#!/usr/bin/env bash
# Starts TAVRO with the given arguments, built first when its sources changed since the last
# build (after installing what building and running need; the tests' packages are not needed).
# On a machine without a display it runs under a virtual one, so --screenshot works everywhere.
set -euo pipefail
cd "$(dirname "$0")"
program=build/tavro

# True when the program is missing or older than anything it is built from. Folders count too:
# their time changes when a file in them is added or removed.
needs_build() {
  [ -x "$program" ] || return 0
  [ -n "$(find CMakeLists.txt cmake src assets tools scripts/setup.sh -newer "$program" -print -quit)" ]
}

if needs_build; then
  folder=build
  [ -e "$folder" ] || folder=.
  if [ ! -w "$folder" ]; then
    echo "run.sh: $(realpath "$folder") is $(stat -c %U "$folder")'s and TAVRO there is older than its sources:" \
      "build it as $(stat -c %U "$folder") (./run.sh once), then start it again" >&2
    exit 1
  fi
  ./scripts/setup.sh run
  if [ ! -f build/CMakeCache.txt ]; then
    # Without the tests and the benchmarks, whose packages running TAVRO does not need.
    if ! configured=$(cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_TESTS=OFF \
        -DTAVRO_BENCH=OFF 2>&1); then
      echo "$configured" >&2
      exit 1
    fi
  fi
  cmake --build build --target tavro
  # Marks it as built from what is there now, also when nothing that it is made of changed.
  touch "$program"
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$@"
fi
exec "$program" "$@"
