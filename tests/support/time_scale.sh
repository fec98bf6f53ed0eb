# Sourced by the end-to-end scripts: the time bounds they write are what a normal build needs
# at most on a loaded machine; TAVRO_TEST_TIME_SCALE (a whole number, 1 unless set) stretches
# every bound of a slower run. The sanitizer environment sets it for the sanitizer build.
time_scale=${TAVRO_TEST_TIME_SCALE:-1}
[[ $time_scale =~ ^[1-9][0-9]*$ ]] || { echo "TAVRO_TEST_TIME_SCALE must be a whole number from 1, not '$time_scale'" >&2; exit 2; }

# scaled SECONDS: the bound on this run, in whole seconds.
scaled() { echo $(($1 * time_scale)); }

# scaled_sleep SECONDS: a pause that gives the program a set time to do something (or to show
# that it does not), stretched like the bounds; SECONDS may have decimals.
scaled_sleep() { sleep "$(awk -v s="$1" -v f="$time_scale" 'BEGIN { print s * f }')"; }
