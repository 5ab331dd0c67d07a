#!/usr/bin/env bash
# The bot's way in under touch: from the splash through the menus and two levels, with finger
# taps and the on-screen controls alone (the recording holds nothing but finger events).
# Usage: touchmenus.sh GAME OUT
set -euo pipefail
game=$1 out=$2
rm -rf "$out" && mkdir -p "$out/data"
summary=$("$game" --headless --touch --autoplay --seed 1 --frames 4000 --data-dir "$out/data" \
  --record "$out/run.replay" 2>"$out/stderr")
echo "$summary"
grep -q "Scene 'menu' loaded" "$out/stderr"
won=$(sed -nE 's/.*, levels won ([0-9]+).*/\1/p' <<<"$summary")
[[ -n "$won" && "$won" -ge 2 ]] || { echo "fewer than two levels won"; exit 1; }
if grep -v '^#' "$out/run.replay" | grep -qv ' touch '; then
  echo "the recording holds more than finger events:"; grep -v '^#' "$out/run.replay" | grep -v ' touch ' | head
  exit 1
fi
