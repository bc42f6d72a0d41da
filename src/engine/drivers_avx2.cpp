// The batch loops in the four lanes of AVX2.  This source alone is compiled for AVX2
// (without fused multiply-adds and without contraction); drivers.cpp calls into it only
// when the processor has AVX2.  Nothing here is an inline function shared with the
// baseline sources: the loops and kernels are templates instantiated for w4 alone.
#include "engine/drivers_avx2.hpp"

// Compiled without AVX2 (a target that takes the core's sources without their flags),
// the source is empty and drivers.cpp does not call into it.
#if defined(__AVX2__)

#include "engine/drivers_lanes.hpp"
#include "engine/pole_lanes.hpp"

namespace orvadel::batch {

bool outer_avx2(const points_view& points, std::size_t first, std::size_t last,
                const instant_input* instants, std::size_t count, const tide_options& options,
                const out_layout& out, scratch* given, const pole::wobble* wobbles) noexcept {
  return kernel::outer<wide::w4>(points, first, last, instants, count, options, out, given,
                                 wobbles);
}

void pairwise_avx2(const points_view& points, const instant_input* instants, std::size_t first,
                   std::size_t last, const tide_options& options, const out_layout& out,
                   const pole::wobble* wobbles) noexcept {
  kernel::pairwise<wide::w4>(points, instants, first, last, options, out, wobbles);
}

void pole_outer_avx2(const points_view& points, std::size_t n, const pole::wobble* w,
                     std::size_t count, bool xyz_frame, const out_layout& out) noexcept {
  kernel::pole_outer<wide::w4>(points, n, w, count, xyz_frame, out);
}

void pole_pairwise_avx2(const points_view& points, const pole::wobble* w, std::size_t n,
                        bool xyz_frame, const out_layout& out) noexcept {
  kernel::pole_pairwise<wide::w4>(points, w, n, xyz_frame, out);
}

void span_avx2(const double (*at)[span_degree + 1], const double (*t)[span_degree + 1],
               span_terms& out) noexcept {
  kernel::span_from_nodes<wide::w4>(at, t, out);
}

}  // namespace orvadel::batch

#endif  // __AVX2__
