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
  std::vector<double> a, b, c;  // latitude, longitude, height; or x, y, z
  std::vector<instant> times;   // one per station when the file has a time column
  bool has_time = false;
};

// The separators a header may use, in the order they are tried.
constexpr char separators[] = {',', ';', '\t'};

// Where CSV records end in text that arrives in pieces: at the first line break outside a
// quoted field, quoted as split_record reads them (a quote opens one where the field
// holds nothing yet), or at the end of a comment line (# first, after any blanks).  The
// state carries from one piece to the next, so that a record is scanned once however
// many reads it takes.  Until the separator is known (the header), any of the three
// begins a field.
class record_scanner {
 public:
  // file_start: the record is the file's first, which a byte order mark may lead.
  record_scanner(char separator, bool file_start)
      : separator_(separator), mark_(file_start ? 0 : 3) {}

  // The end of the record from `from` on in text, or npos when it does not end there.
  std::size_t find_end(const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
      const char c = text[i];
      if (comment_) {
        if (c == '\n') return ended(i);
        continue;
      }
      if (start_) {
        // Blanks, or the UTF-8 byte order mark that may begin the file, before anything.
        if (mark_ < 3 && c == "\xef\xbb\xbf"[mark_]) {
          ++mark_;
          continue;
        }
        mark_ = 3;
        if (c == ' ' || c == '\t') continue;
        start_ = false;
        if (c == '#') {
          comment_ = true;
          continue;
        }
      }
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
        return ended(i);
      } else if (separator_ ? c == separator_ : c == ',' || c == ';' || c == '\t') {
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
  std::size_t ended(std::size_t i) {
    *this = record_scanner(separator_, false);
    return i;
  }
  char separator_;
  int mark_;  // the bytes of the mark seen; 3 once past it
  bool start_ = true, comment_ = false;
  bool quoted_ = false, quote_seen_ = false, field_empty_ = true;
};

// The longest record read: a longer one is a quote left open, not a station.
constexpr std::size_t longest_record = std::size_t{1} << 20;

// Whether a line holds nothing but blanks, or is a comment: its first character other
// than a blank is '#'.
bool blank_or_comment(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == '#';
}

// The fields of one record: the separator separates, double quotes enclose a field that
// holds separators, quotes or line breaks (a quote doubled within, the opening quote first
// in its field); blanks around a field are not part of it.
std::vector<std::string> split_record(const std::string& line, char separator,
                                      const std::string& where) {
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
    } else if (c == separator) {
      fields.emplace_back();
    } else if (c == '"' && fields.back().empty()) {
      quoted = true;
    } else {
      fields.back() += c;
    }
  }
  if (quoted) throw input_error(where + ": a quoted field is not closed");
  for (std::string& f : fields) {
    const std::size_t b = f.find_first_not_of(" \t");
    const std::size_t e = f.find_last_not_of(" \t");
    f = b == std::string::npos ? std::string() : f.substr(b, e - b + 1);
  }
  return fields;
}

// The columns a header names, by their names in any case; other columns are the user's
// own.
struct columns {
  int name = -1, lat = -1, lon = -1, height = -1, x = -1, y = -1, z = -1, time = -1;
  std::string twice;  // a column named twice, as written

  bool geodetic() const { return lat >= 0 || lon >= 0 || height >= 0; }
  bool earth_fixed() const { return x >= 0 || y >= 0 || z >= 0; }
  bool complete() const {
    return name >= 0 && twice.empty() && (geodetic() != earth_fixed()) &&
           (geodetic() ? lat >= 0 && lon >= 0 : x >= 0 && y >= 0 && z >= 0);
  }
};

columns columns_of(const std::vector<std::string>& header) {
  columns c;
  for (std::size_t i = 0; i < header.size(); ++i) {
    std::string name = header[i];
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    int* col = name == "name"                           ? &c.name
               : name == "lat" || name == "latitude"    ? &c.lat
               : name == "lon" || name == "longitude"   ? &c.lon
               : name == "height" || name == "height_m" ? &c.height
               : name == "x" || name == "x_m"           ? &c.x
               : name == "y" || name == "y_m"           ? &c.y
               : name == "z" || name == "z_m"           ? &c.z
               : name == "time"                         ? &c.time
                                                        : nullptr;
    if (!col) continue;
    if (*col >= 0 && c.twice.empty()) c.twice = header[i];
    *col = static_cast<int>(i);
  }
  return c;
}

std::string separator_name(char separator) {
  return separator == '\t' ? "tabs" : std::string("'") + separator + "'";
}

// The stations' file read a block of stations at a time, so that the run's memory does
// not grow with the file's length.  Each block is checked as it is read: a bad line ends
// the run with its message, after the results of the stations before it.
class station_reader {
 public:
  // The times of a time column are on the scale of settings, or, when no --scale names
  // one, on the scale their forms name (scale_from_times), which the first sets.
  // separator: ',', ';' or '\t', or 0 to take the first of them that splits the header
  // into the columns needed.
  station_reader(const std::string& path, const tide_settings& settings, char separator)
      : path_(path),
        scale_(settings.scale),
        forms_(settings.scale, settings.scale_given),
        separator_(separator) {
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
    read_rows(0, first);  // the header, and any blank and comment lines before it
  }
  station_reader(const station_reader&) = delete;
  station_reader& operator=(const station_reader&) = delete;
  ~station_reader() {
    if (fd_ != STDIN_FILENO) close(fd_);
  }

  bool has_time() const { return col_.time >= 0; }
  // The stations' coordinates: latitude, longitude and height, or Earth-fixed x, y, z.
  orvadel_point_kind point_kind() const {
    return col_.earth_fixed() ? ORVADEL_POINTS_XYZ : ORVADEL_POINTS_GEODETIC;
  }
  // The scale of the time column, once a station is read.
  orvadel_scale scale() const { return scale_; }
  // The bytes of a regular file (0 for a pipe), and those of the lines read so far.
  std::size_t size() const { return size_; }
  std::size_t consumed() const { return consumed_ - (buffer_.size() - pos_); }

  // The next stations, at most `most` of them, into s; false when none is left.
  bool next(std::size_t most, station_file& s) {
    s.names.clear();
    s.a.clear();
    s.b.clear();
    s.c.clear();
    s.times.clear();
    read_rows(most, s);
    seen_ += s.names.size();
    if (s.names.empty()) check_stations();
    s.has_time = has_time();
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
    record_scanner scanner(separator_, line_no_ == 0);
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

  // The header's columns, and its separator when none was given.
  void read_header(const std::string& line, const std::string& where) {
    std::string twice;
    for (const char s : separators) {
      if (separator_ != 0 && s != separator_) continue;
      const std::vector<std::string> f = split_record(line, s, where);
      const columns c = columns_of(f);
      if (c.complete()) {
        separator_ = s;
        col_ = c;
        columns_ = f.size();
        return;
      }
      if (c.geodetic() && c.earth_fixed()) {
        throw input_error(where +
                          ": the header names lat, lon or height and x, y or z: give "
                          "one set (a column of another name is ignored); got " +
                          quote(line));
      }
      if (twice.empty() && !c.twice.empty()) twice = c.twice;
    }
    if (!twice.empty()) throw input_error(where + ": the column " + quote(twice) + " comes twice");
    throw input_error(where +
                      ": the first line must name the columns, with at least name and lat and lon "
                      "(and optionally height) or x, y and z (Earth-fixed, metres), and optionally "
                      "time, separated by " +
                      (separator_ ? separator_name(separator_) : std::string("',', ';' or tabs")) +
                      "; got " + quote(line));
  }

  // A number of a station's field; a decimal comma is named as the likely fault.
  double number(const std::string& text, const std::string& what,
                double (*parse)(std::string_view, std::string_view)) const {
    try {
      return parse(text, what);
    } catch (const input_error& e) {
      if (separator_ != ',' && text.find(',') != std::string::npos) {
        throw input_error(std::string(e.what()) + " (numbers take a decimal point)");
      }
      throw;
    }
  }

  static double coordinate(std::string_view text, std::string_view what) {
    return parse_number(text, what);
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
      if (blank_or_comment(line)) continue;
      const std::string where = quote(path_) + " line " + std::to_string(first_line);
      if (header_) {
        header_ = false;
        read_header(line, where);
        if (most == 0) return;
        continue;
      }
      const std::vector<std::string> f = split_record(line, separator_, where);
      if (f.size() != columns_) {
        throw input_error(
            where + ": " + std::to_string(f.size()) + " fields where the header has " +
            std::to_string(columns_) +
            (columns_ > 1 ? "" : " (is " + separator_name(separator_) + " its separator?)"));
      }
      const auto field = [&f](int col) -> const std::string& {
        return f[static_cast<std::size_t>(col)];
      };
      s.names.push_back(field(col_.name));
      if (col_.earth_fixed()) {
        const double x = number(field(col_.x), where + ": x", coordinate);
        const double y = number(field(col_.y), where + ": y", coordinate);
        const double z = number(field(col_.z), where + ": z", coordinate);
        orvadel_options o;
        orvadel_options_init(&o);
        o.points = ORVADEL_POINTS_XYZ;
        orvadel_report report{};
        if (orvadel_check_point(&o, x, y, z, &report) != ORVADEL_OK) {
          throw input_error(where + ": " + report.message);
        }
        s.a.push_back(x);
        s.b.push_back(y);
        s.c.push_back(z);
      } else {
        s.a.push_back(number(field(col_.lat), where + ": latitude", parse_latitude));
        s.b.push_back(number(field(col_.lon), where + ": longitude", parse_longitude));
        s.c.push_back(col_.height < 0 || field(col_.height).empty()
                          ? 0.0
                          : number(field(col_.height), where + ": height", parse_height));
      }
      if (has_time()) {
        const std::string& text = field(col_.time);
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
  char separator_;
  int fd_ = -1;
  std::string buffer_;  // read ahead of pos_
  std::size_t pos_ = 0, line_no_ = 0, columns_ = 0, seen_ = 0, size_ = 0, consumed_ = 0;
  bool end_of_file_ = false, header_ = true;
  columns col_;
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
    out << "# " << components_title(run_components(settings)) << " at "
        << describe_station(lat, lon_given) << ", height " << shortest(height) << " m, " << when
        << ' ' << scale_name(settings.scale) << " time"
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

namespace {

// A station's name for a table: as it is, but for control bytes, escaped (\x0a).
std::string printable(const std::string& name) {
  std::string s;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(u));
      s += buf;
    } else {
      s += c;
    }
  }
  return s;
}

char* append(char* p, std::string_view s) {
  s.copy(p, s.size());
  return p + s.size();
}

// The rows of points as they are written, one station and instant each: CSV (name, time
// and the components in metres), a JSON object of the run's settings with its samples,
// or a table in millimetres.  Written as they come, so that any number of stations
// streams.
class station_rows {
 public:
  station_rows(output_format format, output& out, const tide_settings& s)
      : format_(format), out_(out), frame_(s.frame) {
    const char* const* names = component_names();
    if (format_ == output_format::csv) {
      out_ << "name,time," << component_columns(frame_) << '\n';
    } else if (format_ == output_format::json) {
      out_ << "{\n  \"coordinates\": \"" << (s.points == ORVADEL_POINTS_XYZ ? "xyz" : "geodetic")
           << "\",\n  \"time_scale\": \"" << scale_name(s.scale) << "\",\n  \"frame\": \""
           << (frame_ == ORVADEL_FRAME_XYZ ? "xyz" : "neu") << '"' << model_json(s)
           << ",\n  \"samples\": [";
    } else {
      out_ << "# " << components_title(run_components(s)) << " at each station"
           << (s.points == ORVADEL_POINTS_XYZ ? " (given by Earth-fixed x, y, z)" : "")
           << "\n# time in " << scale_name(s.scale) << " time; displacement in millimetres (mm)"
           << (frame_ == ORVADEL_FRAME_XYZ ? ", Earth-fixed" : "")
           << (s.system == ORVADEL_MEAN_TIDE ? "; mean-tide system" : "") << "\n";
      char buf[128];
      std::snprintf(buf, sizeof buf, "%-*s %-19s%13s%13s%13s\n", name_width, "name", "time",
                    (std::string(names[0]) + "_mm").c_str(),
                    (std::string(names[1]) + "_mm").c_str(),
                    (std::string(names[2]) + "_mm").c_str());
      out_ << buf;
    }
  }

  // A station's name as the rows write it (formed once a station).
  std::string name_field(const std::string& name) const {
    switch (format_) {
      case output_format::json:
        return json_string(name);
      case output_format::table: {
        std::string n = printable(name);
        if (n.size() < name_width) n.resize(name_width, ' ');
        return n;
      }
      case output_format::csv:
        break;
    }
    return csv_field(name);
  }

  // A row: a name of name_field, the time's label and the three components.
  void row(const std::string& name, std::string_view label, const double* v) {
    if (format_ == output_format::csv) {
      out_ << name << ',';
      out_.commit(append_components(append(out_.reserve(160), label), v));
      return;
    }
    if (format_ == output_format::json) {
      out_ << (first_ ? "\n    {\"name\": " : ",\n    {\"name\": ") << name;
      first_ = false;
      char* p = append(append(append(out_.reserve(256), ", \"time\": \""), label), "\"");
      const char* const* names = component_names();
      for (int k = 0; k < 3; ++k) {
        p = shortest(append(append(append(p, ", \""), names[k]), "_m\": "), v[k]);
      }
      out_.commit(append(p, "}"));
      return;
    }
    out_ << name << ' ';
    char* p = append(out_.reserve(160), label);
    for (std::size_t k = label.size(); k < 19; ++k) *p++ = ' ';
    for (int k = 0; k < 3; ++k) p += std::snprintf(p, 32, "%13.3f", v[k] * 1000.0);
    *p++ = '\n';
    out_.commit(p);
  }

  void finish() {
    if (format_ == output_format::json) out_ << (first_ ? "]\n}\n" : "\n  ]\n}\n");
  }

 private:
  static constexpr int name_width = 12;
  const char* const* component_names() const {
    static const char* const neu[3] = {"north", "east", "up"};
    static const char* const xyz[3] = {"x", "y", "z"};
    return frame_ == ORVADEL_FRAME_XYZ ? xyz : neu;
  }
  output_format format_;
  output& out_;
  orvadel_frame frame_;
  bool first_ = true;
};

}  // namespace

void run_points(const points_options& o, output& out) {
  tide_settings settings = o.settings;
  station_reader reader(o.file, settings, o.delimiter);
  settings.points = reader.point_kind();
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
  station_rows rows(o.format, out, settings);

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
  char label[48];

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
      const orvadel_points p{n, st.a.data(), st.b.data(), st.c.data()};
      const orvadel_instants t{n, mjd.data(), seconds.data(), 0, 0.0, 0.0};
      values.resize(3 * n);
      engine.pairwise(
          p, t, values.data(), values.size(),
          [&](std::int64_t i) { return station_name(static_cast<std::size_t>(i)); }, &st.names);
      for (std::size_t i = 0; i < n; ++i) {
        const char* end = format_instant(label, {mjd[i], seconds[i]});
        rows.row(rows.name_field(st.names[i]),
                 std::string_view(label, static_cast<std::size_t>(end - label)), &values[3 * i]);
      }
      advance(bar);
    }
    rows.finish();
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
    for (std::size_t i = 0; i < ns; ++i) names[i] = rows.name_field(st.names[i]);
    const orvadel_points p{ns, st.a.data(), st.b.data(), st.c.data()};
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
        for (std::size_t j = 0; j < nt; ++j) {
          std::string_view l;
          if (labels.empty()) {
            l = std::string_view(label, static_cast<std::size_t>(
                                            format_instant(label, {mjd[j], seconds[j]}) - label));
          } else {
            l = labels[j];
          }
          rows.row(names[i], l, &values[3 * (i * nt + j)]);
        }
      }
    }
    advance(bar);
  }
  rows.finish();
}

}  // namespace orvadel::cli
