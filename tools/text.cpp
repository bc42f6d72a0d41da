#include "text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "errors.hpp"

namespace orvadel::cli {

double parse_number(std::string_view text, std::string_view what) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // from_chars also reads "nan" and "inf"; a '+' followed by another sign is refused.
  if (digits.empty() || ec == std::errc::invalid_argument || ptr != end ||
      (digits.front() == '-' && digits.size() != text.size())) {
    throw input_error(std::string(what) + " " + quote(text) + " is not a number");
  }
  if (ec == std::errc::result_out_of_range) {
    // Past the doubles: too large, or so small that the nearest double is a zero, which
    // is taken as every correctly rounded reading takes it (strtod rounds the text the
    // same way, and reads it alike in the C locale the tool keeps).
    const std::string copy(digits);
    const double rounded = std::strtod(copy.c_str(), nullptr);
    if (std::isfinite(rounded) && std::fabs(rounded) < 1.0) {
      return digits.front() == '-' ? -0.0 : 0.0;
    }
  }
  if (ec == std::errc::result_out_of_range || !std::isfinite(value)) {
    throw input_error(std::string(what) + " " + quote(text) + " is not a finite number");
  }
  return value;
}

namespace {

// Backslashes, control and non-ASCII bytes escaped (\\, \xNN), and single quotes too
// (\') for text that goes between them.
std::string escaped(std::string_view text, bool quotes) {
  std::string s;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\' || (quotes && c == '\'')) {
      s += '\\';
      s += ch;
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      s += buf;
    } else {
      s += ch;
    }
  }
  return s;
}

}  // namespace

std::string escape(std::string_view text) { return escaped(text, false); }

std::string quote(std::string_view text) {
  constexpr std::size_t longest = 40;
  std::string s = "'" + escaped(text.substr(0, longest), true) + "'";
  if (text.size() > longest) s += "...";
  return s;
}

char* shortest(char* out, double value) {
  return std::to_chars(out, out + 32, value).ptr;  // 32 characters hold every double
}

std::string plain_decimal(double value) {
  char buf[400];  // the longest fixed form of a double has some 330 characters
  return std::string(buf,
                     std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr);
}

std::string shortest(double value) {
  char buf[32];
  return std::string(buf, shortest(buf, value));
}

// fmod keeps the sign of its first argument: 725 gives 5 and -725 gives -5.
double reduce_longitude(double degrees) { return std::fmod(degrees, 360.0); }

const orvadel_limits& limits() noexcept {
  static const orvadel_limits l = [] {
    orvadel_limits v{};
    orvadel_limits_get(&v);
    return v;
  }();
  return l;
}

double parse_latitude(std::string_view text, std::string_view what) {
  const double lat = parse_number(text, what);
  const orvadel_limits& l = limits();
  if (lat < l.min_latitude || lat > l.max_latitude) {
    throw input_error(std::string(what) + " " + quote(text) + " is outside [" +
                      plain_decimal(l.min_latitude) + ", " + plain_decimal(l.max_latitude) +
                      "] degrees");
  }
  return lat;
}

double parse_longitude(std::string_view text, std::string_view what) {
  return reduce_longitude(parse_number(text, what));
}

double parse_height(std::string_view text, std::string_view what) {
  const double h = parse_number(text, what);
  const orvadel_limits& l = limits();
  if (h < l.min_height || h > l.max_height) {
    throw input_error(std::string(what) + " " + quote(text) + " is outside [" +
                      plain_decimal(l.min_height) + ", " + plain_decimal(l.max_height) +
                      "] metres (ellipsoidal height)");
  }
  return h;
}

std::string json_string(std::string_view text) {
  // Invalid UTF-8 is replaced rather than refused: the text is the tool's own.
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvadel::cli
