# Read by cpack when the program is cross-built for Linux: its library dependencies, as
# dpkg-shlibdeps finds them among the target's libraries that the cross compiler links with.
# Debian's cross libraries name their packages with the target architecture ("libc6:arm64");
# on the target itself the dependency is the plain package.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps")
    file(MAKE_DIRECTORY "${work}/debian")
    file(TOUCH "${work}/debian/control")
    execute_process(
        COMMAND dpkg-shlibdeps "-l${CPACK_TARVEK_TARGET_LIBRARY_DIR}" -O
            -e "${CPACK_TARVEK_PROGRAM}"
        WORKING_DIRECTORY "${work}"
        OUTPUT_VARIABLE depends ERROR_VARIABLE messages RESULT_VARIABLE status
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR NOT depends MATCHES "^shlibs:Depends=")
        message(FATAL_ERROR "dpkg-shlibdeps failed (${status}):\n${messages}")
    endif()
    string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
    string(REGEX REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}([ ,]|$)" "\\1" depends "${depends}")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
endif()
