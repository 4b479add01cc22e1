#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time over its corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${LUMAREX_FUZZ_SECONDS:-60}
# What the system libraries keep for the life of the process, as for the tests.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target fuzzers
shopt -s nullglob
pids=()
for target in build/fuzz/fuzz/*/fuzz-*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  area=$(basename "$(dirname "$target")")
  corpus_src="fuzz/$area/corpus-${name#fuzz-}"
  work=$(mktemp -d)
  [ -d "$corpus_src" ] && cp -r "$corpus_src"/. "$work"/
  (
    cd "$(dirname "$work")"
    if "$OLDPWD/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
      echo "$name: $(grep -E '^Done|#[0-9]+.*DONE' "$work.log" | tail -n 1)"
      rm -rf "$work" "$work.log"
    else
      echo "$name FAILED"; tail -n 40 "$work.log"; exit 1
    fi
  ) &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
