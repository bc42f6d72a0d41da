// The entries of drivers_avx2.cpp, for drivers.cpp to call when the processor has AVX2.
#pragma once

#include <cstddef>

#include "engine/drivers.hpp"

namespace orvadel::batch {

// False when the loop needs scratch and cannot get it; the frame test is already done by
// tide_outer.
bool outer_avx2(const points_view& points, std::size_t first, std::size_t last,
                const instant_input* instants, std::size_t count, const tide_options& options,
                const out_layout& out, scratch* given, const pole::wobble* wobbles) noexcept;
// Reads points and instants at the same indices, first to last - 1.
void pairwise_avx2(const points_view& points, const instant_input* instants, std::size_t first,
                   std::size_t last, const tide_options& options, const out_layout& out,
                   const pole::wobble* wobbles) noexcept;
void pole_outer_avx2(const points_view& points, std::size_t n, const pole::wobble* w,
                     std::size_t count, bool xyz_frame, const out_layout& out) noexcept;
// Pairs start at 0, with no first index.
void pole_pairwise_avx2(const points_view& points, const pole::wobble* w, std::size_t n,
                        bool xyz_frame, const out_layout& out) noexcept;
// Fills out.c alone: mid, half and per_half must already be set, as make_span does before calling.
void span_avx2(const double (*at)[span_degree + 1], const double (*t)[span_degree + 1],
               span_terms& out) noexcept;

}  // namespace orvadel::batch
