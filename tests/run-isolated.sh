#!/usr/bin/env bash
# Runs one test executable with its own HOME, XDG and temporary directories, the offscreen
# platform (or LUMAREX_TEST_PLATFORM's: scripts/test.d/70-desktops.sh), a pinned locale and time
# zone; removes everything afterwards. The system's XDG
# directories are replaced too: the shared data is the build's own MIME database
# (LUMAREX_TEST_XDG_DATA) and nothing else, the shared configuration is empty.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/lumarex-test.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/config" "$dir/cache" "$dir/data" "$dir/runtime" "$dir/tmp" \
  "$dir/system-data" "$dir/system-config"
chmod 700 "$dir/runtime"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache"
export XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/runtime" TMPDIR="$dir/tmp"
export XDG_DATA_DIRS="${LUMAREX_TEST_XDG_DATA:-$dir/system-data}" XDG_CONFIG_DIRS="$dir/system-config"
export QT_QPA_PLATFORM=${LUMAREX_TEST_PLATFORM:-offscreen} LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 TZ=Europe/Moscow
cd "$dir/tmp"
"$@"
