#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the editor and the tool, and checks it:
#   scripts/package.sh          ->  build/package/zelphoran-connection_VERSION_ARCH.deb
# The programs are built in Release in build/package, installed with `cmake --install`
# into a staging root, and packed with dpkg-deb; the dependencies are worked out from
# the binaries by dpkg-shlibdeps. Then lintian, desktop-file-validate and
# appstreamcli check the package; any error or warning fails the script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh build package
# Debian's hardening flags: stack protector, fortified functions, full RELRO. (The
# optimisation is the Release build's; debug information would be stripped anyway.)
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(printf '%s\n' $(dpkg-buildflags --get CXXFLAGS) \
             | grep -vE '^(-g|-O2|-ffile-prefix-map=.*)$' | tr '\n' ' ')"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

# The demo firmware file is built for tests/package/check-installed.sh, never packed.
ZELPHORAN_TARGETS="ZelphoranConnection zelphoran zelphoran_demo_firmware" \
    scripts/build.sh package -DCMAKE_BUILD_TYPE=Release -DZELPHORAN_BUILD_TESTS=OFF -DZELPHORAN_BUILD_BENCH=OFF \
                             -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_C_FLAGS="$cxxflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
                             -DCMAKE_EXE_LINKER_FLAGS="$ldflags"

tree="$root/build/package"
name=zelphoran-connection
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")"
app_id=example.zelphoran.Connection   # ZELPHORAN_APP_ID: the desktop file and metadata are named after it
arch="$(dpkg --print-architecture)"
# dpkg-shlibdeps expects the files where a Debian source package puts them.
work="$tree/deb"
stage="$work/debian/$name"
deb="$tree/${name}_${version}_${arch}.deb"

rm -rf "$work" "$tree"/*.deb
DESTDIR="$stage" cmake --install "$tree" --strip > /dev/null
strip --remove-section=.comment --remove-section=.note "$stage"/usr/bin/*

# Debian's rules for what cmake installs plainly: compressed man pages and changelog,
# and no write permission but the owner's.
gzip -9n "$stage"/usr/share/man/man1/*.1 "$stage/usr/share/doc/$name/changelog"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod go-w {} +

# The libraries the two programs need, as package dependencies. JUCE opens the X
# libraries other than libX11 at run time, where dpkg-shlibdeps cannot see them:
# libXext it cannot do without, the others it uses when they are there. It shows
# text in the DejaVu faces when the desktop has them, and asks zenity for the native
# file chooser.
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" > "$work/debian/control"
depends="$(cd "$work" && dpkg-shlibdeps -O "debian/$name/usr/bin/zelphoran-connection" "debian/$name/usr/bin/zelphoran" \
           | sed -n 's/^shlibs:Depends=//p')"

mkdir -p "$stage/DEBIAN"
cat > "$stage/DEBIAN/control" <<CONTROL
Package: $name
Version: $version
Architecture: $arch
Maintainer: The Zelphoran Connection developers <connection@zelphoran.example>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends, libxext6
Recommends: libxcursor1, libxinerama1, libxrandr2, libxrender1, fonts-dejavu-core
Suggests: zenity
Section: sound
Priority: optional
Homepage: https://www.zelphoran.example/connection
Description: editor for the Zelphoran analog synthesizer
 Zelphoran Connection finds the Zelphoran, an analog synthesizer that shows up
 over USB as a MIDI device, among the MIDI ports and keeps a connection with it.
 It reads and writes the instrument's nine global settings (MIDI channels, note
 priority, legato, velocity and aftertouch curves, arpeggiator hold, LFO key
 retrigger, audio input gate threshold) and updates its firmware.
 .
 The package holds the editor, zelphoran-connection, and zelphoran, a
 command-line tool that does the same without a window, for scripts, settings
 files and updates over SSH.
CONTROL
(cd "$stage" && find usr -type f -printf '%P\0' | sort -z | sed -z 's|^|usr/|' | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" > /dev/null
echo "Built $deb ($(stat -c %s "$deb") bytes)"

echo "=== lintian ==="
lintian --fail-on error,warning --info --tag-display-limit 0 "$deb"
echo "=== desktop-file-validate ==="
desktop-file-validate "$stage/usr/share/applications/$app_id.desktop"
echo "=== appstreamcli validate ==="
appstreamcli validate --no-net --explain "$stage/usr/share/metainfo/$app_id.metainfo.xml"
