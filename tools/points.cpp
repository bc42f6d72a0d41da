// orvadel point: one station at one instant.  orvadel points: many stations from a CSV
// file, at the same instants or each at its own.
#include <fcntl.h>
#include <sys/stat.h>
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

// Where CSV records end in text that arrives in pieces: at the first line break outside a
// quoted field, quoted as split_csv reads them (a quote opens one where the field holds
// nothing yet).  The state carries from one piece to the next, so that a record is
// scanned once however many reads it takes.
class record_scanner {
 public:
  // The end of the record from `from` on in text, or npos when it does not end there.
  std::size_t find_end(const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
      const char c = text[i];
      if (quote_seen_) {  // a quote inside a quoted field: doubled, or the field's end
        quote_seen_ = false;
        if (c == '"') {
          field_empty_ = false;
          continue;
        }
        quoted_ = false;
      }
      if (quoted_) {
        if (c == '"') {
          quote_seen_ = true;
        } else {
          field_empty_ = false;
        }
      } else if (c == '\n') {
        *this = record_scanner{};
        return i;
      } else if (c == ',') {
        field_empty_ = true;
      } else if (c == '"' && field_empty_) {
        quoted_ = true;
      } else {
        field_empty_ = false;
      }
    }
    return std::string::npos;
  }

 private:
  bool quoted_ = false, quote_seen_ = false, field_empty_ = true;
};

// The longest record read: a longer one is a quote left open, not a station.
constexpr std::size_t longest_record = std::size_t{1} << 20;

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

// The stations' file read a block of stations at a time, so that the run's memory does
// not grow with the file's length.  Each block is checked as it is read: a bad line ends
// the run with its message, after the results of the stations before it.
class station_reader {
 public:
  // The times of a time column are on the scale of settings, or, when no --scale names
  // one, on the scale their forms name (scale_from_times), which the first sets.
  station_reader(const std::string& path, const tide_settings& settings)
      : path_(path), scale_(settings.scale), forms_(settings.scale, settings.scale_given) {
    fd_ = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      throw input_error("cannot read the stations' file " + quote(path) + ": " +
                        std::strerror(errno));
    }
    struct stat st {};
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      const off_t at = lseek(fd_, 0, SEEK_CUR);
      if (at >= 0 && st.st_size > at) size_ = static_cast<std::size_t>(st.st_size - at);
    }
    station_file first;
    read_rows(0, first);  // the header, and any blank lines before it
  }
  station_reader(const station_reader&) = delete;
  station_reader& operator=(const station_reader&) = delete;
  ~station_reader() {
    if (fd_ != STDIN_FILENO) close(fd_);
  }

  bool has_time() const { return has_time_; }
  // The scale of the time column, once a station is read.
  orvadel_scale scale() const { return scale_; }
  // The bytes of a regular file (0 for a pipe), and those of the lines read so far.
  std::size_t size() const { return size_; }
  std::size_t consumed() const { return consumed_ - (buffer_.size() - pos_); }

  // The next stations, at most `most` of them, into s; false when none is left.
  bool next(std::size_t most, station_file& s) {
    s.names.clear();
    s.lat.clear();
    s.lon.clear();
    s.height.clear();
    s.times.clear();
    read_rows(most, s);
    seen_ += s.names.size();
    if (s.names.empty()) check_stations();
    s.has_time = has_time_;
    return !s.names.empty();
  }

 private:
  void check_stations() const {
    if (header_) throw input_error("the stations' file " + quote(path_) + " is empty");
    if (seen_ == 0) throw input_error("the stations' file " + quote(path_) + " has no stations");
  }

  // The next line of the file, without its '\n'; false at the end.
  bool next_line(std::string& line) {
    // The buffer is searched from where the last search stopped, so that a long record
    // costs its length once.
    std::size_t from = pos_;
    record_scanner scanner;
    for (;;) {
      const std::size_t end = scanner.find_end(buffer_, from);
      if (end != std::string::npos) {
        line.assign(buffer_, pos_, end - pos_);
        pos_ = end + 1;
        return true;
      }
      if (end_of_file_) {
        if (pos_ >= buffer_.size()) return false;
        line.assign(buffer_, pos_, std::string::npos);
        pos_ = buffer_.size();
        return true;
      }
      if (buffer_.size() - pos_ > longest_record) {
        throw input_error(quote(path_) + " line " + std::to_string(line_no_ + 1) +
                          ": a record longer than 1 MiB (a quote left open?)");
      }
      buffer_.erase(0, pos_);
      pos_ = 0;
      from = buffer_.size();
      char buf[1 << 16];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        throw input_error("cannot read the stations' file " + quote(path_) + ": " +
                          std::strerror(errno));
      }
      if (n == 0) end_of_file_ = true;
      buffer_.append(buf, static_cast<std::size_t>(n));
      consumed_ += static_cast<std::size_t>(n);
    }
  }

  // Lines up to the header when it was not read yet, then at most `most` stations.
  void read_rows(std::size_t most, station_file& s) {
    std::string line;
    while ((header_ || s.names.size() < most) && next_line(line)) {
      const std::size_t first_line = ++line_no_;  // a quoted field may take more lines
      line_no_ += static_cast<std::size_t>(std::count(line.begin(), line.end(), '\n'));
      // A byte order mark before the header, as some editors write UTF-8, is no part of it.
      if (first_line == 1 && line.compare(0, 3, "\xef\xbb\xbf") == 0) line.erase(0, 3);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      const std::string where = quote(path_) + " line " + std::to_string(first_line);
      const std::vector<std::string> f = split_csv(line, where);
      if (header_) {
        header_ = false;
        columns_ = f.size();
        for (std::size_t i = 0; i < f.size(); ++i) {
          std::string name = f[i];
          std::transform(name.begin(), name.end(), name.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
          int* col = name == "name"                           ? &name_col_
                     : name == "lat" || name == "latitude"    ? &lat_col_
                     : name == "lon" || name == "longitude"   ? &lon_col_
                     : name == "height" || name == "height_m" ? &height_col_
                     : name == "time"                         ? &time_col_
                                                              : nullptr;
          if (!col) continue;  // other columns are the user's own
          if (*col >= 0) throw input_error(where + ": the column " + quote(f[i]) + " comes twice");
          *col = static_cast<int>(i);
        }
        if (name_col_ < 0 || lat_col_ < 0 || lon_col_ < 0) {
          throw input_error(where +
                            ": the first line must name the columns, with at least "
                            "name, lat and lon (and optionally height, time); got " +
                            quote(line));
        }
        has_time_ = time_col_ >= 0;
        if (most == 0) return;
        continue;
      }
      if (f.size() != columns_) {
        throw input_error(where + ": " + std::to_string(f.size()) +
                          " fields where the header has " + std::to_string(columns_));
      }
      s.names.push_back(f[static_cast<std::size_t>(name_col_)]);
      s.lat.push_back(parse_latitude(f[static_cast<std::size_t>(lat_col_)], where + ": latitude"));
      s.lon.push_back(
          parse_longitude(f[static_cast<std::size_t>(lon_col_)], where + ": longitude"));
      s.height.push_back(
          height_col_ < 0 || f[static_cast<std::size_t>(height_col_)].empty()
              ? 0.0
              : parse_height(f[static_cast<std::size_t>(height_col_)], where + ": height"));
      if (has_time_) {
        const std::string& text = f[static_cast<std::size_t>(time_col_)];
        forms_.note(text, where + ": time");
        if (forms_.scale() != scale_) {  // the first time names another scale
          scale_ = forms_.scale();
          read_instants_on(scale_);
        }
        s.times.push_back(parse_instant(text, where + ": time", scale_));
      }
    }
    if (header_ && most == 0) check_stations();
  }

  std::string path_;
  orvadel_scale scale_;
  scale_from_times forms_;
  int fd_ = -1;
  std::string buffer_;  // read ahead of pos_
  std::size_t pos_ = 0, line_no_ = 0, columns_ = 0, seen_ = 0, size_ = 0, consumed_ = 0;
  bool end_of_file_ = false, header_ = true, has_time_ = false;
  int name_col_ = -1, lat_col_ = -1, lon_col_ = -1, height_col_ = -1, time_col_ = -1;
};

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
        << model_json(settings);
    for (int i = 0; i < 6; ++i) out << ",\n  \"" << keys[i] << "\": " << shortest(v[i]);
    out << "\n}\n";
  } else {
    out << "# solid Earth tide at " << describe_station(lat, lon_given) << ", height "
        << shortest(height) << " m, " << when << ' ' << scale_name(settings.scale) << " time"
        << (settings.system == ORVADEL_MEAN_TIDE ? ", mean-tide system" : "") << "\n"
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
  tide_settings settings = o.settings;
  station_reader reader(o.file, settings);
  instant_list instants = instant_list::explicit_list({});
  if (reader.has_time()) {
    if (o.instants.any()) {
      throw input_error(
          "the stations' file has a time column, one instant per station: "
          "--at and --from/--to/--step do not apply");
    }
  } else {
    instants = instants_from(o.instants, 60.0);
  }

  // Every station at every instant, station by station: blocks of at most 65536
  // stations whose results fill at most about a million pairs, or blocks of instants of
  // one station when a station alone has more.  With a time column, blocks of stations
  // each at its own instant.
  const std::size_t count = reader.has_time() ? 1 : instants.size();
  const std::size_t pairs = block_elements(std::size_t{1} << 20);
  const std::size_t instant_block = std::min(count, pairs);
  const std::size_t station_block = std::min(block_elements(std::size_t{1} << 16),
                                             std::max<std::size_t>(1, pairs / instant_block));
  station_file st;
  bool more = reader.next(station_block, st);  // the first block, before any output
  if (reader.has_time()) settings.scale = reader.scale();

  tide_engine engine(settings);
  out << "name,time," << component_columns(settings.frame) << '\n';

  std::vector<std::string> names;
  std::vector<std::int32_t> mjd;
  std::vector<double> seconds, values;
  const auto station_name = [&](std::size_t i) { return "station " + quote(st.names[i]); };
  // The bar counts the bytes of the file read, some 32 a station.
  const double bytes = static_cast<double>(reader.size());
  std::size_t read_before = 0;
  const auto advance = [&](progress& bar) {
    const std::size_t now = reader.consumed();
    bar.advance(static_cast<double>(now - read_before));
    read_before = now;
  };

  if (reader.has_time()) {
    progress bar(bytes, "bytes", 1.0 / 32.0);
    for (; more; more = reader.next(station_block, st)) {
      const std::size_t n = st.names.size();
      mjd.resize(n);
      seconds.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        mjd[i] = st.times[i].mjd;
        seconds[i] = st.times[i].seconds;
      }
      const orvadel_points p{n, st.lat.data(), st.lon.data(), st.height.data()};
      const orvadel_instants t{n, mjd.data(), seconds.data(), 0, 0.0, 0.0};
      values.resize(3 * n);
      engine.pairwise(
          p, t, values.data(), values.size(),
          [&](std::int64_t i) { return station_name(static_cast<std::size_t>(i)); }, &st.names);
      for (std::size_t i = 0; i < n; ++i) {
        out << csv_field(st.names[i]) << ',';
        char* q = out.reserve(160);
        q = format_instant(q, {mjd[i], seconds[i]});
        out.commit(append_components(q, &values[3 * i]));
      }
      advance(bar);
    }
    return;
  }

  std::vector<std::string> labels;  // the time column, formed once when all fit
  if (instant_block == count) {
    labels.resize(count);
    for (std::size_t j = 0; j < count; ++j) labels[j] = format_instant(instants[j]);
    instants.fill(0, count, mjd, seconds);
  }
  progress bar(bytes, "bytes", static_cast<double>(count) / 32.0);
  for (; more; more = reader.next(station_block, st)) {
    const std::size_t ns = st.names.size();
    names.resize(ns);
    for (std::size_t i = 0; i < ns; ++i) names[i] = csv_field(st.names[i]);
    const orvadel_points p{ns, st.lat.data(), st.lon.data(), st.height.data()};
    for (std::size_t t0 = 0; t0 < count; t0 += instant_block) {
      const std::size_t nt = std::min(instant_block, count - t0);
      if (labels.empty()) instants.fill(t0, nt, mjd, seconds);
      const orvadel_instants t{nt, mjd.data(), seconds.data(), 0, 0.0, 0.0};
      values.resize(3 * ns * nt);
      engine.outer(
          p, t, values.data(), values.size(),
          [&](std::int64_t pair) {
            const std::size_t i = static_cast<std::size_t>(pair) / nt;
            const std::size_t j = static_cast<std::size_t>(pair) % nt;
            return station_name(i) + " at " + format_instant({mjd[j], seconds[j]});
          },
          &st.names);
      for (std::size_t i = 0; i < ns; ++i) {
        const std::string& name = names[i];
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
    }
    advance(bar);
  }
}

}  // namespace orvadel::cli
