# Run at install time (install(CODE), after every program is installed) when the build was
# configured with LUMAREX_DEBUG_SYMBOLS_DIR: strips the installed programs (the paths below the
# prefix in LUMAREX_INSTALLED_PROGRAMS) as Debian's dh_strip does and puts their debug symbols
# under that directory, named by build id as gdb and debuginfod look for them
# (usr/lib/debug/.build-id/xx/yyyy.debug). scripts/package.sh makes lumarex-dbgsym of them.
foreach(installed IN LISTS LUMAREX_INSTALLED_PROGRAMS)
  set(program "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${installed}")
  execute_process(COMMAND readelf -n "${program}" OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
  if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${program} has no build id: its debug symbols could not be found")
  endif()
  set(debug_file "${LUMAREX_DEBUG_SYMBOLS_DIR}/usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
  get_filename_component(debug_dir "${debug_file}" DIRECTORY)
  file(MAKE_DIRECTORY "${debug_dir}")
  execute_process(COMMAND objcopy --only-keep-debug --compress-debug-sections "${program}" "${debug_file}"
    COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${debug_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${program}"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND objcopy "--add-gnu-debuglink=${debug_file}" "${program}"
    COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS "Debug symbols of ${program}: ${debug_file}")
endforeach()
