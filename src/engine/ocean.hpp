// Ocean tide loading in the engine: BLQ handles and the displacement of stations given
// with their coefficients (loading/model.hpp), in the output frames of the tide calls.
#pragma once

#include <cstddef>

#include "engine/drivers.hpp"
#include "engine/inputs.hpp"
#include "engine/outcome.hpp"
#include "engine/settings.hpp"
#include "loading/blq.hpp"

// The handle of engine.h: a parsed file, never changed after it is made.
struct orvadel_blq {
  orvadel::loading::blq_table table;
};

namespace orvadel::engine {

// The coefficients of an outer or pairwise call of `points` points: one station (66
// numbers) per point, each within its range; an argument error naming the station and
// the number otherwise.
outcome check_ocean_coefficients(const double* coefficients, std::size_t count,
                                 std::size_t points) noexcept;

// Ocean loading of every point at every instant to the layout of out, in the frame of
// the settings: written, or added to what the call's other components wrote there
// (add).  With check, the points and then the instants are checked against the domain
// first (as tide_outer checks them), and nothing is written on a fault; without, the
// caller has checked them.  A NaN coordinate or instant gives NaN in its elements.
outcome ocean_outer(const settings& s, const double* coefficients, const point_reader& points,
                    const instant_reader& instants, const batch::out_layout& out, bool add,
                    bool check);

// The same for point k at instant k (pairs the point stride apart).
outcome ocean_pairwise(const settings& s, const double* coefficients, const point_reader& points,
                       const instant_reader& instants, const batch::out_layout& out, bool add,
                       bool check);

}  // namespace orvadel::engine
