// Reading numbers from the command line and writing them back exactly.
#pragma once

#include <string>
#include <string_view>

namespace orvadel::cli {

// The whole of text as a finite double (an optional leading '+' is allowed); anything
// else throws input_error naming `what`, e.g. "latitude 'abc' is not a number".
double parse_finite_number(std::string_view text, std::string_view what);

// The whole of text as a decimal integer in [lo, hi]; anything else throws input_error.
long parse_integer(std::string_view text, std::string_view what, long lo, long hi);

// The shortest decimal text that reads back as the same double ("0.1", "-0", "1e-05").
std::string shortest(double value);

}  // namespace orvadel::cli
