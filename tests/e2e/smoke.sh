#!/usr/bin/env bash
# The documented smoke run: 60 headless frames of the sandbox scene, a summary line and a dump.
set -euo pipefail
game=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
summary=$("$game" --headless --scene sandbox --frames 60 --data-dir "$out/data" --dump-state "$out/out.json")
echo "$summary"
grep -Eq '^harnvik: 60 frames, game time 1\.000 s, wall time [0-9.]+ s$' <<<"$summary"
grep -q '"nodes"' "$out/out.json"
grep -q '"timeScale"' "$out/out.json"
# The run log sits in the state folder (--data-dir here): version first, then what was logged.
head -1 "$out/data/harnvik.log" | grep -q '^harnvik [0-9]'
