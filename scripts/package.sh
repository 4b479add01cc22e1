#!/usr/bin/env bash
# Builds the Debian package build-package/lumarex_<version>_<arch>.deb from a release build, and
# beside it lumarex-dbgsym_<version>_<arch>.ddeb with the debug symbols of its programs.
# Install it with: sudo apt install ./build-package/lumarex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build-package
symbols=$PWD/$build/dbgsym-root
# Debian's hardening flags and debug symbols (split off into the .ddeb); the release build's own
# optimisation comes after them and wins.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMAREX_TESTS=OFF -DLUMAREX_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
  "-DLUMAREX_DEBUG_SYMBOLS_DIR=$symbols" >/dev/null
cmake --build $build
rm -rf "$symbols" $build/*.deb $build/*.ddeb
output=$(cd $build && cpack -G DEB 2>&1) || { echo "$output" >&2; exit 1; }
deb=$(ls $build/lumarex_*.deb)

# The debug symbols' package, as Debian's own dbgsym packages are made: the files named by build
# id, the documentation of the package they belong to.
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
architecture=$(field Architecture)
mkdir -p "$symbols/DEBIAN" "$symbols/usr/share/doc"
ln -s lumarex "$symbols/usr/share/doc/lumarex-dbgsym"
build_ids=$(cd "$symbols/usr/lib/debug/.build-id" && ls -1 */*.debug | sed 's|/||; s|\.debug$||' | sort | tr '\n' ' ')
cat >"$symbols/DEBIAN/control" <<CONTROL
Package: lumarex-dbgsym
Source: lumarex
Version: $version
Auto-Built-Package: debug-symbols
Architecture: $architecture
Maintainer: $(field Maintainer)
Installed-Size: $(du -sk --exclude=DEBIAN "$symbols" | cut -f1)
Depends: lumarex (= $version)
Section: debug
Priority: optional
Description: debug symbols for lumarex
Build-Ids: ${build_ids% }
CONTROL
(cd "$symbols" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)
dpkg-deb --root-owner-group -b "$symbols" "$build/lumarex-dbgsym_${version}_${architecture}.ddeb" >/dev/null
ls -1 $build/*.deb $build/*.ddeb
