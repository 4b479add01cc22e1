#!/usr/bin/env bash
# Screenshots of every dialog with its window manager's frame and title, in Russian, under Xvfb
# with openbox: ./scripts/dialog-screenshots.sh OUTDIR [BUILD_DIR]. Writes framed-<dialog>.png.
set -euo pipefail
out=$(realpath "${1:?output directory}")
build=$(realpath "${2:-build/asan}")
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
export QT_QPA_PLATFORM=xcb LUMAREX_SCREENSHOTS="$out"
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
  'openbox >/dev/null 2>&1 & sleep 1; "$0" everyDialogFitsItsTitleAndLines' \
  "$build/tests/dialogs/tst_dialogs_fit"
