#!/usr/bin/env bash
# The program on the desktops Debian 12 starts: the main window with a set and its folder must
# lay out alike under the offscreen platform, X11 (Xvfb) and Wayland (weston's headless
# compositor, at scale 1 and 2). Under Wayland the tests of the single-instance hand-over and of
# files dropped on the window, of the panes' keys and drags, of high-density screens and the
# accessibility walk of every dialog run too. LUMAREX_SCREENSHOTS=DIR keeps a picture of the
# window of each run.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build/asan
tests=$build/tests
[ -x "$tests/app/tst_app_desktops" ] || { echo "desktops: build the asan preset first" >&2; exit 1; }
export LUMAREX_FIXTURES=${LUMAREX_FIXTURES:-$root/../shared/fixtures}
export LUMAREX_TEST_XDG_DATA=$build/test-xdg-data
work=$(mktemp -d)
compositors=()
cleanup() {
  for pid in "${compositors[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The offscreen platform's screen is 800x600: every run gets a screen of that size (weston's is
# given in logical pixels), so that the window starts maximised to the same width everywhere.
start_weston() { # NAME SCALE: sets $socket
  local dir=$work/$1
  mkdir -m 700 "$dir"
  XDG_RUNTIME_DIR=$dir weston --backend=headless-backend.so --socket=wayland-0 --use-pixman \
    --width=800 --height=600 --scale="$2" --idle-time=0 >"$dir/log" 2>&1 &
  compositors+=($!)
  for _ in $(seq 100); do
    [ -S "$dir/wayland-0" ] && break
    sleep 0.1
  done
  [ -S "$dir/wayland-0" ] || { cat "$dir/log" >&2; echo "desktops: weston did not start" >&2; exit 1; }
  socket=$dir/wayland-0
}

# Qt 6.4's Wayland text input reads the seat of the compositor, and the headless one has none:
# no input method there. The compositor's client libraries keep allocations past the end of the
# program; leaks are the offscreen suite's to find.
wayland_env() { # SOCKET
  echo "LUMAREX_TEST_PLATFORM=wayland WAYLAND_DISPLAY=$1 QT_IM_MODULE=none" \
    "ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0"
}

run_layout() { # NAME ENV...: writes $work/NAME.layout
  local name=$1
  shift
  env "$@" LUMAREX_LAYOUT_FILE="$work/$name.layout" \
    "$root/tests/run-isolated.sh" "$tests/app/tst_app_desktops" >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; echo "desktops: the window under $name failed" >&2; exit 1; }
}

same_layout() { # NAME
  if ! diff <(tail -n +3 "$work/offscreen.layout") <(tail -n +3 "$work/$1.layout"); then
    echo "desktops: the window under $1 is laid out unlike offscreen (above)" >&2
    exit 1
  fi
}

run_layout offscreen LUMAREX_TEST_PLATFORM=offscreen

xvfb-run -a -s "-screen 0 800x600x24" env LUMAREX_TEST_PLATFORM=xcb \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" LUMAREX_LAYOUT_FILE="$work/x11.layout" \
  "$root/tests/run-isolated.sh" "$tests/app/tst_app_desktops" >"$work/x11.log" 2>&1 ||
  { cat "$work/x11.log" >&2; echo "desktops: the window under X11 failed" >&2; exit 1; }
same_layout x11

start_weston wayland 1
# shellcheck disable=SC2046
run_layout wayland $(wayland_env "$socket")
grep -qx 'platform wayland' "$work/wayland.layout"
same_layout wayland
for t in app/tst_app_shell views/tst_views_panes views/tst_views_hidpi \
  dialogs/tst_dialogs_accessibility; do
  # shellcheck disable=SC2046
  env $(wayland_env "$socket") "$root/tests/run-isolated.sh" "$tests/$t" >"$work/run.log" 2>&1 ||
    { cat "$work/run.log" >&2; echo "desktops: $t failed under Wayland" >&2; exit 1; }
done

start_weston wayland-scale2 2
# shellcheck disable=SC2046
run_layout wayland-scale2 $(wayland_env "$socket")
grep -qx 'scale 2' "$work/wayland-scale2.layout" ||
  { echo "desktops: the window at scale 2 does not draw at twice the pixels" >&2; exit 1; }
same_layout wayland-scale2

echo "desktops: offscreen, X11, Wayland and Wayland at scale 2 lay the window out alike"
