# A kernel's file is compiled for instructions other CPUs lack. Any function it defines for
# other files to share (an inline function from a header left out of line, a template) could be
# the copy the linker keeps for the whole program, and stop it on those CPUs with an illegal
# instruction. So a kernel's object may define only its own ways in and what it keeps to
# itself. Run as cmake -DNM=<nm> -DOBJECTS=<object;...> -P kernel_symbols.cmake.
set(kernels_seen 0)
set(shared "")
foreach(object IN LISTS OBJECTS)
    get_filename_component(name ${object} NAME)
    if(NOT name MATCHES "_avx[0-9a-z]+\\.cpp\\.o(bj)?$")
        continue()
    endif()
    math(EXPR kernels_seen "${kernels_seen} + 1")
    execute_process(COMMAND ${NM} --defined-only ${object} OUTPUT_VARIABLE symbols
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${object}")
    endif()
    string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
    foreach(line IN LISTS lines)
        # Global code (T) is a way in; local symbols (lower case) stay in the file. Weak (W, V),
        # unique (u) and common (C) definitions are shared. The word that points unwinding at
        # the C++ personality routine is data, the same in every object: no instruction of it runs.
        if(line MATCHES " [WVuCi] " AND NOT line MATCHES " DW\\.ref\\.__gxx_personality_v0$")
            string(APPEND shared "\n  ${name}: ${line}")
        endif()
    endforeach()
endforeach()
if(NOT shared STREQUAL "")
    message(FATAL_ERROR "kernel objects share definitions:${shared}")
endif()
if(kernels_seen EQUAL 0)
    message(FATAL_ERROR "no kernel objects among ${OBJECTS}")
endif()
message(STATUS "${kernels_seen} kernel objects define only their own ways in")
