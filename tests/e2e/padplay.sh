#!/usr/bin/env bash
# The bot with a game pad: level 1 played twice with the same seed ends in the same state, and the
# recording holds nothing but pad events (sticks, triggers, buttons).
# Usage: padplay.sh GAME OUT [EXTRA FLAGS...]
set -euo pipefail
game=$1 out=$2
shift 2
rm -rf "$out" && mkdir -p "$out"
for run in a b; do
  "$game" --headless --pad --autoplay --seed 1 --fixed-frame-time 0.0166667 --data-dir "$out/data-$run" \
    --dump-state "$out/$run.json" --record "$out/$run.replay" "$@" >"$out/$run.txt" 2>"$out/$run.err"
done
cat "$out/a.txt"
cmp "$out/a.json" "$out/b.json"
if grep -v '^#' "$out/a.replay" | grep -qv ' pad '; then
  echo "the recording holds more than pad events:"; grep -v '^#' "$out/a.replay" | grep -v ' pad ' | head
  exit 1
fi
grep -q ' pad axis RightX ' "$out/a.replay" || { echo "the right stick never moved"; exit 1; }
grep -q ' pad down RightTrigger' "$out/a.replay" || { echo "the right trigger was never pulled"; exit 1; }
