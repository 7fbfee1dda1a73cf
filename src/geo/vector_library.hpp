// The math library's vector functions as the kernels call them: through addresses found the
// first time a kernel is asked for, so that a run that takes none, as the command-line pair,
// does not pay for loading the library at start. Where they cannot be found, only the scalar
// kernel runs.
#pragma once

namespace tarvek {

// An address of a vector function; a kernel's file casts it to the function's own type.
using VectorEntry = void (*)();

// The functions in vectors of eight (AVX-512) and of four (AVX2), in the vector ABI's names.
struct VectorLibrary {
    VectorEntry sin8, cos8, tan8, atan8, acos8;
    VectorEntry sin4, cos4, tan4, atan4, acos4;
};

// The functions found, written once by the first call of vector_library_found.
extern VectorLibrary vector_library;

// Whether every function is found: the first call, from any thread, looks for them, and every
// call returns after it, so a kernel that it lets run sees vector_library complete.
bool vector_library_found();

} // namespace tarvek
