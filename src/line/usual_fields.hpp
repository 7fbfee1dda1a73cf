// The four fields of many results at once, as format_usual_result_line finds them, by the
// vector kernels: the batches' digits.
#pragma once

#include "geo/vector_solution.hpp"
#include "line/result_line.hpp"

#include <cstddef>

namespace tarvek {

// The four fields' values of a batch's results, a field after another: miles, nautical miles,
// kilometres, course.
struct FieldValues {
    alignas(64) double values[4][batch_pairs];
};

// The fields of the first count results of in as format_usual_result_line finds them: their
// words, and whether all four are short (the course below 1000.0), in the lanes of kernel's
// vectors; what evaluate_batch gives put_batch_result.
void usual_fields(VectorKernel kernel, const FieldValues& in, std::size_t count,
                  UsualFields* fields, bool* ready);

// The ways of usual_fields, one a kernel. A vector kernel's is defined in a file of its own
// compiled for its instructions; in a build without the vector functions it takes the scalar
// way.
void usual_fields_scalar(const FieldValues& in, std::size_t count, UsualFields* fields,
                         bool* ready);
void usual_fields_avx2(const FieldValues& in, std::size_t count, UsualFields* fields, bool* ready);
void usual_fields_avx2x8(const FieldValues& in, std::size_t count, UsualFields* fields,
                         bool* ready);
void usual_fields_avx512(const FieldValues& in, std::size_t count, UsualFields* fields,
                         bool* ready);

} // namespace tarvek
