// The out-of-line scalar helpers of the lanes: the rare elements that leave a lane
// kernel's common path (zero or huge angles, NaN) go through these one at a time, in
// this baseline source, whatever instruction set the caller was compiled for.
#include "phasor.hpp"

#include <cmath>

#include "phasor_wide.hpp"
#include "turns.hpp"

namespace orvadel {

namespace wide {

phasor phasor_of_outline(double angle) noexcept { return phasor_of(angle); }

}  // namespace wide

double turn_remainder_outline(double deg) noexcept { return std::fmod(deg, 360.0); }

}  // namespace orvadel
