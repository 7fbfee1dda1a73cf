# The vector functions are loaded when a batch first asks for a kernel, never at start: the
# command-line pair starts without them, and a file of pairs loads them where the CPU runs a
# vector kernel. Nor is the CPU asked at start which kernels it runs: the program links no
# constructor of the compiler's that does (__builtin_cpu_supports), whose cpuid instructions
# trap to a hypervisor at every start. Run as
# cmake -DPROGRAM=<tarvek> -DWORK=<folder> -P vector_library_late.cmake.
# loaded(<variable> <argument>...): whether the loader opened the library in that run.
function(loaded variable)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files ${PROGRAM} ${ARGN}
        OUTPUT_QUIET ERROR_VARIABLE messages RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} ${ARGN} ended with ${status}")
    endif()
    if(messages MATCHES "libmvec")
        set(${variable} TRUE PARENT_SCOPE)
    else()
        set(${variable} FALSE PARENT_SCOPE)
    endif()
endfunction()

file(STRINGS ${PROGRAM} cpu_model LIMIT_COUNT 1 REGEX "__cpu_indicator_init")
if(cpu_model)
    message(FATAL_ERROR "the program asks the CPU for its features at every start "
        "(__cpu_indicator_init)")
endif()

loaded(pair 302513N 0180655E 321255N 0153155E)
if(pair)
    message(FATAL_ERROR "the command-line pair loads the vector functions")
endif()
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/one_pair.txt "302513N 0180655E 321255N 0153155E\n")
loaded(batch ${WORK}/one_pair.txt)
file(READ /proc/cpuinfo cpu)
if(cpu MATCHES "[ \t]avx2[ \n]" AND NOT batch)
    message(FATAL_ERROR "a file of pairs on a CPU with AVX2 does not load the vector functions")
endif()
message(STATUS "the pair starts without the vector functions; a file loads them: ${batch}")
