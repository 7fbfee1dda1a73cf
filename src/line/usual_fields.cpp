/*
 * Prepares the number columns of many results before their lines are put together, with a flag for
 * each result saying whether its columns may be used. The caller's kernel selects one of four ways
 * with the same signature, and the scalar one takes each result through tenths and words to
 * fields.
 */
#include "line/usual_fields.hpp"

#include "decimal/fixed_decimal.hpp"
#include "line/result_line.hpp"

#include <cstdint>

namespace tarvek {

// The fields of each pair as format_usual_result_line puts them, and whether all four are
// short (the course below 1000.0). Scalar: one pair after another.
void usual_fields_scalar(const PairResult* results, std::size_t count, UsualFields* fields,
                         bool* ready) {
    for (std::size_t k = 0; k < count; ++k) {
        const PairResult& r = results[k];
        const double values[4] = {r.miles, r.nautical_miles, r.kilometres, r.course};
        bool short_fields = true;
        std::uint64_t words[4];
        for (int f = 0; f < 4; ++f) {
            const std::int64_t tenths = short_field_tenths(values[f]);
            // Only the course, f = 3, has the tighter limit: 999.9 gives 9999 and passes, 1000.0
            // gives 10000 and does not.
            short_fields = short_fields && tenths >= 0 && (f < 3 || tenths < 10000);
            // A refused number goes in as 0, since -1 would become 4294967295 in the cast; ready
            // is then false.
            words[f] = fixed1_detail::short_field_word(
                static_cast<std::uint32_t>(tenths < 0 ? 0 : tenths));
        }
        fields[k] = usual_fields_of(words);
        ready[k] = short_fields;
    }
}

void usual_fields(VectorKernel kernel, const PairResult* results, std::size_t count,
                  UsualFields* fields, bool* ready) {
    kernel_way<void(const PairResult*, std::size_t, UsualFields*, bool*)>(
        kernel, usual_fields_scalar, usual_fields_avx2, usual_fields_avx2x8,
        usual_fields_avx512)(results, count, fields, ready);
}

} // namespace tarvek
