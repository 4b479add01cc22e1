# Sourced by each install test with the build directory as its argument: installs that build
# into a temporary prefix ($prefix) beside a scratch directory ($work), both removed at exit.
# `need FILE` reports a file missing or empty below the prefix and sets fail=1.
build=$1
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
need() {
  if [ ! -s "$prefix/$1" ]; then
    echo "missing: $1"
    fail=1
  fi
}
