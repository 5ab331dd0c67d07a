#!/usr/bin/env bash
# Two runs with the same seed and fixed frame time must end in the same state.
# Usage: determinism.sh GAME OUT [SCENE [FRAMES [EXTRA FLAGS...]]]; a SCENE of "-" leaves --scene
# out (for flags such as "--level 1 --autoplay" that pick the scene themselves).
set -euo pipefail
game=$1 out=$2 scene=${3:-sandbox} frames=${4:-300}
shift $(( $# < 4 ? $# : 4 ))
scene_args=(--scene "$scene")
[ "$scene" = "-" ] && scene_args=()
rm -rf "$out" && mkdir -p "$out"
for run in a b; do
  "$game" --headless "${scene_args[@]}" --frames "$frames" --seed 1234 --fixed-frame-time 0.0166667 \
    --data-dir "$out/data-$run" --dump-state "$out/$run.json" "$@" >"$out/$run.txt"
done
cat "$out/a.txt"
cmp "$out/a.json" "$out/b.json"
