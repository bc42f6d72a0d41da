// Earth orientation parameters as the IERS publishes them, read from text.
//
// Formats, told apart by their content (not by a file name):
//  - finals2000A (finals2000A.all, .data, .daily of the Rapid Service/Prediction Centre):
//    fixed columns, one day a line, two-digit years (1900 + yy through MJD 51543, 2000 + yy
//    from 51544); Bulletin A's polar motion (cols 19-27, 38-46, arcsec) and UT1 - UTC
//    (cols 59-68, s) with their I/P flags (cols 17, 58), and Bulletin B's (cols 135-144,
//    145-154, 155-165) where the line has them.  Every column of the layout is checked:
//    numbers where numbers belong (the decimal ones with their point in its column),
//    blanks between fields, flags I or P.  A day with Bulletin B values takes those three
//    values (they are the final ones) and counts as observed; otherwise Bulletin A's,
//    predicted when either flag is P.  Lines with only a date and no values (the tail of
//    finals2000A.all) end the series: a day with values after them is an error.
//  - the C04 series of the IERS Earth Orientation Centre, in the EOP 14 C04 layout
//    (year, month, day, integer MJD, then x, y, UT1 - UTC, LOD, dX, dY and six errors:
//    16 fields) and the EOP 20 C04 layout (year, month, day, hour, MJD with two decimals,
//    then x, y, UT1 - UTC, dX, dY, x rate, y rate, LOD and eight errors: 21 fields),
//    after a header of text lines (lines that do not begin with a digit).  Every value
//    of every line must be a plain decimal number; the hour 0 and the MJD a whole day;
//    x, y and UT1 - UTC below 1000 in magnitude, as the layouts' columns hold them.
//    All days count as observed.
//
// In both, each line's calendar date must be the day of its MJD; a message quotes a
// field as a short excerpt with every byte outside printable ASCII escaped; days must follow one
// another with no gap and no repeat.  A fault names its line and column (1-based).
//
// Nothing here keeps state; any number of threads may call at once.  The results hold
// vectors: allocation failure throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvadel::eop {

enum class eop_format { finals2000a, c04_14, c04_20 };

// "finals2000A", "EOP 14 C04" or "EOP 20 C04".
const char* format_name(eop_format format) noexcept;

// One day of a file, at 0h UTC of its MJD.
struct eop_day {
  std::int32_t mjd;
  double x_as;             // x_p, arcsec
  double y_as;             // y_p, arcsec
  double ut1_minus_utc_s;  // UT1 - UTC, s
  bool predicted;          // a prediction (finals2000A's P flag)
};

enum class eop_read_status {
  ok,
  malformed,          // a line does not fit the format (line and column say where)
  days_out_of_order,  // a day repeats or goes back, or a day is missing between two
  unknown_format,     // no line of data of a known layout
  cannot_open,        // the file cannot be opened (message: the system's text)
  not_regular_file,   // a directory, FIFO, device or socket
  too_large,          // more than eop_max_bytes
  read_error,
};

// The size limit of a file or text: a full EOP 20 C04 file is about 5.6 MB,
// finals2000A.all about 3.6 MB.
inline constexpr std::size_t eop_max_bytes = std::size_t{32} << 20;

struct eop_read_result {
  eop_read_status status = eop_read_status::ok;
  std::size_t line = 0;    // 1-based, 0 when the fault is not in a line
  std::size_t column = 0;  // 1-based, 0 when the fault is the whole line
  char message[160] = "";
  eop_format format = eop_format::finals2000a;
  std::vector<eop_day> days;  // in order, one per day, when ok
};

// Parses the text of an EOP file (at most eop_max_bytes; lines end with LF or CRLF).
eop_read_result parse_eop_text(std::string_view text);

// Reads the file at path and parses it: a regular file of at most eop_max_bytes, refused
// by its kind and size before it is opened and again on what was opened, reading
// stopped once past the limit.
eop_read_result read_eop_file(const char* path);

}  // namespace orvadel::eop
