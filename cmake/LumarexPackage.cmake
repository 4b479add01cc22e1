# The Debian package: `cpack -G DEB` in a build directory (scripts/package.sh does it all).
# The libraries' packages are computed from the binaries; what Qt and the program load at run
# time without linking it is named here.
set(CPACK_PACKAGE_NAME lumarex)
set(CPACK_PACKAGE_VERSION "${LUMAREX_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "Zantor")
set(CPACK_PACKAGE_CONTACT "Zantor <galvero@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Galvero: catalogue of picture files")
# Lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
  "Galvero keeps a catalogue of picture files: a folder's pictures beside the\n\
catalogue, thirteen data fields per picture, sorting, filtering, printed\n\
sheets of thumbnails and the exchange with Microsoft Access databases.\n\
.\n\
lumarex-tool does the catalogue's operations without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lumarex.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The binaries go stripped. scripts/package.sh strips them itself (LUMAREX_DEBUG_SYMBOLS_DIR, the
# end of the top CMakeLists) and makes the lumarex-dbgsym package of their symbols.
if(NOT LUMAREX_DEBUG_SYMBOLS_DIR)
  set(CPACK_STRIP_FILES ON)
endif()
# Loaded as plugins or run as programs, never linked: the platform and image-format plugins
# (TIFF, the SVG icons), Qt's own translations, the faces the panes and libwmf draw with, and
# xdg-open / xdg-email.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6gui6, libqt6svg6, qt6-wayland, qt6-image-formats-plugins, qt6-translations-l10n, fonts-liberation, fonts-urw-base35, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
