# The Debian package that `cpack` builds from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvek)
# The version exactly as project() keeps it: "3.02", not 3.2. The program stays the DOS
# program's 3.02; the release number tells the port's releases of it apart (3.02 was the
# first), in the packages' version and in the downloads' names (scripts/release reads it here).
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 2)
set(TARVEK_RELEASE_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}
    CACHE INTERNAL "The version of the release: the program's, and the port's release number")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_DESCRIPTION
    "tarvek computes the great-circle distance and the initial course between two
points on a sphere of radius 3956.5525 statute miles. It reads one pair of
points from the command line, or one pair a line from a text file, and prints
the distance in statute miles, nautical miles and kilometres and the course in
degrees clockwise from true north.
It keeps the command line, input files, output bytes and exit status of the
MS-DOS utility TARVEK.EXE 3.02.")
set(TARVEK_PACKAGE_MAINTAINER "tarvek maintainers <maintainers@tarvek.invalid>"
    CACHE STRING "Maintainer field of the Debian package: Name <address>")
set(CPACK_PACKAGE_CONTACT ${TARVEK_PACKAGE_MAINTAINER})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (Debian: dpkg-dev) derives the library dependencies from the program itself
# (debian_depends.cmake), for Linux.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
find_program(TARVEK_DPKG_ARCHITECTURE dpkg-architecture)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    get_target_property(program_dir tarvek BINARY_DIR)
    set(CPACK_TARVEK_PROGRAM "${program_dir}/tarvek")
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/debian_depends.cmake)
endif()
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND TARVEK_DPKG_ARCHITECTURE)
    # The package is for the target, not for this machine: dpkg's name of the target, and the
    # dependencies found among the target's libraries.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "CC=${CMAKE_CXX_COMPILER}"
            ${TARVEK_DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.so.6
        OUTPUT_VARIABLE target_libc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(target_library_dir "${target_libc}" DIRECTORY)
    file(REAL_PATH "${target_library_dir}" CPACK_TARVEK_TARGET_LIBRARY_DIR)
endif()

set(CPACK_PRE_BUILD_SCRIPTS
    ${CMAKE_CURRENT_LIST_DIR}/compress_manpages.cmake ${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake)

include(CPack)
