#!/usr/bin/env bash
# A screen reader's view of the running program: under Xvfb with openbox and a session bus that
# carries the desktop's accessibility bus (at-spi2-core), the program starts on a folder of
# pictures, and tests/app/screen_reader.py reads it over AT-SPI as Orca would and drives it
# from the keyboard.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
program=$root/build/asan/app/lumarex
[ -x "$program" ] || { echo "screen reader: build the asan preset first" >&2; exit 1; }
fixtures=${LUMAREX_FIXTURES:-$root/../shared/fixtures}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/cache" "$work/data" "$work/runtime" "$work/Фото"
chmod 700 "$work/runtime"
pictures=(bmp_24bit.bmp gif_static.gif jpeg_rgb_640x480.jpg)
for picture in "${pictures[@]}"; do
  cp "$fixtures/images/$picture" "$work/Фото/"
done

cat >"$work/session.sh" <<'SESSION'
set -u
work=$1 program=$2 reader=$3
shift 3
openbox >/dev/null 2>&1 &
wm=$!
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
# Qt speaks to the accessibility bus only when told that a reader listens. Leaks are the
# suite's to find; the program is ended from outside here.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$program" "$work/Фото" >"$work/program.log" 2>&1 &
app=$!
/usr/bin/python3 "$reader" "$@"
rc=$?
# The reader changed the set: asked to end, the program would ask whether to save it.
kill -KILL "$app" 2>/dev/null
kill "$bus" "$wm" 2>/dev/null
wait "$app" "$bus" "$wm" 2>/dev/null
exit $rc
SESSION

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 TZ=Europe/Moscow
if ! xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash "$work/session.sh" "$work" \
  "$program" "$root/tests/app/screen_reader.py" "${pictures[@]}" 2>"$work/session.log"; then
  grep -v '^dbus-daemon' "$work/session.log" >&2 || true
  echo "== the program's output" >&2
  tail -n 40 "$work/program.log" >&2
  exit 1
fi
