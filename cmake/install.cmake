# What `cmake --install` puts under the prefix: the program and its manual page, nothing else.
include(GNUInstallDirs)

install(TARGETS tarvek RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/tarvek.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
