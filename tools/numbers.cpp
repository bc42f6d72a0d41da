/*
 * Turns command-line text into checked numbers and doubles back into text. Both parsers hand the
 * text to std::from_chars, demand that it is consumed to the end, and throw input_error quoting
 * what the user typed.
 */
#include "numbers.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "errors.hpp"

namespace orvadel::cli {

namespace {

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

double parse_finite_number(std::string_view text, std::string_view what) {
  std::string_view digits = text;
  // from_chars takes no leading '+', so it is stripped here; parse_integer strips none and refuses
  // "+5".
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // from_chars also reads "nan" and "inf"; a leading '+' followed by a sign is refused.
  if (digits.empty() || ec == std::errc::invalid_argument || ptr != end ||
      (digits.front() == '-' && digits.size() != text.size())) {
    throw input_error(std::string(what) + " " + quoted(text) + " is not a number");
  }
  // "1e999" arrives as result_out_of_range, while "inf" parses without error and is caught by
  // isfinite.
  if (ec == std::errc::result_out_of_range || !std::isfinite(value)) {
    throw input_error(std::string(what) + " " + quoted(text) + " is not a finite number");
  }
  return value;
}

long parse_integer(std::string_view text, std::string_view what, long lo, long hi) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec == std::errc::invalid_argument || ptr != end) {
    throw input_error(std::string(what) + " " + quoted(text) + " is not a whole number");
  }
  // On overflow from_chars leaves value at 0, which may lie within lo to hi, so the error code
  // must be tested too.
  if (ec == std::errc::result_out_of_range || value < lo || value > hi) {
    throw input_error(std::string(what) + " " + quoted(text) + " is outside " + std::to_string(lo) +
                      " to " + std::to_string(hi));
  }
  return value;
}

std::string shortest(double value) {
  char buf[32];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;  // 32 characters hold every double in its shortest form
  // to_chars writes no terminating zero, so the length comes from ptr.
  return std::string(buf, ptr);
}

}  // namespace orvadel::cli
