#!/usr/bin/env bash
# The code follows the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/../.."
bad=()
while IFS= read -r f; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if [ ${#bad[@]} -gt 0 ]; then
  echo "not formatted (run clang-format -i): ${bad[*]}"
  exit 1
fi
echo "format: $(git ls-files '*.cpp' '*.h' | wc -l) files follow .clang-format"
