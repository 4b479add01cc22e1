#!/usr/bin/env bash
# Installs the build given as $1 into a temporary prefix and checks what a desktop reads.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/installed-prefix.sh" "$1"
need bin/lumarex
need bin/lumarex-tool
# The helpers are no commands of the user's: off PATH, where the programs look for them.
for helper in lumarex-metafile lumarex-mdb; do
  need "libexec/lumarex/$helper"
  [ ! -e "$prefix/bin/$helper" ] || { echo "a helper in bin/: $helper"; fail=1; }
done
need share/applications/lumarex.desktop
need share/mime/packages/lumarex.xml
need share/metainfo/lumarex.metainfo.xml
need share/lumarex/manual/index.html
need share/lumarex/manual/sorting.html
need share/icons/hicolor/scalable/apps/lumarex.svg
need share/icons/hicolor/scalable/mimetypes/application-x-lumarex-set.svg
for size in 16 22 24 32 48 64 128 256 512; do
  need "share/icons/hicolor/${size}x${size}/apps/lumarex.png"
  need "share/icons/hicolor/${size}x${size}/mimetypes/application-x-lumarex-set.png"
  # Each picture has the size of its directory.
  for png in "$prefix/share/icons/hicolor/${size}x${size}"/*/*.png; do
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || { echo "$png is $dims"; fail=1; }
  done
done

desktop-file-validate "$prefix/share/applications/lumarex.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/lumarex.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "$prefix/share/metainfo/lumarex.metainfo.xml"

# The entry starts the installed program and names an installed icon; it opens set files of
# the type the package declares, and folders ("Open with" of a file manager).
grep -qx 'Exec=lumarex %f' "$prefix/share/applications/lumarex.desktop"
grep -qx 'Icon=lumarex' "$prefix/share/applications/lumarex.desktop"
grep -qx "MimeType=application/x-lumarex-set;inode/directory;" "$prefix/share/applications/lumarex.desktop"
# The set file's "print" verb: the action prints on the default printer without a window.
grep -qx 'Actions=print;' "$prefix/share/applications/lumarex.desktop"
grep -qx 'Exec=lumarex --print %f' "$prefix/share/applications/lumarex.desktop"
if command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime" >/dev/null 2>&1
  grep -q '^application/x-lumarex-set:\*\.lmx$' "$prefix/share/mime/globs" ||
    { echo "*.lmx is not application/x-lumarex-set"; fail=1; }
fi
# The installed tool finds the installed database reader by itself (libmdb runs only there).
fixtures=${LUMAREX_FIXTURES:-$(cd "$(dirname "$0")/../.." && pwd)/../shared/fixtures}
echo '{}' >"$work/empty.json"
if ! env -u LUMAREX_MDB_HELPER "$prefix/bin/lumarex-tool" make "$work/empty.json" \
      "$work/empty.lmx" >/dev/null 2>&1 ||
   ! env -u LUMAREX_MDB_HELPER "$prefix/bin/lumarex-tool" import-access "$work/empty.lmx" \
      "$fixtures/access/import.mdb" Ten "$work/imported.lmx" >/dev/null 2>&1; then
  echo "the installed lumarex-tool cannot read an Access database"
  fail=1
fi
# And the installed metafile helper: a metafile is drawn, not refused.
cp "$fixtures/images/wmf_placeable_pillow_drawing.wmf" "$work/drawing.wmf"
facts=$(cd "$work" && env -u LUMAREX_METAFILE_HELPER "$prefix/bin/lumarex-tool" facts drawing.wmf)
case "$facts" in
  *$'\t'109x109x32b$'\t'*) ;;
  *) echo "the installed tool drew no metafile: $facts"; fail=1 ;;
esac
[ "$fail" -eq 0 ]
echo "install check passed"
