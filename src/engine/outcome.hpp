// What a call of the engine ends with: its status, its warnings, the first offending
// element and a message, as the C entries copy them into an orvadel_report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvadel/engine.h"

namespace orvadel::engine {

inline constexpr std::size_t message_capacity = sizeof(orvadel_report{}.message);

struct outcome {
  orvadel_status status = ORVADEL_OK;
  unsigned warnings = 0;
  std::int64_t index = -1;
  char message[message_capacity] = {};

  bool ok() const noexcept { return status == ORVADEL_OK; }
};

// A failed outcome with a printf-style message (cut to fit).
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
outcome
failure(orvadel_status status, std::int64_t index, const char* format, ...) noexcept;

// v in the fewest digits that read back as v, as a plain decimal from 1e-5 to 1e16 and
// with an exponent beyond ("nan", "inf" and "-inf" for those), into buf of at least 32
// chars; returns buf.
const char* shortest(double v, char* buf) noexcept;

// text, cut to at most max_chars characters (an ellipsis "..." marks a cut) with every
// byte outside printable ASCII, and the quote and backslash, escaped (\t, \n, \r, \\,
// \', \xNN); into buf of at least 4 * max_chars + 1 chars; returns buf.
const char* escaped(const char* text, std::size_t max_chars, char* buf) noexcept;

// Copies an outcome into a report (when the report is not NULL) and returns its status.
orvadel_status deliver(const outcome& o, orvadel_report* report) noexcept;

}  // namespace orvadel::engine
