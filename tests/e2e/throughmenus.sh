#!/usr/bin/env bash
# The bot's way in: from an empty data folder it starts at the splash, goes through the menus,
# wins level 1 and then level 2 (and goes on level after level); the summary names the last
# level played, and the data folder keeps the progress and a settings file.
set -euo pipefail
game=$1 out=$2
rm -rf "$out" && mkdir -p "$out/data"
summary=$("$game" --headless --autoplay --seed 1 --frames 40000 --data-dir "$out/data" 2>"$out/stderr")
echo "$summary"
grep -q "Scene 'splash' loaded" "$out/stderr"
grep -q "Scene 'menu' loaded" "$out/stderr"
last=$(sed -nE 's/.*, level ([0-9]+), kills=.*/\1/p' <<<"$summary")
won=$(sed -nE 's/.*, levels won ([0-9]+).*/\1/p' <<<"$summary")
[[ -n "$last" && "$last" -ge 3 ]] || { echo "summary names no level past 2"; exit 1; }
[[ -n "$won" && "$won" -ge 2 ]] || { echo "fewer than two levels won"; exit 1; }
unlocked=$(grep -A1 '"UnlockedLevel"' "$out/data/prefs.json" | sed -nE 's/.*"string": "([0-9]+)".*/\1/p')
[[ "$unlocked" -ge 3 && "$unlocked" -eq $((won + 1)) ]] || { echo "UnlockedLevel $unlocked after $won wins"; exit 1; }
[[ -s "$out/data/playerPreferences.tpsn" ]] || { echo "no settings file"; exit 1; }
