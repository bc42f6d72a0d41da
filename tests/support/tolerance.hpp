// The numerical contract of the shipped paths against the plain evaluation of the model
// (tests/reference): every displacement component within this many metres.
#pragma once

namespace orvadel::testing {

inline constexpr double displacement_tolerance_m = 1e-12;

}  // namespace orvadel::testing
