#!/usr/bin/env bash
# The Debian package passes Debian's checker: scripts/package.sh builds it (its release build
# directory stays between runs), lintian refuses any error or warning of the package or of its
# debug symbols' package, and prints the informational tags that remain.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/package.sh >/dev/null
packages=(build-package/lumarex_*.deb build-package/lumarex-dbgsym_*.ddeb)
# Kept on purpose: the manual stays in /usr/share/lumarex/manual because the program opens it
# (F1), and /usr/share/doc may be left out of an installation.
report=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "${packages[@]}" 2>&1) || {
  echo "$report"
  echo "lintian: errors or warnings in ${packages[*]}"
  exit 1
}
infos=$(grep '^I: ' <<<"$report" | sed 's/ \[.*//' | sort | uniq -c || true)
echo "lintian: no error, no warning in ${packages[*]}"
[ -z "$infos" ] || echo "informational tags (count, tag):"$'\n'"$infos"
