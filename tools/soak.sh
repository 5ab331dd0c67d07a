#!/usr/bin/env bash
# Soak run: the bot, with its grenades and cars, plays levels 1 to 10 headless, each to its end or
# a frame limit, and the figures of each run are printed in a table. Not part of the test suite.
# Usage: tools/soak.sh [GAME] [FRAME_LIMIT]   (default: build/release/harnvik, 36000 frames = 10 min)
set -uo pipefail
game=${1:-build/release/harnvik}
limit=${2:-36000}
[ -x "$game" ] || { echo "soak: no game binary at '$game' (build it, or pass its path)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
printf '%-6s %-8s %-8s %-14s %9s %8s %12s %10s %12s %10s\n' level result kills "bullet/gren/car" generated \
  frames "game time s" "wall s" "median ms" "worst ms"
failed=0
generated=0
by_grenade=0
by_car=0
for level in 1 2 3 4 5 6 7 8 9 10; do
  line=$("$game" --headless --level "$level" --autoplay-tactics --seed "$level" --frames "$limit" \
           --data-dir "$out/data-$level" 2>"$out/err-$level.txt" | grep '^harnvik:')
  code=$?
  # harnvik: F frames, game time G s, wall time W s, level L, kills=K/N by bullet:B grenade:G car:C, RESULT,
  # generated=E, frame median M ms, worst X ms
  if [[ $line =~ ^harnvik:\ ([0-9]+)\ frames,\ game\ time\ ([0-9.]+)\ s,\ wall\ time\ ([0-9.]+)\ s,\ level\ ([0-9]+),\ kills=([0-9]+/[0-9]+)\ by\ bullet:([0-9]+)\ grenade:([0-9]+)\ car:([0-9]+),\ ([a-z]+),\ generated=([0-9]+),\ frame\ median\ ([0-9.]+)\ ms,\ worst\ ([0-9.]+)\ ms$ ]]; then
    printf '%-6s %-8s %-8s %-14s %9s %8s %12s %10s %12s %10s\n' "$level" "${BASH_REMATCH[9]}" "${BASH_REMATCH[5]}" \
      "${BASH_REMATCH[6]}/${BASH_REMATCH[7]}/${BASH_REMATCH[8]}" "${BASH_REMATCH[10]}" "${BASH_REMATCH[1]}" \
      "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[11]}" "${BASH_REMATCH[12]}"
    generated=$((generated + BASH_REMATCH[10]))
    by_grenade=$((by_grenade + BASH_REMATCH[7]))
    by_car=$((by_car + BASH_REMATCH[8]))
  else
    printf '%-6s %-8s (exit %s) %s\n' "$level" crashed "$code" "$(tail -1 "$out/err-$level.txt")"
    failed=1
  fi
  if grep -q -i 'error' "$out/err-$level.txt"; then
    echo "  level $level logged errors:"; grep -i 'error' "$out/err-$level.txt" | sort | uniq -c | head -5
  fi
done
echo "enemies made by the generators over the run: $generated"
echo "kills by grenade over the run: $by_grenade, by car: $by_car"
exit $failed
