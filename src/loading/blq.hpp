// BLQ files of ocean-loading coefficients, as the loading services write them:
//   $$ comment lines anywhere (headers, "$$ NAME, RADI TANG  lon/lat: ...", CMC lines);
//   per station a name line, then six rows of eleven numbers (loading/model.hpp): the
//   amplitudes (m) of up, west and south, then their phases (degrees);
//   "$$ END TABLE" after the last station.
// Blank lines are skipped; a comment line with "lon/lat:" between a station's name and
// its last row gives the station's position (longitude, latitude and, when written,
// height).  Names are kept trimmed as written and matched trimmed and without regard to
// ASCII case.  Any fault is an error naming its line: a duplicate name, a row of more or
// fewer than eleven numbers, text that is no number where a row is due, a number outside
// its range (an amplitude outside [0, 1] m, a phase outside [-360, 360] degrees, NaN), a
// block cut short by the next name, the end of the table or the end of the file, a row
// where a name is due, a name longer than max_name_bytes or with a byte outside
// printable ASCII, a NUL byte anywhere, and a file without stations.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "loading/model.hpp"

namespace orvadel::loading {

inline constexpr std::size_t blq_max_bytes = std::size_t{64} << 20;  // a file's size cap
inline constexpr std::size_t max_name_bytes = 64;

struct blq_station {
  std::string name;  // trimmed, as written
  double coefficients[coefficient_count];
  bool has_position;        // a "lon/lat:" comment within the block
  double lon, lat, height;  // degrees, degrees, m (height 0 when not written)
  std::size_t line;         // the line of the name, from 1
};

struct blq_table {
  std::vector<blq_station> stations;  // in the file's order
  // Indices of stations sorted by their names folded to upper case, for find().
  std::vector<std::size_t> by_name;

  // The index of the station named `name` (trimmed, ASCII case ignored), or -1.
  std::ptrdiff_t find(std::string_view name) const noexcept;
};

struct blq_result {
  bool ok;
  std::size_t line;   // the line at fault, from 1 (0: not a line's fault)
  char message[256];  // the fault, naming the line; empty on success
};

// Parses a BLQ text.  Throws std::bad_alloc when memory cannot be had.
blq_result parse_blq(std::string_view text, blq_table& out);

// Reads a BLQ file: a regular file of at most blq_max_bytes.  The message of a file that
// cannot be read names the path (quoted, cut and escaped) and the reason.  Throws
// std::bad_alloc when memory cannot be had.
blq_result read_blq_file(const char* path, blq_table& out);

// Text quoted for a message: at most `limit` bytes of it, every byte outside printable
// ASCII (and the quote and backslash) escaped, "..." after a cut.
std::string quoted(std::string_view text, std::size_t limit = 40);

}  // namespace orvadel::loading
