// usual_fields in the AVX2 kernel's vectors. The build compiles this file alone for those
// instructions, where the math library has vector functions; elsewhere it takes the scalar way.
#include "line/usual_fields.hpp"
#include "line/usual_fields_block.hpp"

namespace tarvek {

void usual_fields_avx2(const PairResult* results, std::size_t count, UsualFields* fields,
                       bool* ready) {
#if TARVEK_X86_VECTORS
    field_words_lanes<Avx2Math>(results, count, fields, ready);
#else
    usual_fields_scalar(results, count, fields, ready);
#endif
}

} // namespace tarvek
