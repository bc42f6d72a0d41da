/*
 * Computes the solid Earth tide of one station, either for each day of a span of dates or at a
 * single instant, and writes it in the chosen format. Both entry points go the same way: parse the
 * text arguments, check that leap_data covers the days concerned, warn when they pass the expiry
 * of a list read from a file, then compute and write. The leap_data object has to outlive the
 * computation, since the table it hands to the library may point into the list it holds.
 */
#include "commands.hpp"

#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>

#include "constants.hpp"
#include "dates.hpp"
#include "errors.hpp"
#include "leap_second_list.hpp"
#include "numbers.hpp"
#include "output.hpp"
#include "plot.hpp"
#include "series/daily_series.hpp"
#include "series/station_tide.hpp"
#include "time/calendar.hpp"
#include "time/leap_second_table.hpp"

namespace orvadel::cli {

namespace {

// The leap seconds in use: the library's table, or a list read from a file.
class leap_data {
 public:
  // An empty path leaves list_ empty, which is how refuse() and expiry_ntp() later tell the
  // built-in table from a file.
  explicit leap_data(const std::string& path) {
    if (path.empty()) {
      table_ = time::builtin_leap_seconds;
    } else {
      list_ = read_leap_second_list(path);
      table_ = list_->table();  // points into *list_, which stays put
    }
  }
  // A copy's table_ would still point into the list of the object it came from, and would dangle
  // once that object is gone.
  leap_data(const leap_data&) = delete;
  leap_data& operator=(const leap_data&) = delete;

  const time::leap_second_table& table() const { return table_; }

  // A NaN offset is the mark of a day without leap-second data.
  bool covers(std::int32_t mjd) const {
    return !std::isnan(time::gps_minus_utc_on_day_s(table_, mjd));
  }

  // "no leap-second data for DAY[ (needed for ...)]: ..."
  [[noreturn]] void refuse(std::int32_t mjd, const std::string& needed_for) const {
    std::string m = "no leap-second data for " + format_date(date_of_mjd(mjd)) + needed_for;
    if (list_) {
      m += " in " + list_->name + ", which begins with " +
           format_date(date_of_mjd(list_->first_day));
    } else {
      m += ": pass --leap-seconds FILE (the built-in table ends with " +
           format_date(date_of_mjd(table_.last_day)) + ")";
    }
    throw input_error(m);
  }

  // Seconds since 1900-01-01 0h of the list's expiry, when it has one.
  std::optional<double> expiry_ntp() const {
    // The built-in table gives no expiry here, so the callers skip their warning for it.
    if (!list_ || !list_->expiry_ntp) return std::nullopt;
    return static_cast<double>(*list_->expiry_ntp);
  }

  // Call only after expiry_ntp() has returned a value: list_ and its expiry are dereferenced
  // without a check. The integer division by 86400 drops the time of day and leaves the expiry's
  // date.
  void warn_past_expiry(std::ostream& err, const std::string& what) const {
    const std::int64_t ntp = *list_->expiry_ntp;
    const date expiry = date_of_mjd(static_cast<std::int32_t>(ntp_epoch_mjd + ntp / 86400));
    err << "orvadel: warning: " << what << " past the expiry of " << list_->name << " ("
        << format_date(expiry) << "): leap seconds announced since are missing\n";
  }

 private:
  std::optional<leap_second_list> list_;
  time::leap_second_table table_{};
};

// NTP seconds (from 1900-01-01 0h) of a GPS instant, ignoring the few seconds between
// GPS and UTC: good enough to compare with an expiry date.
double ntp_seconds(std::int32_t mjd, double seconds_of_day) {
  // The day count is widened before the product: 40000 days make 3456000000 seconds, more than a
  // signed 32-bit integer holds.
  return static_cast<double>(static_cast<std::int64_t>(mjd - ntp_epoch_mjd) * 86400) +
         seconds_of_day;
}

double parse_latitude(const std::string& text) {
  const double lat = parse_finite_number(text, "latitude");
  // A NaN would pass both comparisons, so this check counts on parse_finite_number to return
  // finite values only.
  if (lat < -90.0 || lat > 90.0) {
    throw input_error("latitude " + text + " is outside [-90, 90] degrees");
  }
  return lat;
}

void write_plot_file(std::ofstream& file, const std::string& path, const plot_data& data) {
  write_svg_plot(file, data);
  // Closing flushes what is still buffered, so a write that fails at the very end also shows in
  // the stream's state tested next.
  file.close();
  if (!file) throw input_error("cannot write the plot to '" + path + "'");
}

// A bar on a terminal, redrawn in place.
void draw_progress(std::ostream& err, std::size_t done, std::size_t total) {
  constexpr std::size_t bar = 40;
  // Multiplying before dividing keeps the integer result useful: 3 of 7 days gives 120 / 7 = 17
  // marks. The total must not be zero.
  const std::size_t filled = bar * done / total;
  err << "\r[" << std::string(filled, '#') << std::string(bar - filled, '.') << "] " << done << '/'
      << total << " days" << std::flush;
  // After the last day the bar is overwritten with blanks, 32 more than its width to cover the
  // brackets and the counts.
  if (done == total) err << '\r' << std::string(bar + 32, ' ') << '\r' << std::flush;
}

}  // namespace

void run_series(const series_args& args, std::ostream& out, std::ostream& err, bool progress) {
  const output_format format = parse_output_format(args.format);
  // The step goes to the writer alone: each day is still computed in full, and the plot takes its
  // samples whatever the step.
  const int step = static_cast<int>(parse_integer(args.step, "--step", 1, 1440));

  const bool run_of_days = !args.from.empty() || !args.to.empty();
  if (run_of_days && (args.from.empty() || args.to.empty())) {
    throw input_error("--from and --to go together: give both, or a single DATE");
  }
  // LAT and LON are the last two values in both forms, so they are read at want - 2 and want - 1:
  // indexes 0 and 1 for a run of days, 1 and 2 after a DATE.
  const std::size_t want = run_of_days ? 2 : 3;
  if (args.positional.size() != want) {
    throw input_error(run_of_days ? "with --from and --to, give LAT LON (no DATE)"
                                  : "give DATE LAT LON, or --from DATE --to DATE LAT LON");
  }
  const date first =
      parse_date(run_of_days ? args.from : args.positional[0], run_of_days ? "--from" : "");
  // A single DATE becomes a run whose first and last days are equal, so the code below needs no
  // separate case.
  const date last = run_of_days ? parse_date(args.to, "--to") : first;
  const std::int32_t first_mjd = mjd_of(first), last_mjd = mjd_of(last);
  if (last_mjd < first_mjd) {
    throw input_error("--from " + format_date(first) + " comes after --to " + format_date(last));
  }
  const double lat = parse_latitude(args.positional[want - 2]);
  const double lon = parse_finite_number(args.positional[want - 1], "longitude");

  // Every day needs its own leap seconds and those of the next: the 24:00 sample looks
  // them up there.
  const leap_data leap(args.leap_seconds);
  // The whole run is checked before the first day is computed, so a gap late in the run cannot
  // leave partial results behind.
  for (std::int32_t mjd = first_mjd; mjd <= last_mjd; ++mjd) {
    if (!leap.covers(mjd)) leap.refuse(mjd, "");
    if (!leap.covers(mjd + 1)) {
      leap.refuse(mjd + 1,
                  " (needed for the 24:00 sample of " + format_date(date_of_mjd(mjd)) + ")");
    }
  }
  if (const auto expiry = leap.expiry_ntp()) {
    for (std::int32_t mjd = first_mjd; mjd <= last_mjd; ++mjd) {
      // A day counts as past the expiry when its end does. With an expiry at 0h on 28 June, 27
      // June ends exactly there and passes, and the warning starts with 28 June. One warning
      // covers the rest of the run.
      if (ntp_seconds(mjd + 1, 0.0) > *expiry) {
        leap.warn_past_expiry(err, mjd == first_mjd
                                       ? format_date(date_of_mjd(mjd)) + " lies"
                                       : "the days from " + format_date(date_of_mjd(mjd)) + " lie");
        break;
      }
    }
  }

  std::ofstream plot_file;
  // Opening the file here makes a bad path fail before a long computation rather than after it.
  if (!args.plot.empty()) {
    plot_file.open(args.plot);
    if (!plot_file) throw input_error("cannot write the plot to '" + args.plot + "'");
  }

  const std::string dates =
      run_of_days ? format_date(first) + " to " + format_date(last) : format_date(first);
  const auto writer = make_series_writer(format, out, {lat, lon, dates, run_of_days, step});

  // Both ends count, so equal dates give 1. The order check above keeps the difference from being
  // negative, which would wrap to a huge unsigned value.
  const std::size_t days = static_cast<std::size_t>(last_mjd - first_mjd) + 1;
  const bool in_days = days > 3;  // the plot's time axis: hours for up to three days
  // A long run keeps the extremes of buckets of samples, about 10000 points a curve;
  // one day keeps all 1441 samples.
  const std::size_t bucket = days * 1440 / 5000;
  // The bucket size is an integer quotient: 0 for up to three days (4320 / 5000), 1 for four days
  // and 105 for 365.
  plot_data plot{"",
                 "",
                 in_days ? 24.0 : 1.0,
                 24.0 * static_cast<double>(days),
                 plot_curve(bucket),
                 plot_curve(bucket),
                 plot_curve(bucket)};
  plot.title = "Solid Earth tide at " + describe_station(lat, lon) + ", " + dates;
  plot.x_label = days == 1 ? "time of day (h, GPS)"
                           : std::string(in_days ? "days" : "hours") + " since " +
                                 format_date(first) + " 0h GPS";

  // One buffer serves the whole run and is filled again for each day, so the writer and the plot
  // take their samples before the next pass.
  std::vector<double> s(series::series_length);
  for (std::int32_t mjd = first_mjd; mjd <= last_mjd; ++mjd) {
    const date d = date_of_mjd(mjd);
    series::daily_series({d.year, d.month, d.day}, lat, lon, s.data(), leap.table());
    writer->day(d, s.data());
    if (plot_file.is_open()) {
      // Each day's 24:00 sample is the next day's 0h one: only the last day keeps it.
      const std::size_t rows = mjd == last_mjd ? series::samples_per_day : 1440;
      const double start_hours = 24.0 * (mjd - first_mjd);
      for (std::size_t k = 0; k < rows; ++k) {
        // Samples lie one minute apart: on the second day, k = 90 gives 24 + 1.5 = 25.5 hours.
        const double hours = start_hours + static_cast<double>(k) / 60.0;
        plot.north.add(hours, s[series::series_index(k, 2)]);
        plot.east.add(hours, s[series::series_index(k, 3)]);
        plot.up.add(hours, s[series::series_index(k, 4)]);
      }
    }
    if (progress && days > 1) {
      draw_progress(err, static_cast<std::size_t>(mjd - first_mjd) + 1, days);
    }
  }
  writer->finish();
  if (plot_file.is_open()) {
    // The curves are finished after their last sample and before the plot is drawn from them.
    for (plot_curve* c : {&plot.north, &plot.east, &plot.up}) c->finish();
    write_plot_file(plot_file, args.plot, plot);
  }
}

void run_point(const point_args& args, std::ostream& out, std::ostream& err) {
  const output_format format = parse_output_format(args.format);
  const date_time t = parse_date_time(args.time);
  const double lat = parse_latitude(args.lat);
  const double lon = parse_finite_number(args.lon, "longitude");
  const double height = parse_finite_number(args.height, "--height");

  const leap_data leap(args.leap_seconds);
  const std::int32_t mjd = mjd_of(t.day);
  if (!leap.covers(mjd)) leap.refuse(mjd, "");
  const double seconds_of_day = 3600.0 * t.hour + 60.0 * t.minute + t.second;
  // Here the instant itself is compared with the expiry, not the end of its day as in run_series.
  if (const auto expiry = leap.expiry_ntp(); expiry && ntp_seconds(mjd, seconds_of_day) > *expiry) {
    leap.warn_past_expiry(err, format_date(t.day) + " lies");
  }

  // The station at one instant as the daily series takes it (here at the given height),
  // with the leap seconds of the instant's day.
  const series::station station =
      series::station_at(radians_by_division(lat),
                         radians_by_division(series::normalise_longitude_deg(lon)), height);
  // The result is dereferenced without a check, relying on parse_date_time to have refused
  // impossible dates and times.
  const auto pair =
      time::civil_to_time_pair(t.day.year, t.day.month, t.day.day, t.hour, t.minute, t.second);
  const double leap_s =
      time::gps_minus_utc_s(leap.table(), pair->mjd_day, seconds_per_day * pair->day_fraction);
  const auto tide =
      series::station_tide(station, series::instant_at(pair->mjd_day, pair->day_fraction, leap_s));
  const vec3& neu = tide.neu;
  const vec3& xyz = tide.ecef;

  std::string time_text = args.time;
  // parse_date_time accepts a blank or a T at index 10 and at least 16 characters, so the index
  // exists and the output has one form: "2009-04-13 12:30" is written as "2009-04-13T12:30".
  time_text[10] = 'T';
  write_point(format, out, {time_text, lat, lon, height, neu, xyz});
}

}  // namespace orvadel::cli
