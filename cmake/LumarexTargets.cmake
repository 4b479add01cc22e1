# Helpers shared by every layer, test, benchmark and fuzz target.

include(GNUInstallDirs)
# The helper programs that the program and lumarex-tool run as processes of their own (no user
# runs them, so they stay off PATH): installed in ../libexec/lumarex/ beside bin/, where the
# programs look for them (platform/HelperProcess.h), and beside the programs in the build tree.
set(LUMAREX_HELPER_INSTALL_DIR libexec/lumarex)

set(LUMAREX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow)
if(LUMAREX_WERROR)
  list(APPEND LUMAREX_WARNINGS -Werror)
endif()

set(LUMAREX_QT_DEFINES QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_FOREACH QT_NO_KEYWORDS)

function(lumarex_apply_options target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE ${LUMAREX_WARNINGS})
  target_compile_definitions(${target} PRIVATE ${LUMAREX_QT_DEFINES})
endfunction()

# lumarex_install_program(TARGET [DESTINATION]): installs a program (in bin unless told) and
# records it among those the package build strips (LUMAREX_DEBUG_SYMBOLS_DIR).
function(lumarex_install_program target)
  set(destination ${CMAKE_INSTALL_BINDIR})
  if(ARGC GREATER 1)
    set(destination ${ARGV1})
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${destination})
  set_property(GLOBAL APPEND PROPERTY LUMAREX_INSTALLED_PROGRAMS
    "${destination}/$<TARGET_FILE_NAME:${target}>")
endfunction()

# lumarex_add_helper(TARGET): installs a helper program where the programs look for it and
# copies it beside them in the build tree. Added after the programs (the top CMakeLists).
function(lumarex_add_helper target)
  lumarex_install_program(${target} ${LUMAREX_HELPER_INSTALL_DIR})
  if(NOT TARGET lumarex-tool)
    message(FATAL_ERROR "lumarex_add_helper(${target}): add the helper after the programs")
  endif()
  foreach(program lumarex lumarex-tool)
    if(TARGET ${program})
      add_dependencies(${program} ${target})
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}>
                $<TARGET_FILE_DIR:${program}>/)
    endif()
  endforeach()
endfunction()

# lumarex_layer(NAME ALIAS_NAME LIBS...): one library per layer directory, sources globbed so
# that adding a file never means editing a shared list.
function(lumarex_layer name alias)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.h)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX ".*\\.cpp$")
  if(cpp_sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
    lumarex_apply_options(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  add_library(${alias} ALIAS ${name})
endfunction()

function(_lumarex_collect_links target out)
  set(result)
  if(NOT TARGET ${target})
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  if(links)
    foreach(link IN LISTS links)
      list(APPEND result ${link})
      if(link MATCHES "^Lumarex::")
        _lumarex_collect_links(${link} sub)
        list(APPEND result ${sub})
      endif()
    endforeach()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The core layers stay free of widgets and painting: configure fails otherwise.
function(lumarex_check_core_layers)
  foreach(layer IN LISTS ARGN)
    _lumarex_collect_links(${layer} links)
    foreach(link IN LISTS links)
      if(link MATCHES "Qt6?::(Gui|Widgets|Svg|SvgWidgets|PrintSupport)")
        message(FATAL_ERROR "${layer} links ${link}: core layers may use QtCore only")
      endif()
    endforeach()
  endforeach()
endfunction()

# lumarex_add_test(tst_NAME.cpp [SOURCES...] [LIBS...]): one QtTest executable, run isolated (own
# HOME and XDG dirs, pinned locale and zone, offscreen platform) by tests/run-isolated.sh. The
# executable and the ctest test take the main source's name, so a failing test names its file.
function(lumarex_add_test main_source)
  if(NOT main_source MATCHES "^(tst_[a-z0-9_]+)\\.cpp$")
    message(FATAL_ERROR "lumarex_add_test(${main_source} ...): give the test's main source "
                        "first, named tst_<name>.cpp; the ctest test is named after it")
  endif()
  set(name ${CMAKE_MATCH_1})
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  # A test with a QApplication checks after each function that it left no window behind.
  set(all_links)
  foreach(lib IN LISTS T_LIBS)
    _lumarex_collect_links(${lib} links)
    list(APPEND all_links ${lib} ${links})
  endforeach()
  if("Qt6::Widgets" IN_LIST all_links)
    file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${main_source} text)
    string(FIND "${text}" "QTEST_MAIN(" with_application)
    string(FIND "${text}" "verifyNoWindowsLeft()" at)
    if(NOT with_application EQUAL -1 AND at EQUAL -1)
      message(FATAL_ERROR "${main_source} uses widgets: call lmx::test::verifyNoWindowsLeft() "
                          "(support/WindowsLeft.h) from its cleanup()")
    endif()
  endif()
  add_executable(${name} ${main_source} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test LumarexTestSupport ${T_LIBS})
  target_compile_definitions(${name} PRIVATE LUMAREX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  lumarex_apply_options(${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/run-isolated.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "LUMAREX_TEST_XDG_DATA=${LUMAREX_TEST_XDG_DATA};LUMAREX_FIXTURES=${LUMAREX_FIXTURES_DIR};LUMAREX_TOOL=$<TARGET_FILE:lumarex-tool>;LUMAREX_METAFILE_HELPER=$<TARGET_FILE:lumarex-metafile>;LUMAREX_MDB_HELPER=$<TARGET_FILE:lumarex-mdb>;LUMAREX_RAW_HELPER=$<TARGET_FILE:lumarex-raw>")
endfunction()

# Adds every subdirectory of the current directory that has a CMakeLists.txt, except those
# named in LUMAREX_SKIP_DIRS (paths relative to the source root, for a local build that must
# not wait for an area in the middle of a change).
set(LUMAREX_SKIP_DIRS "" CACHE STRING "Test/bench/fuzz directories to leave out of this build")
function(lumarex_add_all_subdirectories)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(child_name ${child} NAME)
    file(RELATIVE_PATH child_rel ${CMAKE_SOURCE_DIR} ${child})
    if(child_rel IN_LIST LUMAREX_SKIP_DIRS)
      continue()
    endif()
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt AND NOT child_name STREQUAL "support")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
