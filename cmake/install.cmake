# What `cmake --install` puts under the prefix: the program and its manual page, nothing else.
include(GNUInstallDirs)

install(TARGETS tarvek RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# strip leaves the .comment section (the version of every compiler that built a part of the
# program); a stripped install takes it away too.
set(installed_program "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tarvek>")
if(CMAKE_OBJCOPY)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed_program}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/tarvek.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
