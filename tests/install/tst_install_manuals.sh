#!/usr/bin/env bash
# The installed manual pages, Russian with the English fallback, and the package's copyright and
# changelog: present, compressed as Debian wants, read by man without a warning, and covering
# every command and option that `lumarex-tool --help` lists.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/installed-prefix.sh" "$1"

pages=(share/man/man1/lumarex.1.gz share/man/man1/lumarex-tool.1.gz
  share/man/ru/man1/lumarex.1.gz share/man/ru/man1/lumarex-tool.1.gz)
for file in "${pages[@]}" share/doc/lumarex/changelog.gz share/doc/lumarex/copyright; do
  need "$file"
done
[ "$fail" -eq 0 ] || exit 1

# gzip -9n: no file name and no time in the header, so that every build gives the same bytes.
for file in "${pages[@]}" share/doc/lumarex/changelog.gz; do
  gzip -t "$prefix/$file"
  header=$(od -An -tx1 -N10 "$prefix/$file" | tr -d ' \n')
  [ "${header:6:10}" = "0000000000" ] || { echo "$file: a name or time in its header ($header)"; fail=1; }
done
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$prefix/share/doc/lumarex/copyright" || { echo "copyright: not machine-readable"; fail=1; }

# Every page renders without a warning of groff or man.
for page in "${pages[@]}"; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$prefix/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings"; fail=1; }
  # The page names the version of the changelog's latest entry.
  version=$(zcat "$prefix/share/doc/lumarex/changelog.gz" | sed -n '1s/^lumarex (\([^)]*\)).*/\1/p')
  zcat "$prefix/$page" | head -n 1 | grep -qF "\"Galvero $version\"" ||
    { echo "$page: not of version $version"; fail=1; }
done

# man shows the Russian page in a Russian session and the English one elsewhere.
# (MANPATH rather than -M: man adds the language directories to the first, not to the second.)
shown() { LC_ALL=$1 LANG=$1 MANPATH=$prefix/share/man MANWIDTH=80 man -P cat "$2" 2>/dev/null; }
shown ru_RU.UTF-8 lumarex | grep -q '^ИМЯ' || { echo "man lumarex in Russian: no Russian page"; fail=1; }
shown C.UTF-8 lumarex | grep -q '^NAME' || { echo "man lumarex in English: no English page"; fail=1; }
shown ru_RU.UTF-8 lumarex-tool | grep -q '^ОБЗОР' || { echo "man lumarex-tool in Russian: no page"; fail=1; }

# Each command of lumarex-tool, with each of its options, has its entry in both pages.
help=$("$prefix/bin/lumarex-tool" --help 2>/dev/null)
while read -r command usage; do
  for page in share/man/man1/lumarex-tool.1.gz share/man/ru/man1/lumarex-tool.1.gz; do
    entry=$(zcat "$prefix/$page" | sed 's/\\-/-/g' | grep "^\.BI \"*$command[ \"]" || true)
    [ -n "$entry" ] || { echo "$page: no entry for $command"; fail=1; continue; }
    for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$usage" | sort -u); do
      grep -q -- "$option" <<<"$(zcat "$prefix/$page" | sed 's/\\-/-/g' | grep "^\.BI \"*$command[ \"]")" ||
        { echo "$page: $command has no $option"; fail=1; }
    done
  done
done < <(sed -n 's/^  \([a-z][a-z-]*\) \(.*\)/\1 \2/p' <<<"$help")

# lumarex --help prints the program's usage, with no display to open; both pages describe each
# of its options.
usage=$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/lumarex" --help) ||
  { echo "lumarex --help failed"; fail=1; }
options=$(grep -oE -- '--?[a-z]+' <<<"$usage" | sort -u)
[ -n "$options" ] || { echo "lumarex --help: no options in '$usage'"; fail=1; }
for page in share/man/man1/lumarex.1.gz share/man/ru/man1/lumarex.1.gz; do
  described=$(zcat "$prefix/$page" | sed 's/\\-/-/g' | grep '^\.BR -')
  for option in $options; do
    grep -q -- "$option\b" <<<"$described" || { echo "$page: no entry for $option"; fail=1; }
  done
done

[ "$fail" -eq 0 ]
echo "manual pages check passed"
