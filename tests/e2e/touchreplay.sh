#!/usr/bin/env bash
# A bot run under touch is recorded, then replayed with no bot: the recording holds only finger
# events, and the replay ends in the state of the recorded run.
# Usage: touchreplay.sh GAME OUT
set -euo pipefail
game=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
common=(--headless --touch --level 2 --seed 1 --fixed-frame-time 0.0166667)
"$game" "${common[@]}" --frames 1200 --autoplay --data-dir "$out/data-a" --record "$out/run.replay" \
  --dump-state "$out/a.json" >"$out/a.txt"
grep -q "victory" "$out/a.txt" || { echo "the recorded run did not win:"; cat "$out/a.txt"; exit 1; }
# The bot's run ends with its victory; the replay runs exactly as many frames.
frames=$(sed -nE 's/^harnvik: ([0-9]+) frames,.*/\1/p' "$out/a.txt")
if grep -v '^#' "$out/run.replay" | grep -qv ' touch '; then
  echo "the recording holds more than finger events:"; grep -v '^#' "$out/run.replay" | grep -v ' touch ' | head
  exit 1
fi
"$game" "${common[@]}" --frames "$frames" --data-dir "$out/data-b" --replay "$out/run.replay" --dump-state "$out/b.json" >"$out/b.txt"
grep -q "victory" "$out/b.txt" || { echo "the replay did not win:"; cat "$out/b.txt"; exit 1; }
cmp "$out/a.json" "$out/b.json"
