#!/usr/bin/env bash
# Builds the Debian package build-package/lumarex_<version>_<arch>.deb from a release build.
# Install it with: sudo apt install ./build-package/lumarex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMAREX_TESTS=OFF \
  -DLUMAREX_BENCH=OFF >/dev/null
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB)
ls -1 build-package/*.deb
