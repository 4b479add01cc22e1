# The program's version is that of the latest entry of its changelog (resources/package): the
# package and the manual pages take it from there.
file(STRINGS ${CMAKE_SOURCE_DIR}/resources/package/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^lumarex \\(([^)]+)\\) ")
  message(FATAL_ERROR "resources/package/changelog: no version in \"${changelog_head}\"")
endif()
set(LUMAREX_PACKAGE_VERSION "${CMAKE_MATCH_1}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/resources/package/changelog)
