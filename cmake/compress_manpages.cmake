# Run by CPack on the staged files before it packs them: a Debian package holds its manual pages
# compressed, as gzip -9n leaves them (no file name or time stamp in the header).
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man[1-9]/*.[1-9]")
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
