#!/usr/bin/env bash
# Settings survive a restart, as a person meets them: a slider moved and Quit pressed writes the
# settings file; a later run that quits without opening the settings screen keeps it as it was
# (the file is loaded at start); the run after that shows the moved slider.
set -euo pipefail
game=$1 out=$2
replays=$(dirname "$0")/replays
rm -rf "$out" && mkdir -p "$out/data"
run() { "$game" --headless --no-ads --frames 400 --data-dir "$out/data" "$@" 2>>"$out/stderr"; }

summary=$(run --replay "$replays/settings-change-and-quit.replay")
echo "$summary"
grep -Eq '^harnvik: 29[0-9] frames' <<<"$summary" || { echo "Quit did not end the run"; exit 1; }
[[ -s "$out/data/playerPreferences.tpsn" ]] || { echo "Quit wrote no settings file"; exit 1; }
cp "$out/data/playerPreferences.tpsn" "$out/first.tpsn"

run --replay "$replays/quit.replay" >/dev/null
cmp "$out/data/playerPreferences.tpsn" "$out/first.tpsn" || { echo "a run without the settings screen changed them"; exit 1; }

run --frames 240 --replay "$replays/open-settings.replay" --dump-state "$out/dump.json" >/dev/null
tr -d ' \n' <"$out/dump.json" | grep -q '"text":"78"' || { echo "the moved slider did not come back"; exit 1; }
! grep -q "corrupt" "$out/stderr"
