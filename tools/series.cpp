// orvadel series: the tide at one station over a day or a span of time.
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "commands.hpp"
#include "common.hpp"
#include "errors.hpp"
#include "plot.hpp"
#include "progress.hpp"
#include "text.hpp"

namespace orvadel::cli {

namespace {

// Millimetres with three decimals (micrometres), right-aligned in width.
char* millimetres(char* p, double metres, int width) {
  // Width 13 turns 0.1234567 m into six spaces and "123.457". The returned pointer stands on
  // snprintf's closing NUL, which the next text overwrites.
  return p + std::snprintf(p, 32, "%*.3f", width, metres * 1000.0);
}

// What a writer prints besides the samples. run_series must fill it completely before make_writer,
// because the writers print their headers in their constructors and keep a copy of it.
struct series_layout {
  bool seconds_column;  // one day at the default step: seconds since 0h, as calctide_
  orvadel_frame frame;
  orvadel_scale scale;
  double lat, lon, height;  // as given (the longitude before its reduction)
  std::string dates;        // "2009-04-13" or "2009-04-13T00:00:00 to 2009-04-20T00:00:00"
  double step_seconds;
  std::string first, last;         // the first and the last instant
  // Goes out straight after the "frame" value, with no separator of the writer's, so text that is
  // not empty has to bring its own leading comma.
  std::string model_members = {};  // the JSON members of model_json
  orvadel_tide_system system = ORVADEL_TIDE_FREE;
  std::string title = "solid Earth tide";  // the components summed (components_title)
};

// Also the stems of the output's keys and headings: JSON adds "_m" to them, the table "_mm".
const char* const neu_names[3] = {"north", "east", "up"};
const char* const xyz_names[3] = {"x", "y", "z"};

// Any frame other than XYZ gets the north, east, up names; the order matches the three values of a
// row.
const char* const* component_names(orvadel_frame f) {
  return f == ORVADEL_FRAME_XYZ ? xyz_names : neu_names;
}

// The constructor prints the header, row() is called once per instant in time order, and finish()
// closes the document. The destructor does not call finish(), so a run that throws leaves its JSON
// visibly incomplete.
class series_writer {
 public:
  virtual ~series_writer() = default;
  // Row k at instant t; seconds_of_day is the time column of the seconds layout.
  virtual void row(const instant& t, double seconds_of_day, const double* v) = 0;
  virtual void finish() = 0;
};

class csv_writer final : public series_writer {
 public:
  csv_writer(output& out, const series_layout& l) : out_(out), l_(l) {
    out_ << (l_.seconds_column ? "seconds," : "time,") << component_columns(l_.frame) << '\n';
  }
  void row(const instant& t, double seconds_of_day, const double* v) override {
    // The pointer leads straight into the output's buffer: the whole row must fit in the reserved
    // characters, and nothing else may go to out_ before the commit.
    char* p = out_.reserve(160);
    p = l_.seconds_column ? shortest(p, seconds_of_day) : format_instant(p, t);
    out_.commit(append_components(p, v));
  }
  void finish() override {}

 private:
  output& out_;
  series_layout l_;
};

class json_writer final : public series_writer {
 public:
  json_writer(output& out, const series_layout& l) : out_(out), l_(l) {
    // Prints everything up to the opened "samples" array, which row() fills and finish() closes.
    // The longitude is the one the user gave, not the reduced one used in the computation.
    out_ << "{\n  \"lat_deg\": " << shortest(l_.lat) << ",\n  \"lon_deg\": " << shortest(l_.lon)
         << ",\n  \"height_m\": " << shortest(l_.height) << ",\n  \"time_scale\": \""
         << scale_name(l_.scale) << "\",\n  \"frame\": \""
         << (l_.frame == ORVADEL_FRAME_XYZ ? "xyz" : "neu") << '"' << l_.model_members
         << ",\n  \"step_seconds\": " << shortest(l_.step_seconds) << ",\n";
    // The same flag picks the key in each row: "date" goes with "seconds", "from" and "to" go with
    // "time".
    if (l_.seconds_column) {
      out_ << "  \"date\": " << json_string(l_.dates) << ",\n";
    } else {
      out_ << "  \"from\": " << json_string(l_.first) << ",\n  \"to\": " << json_string(l_.last)
           << ",\n";
    }
    out_ << "  \"samples\": [";
  }
  void row(const instant& t, double seconds_of_day, const double* v) override {
    const char* const* names = component_names(l_.frame);
    // Enough for the seconds layout: 7 characters of opening, 11 + 32 for the time, 45 + 44 + 42
    // for north, east and up at 32 characters a number, and the brace make 182.
    char* p = out_.reserve(256);
    // The comma is written before an object, not after it, so no row has to know whether it is the
    // last.
    p = append(p, first_ ? "\n    {" : ",\n    {");
    first_ = false;
    if (l_.seconds_column) {
      p = shortest(append(p, "\"seconds\": "), seconds_of_day);
    } else {
      p = append(format_instant(append(p, "\"time\": \""), t), "\"");
    }
    for (int k = 0; k < 3; ++k) {
      p = append(append(append(p, ", \""), names[k]), "_m\": ");
      p = shortest(p, v[k]);
    }
    out_.commit(append(p, "}"));
  }
  void finish() override { out_ << "\n  ]\n}\n"; }

 private:
  // Copies without a closing NUL and returns the new end, so that calls nest from the inside out.
  // The caller has to have reserved the room.
  static char* append(char* p, std::string_view s) {
    s.copy(p, s.size());
    return p + s.size();
  }
  output& out_;
  series_layout l_;
  bool first_ = true;
};

class table_writer final : public series_writer {
 public:
  table_writer(output& out, const series_layout& l) : out_(out), l_(l) {
    out_ << "# " << l_.title << " at " << describe_station(l_.lat, l_.lon);
    // A height of zero is left out of the heading.
    if (l_.height != 0.0) out_ << ", height " << shortest(l_.height) << " m";
    out_ << ", " << l_.dates << "\n# " << (l_.seconds_column ? "time of day" : "time") << " in "
         << scale_name(l_.scale) << " time; displacement in millimetres (mm)"
         << (l_.frame == ORVADEL_FRAME_XYZ ? ", Earth-fixed" : "")
         << (l_.system == ORVADEL_MEAN_TIDE ? "; mean-tide system" : "") << '\n';
    // As wide as the times below it: HH:MM, or YYYY-MM-DDTHH:MM:SS.
    out_ << (l_.seconds_column ? " time" : "time               ");
    const char* const* names = component_names(l_.frame);
    for (int k = 0; k < 3; ++k) {
      char buf[32];
      // Padded to the 13 characters that row() gives each value, so headings and numbers end in
      // the same column: "north_mm" gets five spaces before it.
      std::snprintf(buf, sizeof buf, "%13s", (std::string(names[k]) + "_mm").c_str());
      out_ << buf;
    }
    out_ << '\n';
  }
  void row(const instant& t, double seconds_of_day, const double* v) override {
    char* p = out_.reserve(160);
    if (l_.seconds_column) {
      // 49500 s gives 13:45. The hours are not taken modulo 24, so the closing instant of the day,
      // 86400 s, prints as 24:00.
      const long s = std::lround(seconds_of_day);
      p += std::snprintf(p, 16, "%02ld:%02ld", s / 3600, (s / 60) % 60);
    } else {
      p = format_instant(p, t);
    }
    for (int k = 0; k < 3; ++k) p = millimetres(p, v[k], 13);
    *p++ = '\n';
    out_.commit(p);
  }
  void finish() override {}

 private:
  output& out_;
  series_layout l_;
};

// CSV leaves the switch for the last return, so every path yields a writer. Making one already
// prints its header to out.
std::unique_ptr<series_writer> make_writer(output_format f, output& out, const series_layout& l) {
  switch (f) {
    case output_format::json:
      return std::make_unique<json_writer>(out, l);
    case output_format::table:
      return std::make_unique<table_writer>(out, l);
    case output_format::csv:
      break;
  }
  return std::make_unique<csv_writer>(out, l);
}

}  // namespace

// Computes the instants chunk by chunk and passes each result to the writer and, with --plot, to
// the curves. The plot file is written last. Without a plot nothing here flushes out, so that is
// left to the caller.
void run_series(const series_options& o, output& out) {
  const tide_settings& settings = o.settings;
  const bool span = o.span;
  const double lat_given = o.lat;
  const double lon_given = o.lon;
  // The engine gets the reduced longitude, the headings the given one: 365 is computed at 5, while
  // -190 stays as it is, since fmod keeps the sign.
  const double lon = reduce_longitude(lon_given);
  const double height = o.height;
  const double step = o.step;
  const std::string& plot_path = o.plot;
  const bool plotting = !plot_path.empty();
  // Checked before the engine starts and before any header is printed, so an unusable plot path
  // costs no computation and leaves no partial results.
  if (plotting) check_output_target(plot_path, "--plot");
  const instant from = o.from, to = o.to;
  // The step has to be exactly 60 s, because the time column of this layout is computed as 60 k
  // for row k.
  const bool seconds_column = !span && step == 60.0;
  // Has to hold at least one instant: the last one is looked up at size() - 1 below.
  const instant_list instants = instant_list::range(from, to, step);

  tide_engine engine(settings);

  // Filled by position, so the order must follow the struct's fields. The three empty strings are
  // dates, first and last, set below.
  series_layout layout{seconds_column,
                       settings.frame,
                       settings.scale,
                       lat_given,
                       lon_given,
                       height,
                       "",
                       step,
                       "",
                       ""};
  layout.model_members = model_json(settings);
  layout.system = settings.system;
  layout.title = components_title(run_components(settings));
  layout.first = format_instant(from);
  // Taken from the list rather than from `to`, so that the heading names the instant of the last
  // row.
  layout.last = format_instant(instants[instants.size() - 1]);
  layout.dates = span ? layout.first + " to " + layout.last : format_date(date_of_mjd(from.mjd));

  // The plot keeps about 10000 points a curve: the extremes of buckets of samples.
  const double hours_total = seconds_between(from, instants[instants.size() - 1]) / 3600.0;
  // A week at 1 s has 604801 instants, so 120 to a bucket and about 5040 buckets with two extremes
  // each. Below 5000 instants the division gives 0.
  const std::size_t bucket = instants.size() / 5000;
  // Past 72 hours the unit is 24, in step with the "days" label below; the curves' x values stay
  // in hours. A single instant spans 0 hours, and 1 is passed in its place.
  plot_data plot{"",
                 "",
                 hours_total > 72 ? 24.0 : 1.0,
                 hours_total > 0 ? hours_total : 1.0,
                 plot_curve(bucket),
                 plot_curve(bucket),
                 plot_curve(bucket)};
  if (plotting) {
    for (int k = 0; k < 3; ++k) plot.names[k] = component_names(settings.frame)[k];
    plot.title =
        "Solid Earth tide at " + describe_station(lat_given, lon_given) + ", " + layout.dates;
    const std::string scale = scale_name(settings.scale);
    plot.x_label = seconds_column ? "time of day (h, " + scale + ")"
                                  : std::string(hours_total > 72 ? "days" : "hours") + " since " +
                                        format_instant(from) + " " + scale;
  }

  // Made once the layout is complete and the engine is built, so an error in either comes before
  // the header.
  const auto writer = make_writer(o.format, out, layout);
  // Arrays of one element, because the point holds pointers to its coordinates; they must outlive
  // the loop.
  const double lat_in[1] = {lat_given}, lon_in[1] = {lon}, height_in[1] = {height};
  const orvadel_points point{1, lat_in, lon_in, height_in};
  // Bounds the memory whatever the span: at most 65536 instants and 196608 values are held at a
  // time. 100000 instants go as 65536 and then 34464.
  constexpr std::size_t chunk = 1 << 16;
  std::vector<std::int32_t> mjd;
  std::vector<double> seconds, values;
  progress bar(static_cast<double>(instants.size()), "instants", 1.0);
  for (std::size_t first = 0; first < instants.size(); first += chunk) {
    const std::size_t n = std::min(chunk, instants.size() - first);
    instants.fill(first, n, mjd, seconds);
    if (seconds_column) {
      // The day's own 24:00, as calctide_ takes it (the same day at 86400 s); on the UTC
      // scale the next day's 0h, so that a leap second at the day's end is not taken
      // for 24:00.
      for (std::size_t i = 0; i < n; ++i) {
        if (mjd[i] != from.mjd && settings.scale != ORVADEL_SCALE_UTC) {
          mjd[i] = from.mjd;
          seconds[i] = 86400.0;
        }
      }
    }
    // Points into the two vectors, so it is built anew for each chunk, after fill() and the 24:00
    // adjustment.
    const orvadel_instants times{n, mjd.data(), seconds.data(), 0, 0.0, 0.0};
    values.resize(3 * n);
    // Names an instant for a message. The index counts within this chunk, as mjd and seconds do,
    // not from the start of the run.
    engine.outer(point, times, values.data(), values.size(), [&](std::int64_t i) {
      return "the station at " + format_instant({mjd[static_cast<std::size_t>(i)],
                                                 seconds[static_cast<std::size_t>(i)]});
    });
    for (std::size_t i = 0; i < n; ++i) {
      const instant t{mjd[i], seconds[i]};
      // The index over the whole run. Times are multiplied out from it rather than summed, so
      // rounding does not build up; k = 1440 gives 86400 s whatever the scale. The layout with
      // full instants ignores this value.
      const double k = static_cast<double>(first + i);
      writer->row(t, 60.0 * k, &values[3 * i]);
      if (plotting) {
        const double hours = k * step / 3600.0;
        plot.north.add(hours, values[3 * i]);
        plot.east.add(hours, values[3 * i + 1]);
        plot.up.add(hours, values[3 * i + 2]);
      }
    }
    bar.advance(static_cast<double>(n));
  }
  writer->finish();
  if (plotting) {
    for (plot_curve* c : {&plot.north, &plot.east, &plot.up}) c->finish();
    // The drawing is completed in memory first, so an error while making it comes before the
    // plot's temporary file exists.
    std::ostringstream svg;
    write_svg_plot(svg, plot);
    // The results go out first: a closed pipe or a full disk there leaves any earlier
    // plot as it was.
    out.flush();
    atomic_file file(plot_path, "--plot");
    file.stream() << svg.str();
    file.commit();
  }
}

}  // namespace orvadel::cli
