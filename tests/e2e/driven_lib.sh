# Shared by the end-to-end scripts that drive programs through FIFOs: NAME's input is the
# descriptor in $NAME_fd, its output $work/NAME.out and $work/NAME.err. A script may define
# wait_for_report to add its own lines to a failure report.

# say NAME LINE: one command line to a program.
say() {
  local fd_var="${1}_fd"
  echo "$2" >&"${!fd_var}"
}

# wait_for NAME TEXT SECONDS: until a line of NAME's output contains TEXT.
wait_for() {
  local file="$work/$1.out" deadline=$((SECONDS + $3))
  until grep -qF -- "$2" "$file" 2>/dev/null; do
    if [ $SECONDS -ge $deadline ]; then
      echo "--- $file:" >&2
      cat "$file" >&2
      echo "--- $work/$1.err:" >&2
      cat "$work/$1.err" >&2 2>/dev/null || true
      if declare -F wait_for_report >/dev/null; then wait_for_report >&2; fi
      fail "no '$2' from $1 within $3 s"
    fi
    sleep 0.05
  done
}
