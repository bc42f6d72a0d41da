// orvadel point: one station at one instant.  orvadel points: many stations from a CSV
// file, at the same instants or each at its own.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "commands.hpp"
#include "common.hpp"
#include "errors.hpp"
#include "progress.hpp"
#include "text.hpp"

namespace orvadel::cli {

namespace {

// ---- the stations' file -----------------------------------------------------------------

struct station_file {
  std::vector<std::string> names;
  std::vector<double> lat, lon, height;
  std::vector<instant> times;  // one per station when the file has a time column
  bool has_time = false;
};

// The end of the CSV record that begins at pos: the first line break outside a quoted
// field, quoted as split_csv reads them (a quote opens one where the field holds nothing
// yet), or the end of the text.
std::size_t record_end(const std::string& text, std::size_t pos) {
  bool quoted = false, field_empty = true;
  for (std::size_t i = pos; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        ++i;
        field_empty = false;
      } else if (c == '"') {
        quoted = false;
      } else {
        field_empty = false;
      }
    } else if (c == '\n') {
      return i;
    } else if (c == ',') {
      field_empty = true;
    } else if (c == '"' && field_empty) {
      quoted = true;
    } else {
      field_empty = false;
    }
  }
  return text.size();
}

// The fields of one CSV record: commas separate, double quotes enclose a field that
// holds commas, quotes or line breaks (a quote doubled within).
std::vector<std::string> split_csv(const std::string& line, const std::string& where) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '"' && fields.back().empty()) {
      quoted = true;
    } else {
      fields.back() += c;
    }
  }
  if (quoted) throw input_error(where + ": a quoted field is not closed");
  for (std::string& f : fields) {  // spaces around a field are not part of it
    const std::size_t b = f.find_first_not_of(" \t");
    const std::size_t e = f.find_last_not_of(" \t");
    f = b == std::string::npos ? std::string() : f.substr(b, e - b + 1);
  }
  return fields;
}

std::string read_whole(const std::string& path) {
  const int fd = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw input_error("cannot read the stations' file " + quote(path) + ": " +
                      std::strerror(errno));
  std::string text;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      if (fd != STDIN_FILENO) close(fd);
      throw input_error("cannot read the stations' file " + quote(path) + ": " + std::strerror(e));
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > (std::size_t{1} << 30)) {
      if (fd != STDIN_FILENO) close(fd);
      throw input_error("the stations' file " + quote(path) + " is larger than 1 GiB");
    }
  }
  if (fd != STDIN_FILENO) close(fd);
  return text;
}

station_file read_stations(const std::string& path, orvadel_scale scale) {
  const std::string text = read_whole(path);
  station_file s;
  int name_col = -1, lat_col = -1, lon_col = -1, height_col = -1, time_col = -1;
  std::size_t columns = 0, line_no = 0, pos = 0;
  bool header = true;
  // A byte order mark before the header, as some editors write UTF-8, is no part of it.
  if (text.compare(0, 3, "\xef\xbb\xbf") == 0) pos = 3;
  while (pos < text.size()) {
    const std::size_t end = record_end(text, pos);
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t first_line = ++line_no;  // a quoted field may take more lines
    line_no += static_cast<std::size_t>(std::count(line.begin(), line.end(), '\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    const std::string where = quote(path) + " line " + std::to_string(first_line);
    const std::vector<std::string> f = split_csv(line, where);
    if (header) {
      header = false;
      columns = f.size();
      for (std::size_t i = 0; i < f.size(); ++i) {
        std::string name = f[i];
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        int* col = name == "name"                           ? &name_col
                   : name == "lat" || name == "latitude"    ? &lat_col
                   : name == "lon" || name == "longitude"   ? &lon_col
                   : name == "height" || name == "height_m" ? &height_col
                   : name == "time"                         ? &time_col
                                                            : nullptr;
        if (!col) continue;  // other columns are the user's own
        if (*col >= 0) throw input_error(where + ": the column " + quote(f[i]) + " comes twice");
        *col = static_cast<int>(i);
      }
      if (name_col < 0 || lat_col < 0 || lon_col < 0) {
        throw input_error(where +
                          ": the first line must name the columns, with at least "
                          "name, lat and lon (and optionally height, time); got " +
                          quote(line));
      }
      s.has_time = time_col >= 0;
      continue;
    }
    if (f.size() != columns) {
      throw input_error(where + ": " + std::to_string(f.size()) + " fields where the header has " +
                        std::to_string(columns));
    }
    s.names.push_back(f[static_cast<std::size_t>(name_col)]);
    s.lat.push_back(parse_latitude(f[static_cast<std::size_t>(lat_col)], where + ": latitude"));
    s.lon.push_back(parse_longitude(f[static_cast<std::size_t>(lon_col)], where + ": longitude"));
    s.height.push_back(
        height_col < 0 || f[static_cast<std::size_t>(height_col)].empty()
            ? 0.0
            : parse_height(f[static_cast<std::size_t>(height_col)], where + ": height"));
    if (s.has_time) {
      s.times.push_back(
          parse_instant(f[static_cast<std::size_t>(time_col)], where + ": time", scale));
    }
  }
  if (header) throw input_error("the stations' file " + quote(path) + " is empty");
  if (s.names.empty()) throw input_error("the stations' file " + quote(path) + " has no stations");
  return s;
}

}  // namespace

// ---- point ------------------------------------------------------------------------------

void run_point(const point_options& o, output& out) {
  const tide_settings& settings = o.settings;
  const output_format format = o.format;
  const instant t = o.time;
  const double lat = o.lat;
  const double lon_given = o.lon;
  const double lon = reduce_longitude(lon_given);
  const double height = o.height;

  tide_engine engine(settings);
  const orvadel_points p{1, &lat, &lon, &height};
  const orvadel_instants times{1, &t.mjd, &t.seconds, 0, 0.0, 0.0};
  double v[6];
  const auto what = [](std::int64_t) { return std::string("the station"); };
  engine.outer(p, times, v, 3, what);
  {
    tide_settings xyz = settings;
    xyz.frame = ORVADEL_FRAME_XYZ;
    xyz.quiet = true;  // the same instant: warned about above, if at all
    tide_engine earth_fixed(xyz);
    earth_fixed.outer(p, times, v + 3, 3, what);
  }

  const std::string when = format_instant(t);
  constexpr const char* keys[6] = {"north_m", "east_m", "up_m", "x_m", "y_m", "z_m"};
  if (format == output_format::csv) {
    out << "north_m,east_m,up_m,x_m,y_m,z_m\n";
    for (int i = 0; i < 6; ++i) out << (i ? "," : "") << shortest(v[i]);
    out << '\n';
  } else if (format == output_format::json) {
    out << "{\n  \"time\": " << json_string(when) << ",\n  \"time_scale\": \""
        << scale_name(settings.scale) << "\",\n  \"lat_deg\": " << shortest(lat)
        << ",\n  \"lon_deg\": " << shortest(lon_given) << ",\n  \"height_m\": " << shortest(height)
        << ephemeris_json(settings);
    for (int i = 0; i < 6; ++i) out << ",\n  \"" << keys[i] << "\": " << shortest(v[i]);
    out << "\n}\n";
  } else {
    out << "# solid Earth tide at " << shortest(lat) << "\u00b0 N, " << shortest(lon_given)
        << "\u00b0 E, height " << shortest(height) << " m, " << when << ' '
        << scale_name(settings.scale) << " time\n"
        << "# displacement in millimetres (mm): local north, east, up and Earth-fixed x, y, z\n";
    constexpr const char* names[6] = {"north", "east", "up", "x", "y", "z"};
    for (int i = 0; i < 6; ++i) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%-6s%13.3f\n", names[i], 1000.0 * v[i]);
      out << buf;
    }
  }
}

// ---- points -----------------------------------------------------------------------------

void run_points(const points_options& o, output& out) {
  const tide_settings& settings = o.settings;
  const station_file st = read_stations(o.file, settings.scale);
  instant_list instants = instant_list::explicit_list({});
  if (st.has_time) {
    if (o.instants.any()) {
      throw input_error(
          "the stations' file has a time column, one instant per station: "
          "--at and --from/--to/--step do not apply");
    }
  } else {
    instants = instants_from(o.instants, 60.0);
  }

  tide_engine engine(settings);
  std::vector<std::string> names(st.names.size());
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = csv_field(st.names[i]);
  out << "name,time," << component_columns(settings.frame) << '\n';

  std::vector<std::int32_t> mjd;
  std::vector<double> seconds, values;
  const std::size_t stations = st.names.size();
  const auto station_name = [&](std::size_t i) { return "station " + quote(st.names[i]); };

  if (st.has_time) {
    constexpr std::size_t chunk = 1 << 16;
    progress bar(static_cast<double>(stations), "stations", 1.0);
    for (std::size_t first = 0; first < stations; first += chunk) {
      const std::size_t n = std::min(chunk, stations - first);
      mjd.resize(n);
      seconds.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        mjd[i] = st.times[first + i].mjd;
        seconds[i] = st.times[first + i].seconds;
      }
      const orvadel_points p{n, &st.lat[first], &st.lon[first], &st.height[first]};
      const orvadel_instants t{n, mjd.data(), seconds.data(), 0, 0.0, 0.0};
      values.resize(3 * n);
      engine.pairwise(p, t, values.data(), values.size(), [&](std::int64_t i) {
        return station_name(first + static_cast<std::size_t>(i));
      });
      for (std::size_t i = 0; i < n; ++i) {
        out << names[first + i] << ',';
        char* q = out.reserve(160);
        q = format_instant(q, {mjd[i], seconds[i]});
        out.commit(append_components(q, &values[3 * i]));
      }
      bar.advance(static_cast<double>(n));
    }
    return;
  }

  // Every station at every instant, station by station: blocks of stations whose
  // results fill about a million pairs, or blocks of instants of one station when a
  // station alone has more.
  const std::size_t count = instants.size();
  constexpr std::size_t pairs = std::size_t{1} << 20;
  const std::size_t instant_block = std::min(count, pairs);
  const std::size_t station_block = std::max<std::size_t>(1, pairs / instant_block);
  std::vector<std::string> labels;  // the time column, formed once when all fit
  if (instant_block == count) {
    labels.resize(count);
    for (std::size_t j = 0; j < count; ++j) labels[j] = format_instant(instants[j]);
    instants.fill(0, count, mjd, seconds);
  }
  progress bar(static_cast<double>(stations) * static_cast<double>(count), "pairs", 1.0);
  for (std::size_t s0 = 0; s0 < stations; s0 += station_block) {
    const std::size_t ns = std::min(station_block, stations - s0);
    const orvadel_points p{ns, &st.lat[s0], &st.lon[s0], &st.height[s0]};
    for (std::size_t t0 = 0; t0 < count; t0 += instant_block) {
      const std::size_t nt = std::min(instant_block, count - t0);
      if (labels.empty()) instants.fill(t0, nt, mjd, seconds);
      const orvadel_instants t{nt, mjd.data(), seconds.data(), 0, 0.0, 0.0};
      values.resize(3 * ns * nt);
      engine.outer(p, t, values.data(), values.size(), [&](std::int64_t pair) {
        const std::size_t i = static_cast<std::size_t>(pair) / nt;
        const std::size_t j = static_cast<std::size_t>(pair) % nt;
        return station_name(s0 + i) + " at " + format_instant({mjd[j], seconds[j]});
      });
      for (std::size_t i = 0; i < ns; ++i) {
        const std::string& name = names[s0 + i];
        for (std::size_t j = 0; j < nt; ++j) {
          out << name << ',';
          char* q = out.reserve(160);
          if (labels.empty()) {
            q = format_instant(q, {mjd[j], seconds[j]});
          } else {
            const std::string& l = labels[j];
            l.copy(q, l.size());
            q += l.size();
          }
          out.commit(append_components(q, &values[3 * (i * nt + j)]));
        }
      }
      bar.advance(static_cast<double>(ns * nt));
    }
  }
}

}  // namespace orvadel::cli
