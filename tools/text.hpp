// Numbers and text on the command line: reading numbers whole, writing doubles exactly,
// quoting user input in messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "orvadel/engine.h"

namespace orvadel::cli {

// The whole of text as a finite double (a leading '+' allowed), rounded to the nearest:
// a decimal nearer zero than the smallest double is a zero of its sign ("1e-400");
// anything else, and one beyond the largest double, throws input_error naming `what`:
// "latitude 'abc' is not a number", "latitude '1e400' is not a finite number".
double parse_number(std::string_view text, std::string_view what);

// User input for a message: in single quotes, at most 40 characters of it, with quotes,
// backslashes, control and non-ASCII bytes escaped (\', \\, \xNN), and "..." when cut.
std::string quote(std::string_view text);
// Outside text given whole in a message, not between quotes (a library's own message):
// its backslashes, control and non-ASCII bytes escaped as quote() escapes them.
std::string escape(std::string_view text);

// text as a JSON string, quotes included, escaped as JSON requires.
std::string json_string(std::string_view text);

// The shortest decimal text that reads back as the same double ("0.1", "-0", "1e-05").
// Writes at most 32 characters at out and returns their end.
char* shortest(char* out, double value);
std::string shortest(double value);
// The shortest plain decimal (no exponent) that reads back as value: "100000", "0.9".
std::string plain_decimal(double value);

// A longitude reduced to (-360, 360) by the exact remainder, so that any finite angle
// and its reduced value name the same point.
double reduce_longitude(double degrees);

// The engine's domain (orvadel_limits_get): latitudes, ellipsoidal heights, dut1.
const orvadel_limits& limits() noexcept;

// Parses and checks one value of a station against the engine's domain; messages name
// `what` and quote the text.
double parse_latitude(std::string_view text, std::string_view what = "latitude");
double parse_longitude(std::string_view text, std::string_view what = "longitude");
double parse_height(std::string_view text, std::string_view what = "--height");

}  // namespace orvadel::cli
