#!/usr/bin/env bash
# Takes the README's four views (the level-1 start, a street, a fight, a blast) at low and high
# quality into docs/screenshots/look-<view>-<quality>.png. Every run has a fixed seed, frame time
# and input (the bot, or a replay under docs/screenshots/), so the same build gives the same
# pictures. Usage: tools/lookviews/make_look_views.sh [build/release/harnvik] [out dir]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)"
GAME="${1:-$ROOT/build/release/harnvik}"
OUT="${2:-$ROOT/docs/screenshots}"
[ -x "$GAME" ] || { echo "make_look_views: no game at $GAME (build it first)" >&2; exit 1; }
mkdir -p "$OUT"
DATA="$(mktemp -d)"
trap 'rm -rf "$DATA"' EXIT

# name: the game's flags for that view
VIEWS=(
    "start:--level 1 --seed 1 --frames 120"
    "street:--level 2 --seed 1 --autoplay --frames 240"
    "fight:--level 2 --seed 1 --autoplay --frames 330"
    "blast:--level 1 --seed 3 --replay $ROOT/docs/screenshots/blast.replay --frames 990"
)

for quality in low high; do
    mkdir -p "$DATA/$quality"
    # Full scale: under Xvfb the renderer is software, where dynamic resolution is on by default.
    printf '{"graphicsQuality": "%s", "dynamicResolution": false}\n' "$quality" >"$DATA/$quality/options.json"
    for view in "${VIEWS[@]}"; do
        name="${view%%:*}"
        read -r -a flags <<<"${view#*:}"
        xvfb-run -a -s "-screen 0 1280x720x24" "$GAME" --data-dir "$DATA/$quality" --windowed \
            --resolution 1280x720 --fixed-frame-time 0.0166667 "${flags[@]}" \
            --screenshot "$OUT/look-$name-$quality.png" >/dev/null 2>&1 ||
            { echo "make_look_views: the $name view at $quality failed" >&2; exit 1; }
        echo "look-$name-$quality.png"
    done
done
