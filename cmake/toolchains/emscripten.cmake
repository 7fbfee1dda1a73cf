# The web build: the program compiled to WebAssembly by emscripten's emcc, found on PATH (Debian's
# emscripten package, or an emsdk's). Emscripten's own platform file, which lies beside emcc's
# real location, does the rest.
find_program(TARVEK_EMCC emcc REQUIRED)
file(REAL_PATH "${TARVEK_EMCC}" tarvek_emcc_real)
get_filename_component(tarvek_emscripten_root "${tarvek_emcc_real}" DIRECTORY)
set(tarvek_emscripten_platform "${tarvek_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
if(NOT EXISTS "${tarvek_emscripten_platform}")
    message(FATAL_ERROR "no Emscripten.cmake beside ${tarvek_emcc_real}")
endif()
include("${tarvek_emscripten_platform}")

# emcc's JavaScript optimizer needs the acorn parser. Debian's emscripten finds Debian's acorn
# through the node of Debian's nodejs package; any other node on PATH is told where it lies.
find_path(TARVEK_ACORN_PATH acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(TARVEK_ACORN_PATH)
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${TARVEK_ACORN_PATH}")
endif()
