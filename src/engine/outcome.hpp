// What a call of the engine ends with: its status, its warnings, the first offending
// element and a message, as the C entries copy them into an orvadel_report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "orvadel/engine.h"

namespace orvadel::engine {

inline constexpr std::size_t message_capacity = sizeof(orvadel_report{}.message);

// Outcomes pass through every level of a call, so that making and copying one costs no
// more than its message: the bytes past the message's NUL are neither cleared nor read.
struct outcome {
  orvadel_status status = ORVADEL_OK;
  unsigned warnings = 0;
  std::int64_t index = -1;
  char message[message_capacity];  // NUL-terminated (failure cuts it to fit)

  outcome() noexcept { message[0] = '\0'; }
  outcome(const outcome& o) noexcept { *this = o; }
  outcome& operator=(const outcome& o) noexcept {
    status = o.status;
    warnings = o.warnings;
    index = o.index;
    const std::size_t n = std::strlen(o.message);
    std::memcpy(message, o.message, n + 1);
    return *this;
  }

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
