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
    # The cross C library's shlibs file asks for the version it came with (2.36 on Debian 12),
    # not the oldest that has what the program calls. The native libc6's symbols file maps each
    # symbol version GLIBC_2.N to libc6 (>= 2.N): so does this, for the newest one the program
    # asks for.
    execute_process(COMMAND "${CPACK_TARVEK_OBJDUMP}" -p "${CPACK_TARVEK_PROGRAM}"
        OUTPUT_VARIABLE program_headers COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "GLIBC_[0-9]+\\.[0-9]+" glibc_versions "${program_headers}")
    set(glibc_needed 0)
    foreach(version IN LISTS glibc_versions)
        string(REPLACE "GLIBC_" "" version "${version}")
        if(version VERSION_GREATER glibc_needed)
            set(glibc_needed ${version})
        endif()
    endforeach()
    if(glibc_needed VERSION_EQUAL 0 OR NOT depends MATCHES "(^|, )libc6 \\(>= [0-9.]+\\)")
        message(FATAL_ERROR "no C library version found for ${CPACK_TARVEK_PROGRAM}: ${depends}")
    endif()
    string(REGEX REPLACE "(^|, )libc6 \\(>= [0-9.]+\\)" "\\1libc6 (>= ${glibc_needed})" depends
        "${depends}")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
endif()
