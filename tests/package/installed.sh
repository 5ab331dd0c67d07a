#!/usr/bin/env bash
# cmake --install into a scratch prefix: the FHS layout, desktop entry and metainfo that validate,
# and a game that finds its content from any working folder, also after the prefix moved.
set -euo pipefail
build=$1 out=$2
rm -rf "$out" && mkdir -p "$out/elsewhere"
cmake --install "$build" --prefix "$out/prefix" --strip >/dev/null
id=org.harnvik.Harnvik
for f in bin/harnvik share/harnvik/scenes share/doc/harnvik/copyright share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/16x16/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png; do
  [ -e "$out/prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
desktop-file-validate "$out/prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$out/prefix/share/metainfo/$id.metainfo.xml" >/dev/null

run() {  # the installed game, started from a folder with nothing of the game in it
  (cd "$out/elsewhere" && env -u HARNVIK_CONTENT_DIR "$1/bin/harnvik" --headless --frames 30 \
     --data-dir "$out/data" 2>"$out/err.txt") || { echo "installed game failed:"; cat "$out/err.txt"; exit 1; } >&2
}
grep -q '^harnvik: 30 frames' <<<"$(run "$out/prefix")"
grep -qx "content: $out/prefix/share/harnvik" "$out/data/harnvik.log"
mv "$out/prefix" "$out/moved"
grep -q '^harnvik: 30 frames' <<<"$(run "$out/moved")"
grep -qx "content: $out/moved/share/harnvik" "$out/data/harnvik.log"
