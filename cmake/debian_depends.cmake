# Read by cpack for a package for Linux: the program's library dependencies, as dpkg-shlibdeps
# finds them (for a cross build, among the target's libraries that the cross compiler links
# with), with the C library's version raised to what the vector functions need, which the
# program loads itself and no header of it names.
# Debian's cross libraries name their packages with the target architecture ("libc6:arm64");
# on the target itself the dependency is the plain package.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps")
    file(MAKE_DIRECTORY "${work}/debian")
    file(TOUCH "${work}/debian/control")
    set(library_dirs "")
    if(CPACK_TARVEK_TARGET_LIBRARY_DIR)
        set(library_dirs "-l${CPACK_TARVEK_TARGET_LIBRARY_DIR}")
    endif()
    execute_process(
        COMMAND dpkg-shlibdeps ${library_dirs} -O -e "${CPACK_TARVEK_PROGRAM}"
        WORKING_DIRECTORY "${work}"
        OUTPUT_VARIABLE depends ERROR_VARIABLE messages RESULT_VARIABLE status
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR NOT depends MATCHES "^shlibs:Depends=")
        message(FATAL_ERROR "dpkg-shlibdeps failed (${status}):\n${messages}")
    endif()
    string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
    if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
        string(REGEX REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}([ ,]|$)" "\\1" depends
            "${depends}")
    endif()
    # The cross C library's shlibs file asks for the version it came with (2.36 on Debian 12),
    # not the oldest that has what the program calls. The native libc6's symbols file maps each
    # symbol version GLIBC_2.N to libc6 (>= 2.N): so does this, for the newest one the program
    # asks for: of the loader, in its headers, or of the library it loads itself, in the texts
    # it asks with.
    file(STRINGS "${CPACK_TARVEK_PROGRAM}" program_texts REGEX "GLIBC_[0-9]+\\.[0-9]+")
    string(REGEX MATCHALL "GLIBC_[0-9]+\\.[0-9]+" glibc_versions "${program_texts}")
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
