#!/usr/bin/env bash
# Tests and benchmarks write string literals one way, u"..."_s (README): the older spellings
# are refused so that the style does not drift back file by file. A literal built from a macro
# cannot take the u prefix and stays QStringLiteral(MACRO "...").
set -euo pipefail
cd "$(dirname "$0")/../.."

if found=$(grep -rnE 'QStringLiteral\("|"_qs\b' --include='*.cpp' --include='*.h' tests bench); then
  echo "literals: write u\"...\"_s (with using namespace Qt::StringLiterals) in tests and benchmarks:"
  echo "$found"
  exit 1
fi
echo "literals: tests and benchmarks use u\"...\"_s"
