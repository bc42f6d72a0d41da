/*
 * Builds the outcome of a call and hands it to the C caller. failure formats a message into the
 * outcome's own fixed array, with numbers and text that shortest and escaped can prepare in
 * buffers of their callers. deliver then copies the outcome into the report, if there is one, and
 * returns the status.
 */
#include "engine/outcome.hpp"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace orvadel::engine {

outcome failure(orvadel_status status, std::int64_t index, const char* format, ...) noexcept {
  outcome o;
  o.status = status;
  o.index = index;
  va_list args;
  va_start(args, format);
  std::vsnprintf(o.message, sizeof o.message, format, args);
  va_end(args);
  // A message too long is cut by vsnprintf; this keeps the array terminated even if formatting
  // fails.
  o.message[sizeof o.message - 1] = '\0';
  return o;
}

const char* shortest(double v, char* buf) noexcept {
  if (std::isnan(v)) {
    std::strcpy(buf, "nan");
  } else {
    // Plain decimals where they stay short (200000, not 2e+05), exponents beyond; the
    // digits are the fewest that read back as v.  At most 24 characters either way.
    const double a = std::fabs(v);
    // Zero is named apart, or it would come out as 0e+00. Infinity takes the scientific branch and
    // prints as inf. buf needs 32 characters, one of them for the terminator.
    const bool plain = v == 0.0 || (a >= 1e-5 && a < 1e16);
    const auto r = std::to_chars(buf, buf + 31, v,
                                 plain ? std::chars_format::fixed : std::chars_format::scientific);
    *r.ptr = '\0';
  }
  return buf;
}

const char* escaped(const char* text, std::size_t max_chars, char* buf) noexcept {
  char* out = buf;
  if (text == nullptr) {
    std::strcpy(buf, "(null)");
    return buf;
  }
  const std::size_t length = std::strlen(text);
  const bool cut = length > max_chars;
  // The limit counts characters before escaping, each of which may grow to four: a limit of 48
  // needs 193 bytes. A longer text keeps 45 and gains three dots.
  const std::size_t keep = cut ? (max_chars > 3 ? max_chars - 3 : 0) : length;
  for (std::size_t i = 0; i < keep; ++i) {
    // Unsigned, since a negative char would be widened and print more than two hex digits.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\t':
        out += std::sprintf(out, "\\t");
        break;
      case '\n':
        out += std::sprintf(out, "\\n");
        break;
      case '\r':
        out += std::sprintf(out, "\\r");
        break;
      case '\\':
        out += std::sprintf(out, "\\\\");
        break;
      case '\'':
        out += std::sprintf(out, "\\'");
        break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          *out++ = static_cast<char>(c);
        } else {
          out += std::sprintf(out, "\\x%02x", c);
        }
    }
  }
  if (cut) out += std::sprintf(out, "...");
  *out = '\0';
  return buf;
}

orvadel_status deliver(const outcome& o, orvadel_report* report) noexcept {
  if (report != nullptr) {
    report->status = o.status;
    // A failed call reports no warnings, even if some were gathered before the fault.
    report->warnings = o.ok() ? o.warnings : 0u;
    report->index = o.index;
    // The message and zeros after it: a report holds nothing but what the call says.
    const std::size_t n = std::strlen(o.message);
    std::memcpy(report->message, o.message, n);
    std::memset(report->message + n, 0, sizeof report->message - n);
  }
  return o.status;
}

}  // namespace orvadel::engine
