// The pole tide of the engine's calls: each point's two vectors (pole/pole_tide.hpp) in
// the call's frame, formed in vector lanes a chunk of points at a time, and each
// instant's wobble; added to what the solid tide wrote, or written alone.
#pragma once

#include <cstddef>

#include "engine/drivers.hpp"
#include "pole/pole_tide.hpp"

namespace orvadel::engine {

// Room for the stations of up to `capacity` points.
struct pole_rows {
  double* row[6];
  std::size_t capacity;
};

// Points [0, n) of the view (n at most rows.capacity) at instants [0, count) of wobbles
// w, to out (the layout's element (i, j) from out's first): added to the element, or
// written when `write`.
void pole_outer(batch::isa lanes, const batch::points_view& p, std::size_t n, const pole::wobble* w,
                std::size_t count, bool xyz_frame, bool write, const batch::out_layout& out,
                const pole_rows& rows) noexcept;

// Point i at wobble w[i] for i in [0, n), to out (the layout's point stride between
// pairs); added, or written when `write`.
void pole_pairwise(batch::isa lanes, const batch::points_view& p, const pole::wobble* w,
                   std::size_t n, bool xyz_frame, bool write, const batch::out_layout& out,
                   const pole_rows& rows) noexcept;

}  // namespace orvadel::engine
