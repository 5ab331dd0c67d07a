#!/usr/bin/env bash
# A wrong flag or value is one error line and exit code 2, never a crash or a silent start.
set -uo pipefail
game=$1
for args in "--frames ten" "--no-such-flag" "--resolution 12x" "--fixed-frame-time -1" "--level 61" "--level 0"; do
  # shellcheck disable=SC2086
  err=$("$game" --headless $args 2>&1 >/dev/null); code=$?
  [ "$code" -eq 2 ] || { echo "'$args' exited $code"; exit 1; }
  [ "$(wc -l <<<"$err")" -eq 1 ] || { echo "'$args' wrote: $err"; exit 1; }
done
# An empty data folder and outputs that cannot be written are refused before the run starts.
for args in "--data-dir=" "--dump-state /nonexistent-dir/out.json" "--screenshot /nonexistent-dir/out.png" \
            "--record /nonexistent-dir/out.replay"; do
  if [ "$args" = "--data-dir=" ]; then set -- --data-dir ""; else read -ra words <<<"$args"; set -- "${words[@]}"; fi
  err=$(timeout 20 "$game" --headless --scene sandbox --frames 100000 "$@" 2>&1 >/dev/null); code=$?
  [ "$code" -eq 2 ] || { echo "'$args' exited $code"; exit 1; }
  [ "$(wc -l <<<"$err")" -eq 1 ] || { echo "'$args' wrote: $err"; exit 1; }
done
"$game" --help | grep -q -- '--dump-state'
# A scene that cannot be loaded: one error line and exit code 1.
err=$("$game" --headless --scene no-such-scene --frames 5 --data-dir "$(mktemp -d)" 2>&1 >/dev/null); code=$?
[ "$code" -eq 1 ] || { echo "missing scene exited $code"; exit 1; }
[ "$(grep -c '^error:' <<<"$err")" -eq 1 ] || { echo "missing scene wrote: $err"; exit 1; }
# Content that is not where the player said: one error line naming the place, exit code 1.
err=$("$game" --headless --frames 5 --content-dir /nonexistent-content --data-dir "$(mktemp -d)" 2>&1 >/dev/null); code=$?
[ "$code" -eq 1 ] || { echo "missing content exited $code"; exit 1; }
[ "$(wc -l <<<"$err")" -eq 1 ] && grep -q "^error: .*'/nonexistent-content'" <<<"$err" ||
  { echo "missing content wrote: $err"; exit 1; }
