#!/usr/bin/env bash
# A pad session and the same session on the keys and mouse end in the same state: the left stick
# walks like W, the right trigger fires like the left button, A jumps, X reloads, the left shoulder
# takes the next weapon like 2. Both move the player and fire shots an idle run does not.
# Usage: padreplay.sh GAME OUT
set -euo pipefail
game=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
cat >"$out/keys.replay" <<'REPLAY'
F 30 key down W
F 100 mouse down 0
F 150 key down Space
F 151 key up Space
F 160 mouse up 0
F 170 key down R
F 171 key up R
F 200 key up W
F 300 key down Alpha2
F 301 key up Alpha2
F 340 mouse down 0
F 360 mouse up 0
REPLAY
cat >"$out/pad.replay" <<'REPLAY'
F 30 pad axis LeftY 1
F 100 pad axis RightTrigger 1
F 150 pad down A
F 151 pad up A
F 160 pad axis RightTrigger 0
F 170 pad down X
F 171 pad up X
F 200 pad axis LeftY 0
F 300 pad down LeftShoulder
F 301 pad up LeftShoulder
F 340 pad down RightTrigger
F 360 pad up RightTrigger
REPLAY
common=(--headless --level 1 --frames 420 --seed 1 --fixed-frame-time 0.0166667)
for run in keys pad idle; do
  replay=()
  [ "$run" = idle ] || replay=(--replay "$out/$run.replay")
  "$game" "${common[@]}" "${replay[@]}" --data-dir "$out/data-$run" --dump-state "$out/$run.json" >"$out/$run.txt"
done
cmp "$out/keys.json" "$out/pad.json"
python3 - "$out" <<'PY'
import json, sys
def facts(name):
    nodes = json.load(open(f"{sys.argv[1]}/{name}.json"))["nodes"]
    player = next(n for n in nodes if n["path"] == "Player")
    # Rounds left per gun, in the magazine and in reserve (a reload moves them, a shot spends one).
    rounds = {n["path"].rsplit("/", 1)[1]: c["fields"]["_bulletsInMag"] + c["fields"]["_bulletsAmount"]
              for n in nodes for c in n["components"] if c["type"] == "PlayerWeapon"}
    return player["position"], rounds
pad, idle = facts("pad"), facts("idle")
print("pad:", pad, "idle:", idle)
assert pad[0] != idle[0], "the pad session did not move the player"
assert all(pad[1][gun] < idle[1][gun] for gun in ("Rifle", "Pistol")), "both guns should have fired"
PY
