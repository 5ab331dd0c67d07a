#!/usr/bin/env bash
# A crash leaves a short log with a backtrace in the state folder (--data-dir holds it here, beside
# the run log) and one line saying where.
set -uo pipefail
game=$1 out=$2
# Sanitizer builds leave the handler out on purpose (their own report says more): nothing to check.
if grep -q __asan_init <<<"$(nm -D "$game" 2>/dev/null)"; then echo "sanitizer build: no crash handler"; exit 77; fi
rm -rf "$out" && mkdir -p "$out"
XDG_STATE_HOME="$out/state" "$game" --headless --scene sandbox --frames 2000000000 --data-dir "$out/data" \
  2>"$out/err.txt" >/dev/null &
pid=$!
sleep 1  # the run is far from its frame limit, so the signal always lands mid-run
kill -SEGV "$pid"
wait "$pid"; code=$?
[ "$code" -eq 139 ] || { echo "exited $code, not by SIGSEGV"; cat "$out/err.txt"; exit 1; }
line=$(grep 'harnvik: crashed' "$out/err.txt") || { echo "no crash line:"; cat "$out/err.txt"; exit 1; }
[ "$(wc -l <<<"$line")" -eq 1 ] || { echo "crash lines: $line"; exit 1; }
log=${line##*a crash log is in }
case "$log" in "$out/data/crash-"*.log) ;; *) echo "log not in the state folder: $line"; exit 1 ;; esac
[ -s "$out/data/harnvik.log" ] || { echo "no run log beside the crash log"; ls "$out/data"; exit 1; }
grep -q 'SIGSEGV' "$log" && grep -q '^backtrace:' "$log" || { echo "log lacks signal or backtrace:"; cat "$log"; exit 1; }
[ "$(grep -c . "$log")" -ge 4 ] || { echo "backtrace too short:"; cat "$log"; exit 1; }
