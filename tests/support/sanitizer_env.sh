# Sourced with the AddressSanitizer build folder: sets what every test process of that build
# needs (the suppressions of third-party leaks, the library keeper), building the keeper once.
#   source tests/support/sanitizer_env.sh build-asan && ctest --test-dir build-asan
sanitizer_build=$(cd "${1:?the sanitizer build folder}" && pwd)
sanitizer_support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ ! -f "$sanitizer_build/libtavro_keep_modules.so" ] ||
    [ "$sanitizer_support/keep_modules.c" -nt "$sanitizer_build/libtavro_keep_modules.so" ]; then
  cc -shared -fPIC -O2 -Wall -Wextra -o "$sanitizer_build/libtavro_keep_modules.so" "$sanitizer_support/keep_modules.c"
fi
# The keeper loads before the sanitizer runtime, which must not refuse to start for it.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$sanitizer_support/lsan_suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LD_PRELOAD=$sanitizer_build/libtavro_keep_modules.so
# The sanitizer build is slower: every wait of the end-to-end scripts is stretched as its
# configuration says.
export TAVRO_TEST_TIME_SCALE=$(cat "$sanitizer_build/test_time_scale")
