#!/usr/bin/env bash
# The bot with a game pad: two runs with the same seed end in the same state, the recording holds
# nothing but pad events (sticks, triggers, buttons), and replayed with no bot it ends there too.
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
# The replay runs exactly as many frames as the bot's run did.
frames=$(sed -nE 's/^harnvik: ([0-9]+) frames,.*/\1/p' "$out/a.txt")
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do [ "${args[i]}" = --frames ] && args[i + 1]=$frames; done
"$game" --headless --seed 1 --fixed-frame-time 0.0166667 --data-dir "$out/data-c" --dump-state "$out/c.json" \
  --replay "$out/a.replay" "${args[@]}" >"$out/c.txt" 2>"$out/c.err"
cmp "$out/a.json" "$out/c.json" || { echo "the replay ended elsewhere:"; cat "$out/c.txt"; exit 1; }
