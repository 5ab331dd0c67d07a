#!/usr/bin/env bash
# Soak run: the bot, with its grenades and cars, plays levels headless, each to its end or a frame
# limit, several at once, and the figures of each run are printed in a table, then the totals.
# Meant for a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (./run soak): any sanitizer report, crash or
# error line fails the run. Not part of the test suite.
# Usage: tools/soak.sh GAME [LEVELS]   LEVELS: "1-60" (default), "7", "1-10 30 45-46"
# Environment: SOAK_JOBS (default: the number of cores), SOAK_FRAMES (frame limit, default 36000),
# SOAK_DEVICE: the bot's input device, "keys" (keyboard and mouse), "touch" (the on-screen
# controls), "pad" (a game pad), or "rotate" (default: keys, touch, pad, keys ... by level number,
# so one soak plays with all three). The table names the device of each row.
set -uo pipefail
game=${1:-build/asan/harnvik}
spec=${*:2}
spec=${spec:-1-60}
jobs=${SOAK_JOBS:-$(nproc)}
limit=${SOAK_FRAMES:-36000}
device=${SOAK_DEVICE:-rotate}
case $device in
  rotate | keys | touch | pad) ;;
  *) echo "soak: SOAK_DEVICE '$device' is none of rotate, keys, touch, pad" >&2; exit 2 ;;
esac
[ -x "$game" ] || { echo "soak: no game binary at '$game' (build it, or pass its path)" >&2; exit 2; }

levels=()
for part in $spec; do
  if [[ $part =~ ^([0-9]+)-([0-9]+)$ ]]; then
    for ((l = BASH_REMATCH[1]; l <= BASH_REMATCH[2]; ++l)); do levels+=("$l"); done
  elif [[ $part =~ ^[0-9]+$ ]]; then
    levels+=("$part")
  else
    echo "soak: '$part' is not a level or a range such as 1-60" >&2; exit 2
  fi
done
for l in "${levels[@]}"; do
  ((l >= 1 && l <= 60)) || { echo "soak: level $l is not from 1 to 60" >&2; exit 2; }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
export game limit out device

# The device a level is played with.
device_of() {
  local devices=(keys touch pad)
  if [ "$device" = rotate ]; then echo "${devices[($1 - 1) % 3]}"; else echo "$device"; fi
}
export -f device_of

play_one() {
  local level=$1 flags=()
  case $(device_of "$level") in
    touch) flags=(--touch) ;;
    pad) flags=(--pad) ;;
  esac
  "$game" --headless --level "$level" --autoplay-tactics "${flags[@]}" --seed "$level" --frames "$limit" \
    --data-dir "$out/data-$level" >"$out/out-$level.txt" 2>"$out/err-$level.txt"
  echo $? >"$out/rc-$level.txt"
}
export -f play_one
start=$(date +%s)
printf '%s\n' "${levels[@]}" | xargs -P "$jobs" -I{} bash -c 'play_one {}'
wall=$(($(date +%s) - start))

# Each figure is read on its own from the summary line, so new figures there do not break the table.
field() { [[ $1 =~ $2 ]] && echo "${BASH_REMATCH[1]}"; }
printf '%-6s %-6s %-8s %-6s %-14s %9s %8s %12s %10s %10s\n' level device result kills "bullet/gren/car" generated \
  frames "game time s" "wall s" "worst ms"
won=0 failed=0 frames_total=0 game_total=0 worst_all=0 worst_level=- generated=0
for level in "${levels[@]}"; do
  line=$(grep '^harnvik:' "$out/out-$level.txt")
  code=$(cat "$out/rc-$level.txt")
  err="$out/err-$level.txt"
  frames=$(field "$line" '^harnvik: ([0-9]+) frames')
  result=$(field "$line" ', (victory|defeat|running),')
  worst=$(field "$line" 'worst ([0-9.]+) ms')
  if [[ $code -eq 0 && -n $frames && -n $result && -n $worst ]]; then
    gametime=$(field "$line" 'game time ([0-9.]+) s')
    gen=$(field "$line" 'generated=([0-9]+)')
    by=$(field "$line" 'by bullet:([0-9]+ grenade:[0-9]+ car:[0-9]+)')
    by=${by// grenade:/\/}
    by=${by// car:/\/}
    printf '%-6s %-6s %-8s %-6s %-14s %9s %8s %12s %10s %10s\n' "$level" "$(device_of "$level")" "$result" \
      "$(field "$line" 'kills=([0-9]+/[0-9]+)')" \
      "${by:--}" "${gen:--}" "$frames" "$gametime" "$(field "$line" 'wall time ([0-9.]+) s')" "$worst"
    [ "$result" = victory ] && won=$((won + 1))
    frames_total=$((frames_total + frames))
    generated=$((generated + ${gen:-0}))
    game_total=$(awk -v a="$game_total" -v b="$gametime" 'BEGIN { printf "%.1f", a + b }')
    if awk -v a="$worst" -v b="$worst_all" 'BEGIN { exit !(a > b) }'; then
      worst_all=$worst worst_level=$level
    fi
  else
    printf '%-6s %-6s %-8s (exit %s) %s\n' "$level" "$(device_of "$level")" failed "$code" "$(grep -m1 -E 'ERROR|runtime error|error:' "$err")"
    failed=1
  fi
  if grep -q -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$err"; then
    echo "  level $level: sanitizer report:"; grep -m 3 -E 'ERROR|runtime error|SUMMARY' "$err" | sed 's/^/    /'
    failed=1
  elif grep -q '^error:' "$err"; then
    echo "  level $level logged errors:"; grep '^error:' "$err" | sort | uniq -c | head -5
    failed=1
  fi
done
echo "total: ${#levels[@]} levels, $won won, $generated enemies generated, $frames_total frames," \
  "game time $game_total s, worst frame $worst_all ms (level $worst_level), wall time $wall s, $jobs at a time"
exit $failed
