#include "line/usual_fields.hpp"

#include "decimal/fixed_decimal.hpp"
#include "line/result_line.hpp"

#include <cstdint>

namespace tarvek {

// The fields of each pair as format_usual_result_line finds them: words, and whether all four
// are short (the course below 1000.0). Scalar: one pair after another.
void usual_fields_scalar(const FieldValues& in, std::size_t count, UsualFields* fields,
                         bool* ready) {
    for (std::size_t k = 0; k < count; ++k) {
        bool short_fields = true;
        for (int f = 0; f < 4; ++f) {
            const std::int64_t tenths = short_field_tenths(in.values[f][k]);
            short_fields = short_fields && tenths >= 0 && (f < 3 || tenths < 10000);
            fields[k].words[f] = fixed1_detail::short_field_word(
                static_cast<std::uint32_t>(tenths < 0 ? 0 : tenths));
        }
        ready[k] = short_fields;
    }
}

void usual_fields(VectorKernel kernel, const FieldValues& in, std::size_t count,
                  UsualFields* fields, bool* ready) {
    kernel_way<void(const FieldValues&, std::size_t, UsualFields*, bool*)>(
        kernel, usual_fields_scalar, usual_fields_avx2, usual_fields_avx2x8,
        usual_fields_avx512)(in, count, fields, ready);
}

} // namespace tarvek
