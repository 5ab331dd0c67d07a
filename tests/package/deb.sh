#!/usr/bin/env bash
# The .deb: its control fields, dependencies read from the linked libraries, the files under /usr,
# and the installed game started from another folder.
set -euo pipefail
build=$1 out=$2
rm -rf "$out" && mkdir -p "$out/root" "$out/elsewhere"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.txt" 2>&1 ||
  { echo "cpack failed:"; cat "$out/cpack.txt"; exit 1; }
deb=$(ls "$out"/harnvik_*.deb)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = harnvik ] && [ "$(field Section)" = games ] || { dpkg-deb -I "$deb"; exit 1; }
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || { dpkg-deb -I "$deb"; exit 1; }
depends=$(field Depends)
for lib in libsdl2 libbullet libopenal libepoxy libc6 libstdc++6; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; exit 1; }
done
# Installed by dpkg into a scratch root with its own package database (the dependencies are the
# build machine's, which this root does not hold).
mkdir -p "$out/root/var/lib/dpkg/info" "$out/root/var/lib/dpkg/updates"
touch "$out/root/var/lib/dpkg/status"
dpkg --root="$out/root" --force-depends --force-not-root --force-script-chrootless -i "$deb" >"$out/dpkg.txt" 2>&1 ||
  { echo "dpkg failed:"; cat "$out/dpkg.txt"; exit 1; }
listed=$(dpkg --root="$out/root" -L harnvik)  # whole, since grep -q would cut the pipe short
grep -qx /usr/bin/harnvik <<<"$listed" || { echo "dpkg does not list /usr/bin/harnvik: $listed"; exit 1; }
id=org.harnvik.Harnvik
for f in usr/bin/harnvik usr/share/harnvik/scenes usr/share/applications/$id.desktop \
         usr/share/metainfo/$id.metainfo.xml usr/share/icons/hicolor/64x64/apps/$id.png usr/share/doc/harnvik/copyright; do
  [ -e "$out/root/$f" ] || { echo "missing in the package: $f"; dpkg-deb -c "$deb"; exit 1; }
done
summary=$(cd "$out/elsewhere" && env -u HARNVIK_CONTENT_DIR "$out/root/usr/bin/harnvik" --headless --frames 10 \
   --data-dir "$out/data" 2>"$out/err.txt") && grep -q '^harnvik: 10 frames' <<<"$summary" ||
  { echo "installed game failed:"; cat "$out/err.txt"; exit 1; }
