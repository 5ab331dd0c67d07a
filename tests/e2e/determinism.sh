#!/usr/bin/env bash
# Two runs with the same seed and fixed frame time must end in the same state.
set -euo pipefail
game=$1 out=$2 scene=${3:-sandbox} frames=${4:-300}
rm -rf "$out" && mkdir -p "$out"
for run in a b; do
  "$game" --headless --scene "$scene" --frames "$frames" --seed 1234 --fixed-frame-time 0.0166667 \
    --data-dir "$out/data-$run" --dump-state "$out/$run.json" >/dev/null
done
cmp "$out/a.json" "$out/b.json"
