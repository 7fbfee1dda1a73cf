#include "line/batch_lines.hpp"

#include "coords/coords.hpp"
#include "geo/vector_solution.hpp"
#include "line/line_scan.hpp"

#include "decimal/fixed_decimal.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tarvek {

// Set by test builds only.
bool test_batches_off = false;

namespace {

// Below this many pairs a batch takes the scalar kernel.
constexpr std::size_t smallest_vector_batch = 8;

} // namespace

bool take_usual_line(LineBatch& batch, const char* line, std::size_t length) {
    // A comment's first token starts with a colon, whatever its layout.
    if (batch.off || length < full_width_line_chars || line[0] == ':' ||
        !scan_full_widths(line, batch.lanes[batch.count].reading.texts)) {
        return false;
    }
    ++batch.count;
    return true;
}

namespace {

// The fields of each pair as format_usual_result_line finds them: words, and whether all four
// are short (the course below 1000.0). Scalar: one pair after another.
void field_words_scalar(const FieldValues& in, std::size_t count, UsualFields* fields,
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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// short_field_tenths and short_field_word on the lanes of a vector of Width doubles, operation
// for operation, each test a mask: written in one function body, as a function taking or
// giving such a vector would pass it by another convention outside the kernels' instructions.
template <std::size_t Width, typename Doubles, typename Longs>
[[gnu::always_inline]] inline void field_words_lanes(const FieldValues& in, std::size_t count,
                                                     UsualFields* fields, bool* ready) {
    alignas(64) const double zeros[Width] = {};
    Doubles zero;
    std::memcpy(&zero, zeros, sizeof zero);
    for (std::size_t first = 0; first < count; first += Width) {
        Longs all_ready = zero == 0.0;
        alignas(64) std::int64_t words[4][Width];
        for (int f = 0; f < 4; ++f) {
            Doubles value;
            std::memcpy(&value, in.values[f] + first, sizeof value);
            // Not negative (negative zero neither) and below 999999.0; NaN fails.
            const Longs small = ((Longs)value >= 0) & (value < 999999.0);
            const Longs taken_bits = (Longs)(zero + value) & small;
            const Doubles scaled = (Doubles)taken_bits * 10;
            const Longs whole = __builtin_convertvector(scaled, Longs);
            const Doubles fraction = scaled - __builtin_convertvector(whole, Doubles);
            const Longs tenths = whole - (fraction > 0.5);
            Longs good = small & (fraction != 0.5);
            if (f == 3) {
                good &= tenths < 10000;
            }
            all_ready &= good;
            // The digits of tenths in doubles, each quotient taken from tenths itself, so that
            // none waits for another: below 10^7, (tenths + 0.5) / 10^j lies at least
            // 0.5 / 10^7 from an integer, far beyond the rounding of the product by the double
            // nearest 10^-j, so truncation gives the exact quotient q_j, and each digit is
            // q_j - 10 q_(j+1). The whole number's six digits go into one double as bytes
            // (each digit times a power of 256, a sum below 2^48: exact), the point and the
            // tenth into the word after.
            const Doubles half_up = __builtin_convertvector(tenths, Doubles) + 0.5;
            constexpr double scales[8] = {1.0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};
            Doubles quotients[8];
            for (int j = 0; j < 8; ++j) {
                quotients[j] = __builtin_convertvector(
                    __builtin_convertvector(half_up * scales[j], Longs), Doubles);
            }
            const Doubles tenth_digit = quotients[0] - quotients[1] * 10;
            // The place of digit j of the whole number: byte 6 - j, the units in byte 5.
            constexpr double places[7] = {0.0, 0x1p40, 0x1p32, 0x1p24, 0x1p16, 0x1p8, 1.0};
            Doubles bytes = zero;
            for (int j = 1; j < 7; ++j) {
                bytes += (quotients[j] - quotients[j + 1] * 10) * places[j];
            }
            Longs field = __builtin_convertvector(bytes, Longs) |
                          (__builtin_convertvector(tenth_digit, Longs) << 56) |
                          (std::int64_t{'.'} << 48) | 0x3000303030303030;
            // Masks are -1 where true: shown counts up by subtracting them.
            const Longs shown = 1 - (tenths >= 100) - (tenths >= 1000) - (tenths >= 10000) -
                                (tenths >= 100000) - (tenths >= 1000000);
            const Longs blanks = (((Longs)(zero == 0.0) & 1) << (8 * (6 - shown))) - 1;
            field ^= blanks & 0x1010101010101010;
            std::memcpy(words[f], &field, sizeof field);
        }
        alignas(64) std::int64_t ready_lanes[Width];
        std::memcpy(ready_lanes, &all_ready, sizeof all_ready);
        for (std::size_t i = 0; i < Width && first + i < count; ++i) {
            for (int f = 0; f < 4; ++f) {
                fields[first + i].words[f] = static_cast<std::uint64_t>(words[f][i]);
            }
            ready[first + i] = ready_lanes[i] != 0;
        }
    }
}

using Doubles8 = double __attribute__((vector_size(64)));
using Longs8 = std::int64_t __attribute__((vector_size(64)));
using Doubles4 = double __attribute__((vector_size(32)));
using Longs4 = std::int64_t __attribute__((vector_size(32)));

__attribute__((target("avx512f,avx512dq"))) void
field_words_avx512(const FieldValues& in, std::size_t count, UsualFields* fields, bool* ready) {
    field_words_lanes<8, Doubles8, Longs8>(in, count, fields, ready);
}

__attribute__((target("avx2"))) void field_words_avx2(const FieldValues& in, std::size_t count,
                                                      UsualFields* fields, bool* ready) {
    field_words_lanes<4, Doubles4, Longs4>(in, count, fields, ready);
}

#endif

} // namespace

void usual_fields(VectorKernel kernel, const FieldValues& in, std::size_t count,
                  UsualFields* fields, bool* ready) {
    switch (kernel) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    case VectorKernel::avx512:
        field_words_avx512(in, count, fields, ready);
        return;
    case VectorKernel::avx2:
        field_words_avx2(in, count, fields, ready);
        return;
#else
    case VectorKernel::avx512:
    case VectorKernel::avx2:
#endif
    case VectorKernel::scalar:
        break;
    }
    field_words_scalar(in, count, fields, ready);
}

char* put_batch_result(char* out, const LineBatch& batch, std::size_t lane, const char* tail,
                       std::size_t tail_size) {
    const PairReading& pair = batch.lanes[lane];
    if (batch.fields_ready[lane]) {
        return put_usual_result_line(out, pair.reading.texts, batch.fields[lane], tail, tail_size);
    }
    return format_result_line(out, pair.reading.texts, pair.result);
}

void evaluate_batch(LineBatch& batch) {
    PairBatch& pairs = batch.pairs;
    pairs.count = 0;
    // The coordinates of the lanes read the quick way, converted together below.
    std::array<UsualCoords, batch_pairs> coords;
    std::array<bool, batch_pairs> quick{};
    for (std::size_t lane = 0; lane < batch.count; ++lane) {
        CoordReading& reading = batch.lanes[lane].reading;
        const std::size_t k = pairs.count;
        quick[k] = read_usual_texts(reading.texts, coords[k]);
        if (!quick[k]) {
            if (read_slots(reading) == 0) {
                batch.messages[lane] = reading.error_message;
                continue;
            }
            const PointPair& p = reading.point_pair;
            pairs.lat1[k] = p.lat1;
            pairs.lon1[k] = p.lon1;
            pairs.lat2[k] = p.lat2;
            pairs.lon2[k] = p.lon2;
        }
        batch.messages[lane] = nullptr;
        batch.pair_lanes[k] = lane;
        ++pairs.count;
    }
    for (std::size_t k = 0; k < pairs.count; ++k) {
        if (quick[k]) {
            const UsualCoords& c = coords[k];
            pairs.lat1[k] = usual_radians(c.seconds[0], c.negative[0]);
            pairs.lon1[k] = usual_radians(c.seconds[1], c.negative[1]);
            pairs.lat2[k] = usual_radians(c.seconds[2], c.negative[2]);
            pairs.lon2[k] = usual_radians(c.seconds[3], c.negative[3]);
        }
    }
    // A few pairs are quicker one by one than in a vector's lanes, most of them empty.
    const VectorKernel kernel =
        pairs.count >= smallest_vector_batch ? batch.kernel : VectorKernel::scalar;
    solve_batch(kernel, pairs);
    // The fields of every pair at once, and of the lanes up to a whole vector; a failed pair
    // has none to print.
    FieldValues values;
    const std::size_t lanes = std::min(batch_pairs, (pairs.count + 7) / 8 * 8);
    for (std::size_t k = 0; k < lanes; ++k) {
        const PairResult& r = pairs.results[k < pairs.count ? k : 0];
        values.values[0][k] = r.miles;
        values.values[1][k] = r.nautical_miles;
        values.values[2][k] = r.kilometres;
        values.values[3][k] = r.course;
    }
    std::array<UsualFields, batch_pairs> fields;
    std::array<bool, batch_pairs> ready;
    usual_fields(kernel, values, pairs.count, fields.data(), ready.data());
    for (std::size_t k = 0; k < pairs.count; ++k) {
        const std::size_t lane = batch.pair_lanes[k];
        if (pairs.solved[k] == Solved::failed) {
            batch.messages[lane] = computation_error_message;
            continue;
        }
        batch.lanes[lane].result = pairs.results[k];
        batch.fields[lane] = fields[k];
        batch.fields_ready[lane] = ready[k];
    }
}

} // namespace tarvek
