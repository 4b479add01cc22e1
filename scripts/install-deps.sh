#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need. Idempotent: does
# nothing when all are present.
set -euo pipefail

packages=(
  g++ cmake ninja-build clang clang-format libclang-rt-14-dev git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins qt6-translations-l10n
  libwmf-dev libemf2svg-dev mdbtools-dev mdbtools
  # libwmf's link line names -lexpat and -ljpeg, but libwmf-dev does not pull their headers.
  libexpat1-dev libjpeg-dev
  # libwmf draws text with the URW Type 1 fonts at run time (only a recommendation of libwmf).
  fonts-urw-base35
  libbenchmark-dev libturbojpeg0-dev libvips-tools
  # Today's photo formats: HEIC/HEIF and AVIF through libheif (its package brings the HEVC and
  # AV1 decoders), WebP through libwebp, the previews of camera raw files through LibRaw.
  libheif-dev libwebp-dev libraw-dev
  # PNG thumbnails are read row by row through libpng (Qt's reader decodes whole pictures).
  libpng-dev
  # Strip-based TIFF thumbnails are read row by row through libtiff, for the same reason.
  libtiff-dev
  # The PNG benchmark's anchor: libspng's decode of the whole picture (the program does not use it).
  libspng-dev
  # LibRaw's link flags carry -fopenmp: the clang-built fuzz targets then need LLVM's OpenMP.
  libomp-dev
  # llvm-symbolizer: the sanitizers name the functions of their reports, which the database
  # reader's fuzz targets read to tell a fault of libmdb from one of ours.
  llvm
  xvfb xauth fonts-liberation locales imagemagick
  # A window manager under Xvfb, so that screenshots of dialogs show their title bars.
  openbox
  # Qt's Wayland platform plugin: the program runs natively in GNOME's and KDE's Wayland sessions.
  qt6-wayland
  # weston's headless compositor: scripts/test.d/70-desktops.sh runs the program under Wayland.
  weston
  # The desktop's accessibility bus, a session bus to carry it and its Python client:
  # scripts/test.d/75-screen-reader.sh reads the running program as a screen reader does.
  at-spi2-core
  dbus-daemon
  python3-pyatspi
  # The desktop's side: xdg-open and xdg-email for opening pictures and sending sets, and the
  # checkers of the installed desktop entry, AppStream file and set-file type.
  xdg-utils desktop-file-utils appstream shared-mime-info
  # The package: dpkg-shlibdeps computes its library dependencies, cpack tells binaries by file.
  dpkg-dev file
  # Debian's checker of the package (scripts/test.d/80-package.sh).
  lintian
  # The install tests read the manual pages with man and complete lumarex-tool's arguments
  # with bash-completion's helpers.
  man-db bash-completion
  # pdftotext reads back where lumarex-tool pdf put each text (the printing test).
  poppler-utils
  # The web gallery's test opens the pages in headless Chromium and drives it through its
  # DevTools protocol; the manual's screenshot of a gallery is taken with it too.
  chromium
  # Exiv2 reads the pictures' EXIF, XMP and IPTC metadata for "fill a field from metadata";
  # its -dev package brings the library the program runs with.
  libexiv2-dev
  # exiftool: the tests check the XMP the program writes with another program's reader.
  libimage-exiftool-perl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Tests pin the Russian locale; the C library needs it generated for its own conversions.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  "${sudo[@]}" sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo[@]}" locale-gen >/dev/null
fi
