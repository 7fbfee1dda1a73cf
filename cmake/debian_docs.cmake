# Run by CPack on the staged files before it packs them: what a Debian package keeps in
# /usr/share/doc/PACKAGE. The copyright file in the machine-readable format, the package's
# changelog and the project's, both compressed as gzip -9n leaves them.
set(source_dir "${CMAKE_CURRENT_LIST_DIR}/..")
set(doc_dir "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc")
string(APPEND doc_dir "/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc_dir}")
file(COPY_FILE "${source_dir}/cmake/debian/copyright" "${doc_dir}/copyright")
file(COPY_FILE "${source_dir}/cmake/debian/changelog" "${doc_dir}/changelog.Debian")
file(COPY_FILE "${source_dir}/CHANGELOG" "${doc_dir}/changelog")
execute_process(COMMAND gzip -9nf "${doc_dir}/changelog.Debian" "${doc_dir}/changelog"
    COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${doc_dir}/copyright" "${doc_dir}/changelog.Debian.gz" "${doc_dir}/changelog.gz"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
