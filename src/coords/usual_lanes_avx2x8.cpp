// read_usual_lanes in the eight-lane kernel of AVX2 instructions. The build compiles this file
// alone for those instructions, where the math library has vector functions; elsewhere it
// takes the scalar way.
#include "coords/usual_lanes.hpp"
#include "coords/usual_lanes_block.hpp"

namespace tarvek {

void read_usual_lanes_avx2x8(const UsualTextLanes& in, std::size_t count, UsualLaneReadings& out) {
#if TARVEK_X86_VECTORS
    read_lanes<Avx2x8Math>(in, count, out);
#else
    read_usual_lanes_scalar(in, count, out);
#endif
}

} // namespace tarvek
