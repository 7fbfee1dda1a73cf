// The vector functions loaded from the math library's vector part when a kernel is first asked
// for: linked to the program, that library would be loaded at every start, the command-line
// pair's included, which takes none of it.
#include "geo/vector_library.hpp"

#if defined(TARVEK_VECTOR_MATH)

#include <dlfcn.h>

#include <array>
#include <cstddef>

namespace tarvek {

// The functions found, written once by the first call of vector_library_found.
VectorLibrary vector_library{};

namespace {

// The versions ask for the functions the build was checked against: sin and cos came with
// glibc 2.22, tan, atan and acos with 2.35, as the packages' dependency on the C library says.
struct Wanted {
    VectorEntry VectorLibrary::*entry;
    const char* name;
    const char* version;
};
constexpr std::array<Wanted, 10> wanted_functions{{
    {&VectorLibrary::sin8, "_ZGVeN8v_sin", "GLIBC_2.22"},
    {&VectorLibrary::cos8, "_ZGVeN8v_cos", "GLIBC_2.22"},
    {&VectorLibrary::tan8, "_ZGVeN8v_tan", "GLIBC_2.35"},
    {&VectorLibrary::atan8, "_ZGVeN8v_atan", "GLIBC_2.35"},
    {&VectorLibrary::acos8, "_ZGVeN8v_acos", "GLIBC_2.35"},
    {&VectorLibrary::sin4, "_ZGVdN4v_sin", "GLIBC_2.22"},
    {&VectorLibrary::cos4, "_ZGVdN4v_cos", "GLIBC_2.22"},
    {&VectorLibrary::tan4, "_ZGVdN4v_tan", "GLIBC_2.35"},
    {&VectorLibrary::atan4, "_ZGVdN4v_atan", "GLIBC_2.35"},
    {&VectorLibrary::acos4, "_ZGVdN4v_acos", "GLIBC_2.35"},
}};

// Kept loaded to the end of the process, as a linked library is.
bool load_vector_library() {
    void* const library = dlopen("libmvec.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    VectorLibrary found{};
    for (const Wanted& function : wanted_functions) {
        void* const address = dlvsym(library, function.name, function.version);
        if (address == nullptr) {
            return false;
        }
        found.*function.entry = reinterpret_cast<VectorEntry>(address);
    }
    vector_library = found;
    return true;
}

} // namespace

bool vector_library_found() {
    static const bool found = load_vector_library();
    return found;
}

} // namespace tarvek

#endif
