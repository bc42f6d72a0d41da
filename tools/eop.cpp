// orvadel eop: the Earth orientation an IERS file gives at instants, as the pole tide and
// the precise ephemeris take it from the engine.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "errors.hpp"
#include "text.hpp"
#include "tide.hpp"

namespace orvadel::cli {

namespace {

// Turns a list of instants into rows of pole coordinates and UT1 differences, as CSV, JSON or an
// aligned table. run_eop describes the engine's table once, tries the instants against its span,
// then takes them block by block and passes each one to the writer of the chosen format. A writer
// prints its heading as it is constructed, one record per row call and any closing text in finish.
// So it may be constructed only after the span is tried, and finish must precede the file's
// commit.
const char* format_name(int format) noexcept {
  switch (format) {
    case ORVADEL_EOP_C04_14:
      return "EOP 14 C04";
    case ORVADEL_EOP_C04_20:
      return "EOP 20 C04";
    default:
      return "finals2000A";
  }
}

// What the file holds, for the headings.
struct eop_file_info {
  std::string source;  // the path as the engine names it
  const char* format;
  std::int32_t first_mjd, last_mjd, first_predicted_mjd;
  // A first predicted day past the last day stands for none: with last_mjd 60000, 60001 gives
  // false and 60000 gives true.
  bool any_predicted() const { return first_predicted_mjd <= last_mjd; }
};

eop_file_info info_of(const orvadel_eop_table* table) {
  eop_file_info i{};
  int format = 0;
  const char* source = "";
  orvadel_eop_table_info(table, &i.first_mjd, &i.last_mjd, &i.first_predicted_mjd, &format,
                         &source);
  // The string copies the text, so the info does not depend on the table's own storage afterwards.
  i.source = source;
  i.format = format_name(format);
  return i;
}

std::string day_text(std::int32_t mjd) { return format_date(date_of_mjd(mjd)); }

// One row: the instant and its values.
struct eop_row {
  // run_eop fills this struct by position, so moving or adding a field means changing the braces
  // there.
  instant t;
  double x_p, y_p;          // arcsec
  double ut1_utc, ut1_tai;  // s
  bool predicted;
};

class eop_writer {
 public:
  virtual ~eop_writer() = default;
  virtual void row(const eop_row& r) = 0;
  // Empty by default, for formats whose last row already completes the output.
  virtual void finish() {}
};

class csv_writer final : public eop_writer {
 public:
  explicit csv_writer(output& out) : out_(out) {
    out_ << "time,x_p_arcsec,y_p_arcsec,ut1_utc_s,ut1_tai_s,predicted\n";
  }
  void row(const eop_row& r) override {
    // The row is written straight through p, and commit(p) tells the output where it ends. Nothing
    // here checks the bound, so an added column must still fit in the 256 bytes.
    char* p = format_instant(out_.reserve(256), r.t);
    for (double v : {r.x_p, r.y_p, r.ut1_utc, r.ut1_tai}) {
      *p++ = ',';
      p = shortest(p, v);
    }
    *p++ = ',';
    *p++ = r.predicted ? '1' : '0';
    *p++ = '\n';
    out_.commit(p);
  }

 private:
  output& out_;
};

class json_writer final : public eop_writer {
 public:
  json_writer(output& out, const eop_file_info& i, orvadel_scale scale) : out_(out) {
    // Leaves the samples array open for finish to close. The predicted day brings its own quotes,
    // since its alternative is a bare null.
    out_ << "{\n  \"eop_file\": " << json_string(i.source) << ",\n  \"eop_format\": \"" << i.format
         << "\",\n  \"first_day\": \"" << day_text(i.first_mjd) << "\",\n  \"last_day\": \""
         << day_text(i.last_mjd) << "\",\n  \"first_predicted_day\": "
         << (i.any_predicted() ? "\"" + day_text(i.first_predicted_mjd) + "\"" : "null")
         << ",\n  \"time_scale\": \"" << scale_name(scale) << "\",\n  \"samples\": [";
  }
  void row(const eop_row& r) override {
    char* p = out_.reserve(320);
    // The comma goes before every record but the first, so none trails the last one.
    p = append(p, first_ ? "\n    {\"time\": \"" : ",\n    {\"time\": \"");
    first_ = false;
    p = append(format_instant(p, r.t), "\"");
    // Names and values pair up by index, so both arrays must keep the same order.
    const char* const names[4] = {"x_p_arcsec", "y_p_arcsec", "ut1_utc_s", "ut1_tai_s"};
    const double values[4] = {r.x_p, r.y_p, r.ut1_utc, r.ut1_tai};
    for (int k = 0; k < 4; ++k)
      p = shortest(append(append(append(p, ", \""), names[k]), "\": "), values[k]);
    p = append(p, r.predicted ? ", \"predicted\": true}" : ", \"predicted\": false}");
    out_.commit(p);
  }
  void finish() override { out_ << "\n  ]\n}\n"; }

 private:
  static char* append(char* p, std::string_view s) {
    // Writes no terminating null; the caller must have reserved enough room.
    s.copy(p, s.size());
    return p + s.size();
  }
  output& out_;
  bool first_ = true;
};

class table_writer final : public eop_writer {
 public:
  table_writer(output& out, const eop_file_info& i, orvadel_scale scale) : out_(out) {
    out_ << "# Earth orientation from " << escape(i.source) << " (" << i.format << "), "
         << day_text(i.first_mjd) << " through " << day_text(i.last_mjd) << " at 0h UTC"
         << (i.any_predicted() ? "; predicted from " + day_text(i.first_predicted_mjd) : "")
         << "\n# time in " << scale_name(scale)
         << " time; x_p, y_p in milliarcseconds (mas); UT1 - UTC, UT1 - TAI in milliseconds "
            "(ms); P: interpolated from predicted days\n";
    char head[128];
    // The widths 21, 11, 11, 14 and 14 must match those that row uses, or the headings drift off
    // their columns.
    std::snprintf(head, sizeof head, "%-21s%11s%11s%14s%14s\n", "time", "x_p_mas", "y_p_mas",
                  "ut1_utc_ms", "ut1_tai_ms");
    out_ << head;
  }
  void row(const eop_row& r) override {
    char* start = out_.reserve(256);
    char* p = format_instant(start, r.t);
    while (p - start < 21) *p++ = ' ';
    // Arcseconds and seconds become thousandths: an x_p of 0.123456 prints as 123.456. The four
    // columns take 50 characters unless a value outgrows its width, within the limit of 80, so the
    // returned length is what was written and the newline replaces the terminating null.
    p += std::snprintf(p, 80, "%11.3f%11.3f%14.4f%14.4f", r.x_p * 1e3, r.y_p * 1e3, r.ut1_utc * 1e3,
                       r.ut1_tai * 1e3);
    if (r.predicted) p = std::copy_n("  P", 3, p);
    *p++ = '\n';
    out_.commit(p);
  }

 private:
  output& out_;
};

std::unique_ptr<eop_writer> make_writer(output_format f, output& out, const eop_file_info& i,
                                        orvadel_scale scale) {
  switch (f) {
    case output_format::json:
      return std::make_unique<json_writer>(out, i, scale);
    case output_format::table:
      return std::make_unique<table_writer>(out, i, scale);
    case output_format::csv:
      break;
  }
  // CSV needs neither the file's description nor the scale, as its heading is column names alone.
  return std::make_unique<csv_writer>(out);
}

}  // namespace

void run_eop(const eop_options& o, output& out) {
  // Comes first, so that an unusable target is reported before the engine is set up.
  if (!o.output.empty()) check_output_target(o.output, "-o");
  // The default step is one day of 86400 s.
  const instant_list instants = instants_from(o.instants, 86400.0);
  tide_engine engine(o.settings, "");
  const eop_file_info info = info_of(engine.eop_table());
  const orvadel_scale scale = o.settings.scale;

  // Every instant must lie within the file's span: the ends of a range (its instants go
  // forward), or each instant given, are tried before anything is written.
  {
    std::vector<std::int32_t> mjd;
    std::vector<double> seconds;
    std::vector<bool> predicted;
    if (o.instants.at.empty()) {
      // Needs a list of at least one instant, as size() - 1 would wrap around at zero. With a
      // single instant both indices are 0 and it is simply tried twice.
      for (std::size_t k : {std::size_t{0}, instants.size() - 1}) {
        mjd.push_back(instants[k].mjd);
        seconds.push_back(instants[k].seconds);
      }
    } else {
      instants.fill(0, instants.size(), mjd, seconds);
    }
    const orvadel_instants ends{mjd.size(), mjd.data(), seconds.data(), 0, 0.0, 0.0};
    // The value arrays are null because only the engine's acceptance of the instants matters here.
    engine.eop_values(ends, nullptr, nullptr, nullptr, predicted);
  }

  // Declared before the writer, which keeps a reference to this file's stream, so it is destroyed
  // after it. It stays null when the rows go to out.
  std::unique_ptr<atomic_file> file;
  if (!o.output.empty()) file = std::make_unique<atomic_file>(o.output, "-o");
  output& sink = file ? file->stream() : out;
  const auto writer = make_writer(o.format, sink, info, scale);
  // With the usual 65536, a run of 150000 instants goes in blocks of 65536, 65536 and 18928.
  const std::size_t block = block_elements(std::size_t{1} << 16);
  std::vector<std::int32_t> mjd;
  std::vector<double> seconds, x_p, y_p, ut1_utc, gps_utc;
  std::vector<bool> predicted;
  for (std::size_t first = 0; first < instants.size(); first += block) {
    const std::size_t n = std::min(block, instants.size() - first);
    instants.fill(first, n, mjd, seconds);
    // Built anew for each block, because fill may move the storage of the vectors it points into.
    const orvadel_instants times{n, mjd.data(), seconds.data(), 0, 0.0, 0.0};
    x_p.resize(n);
    y_p.resize(n);
    ut1_utc.resize(n);
    gps_utc.resize(n);
    // The flags go as the vector itself, since a vector of bool has no plain array to point to.
    engine.eop_values(times, x_p.data(), y_p.data(), ut1_utc.data(), predicted);
    engine.gps_minus_utc(times, gps_utc.data());
    for (std::size_t i = 0; i < n; ++i) {
      // UT1 - TAI: UT1 - UTC less TAI - UTC, a whole number of seconds.
      const double tai_utc = gps_utc[i] + tai_minus_gps_s;
      // With GPS - UTC at 18 s, TAI - UTC is 37 s, and a UT1 - UTC of 0.1 s gives a UT1 - TAI of
      // -36.9 s.
      writer->row(
          {{mjd[i], seconds[i]}, x_p[i], y_p[i], ut1_utc[i], ut1_utc[i] - tai_utc, predicted[i]});
    }
  }
  writer->finish();
  // Reached only when every row and the closing text went through; an exception on the way skips
  // it.
  if (file) file->commit();
}

}  // namespace orvadel::cli
