/*
 * Turns command-line words into checked doubles, and doubles and strings back into text. The
 * latitude, longitude and height parsers all read through parse_number, then apply their own range
 * or reduction. A refused word passes through quote, so the error message stays short and
 * printable.
 */
#include "text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>

#include "errors.hpp"

namespace orvadel::cli {

double parse_number(std::string_view text, std::string_view what) {
  std::string_view digits = text;
  // from_chars takes a leading '-' but no '+', so one '+' is dropped first: "+5" is read as "5".
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // from_chars also reads "nan" and "inf"; a '+' followed by another sign is refused.
  if (digits.empty() || ec == std::errc::invalid_argument || ptr != end ||
      (digits.front() == '-' && digits.size() != text.size())) {
    throw input_error(std::string(what) + " " + quote(text) + " is not a number");
  }
  // An overflow such as "1e999" is read to its end but leaves value at 0.0, so ec has to be tested
  // as well.
  if (ec == std::errc::result_out_of_range || !std::isfinite(value)) {
    throw input_error(std::string(what) + " " + quote(text) + " is not a finite number");
  }
  return value;
}

std::string quote(std::string_view text) {
  constexpr std::size_t longest = 40;
  std::string s = "'";
  const std::size_t n = text.size() < longest ? text.size() : longest;
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, so that a byte above 0x7f prints as two hex digits: 0xc3 gives \xc3, where a
    // negative char would be widened to \xffffffc3.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\'' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      s += buf;
    } else {
      s += static_cast<char>(c);
    }
  }
  s += '\'';
  if (text.size() > longest) s += "...";
  return s;
}

char* shortest(char* out, double value) {
  return std::to_chars(out, out + 32, value).ptr;  // 32 characters hold every double
}

std::string shortest(double value) {
  char buf[32];
  return std::string(buf, shortest(buf, value));
}

// fmod keeps the sign of its first argument: 725 gives 5 and -725 gives -5.
double reduce_longitude(double degrees) { return std::fmod(degrees, 360.0); }

double parse_latitude(std::string_view text, std::string_view what) {
  const double lat = parse_number(text, what);
  // Both poles pass. A NaN would slip through these comparisons, but parse_number has already
  // refused it.
  if (lat < -90.0 || lat > 90.0) {
    throw input_error(std::string(what) + " " + quote(text) + " is outside [-90, 90] degrees");
  }
  return lat;
}

double parse_longitude(std::string_view text, std::string_view what) {
  return reduce_longitude(parse_number(text, what));
}

double parse_height(std::string_view text, std::string_view what) {
  const double h = parse_number(text, what);
  // The message below spells out both limits, so it must change together with the constants.
  if (h < lowest_height_m || h > highest_height_m) {
    throw input_error(std::string(what) + " " + quote(text) +
                      " is outside [-12000, 100000] metres (ellipsoidal height)");
  }
  return h;
}

std::string json_string(std::string_view text) {
  // Invalid UTF-8 is replaced rather than refused: the text is the tool's own.
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvadel::cli
