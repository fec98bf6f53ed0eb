#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite twice: on the normal build, and
# last on a build with AddressSanitizer and UndefinedBehaviorSanitizer; in between the fuzz
# target and the benchmarks' smoke runs.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh test
# The layout first: it takes a second, and a file out of format fails before any build.
./scripts/check_format.sh
jobs=$(nproc)
# The end-to-end tests mostly wait (displays, peers, timers), so more run at once than there
# are cores.
test_jobs=$((jobs * 2))

# Line tables are all that the tests' and the sanitizers' stack traces need; full debug
# information would make every build a third slower.
lines_only=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
# With the tests and benchmarks, also where ./run.sh configured the folder without them.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_TESTS=ON -DTAVRO_BENCH=ON "${lines_only[@]}" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$test_jobs"

# The partner wire fuzz target: its own small clang build, run for a bounded time on the seed
# corpus in the repository (new inputs go to the build folder, never into the repository).
CC=clang CXX=clang++ cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lines_only[@]}" >/dev/null
cmake --build build-fuzz -j "$jobs"
mkdir -p build-fuzz/corpus
if ! ./build-fuzz/fuzz_partner_wire -max_total_time=45 -timeout=10 -artifact_prefix=build-fuzz/ \
    build-fuzz/corpus tests/fuzz/corpus/partner_wire >build-fuzz/fuzz.log 2>&1; then
  tail -n 60 build-fuzz/fuzz.log >&2
  echo "fuzz_partner_wire failed; the crashing input is in build-fuzz/" >&2
  exit 1
fi
tail -n 1 build-fuzz/fuzz.log
# The tunnel target (WireGuard messages, tunnel IPv4 layer, configuration text), 30 s.
mkdir -p build-fuzz/tunnel-corpus
./build-fuzz/fuzz_tunnel -max_total_time=30 -timeout=10 -artifact_prefix=build-fuzz/tunnel- build-fuzz/tunnel-corpus \
  tests/fuzz/corpus/tunnel >build-fuzz/fuzz-tunnel.log 2>&1 || { tail -n 60 build-fuzz/fuzz-tunnel.log >&2; exit 1; }
tail -n 1 build-fuzz/fuzz-tunnel.log

# The benchmarks are measured by hand; here they only have to run.
for bench in transport_bench handshake_bench tunnel_bench fonts_bench; do
  if ! "./build/bench/$bench" --benchmark_min_time=0.01 >build/bench.log 2>&1; then
    cat build/bench.log >&2
    exit 1
  fi
done
# The picture benchmarks start a display of their own for each screen size.
if ! ./build/bench/streaming_bench --benchmark_min_time=0.01 >build/streaming_bench.log 2>&1 ||
    grep -q ERROR build/streaming_bench.log; then
  cat build/streaming_bench.log >&2
  exit 1
fi
# A partner process and a session thread on loopback: only inside a private network
# namespace, whose displays listen only on the namespace's own abstract socket (a path socket
# would clash with others).
if ! unshare -n sh -c 'ip link set lo up && XVFB_ARGS="-nolisten unix" ./build/bench/session_stream_bench \
    --stream_seconds=1' >build/session_stream_bench.log 2>&1 ||
    grep -q ERROR build/session_stream_bench.log; then
  cat build/session_stream_bench.log >&2
  exit 1
fi
# The GUI thread's cost of a received picture: SDL windows, so only inside a namespace as well.
if ! unshare -n sh -c 'ip link set lo up && XVFB_ARGS="-nolisten unix" bash tests/support/run_under_xvfb.sh \
    ./build/bench/partner_picture_bench --benchmark_min_time=0.01' >build/partner_picture_bench.log 2>&1 ||
    grep -q ERROR build/partner_picture_bench.log; then
  cat build/partner_picture_bench.log >&2
  exit 1
fi

# Sessions over a real impaired link, briefly (one link, a short scenario; root only, else it
# skips with 77): it checks that the measurement runs, while its figures are read by hand.
lossy_status=0
timeout 300 bash bench/lossy_link.sh build/tavro --brief >build/lossy_link.log 2>&1 || lossy_status=$?
if [ "$lossy_status" -ne 0 ] && [ "$lossy_status" -ne 77 ]; then
  cat build/lossy_link.log >&2
  exit 1
fi
tail -n 9 build/lossy_link.log

# Last, so the run closes on the test summary: every suite again under the sanitizers (unit,
# X11, end-to-end, the tavro-peer sessions), with the suppressions of third-party leaks.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRO_SANITIZE=ON -DTAVRO_TESTS=ON -DTAVRO_BENCH=OFF "${lines_only[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
source tests/support/sanitizer_env.sh build-asan
ctest --test-dir build-asan --output-on-failure -j "$test_jobs"
