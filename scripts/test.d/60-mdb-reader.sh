#!/usr/bin/env bash
# Exports 3, 500 and 30000 records into every export table of the fixtures with lumarex-tool
# and reads the results back with mdb-reader (npm), an Access reader independent of libmdb.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
tool=${LUMAREX_TOOL:-$root/build/asan/tools/lumarex-tool/lumarex-tool}
fixtures=${LUMAREX_FIXTURES:-$root/../shared/fixtures}/access
[ -x "$tool" ] || { echo "lumarex-tool not built: $tool"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
cp tests/access/mdb-reader-check.mjs tests/access/mdb-reader-records.mjs "$work"/
(cd "$work" && npm install --no-save --no-audit --no-fund --silent mdb-reader@3.2.0 >/dev/null)
for count in 3 500 30000; do
  node "$work/mdb-reader-records.mjs" "$count" "$work/records-$count.json"
  "$tool" make "$work/records-$count.json" "$work/set-$count.lmx"
  for target in export.mdb:Images export.mdb:ImagesFilled export.mdb:Wide \
                export-inline.mdb:Images export-inline.mdb:ImagesFilled export-inline.mdb:NearEnd \
                export-indexed.mdb:MultiCol export-indexed.mdb:BigIndexed export-indexed.mdb:Cyrillic; do
    file=${target%%:*}
    table=${target#*:}
    db="$work/$count-$table-$file"
    cp "$fixtures/$file" "$db"
    chmod u+w "$db"
    "$tool" export-access "$work/set-$count.lmx" "$db" "$table"
    node "$work/mdb-reader-check.mjs" "$fixtures/$file" "$db" "$table" "$work/records-$count.json"
  done
done
