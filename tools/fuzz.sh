#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for SECONDS each, JOBS at a time, seeded with the
# project's real files (the build's fuzz-seeds.txt says which go with which target). Prints per
# target the executions, the speed, the corpus size and the findings, then the totals. Exit code 1
# when anything was found; the inputs are in BUILD/findings/<target>/ (fix, then keep each one in
# tests/fuzz/corpus/<target>/ as a regression case).
# Usage: tools/fuzz.sh BUILD SECONDS [JOBS]
set -uo pipefail
build=$1 seconds=$2 jobs=${3:-$(nproc)}
[ -f "$build/fuzz-seeds.txt" ] || { echo "fuzz: no $build/fuzz-seeds.txt (configure the fuzz preset)" >&2; exit 2; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
logs="$build/fuzz-logs"
mkdir -p "$logs"

# One target: its working corpus grows across runs; new findings land in findings/<name>/.
run_one() {
  local name=$1; shift
  local corpus="$build/corpus/$name" findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings"
  # libFuzzer reads folders: single seed files are copied into one of their own.
  local seed dirs=() files="$build/seed-files/$name"
  rm -rf "$files"
  for seed in "$@"; do
    if [ -d "$seed" ]; then dirs+=("$seed"); else mkdir -p "$files" && cp "$seed" "$files/"; fi
  done
  [ -d "$files" ] && dirs+=("$files")
  set -- "${dirs[@]}"
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$@" >"$logs/$name.log" 2>&1
  echo $? >"$logs/$name.rc"
}
export -f run_one
export build seconds logs

# Findings made before this run stay listed until they are dealt with (fixed and moved away).
while read -r name seeds; do
  [ -n "$name" ] && printf '%s %s\n' "$name" "$seeds"
done <"$build/fuzz-seeds.txt" | xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _

printf '%-12s %12s %10s %8s %9s\n' target executions "exec/s" corpus findings
total_exec=0 total_found=0 failed=0
while read -r name _; do
  [ -n "$name" ] || continue
  log="$logs/$name.log"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  corpus=$(find "$build/corpus/$name" -type f | wc -l)
  found=$(find "$build/findings/$name" -type f | wc -l)
  rc=$(cat "$logs/$name.rc" 2>/dev/null || echo 1)
  printf '%-12s %12s %10s %8s %9s\n' "$name" "${execs:-?}" "${speed:-?}" "$corpus" "$found"
  total_exec=$((total_exec + ${execs:-0}))
  total_found=$((total_found + found))
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    echo "  $name: exit $rc; see $log"
    grep -m 3 -E 'ERROR|SUMMARY|runtime error|deadly signal' "$log" | sed 's/^/    /'
  fi
done <"$build/fuzz-seeds.txt"
printf '%-12s %12s %10s %8s %9s\n' total "$total_exec" "" "" "$total_found"
exit $failed
