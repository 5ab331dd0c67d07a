#!/usr/bin/env bash
# A stored "CurrentLevel" outside 1..60 plays as stored, with one warning line saying so.
set -euo pipefail
game=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
for level in 75 0 abc; do
  printf '{"format": "harnvik-prefs", "version": 1, "entries": {"CurrentLevel": {"string": "%s"}}}\n' "$level" \
    >"$out/prefs.json"
  err=$("$game" --headless --scene sandbox --frames 2 --data-dir "$out" 2>&1 >/dev/null)
  [ "$(grep -c "warning: the stored \"CurrentLevel\" is \"$level\"" <<<"$err")" -eq 1 ] ||
    { echo "level '$level' wrote: $err"; exit 1; }
done
printf '{"format": "harnvik-prefs", "version": 1, "entries": {"CurrentLevel": {"string": "60"}}}\n' >"$out/prefs.json"
err=$("$game" --headless --scene sandbox --frames 2 --data-dir "$out" 2>&1 >/dev/null)
! grep -q warning <<<"$err" || { echo "level 60 wrote: $err"; exit 1; }
