#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks it as a clean machine would see it:
# its files, its menu entry, its dependencies, and that the packaged program starts from where it
# is unpacked. Usage: check-deb.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "${WUMPETS_OWN_DISPLAY:-}" != 1 ]; then
  exec env WUMPETS_OWN_DISPLAY=1 "$here/../../scripts/with-xvfb" bash "$0" "$@"
fi
work=$(mktemp -d)
trap 'kill "${app:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/wumpets_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files"
for file in ./usr/bin/wumpets ./usr/bin/wumpets-backend ./usr/share/applications/wumpets.desktop \
    ./usr/share/icons/hicolor/48x48/apps/wumpets.png ./usr/share/icons/hicolor/256x256/apps/wumpets.png \
    ./usr/share/wumpets/Skins/cat/idle.png ./usr/share/wumpets/Skins/cat/tap_both.png \
    ./usr/share/metainfo/com.flumbozomps.Wumpets.metainfo.xml ./usr/share/doc/wumpets/copyright ./usr/share/doc/wumpets/changelog.gz; do
  grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
! grep -q "$build" "$work/files" || fail "the package names the build tree"

dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/wumpets.desktop"
desktop-file-validate "$desktop" || fail "the menu entry is not valid"
grep -qx 'Exec=/usr/bin/wumpets %u' "$desktop" || fail "the menu entry does not name the installed program: $(grep Exec "$desktop")"
grep -qx 'Icon=wumpets' "$desktop" || fail "the menu entry does not name our icon"
grep -qx 'MimeType=x-scheme-handler/wumpets;' "$desktop" || fail "the menu entry does not open invite links"

# What software centres and Debian's own checks read.
appstreamcli validate --no-net "$work/root/usr/share/metainfo/com.flumbozomps.Wumpets.metainfo.xml" || fail "the AppStream metadata is not valid"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$work/root/usr/share/doc/wumpets/copyright" \
  || fail "the copyright file is not machine-readable"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "the package has no long description"
lintian --fail-on error --suppress-tags no-manual-page "$deb" > "$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian found errors"; }

# Every dependency is a package of this distribution, and the icon's theme is among them.
depends=$(dpkg-deb -f "$deb" Depends)
for name in $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/|.*//' | tr -d ' '); do
  apt-cache show "$name" > /dev/null 2>&1 || dpkg-query -W "$name" > /dev/null 2>&1 || fail "unknown dependency $name"
done
echo "$depends" | grep -q 'hicolor-icon-theme' || fail "the package does not depend on hicolor-icon-theme"


# The unpacked program starts with a fresh profile and finds its skins next to itself.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
"$work/root/usr/bin/wumpets" > "$work/app.log" 2>&1 &
app=$!
for _ in $(seq 100); do grep -q 'Onboarding window should now be visible' "$work/app.log" && break; sleep 0.1; done
grep -q 'Onboarding window should now be visible' "$work/app.log" || { cat "$work/app.log"; fail "the packaged program did not start"; }
! grep -qi 'could not load' "$work/app.log" || { cat "$work/app.log"; fail "the packaged program misses a screen"; }
echo "package $(basename "$deb"): $(wc -l < "$work/files") entries, $(du -k "$deb" | cut -f1) KiB"
