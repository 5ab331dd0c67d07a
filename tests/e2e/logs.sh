#!/usr/bin/env bash
# Every run logs to harnvik.log in the state folder (--data-dir here) and keeps the four before it;
# --log-file still appends the same lines to its own file.
set -euo pipefail
game=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
for run in 1 2 3 4 5 6; do
  "$game" --headless --scene sandbox --frames 2 --data-dir "$out/data" --log-file "$out/extra.log" >/dev/null 2>&1
done
"$game" --headless --scene no-such-scene --frames 2 --data-dir "$out/data" --log-file "$out/extra.log" >/dev/null 2>&1 || true
logs=$(cd "$out/data" && ls harnvik*.log | sort | tr '\n' ' ')
[ "$logs" = "harnvik.1.log harnvik.2.log harnvik.3.log harnvik.4.log harnvik.log " ] || { echo "logs: $logs"; exit 1; }
grep -q "^error: .*no-such-scene" "$out/data/harnvik.log" || { echo "no error line:"; cat "$out/data/harnvik.log"; exit 1; }
grep -q "^Scene 'sandbox' loaded$" "$out/data/harnvik.1.log" || { echo "previous run:"; cat "$out/data/harnvik.1.log"; exit 1; }
[ "$(grep -c "^Scene 'sandbox' loaded$" "$out/extra.log")" -eq 6 ] || { echo "--log-file:"; cat "$out/extra.log"; exit 1; }
grep -q "^error: .*no-such-scene" "$out/extra.log" || { echo "--log-file lacks the error:"; cat "$out/extra.log"; exit 1; }
