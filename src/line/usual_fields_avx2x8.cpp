// usual_fields in the eight-lane kernel of AVX2 instructions. The build compiles this file
// alone for those instructions, where the math library has vector functions; elsewhere it
// takes the scalar way.
#include "line/usual_fields.hpp"
#include "line/usual_fields_block.hpp"

namespace tarvek {

void usual_fields_avx2x8(const FieldValues& in, std::size_t count, UsualFields* fields,
                         bool* ready) {
#if TARVEK_X86_VECTORS
    field_words_lanes<Avx2x8Math>(in, count, fields, ready);
#else
    usual_fields_scalar(in, count, fields, ready);
#endif
}

} // namespace tarvek
