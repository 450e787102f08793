#!/bin/sh
# Runs libFuzzer targets of a fuzz build: fuzz.sh BUILD RUNS SECONDS [NAME...]
# Each starts from its seed corpus and found inputs, keeps what it learns in
# BUILD/fuzz-corpus/NAME and writes what fails to BUILD/fuzz-found/NAME; its
# log is BUILD/fuzz-logs/NAME.log. An input is a hang after 1 s, and inputs
# are at most 64 KiB.
set -u
build=$1 runs=$2 seconds=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- $(ls "$here/targets" | sed 's/\.cpp$//')
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for name in "$@"; do
  program="$build/fuzz/fuzz_$name"
  [ -x "$program" ] || { echo "fuzz.sh: no $program (make fuzz first)" >&2; exit 2; }
  corpus="$build/fuzz-corpus/$name" found="$build/fuzz-found/$name"
  mkdir -p "$corpus" "$found" "$build/fuzz-logs"
  seeds="$here/corpus/$name"
  [ -d "$here/found/$name" ] && seeds="$seeds $here/found/$name"
  echo "== $name: $runs runs or $seconds s"
  # The targets' files go to a temporary folder of their own.
  TMPDIR=$(mktemp -d) "$program" -runs="$runs" -max_total_time="$seconds" -timeout=1 \
    -max_len=65536 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$found/" "$corpus" $seeds >"$build/fuzz-logs/$name.log" 2>&1 || status=1
  grep -E '^#[0-9]+ +DONE|^Done [0-9]+ runs|ERROR|SUMMARY' "$build/fuzz-logs/$name.log" | tail -n 3
done
exit $status
