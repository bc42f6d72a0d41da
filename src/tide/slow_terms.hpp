// How many values make the slowly varying terms of an instant (tide_of.hpp), and which
// of them are functions of the bodies' centuries of TT.
#pragma once

namespace orvadel::tide::lanes {

inline constexpr int slow_term_count = 12;
inline constexpr int slow_body_terms = 6;  // terms 0-5 of t, 6-11 of the step-2 centuries

}  // namespace orvadel::tide::lanes
