// Leap-second lists in the format of the IERS/IETF file leap-seconds.list (as shipped
// by tzdata, e.g. /usr/share/zoneinfo/leap-seconds.list), read into a utc_leap_table:
//
//   NTP_SECONDS  TAI_MINUS_UTC  # comment     an entry, from 0h UTC of its day on
//   #$ NTP_SECONDS                            when the list was last updated
//   #@ NTP_SECONDS                            when the list expires
//   #h HEX HEX HEX HEX HEX                    SHA-1 of the list's numbers
//   # anything                                a comment
//
// NTP seconds count from 1900-01-01 0h (MJD 15020).  The #h hash covers, in this order
// and with nothing between them, the digits of the #$ value, of the #@ value and of the
// two numbers of every entry, as written.
//
// What a list must be to be accepted:
// - at most leap_list_max_bytes bytes (a file must also be a regular file: see
//   leap_second_file.hpp);
// - every entry two decimal numbers without sign or leading zeros, the timestamp at 0h
//   of the first day of a month from 1972-01-01 through 2100-01-01, the first entry
//   1972-01-01 with TAI - UTC 10 s, the days strictly increasing, each TAI - UTC one
//   second above or below the one before, at most utc_leap_capacity entries;
// - at most one #$, #@ and #h line each; #$ and #@ at 0h of a day from 1972-01-01
//   through 2100-01-01, the update not after the expiry, the expiry not before the last
//   entry's day; when the #h line is present, the hash matches;
// - a list with a #@ line has a #h line: an expiry says the entries are complete up to
//   it, which only the hash checks (a list cut before its end keeps its #@ line);
// - a line's numbers within its first leap_list_max_line bytes (comments may run on).
// A list may omit the #$, #@ and #h lines (the #h line only when it has no #@ line);
// without #@ it expires with its last entry, so instants after that are flagged.  Lines
// may end with CR LF.
//
// Nothing here allocates, throws or does input or output; every function may run on any
// number of threads at once (each call has its own state).  Messages quote a line only
// as a short excerpt with every byte outside printable ASCII escaped (\x1b for ESC, \t
// for a tab).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "time/excerpt.hpp"
#include "time/sha1.hpp"
#include "time/utc_leap_seconds.hpp"

namespace orvadel::time {

inline constexpr std::int32_t ntp_epoch_mjd = 15020;  // 1900-01-01
// A real list is about 5 KB.
inline constexpr std::size_t leap_list_max_bytes = 65536;
inline constexpr std::size_t leap_list_max_line = 256;
// Longest excerpt of a line that a message quotes, "..." included.
inline constexpr std::size_t leap_list_excerpt_chars = excerpt_chars;

enum class leap_list_status {
  ok,                // table holds the list
  cannot_open,       // the file does not exist or cannot be opened (error_number says why)
  not_regular_file,  // a directory, FIFO, device or socket: nothing was read
  too_large,         // more than leap_list_max_bytes bytes
  read_error,        // reading failed (error_number says why)
  malformed,         // the text breaks a rule above (line says where, when a line is at fault)
  // (cannot_open, not_regular_file and read_error come from read_leap_second_list only.)
};

struct leap_list_result {
  leap_list_status status = leap_list_status::ok;
  // The list's table when status is ok; otherwise empty (count 0).  Its expiry is the
  // #@ day, or the last entry's day when the list has no #@ line (expiry_stated false).
  utc_leap_table table;
  std::size_t line = 0;  // 1-based line at fault; 0 when the fault is not one line's
  int error_number = 0;  // errno of a failed open, stat or read; 0 otherwise
  // What went wrong, in words, NUL-terminated; empty when status is ok.  It names
  // neither the file nor the line number, which the caller adds as it sees fit.
  char message[160] = {};
};

// Parses the text of a list (the whole file's content).  Text longer than
// leap_list_max_bytes is refused as too_large without being parsed.
leap_list_result parse_leap_second_list(std::string_view text) noexcept;

// The parser behind parse_leap_second_list, for text that arrives in pieces (a file read
// a block at a time): feed every piece in order, then finish once.  It keeps no more of
// the text than the line being read, up to leap_list_max_line bytes of it; once more
// than leap_list_max_bytes have been fed, the result is too_large.  About 3 KB.
class leap_list_parser {
 public:
  void feed(std::string_view bytes) noexcept;
  leap_list_result finish() noexcept;
  // Whether the text is refused already (more need not be fed).
  bool failed() const noexcept { return r_.status != leap_list_status::ok; }

 private:
  struct stamp_line {
    std::int32_t mjd;  // the day the stamp names
    std::int64_t ntp;  // its value as written
    std::size_t line;  // where
  };

  leap_list_result& fail(std::size_t line) noexcept;
  void end_line() noexcept;
  std::optional<std::string_view> before_comment(std::string_view text, std::string_view line,
                                                 bool cut) noexcept;
  void line(std::string_view text, bool cut) noexcept;
  void stamp(std::string_view text, std::string_view rest, bool cut,
             std::optional<stamp_line>& slot, const char* tag) noexcept;
  void hash_line(std::string_view text, std::string_view rest, bool cut) noexcept;
  void data(std::string_view text, bool cut) noexcept;
  void check_list() noexcept;
  bool hash_matches() const noexcept;

  leap_list_result r_;  // the table so far, or the refusal
  std::array<char, leap_list_max_line> line_{};
  std::size_t kept_ = 0;       // bytes of the current line in line_
  std::size_t length_ = 0;     // bytes of the current line so far
  std::size_t total_ = 0;      // bytes fed
  std::size_t number_ = 0;     // number of the line last ended
  std::size_t last_line_ = 0;  // line of the last entry
  std::optional<stamp_line> update_, expiry_;
  sha1_digest hash_{};       // the #h line's groups
  std::size_t hash_at_ = 0;  // line of the #h line, 0 while there is none
};

}  // namespace orvadel::time
