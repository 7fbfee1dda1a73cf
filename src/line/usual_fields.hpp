// The four fields of many results at once, as format_usual_result_line puts them into a line,
// by the vector kernels: the batches' digits.
#pragma once

#include "geo/geo.hpp"
#include "geo/vector_solution.hpp"
#include "line/result_line.hpp"

#include <cstddef>

namespace tarvek {

// The fields of each of the first count results as format_usual_result_line puts them into
// its line, and whether all four are short (the course below 1000.0), in the lanes of kernel's
// vectors, one result after another; what evaluate_batch gives put_batch_result. Where a result
// is not ready, its fields are undefined. fields and ready take a whole vector's results: an
// even number of them.
void usual_fields(VectorKernel kernel, const PairResult* results, std::size_t count,
                  UsualFields* fields, bool* ready);

// The ways of usual_fields, one a kernel. A vector kernel's is defined in a file of its own
// compiled for its instructions; in a build without the vector functions it takes the scalar
// way.
void usual_fields_scalar(const PairResult* results, std::size_t count, UsualFields* fields,
                         bool* ready);
void usual_fields_avx2(const PairResult* results, std::size_t count, UsualFields* fields,
                       bool* ready);
void usual_fields_avx2x8(const PairResult* results, std::size_t count, UsualFields* fields,
                         bool* ready);
void usual_fields_avx512(const PairResult* results, std::size_t count, UsualFields* fields,
                         bool* ready);

} // namespace tarvek
