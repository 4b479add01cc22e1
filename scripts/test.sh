#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UBSan (warnings as errors), runs the
# whole suite, then the extra checks of scripts/test.d in order (fuzzing, peer readers).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
# The sanitizer options come with the test preset (CMakePresets.json); the extra checks below
# that run instrumented programs take them from there too.
eval "$(sed -n 's/^ *"\([A-Z]*SAN_OPTIONS\)": "\(.*\)",\{0,1\}$/export \1="\2"/p' CMakePresets.json |
  sed "s|\${sourceDir}|$PWD|g")"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --preset asan -j"$jobs" | tee "$log"
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
steps=0
for step in scripts/test.d/*.sh; do
  [ -e "$step" ] || continue
  echo "== $step"
  bash "$step"
  steps=$((steps + 1))
done
# Every ctest test and every extra check passed (set -e stops at the first failure).
echo "$(( ${total:-0} + steps )) passed, 0 failed"
