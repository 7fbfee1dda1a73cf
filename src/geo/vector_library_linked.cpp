// The vector functions linked into a static program, which has no loader to find them later:
// their addresses from the start.
#include "geo/vector_library.hpp"

#if defined(TARVEK_VECTOR_MATH)

// Only their addresses are taken here; the kernels call them with their own types.
extern "C" {
void _ZGVeN8v_sin();
void _ZGVeN8v_cos();
void _ZGVeN8v_tan();
void _ZGVeN8v_atan();
void _ZGVeN8v_acos();
void _ZGVdN4v_sin();
void _ZGVdN4v_cos();
void _ZGVdN4v_tan();
void _ZGVdN4v_atan();
void _ZGVdN4v_acos();
}

namespace tarvek {

// The functions linked into the program.
VectorLibrary vector_library{_ZGVeN8v_sin,  _ZGVeN8v_cos, _ZGVeN8v_tan, _ZGVeN8v_atan,
                             _ZGVeN8v_acos, _ZGVdN4v_sin, _ZGVdN4v_cos, _ZGVdN4v_tan,
                             _ZGVdN4v_atan, _ZGVdN4v_acos};

bool vector_library_found() {
    return true;
}

} // namespace tarvek

#endif
