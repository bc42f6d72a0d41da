/*
 * Turns a run's settings into engine handles and options, and turns what the engine reports into
 * exceptions and warnings. The free functions settle which components and which leap-second file
 * apply. The constructor then loads the leap-second table first, because the Earth orientation
 * loader takes it as an argument. A tide call goes from stations(), which gathers ocean
 * coefficients, through call_options() to the engine, and check() judges the outcome before the
 * caller sees it. The object owns the three handles and the coefficient buffer that the options
 * point into, so options must not outlive it.
 */
#include "tide.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "errors.hpp"
#include "sink.hpp"
#include "text.hpp"
#include "times.hpp"

namespace orvadel::cli {

namespace {

// The engine reads lists of at most 64 KiB from regular files.  Checked here first, so
// that a device (/dev/zero) or a FIFO is refused by name and never opened: opening a
// FIFO would wait for a writer.
void check_leap_file(const std::string& path, const std::string& what) {
  struct stat st {};
  // stat() follows symbolic links, so a link to a regular file passes and a link to a device is
  // refused below by its target's type.
  if (stat(path.c_str(), &st) != 0) {
    throw input_error("cannot read " + what + " " + quote(path) + ": " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) {
    throw input_error(what + " " + quote(path) + " is not a regular file");
  }
  // A file of exactly 65536 bytes still passes.
  if (st.st_size > 65536) {
    throw input_error(what + " " + quote(path) + " is larger than 64 KiB: not a leap-second list");
  }
}

std::string date_text(std::int32_t mjd) { return format_date(date_of_mjd(mjd)); }

// The order here is the order in which components_name() writes the names. parse_components()
// searches the same table, but its error text and components_title() spell out the components
// separately, so a new entry has to be added there too.
constexpr struct {
  const char* name;
  unsigned bit;
} component_names[] = {{"solid", ORVADEL_COMPONENT_SOLID},
                       {"pole", ORVADEL_COMPONENT_POLE},
                       {"ocean", ORVADEL_COMPONENT_OCEAN}};

// The distance (m) between two geodetic positions on a sphere of the Earth's mean radius:
// enough to tell a BLQ block's station from another 10 km away.
double distance_m(double lat1, double lon1, double lat2, double lon2) {
  // The haversine formula, with d turning degrees into radians. Two points on one meridian 0.1
  // degree apart come out near 11119 m, just past the 10 km that stations() allows.
  const double r = 6371000.0, d = 3.14159265358979323846 / 180.0;
  const double a = std::sin((lat2 - lat1) * d / 2), b = std::sin((lon2 - lon1) * d / 2);
  // b enters squared, so longitudes that differ by a full turn, such as 359 and -1, count as
  // equal.
  const double h = a * a + std::cos(lat1 * d) * std::cos(lat2 * d) * b * b;
  // For nearly antipodal points rounding can push h a little above 1, where asin would return NaN;
  // hence the cap.
  return 2.0 * r * std::asin(std::sqrt(std::min(1.0, h)));
}

}  // namespace

unsigned parse_components(const std::string& text) {
  unsigned bits = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = text.find(',', at);
    // For the last name the count is npos, which makes substr take the rest. "solid,ocean" gives
    // "solid" from 0 with the comma at 5, then "ocean" from 6 to the end.
    const std::string name = text.substr(at, comma == std::string::npos ? comma : comma - at);
    unsigned bit = 0;
    for (const auto& c : component_names)
      if (name == c.name) bit = c.bit;
    // An empty name matches no entry, so "", "solid," and "solid,,ocean" all end here, and a
    // returned set has at least one bit.
    if (bit == 0) {
      throw input_error("--components " + quote(text) + ": " + quote(name) +
                        " is not one of solid, ocean, pole");
    }
    // The name is known to be one of the table's by now, so it needs no quoting.
    if (bits & bit) throw input_error("--components " + quote(text) + " names " + name + " twice");
    bits |= bit;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return bits;
}

std::string components_name(unsigned components) {
  std::string s;
  // Bits outside the table add nothing, and a value of 0 gives an empty string.
  for (const auto& c : component_names)
    if (components & c.bit) s += (s.empty() ? "" : ",") + std::string(c.name);
  return s;
}

std::string components_title(unsigned components) {
  std::string s;
  const auto add = [&](unsigned bit, const char* title) {
    if (components & bit) s += (s.empty() ? "" : " + ") + std::string(title);
  };
  add(ORVADEL_COMPONENT_SOLID, "solid Earth tide");
  add(ORVADEL_COMPONENT_POLE, "pole tide");
  add(ORVADEL_COMPONENT_OCEAN, "ocean loading");
  return s;
}

unsigned run_components(const tide_settings& settings) {
  unsigned c = settings.components;
  // Only the default set grows: with an explicit "--components solid", a --blq file does not bring
  // ocean loading in.
  if (!settings.components_given && !settings.blq.empty()) c |= ORVADEL_COMPONENT_OCEAN;
  // Tested after the line above, so ocean loading that --blq itself implied passes.
  if ((c & ORVADEL_COMPONENT_OCEAN) && settings.blq.empty())
    throw input_error("--components " + components_name(c) +
                      " asks for ocean loading: --blq FILE gives the stations' coefficients");
  // Unlike --blq, an --eop file adds no component by itself; the pole tide has to be asked for.
  if ((c & ORVADEL_COMPONENT_POLE) && settings.eop.empty())
    throw input_error("--components " + components_name(c) +
                      " asks for the pole tide: --eop FILE gives Earth orientation (an IERS "
                      "finals2000A or C04 file)");
  return c;
}

std::string leap_seconds_path(const tide_settings& settings) {
  if (!settings.leap_seconds.empty()) return settings.leap_seconds;
  const char* env = std::getenv("ORVADEL_LEAP_SECONDS");
  // A null pointer cannot initialise a std::string, so an unset variable becomes "", the same
  // result as one set to nothing.
  return env ? env : "";
}

tide_engine::tide_engine(const tide_settings& settings, const std::string& eop_what)
    : settings_(settings) {
  orvadel_report report{};
  const std::string path = leap_seconds_path(settings);
  orvadel_status status;
  if (!path.empty()) {
    // The path is not empty here, so an empty setting means that it came from the environment; the
    // messages then name the variable instead of the option.
    const bool from_environment = settings.leap_seconds.empty();
    const std::string what =
        from_environment ? "the leap-second list of ORVADEL_LEAP_SECONDS" : "the leap-second list";
    // Runs before any handle is held, so its exception leaves nothing to free.
    check_leap_file(path, what);
    status = orvadel_leap_table_load(path.c_str(), &table_, &report);
    if (status != ORVADEL_OK) {
      // The engine's message names the file and the line.
      throw input_error(std::string(from_environment ? "ORVADEL_LEAP_SECONDS" : "--leap-seconds") +
                        ": " + report.message);
    }
  } else {
    status = orvadel_leap_table_default(&table_, &report);
    if (status != ORVADEL_OK) {
      // No user input is involved in the default table, hence failure and not input_error.
      throw failure(std::string("no leap-second table: ") + report.message);
    }
  }
  // What the checks below refuse frees what the constructor holds: no destructor runs.
  try {
    // The stored copy takes the resolved set, implied ocean loading included. Later methods test
    // settings_.components alone and need not look at --blq again.
    settings_.components = run_components(settings);
    // Loaded whenever --eop is given, with or without the pole tide, since eop_values() reads the
    // table as well.
    if (!settings.eop.empty() &&
        orvadel_eop_table_load(settings.eop.c_str(), table_, &eop_, &report) != ORVADEL_OK) {
      throw input_error(eop_what.empty() ? std::string(report.message)
                                         : eop_what + ": " + report.message);
    }
    // Without ocean loading the BLQ file is not opened, even when --blq names one, and blq_ stays
    // null.
    if ((settings_.components & ORVADEL_COMPONENT_OCEAN) &&
        orvadel_blq_load(settings.blq.c_str(), &blq_, &report) != ORVADEL_OK) {
      throw input_error(std::string("--blq: ") + report.message);
    }
  } catch (...) {
    release();
    throw;
  }
}

void tide_engine::release() noexcept {
  orvadel_leap_table_free(table_);
  orvadel_blq_free(blq_);
  orvadel_eop_table_free(eop_);
  // Cleared so that a second release() cannot hand a freed pointer to the engine.
  table_ = nullptr;
  blq_ = nullptr;
  eop_ = nullptr;
}

tide_engine::~tide_engine() { release(); }

std::string tide_engine::single_station() const {
  // The name is returned as given; whether the file holds it comes out in stations(), where the
  // lookup fails with a message.
  if (!settings_.station.empty()) return settings_.station;
  const std::size_t n = orvadel_blq_count(blq_);
  // Zero stations are refused as well as several, so index 0 below exists.
  if (n != 1) {
    throw input_error("--blq " + quote(settings_.blq) + " holds " + std::to_string(n) +
                      " stations: --station NAME chooses one");
  }
  const char* name = nullptr;
  orvadel_blq_station(blq_, 0, &name, nullptr, nullptr, nullptr);
  return name;
}

void tide_engine::stations(const orvadel_points& points, const std::vector<std::string>* names) {
  if (!(settings_.components & ORVADEL_COMPONENT_OCEAN)) return;
  std::vector<std::string> one;
  if (names == nullptr) {
    // One name serves every point. The vector is local, which is enough because names is not used
    // after this function returns.
    one.assign(points.count, single_station());
    names = &one;
  }
  // Each point takes 66 consecutive doubles, point i starting at 66 * i. The size is settled
  // before any address into the buffer is taken, since growing it may move the data.
  ocean_.resize(66 * points.count);
  for (std::size_t i = 0; i < points.count; ++i) {
    // A caller's list must have at least points.count entries, in the order of the points; the
    // index is not checked.
    const std::string& name = (*names)[i];
    std::size_t k = 0;
    orvadel_report report{};
    if (orvadel_blq_find(blq_, name.c_str(), &k, &report) != ORVADEL_OK) {
      throw input_error("station " + quote(name) + " is not in the BLQ file " +
                        quote(settings_.blq) +
                        " (--components without ocean leaves ocean loading out)");
    }
    double position[3];
    orvadel_blq_station(blq_, k, nullptr, &ocean_[66 * i], position, nullptr);
    const double lat = points.a[i], lon = points.b[i];
    // A NaN longitude skips the comparison. far_ outlasts the call, so a station used by many
    // points or in many calls is reported once.
    if (!std::isnan(position[0]) && !far_.count(name)) {
      // The block's position holds longitude first and latitude second, the reverse of the
      // arguments here.
      const double d = distance_m(lat, lon, position[1], position[0]);
      if (d > 10000.0) {
        far_.insert(name);
        // The distance is rounded to a tenth of a kilometre: 12345 m becomes 123.45, then 123,
        // then 12.3. --quiet does not silence this warning.
        write_stderr("orvadel: warning: station " + quote(name) + " at lat " + shortest(lat) +
                     ", lon " + shortest(lon) + " lies " + shortest(std::round(d / 100.0) / 10.0) +
                     " km from the position of its BLQ block, lat " + shortest(position[1]) +
                     ", lon " + shortest(position[0]) + "\n");
      }
    }
  }
  // Borrows ocean_'s storage, so it holds only until the next stations() call, which may move or
  // overwrite the coefficients.
  loading_ = {points.count, ocean_.data()};
}

orvadel_options_v2 tide_engine::call_options() const {
  orvadel_options_v2 v;
  orvadel_options_v2_init(&v);
  // The assignment that follows replaces the whole base, size included. The size set for the v2
  // structure is kept aside and put back, because the tide calls receive only a pointer to base.
  const std::size_t size = v.base.size;
  v.base = options_in(settings_.frame);
  v.base.size = size;
  v.components = static_cast<int>(settings_.components);
  // Points at the member, not at a copy, so stations() must have run for the same points first.
  if (settings_.components & ORVADEL_COMPONENT_OCEAN) v.ocean_loading = &loading_;
  v.eop = eop_;
  return v;
}

// The frame is a parameter so that a caller can ask for another than the run's. The leap table is
// lent, not copied, so the options are good only while this object lives.
orvadel_options tide_engine::options_in(orvadel_frame frame) const {
  orvadel_options o;
  orvadel_options_init(&o);
  o.scale = settings_.scale;
  o.frame = frame;
  o.tide_system = settings_.system;
  o.points = settings_.points;
  o.ephemeris = settings_.ephemeris;
  o.dut1 = settings_.dut1;
  o.leap_table = table_;
  return o;
}

void tide_engine::check(orvadel_status status, const orvadel_report& report, const double* out,
                        std::size_t out_count, const orvadel_instants& instants,
                        const describe& what) {
  if (status == ORVADEL_ERROR_DOMAIN || status == ORVADEL_ERROR_ARGUMENT) {
    // The engine's message names the element by its index in the call ("instant 24:
    // ..."); an instant is named by its time here as well.
    std::string m = report.message;
    const std::size_t i = static_cast<std::size_t>(report.index);
    // The index may count points instead, so the message's prefix decides whether it names an
    // instant. The sign test comes before the converted index is used, and a null mjd means there
    // is no list to look the time up in.
    if (report.index >= 0 && m.rfind("instant ", 0) == 0 && instants.mjd && i < instants.count) {
      const std::size_t colon = m.find(": ");  // "instant 24: " off the engine's reason
      // For "instant 24: reason" the colon is at 10, and the text from 12 on is the bare reason.
      m = refusal_of({instants.mjd[i], instants.seconds[i]}, settings_.scale,
                     colon == std::string::npos ? m : m.substr(colon + 2));
    }
    throw input_error(m);
  }
  if (status == ORVADEL_ERROR_RESOURCES) throw failure(std::string("engine: ") + report.message);
  if (status != ORVADEL_OK) throw failure(std::string("engine: ") + report.message);
  // Every input the tool passes is finite and within the engine's domain, so every
  // result must be finite too.
  for (std::size_t i = 0; i < out_count; ++i) {
    if (!std::isfinite(out[i])) {
      // Tide results come in threes, so value 7 belongs to element 2. Callers whose values are not
      // grouped this way pass no describer and get "a result".
      const std::string element = what ? what(static_cast<std::int64_t>(i / 3)) : "a result";
      throw failure("the tide of " + element + " came out " + shortest(out[i]) +
                    " (not finite): refusing to print it");
    }
  }
  // Printed at most once per object, however many calls meet the expiry. The predicted-days
  // warning below has its own flag, so neither hides the other.
  if ((report.warnings & ORVADEL_WARNING_LEAP_TABLE_EXPIRED) && !settings_.quiet && !warned_) {
    warned_ = true;
    std::int32_t expiry = 0;
    const char* source = "";
    orvadel_leap_table_info(table_, &expiry, nullptr, nullptr, &source);
    write_stderr("orvadel: warning: instants past " + date_text(expiry) +
                 ", the expiry of the leap-second table (" + source +
                 "), take its last offset: a leap second announced since would change them "
                 "(--leap-seconds FILE for a newer list, --quiet to silence)\n");
  }
  if ((report.warnings & ORVADEL_WARNING_EOP_PREDICTED) && !settings_.quiet && !warned_predicted_) {
    warned_predicted_ = true;
    std::int32_t first_predicted = 0;
    const char* source = "";
    orvadel_eop_table_info(eop_, nullptr, nullptr, &first_predicted, nullptr, &source);
    write_stderr("orvadel: warning: Earth orientation interpolated from predicted days of " +
                 escape(source) + " (P flags, from " + date_text(first_predicted) +
                 " on), which later observations will change (--quiet to silence)\n");
  }
}

void tide_engine::eop_values(const orvadel_instants& instants, double* x_p, double* y_p,
                             double* dut1, std::vector<bool>& predicted) {
  const orvadel_options o = options_in(settings_.frame);
  orvadel_report report{};
  const std::size_t n = instants.count;
  const orvadel_status status = orvadel_eop_values(&o, eop_, &instants, x_p, y_p, dut1, n, &report);
  // Caught ahead of check(), which would word the refusal by the engine's limits on instants and
  // not by the file's span.
  if (status == ORVADEL_ERROR_DOMAIN && report.index >= 0 &&
      static_cast<std::size_t>(report.index) < n) {
    // Instants reach the engine checked against its domain: what it refuses lies outside
    // the table's span, said here in dates.
    const std::size_t i = static_cast<std::size_t>(report.index);
    std::int32_t first = 0, last = 0;
    const char* source = "";
    orvadel_eop_table_info(eop_, &first, &last, nullptr, nullptr, &source);
    // A refused instant of the first day lies before its 0h: the span holds four days.
    const bool before = instants.mjd[i] <= first;
    throw input_error(format_instant({instants.mjd[i], instants.seconds[i]}) + " " +
                      scale_name(settings_.scale) + " lies " + (before ? "before" : "after") +
                      " the span of the EOP file " + quote(source) + ", " + date_text(first) +
                      " 0h UTC through " + date_text(last) + " 0h UTC");
  }
  // With no output passed, check() skips the finiteness test and handles only the status and the
  // warnings.
  check(status, report, nullptr, 0, instants, nullptr);
  // Sized before the early return, so the caller finds one entry per instant even when none was
  // predicted.
  predicted.assign(n, false);
  if (!(report.warnings & ORVADEL_WARNING_EOP_PREDICTED)) return;
  // The warning is the call's: the instants that earned it, one by one.
  for (std::size_t i = 0; i < n; ++i) {
    // A list of one that points into the caller's arrays. These extra calls, one per instant, are
    // made only when the whole call raised the warning, and they ask for no values, just the
    // warning bits.
    const orvadel_instants one{1, &instants.mjd[i], &instants.seconds[i], 0, 0.0, 0.0};
    orvadel_report r{};
    orvadel_eop_values(&o, eop_, &one, nullptr, nullptr, nullptr, 1, &r);
    predicted[i] = (r.warnings & ORVADEL_WARNING_EOP_PREDICTED) != 0;
  }
}

void tide_engine::gps_minus_utc(const orvadel_instants& instants, double* out) {
  const orvadel_options o = options_in(settings_.frame);
  orvadel_report report{};
  const orvadel_status status = orvadel_gps_minus_utc(&o, &instants, out, instants.count, &report);
  // One double per instant, not three, so no describer is passed.
  check(status, report, out, instants.count, instants, nullptr);
}

void tide_engine::outer(const orvadel_points& points, const orvadel_instants& instants, double* out,
                        std::size_t out_count, const describe& what,
                        const std::vector<std::string>* names) {
  // Must precede call_options(), whose result points at the coefficients gathered here.
  stations(points, names);
  const orvadel_options_v2 o = call_options();
  orvadel_report report{};
  const orvadel_status status =
      orvadel_tide_outer(&o.base, &points, &instants, out, out_count, &report);
  // The index of a refused outer call names a point or an instant, and the engine's
  // message says which: it is not described further.  A result is named by its pair.
  check(status, report, out, out_count, instants, what);
}

void tide_engine::pairwise(const orvadel_points& points, const orvadel_instants& instants,
                           double* out, std::size_t out_count, const describe& what,
                           const std::vector<std::string>* names) {
  stations(points, names);
  const orvadel_options_v2 o = call_options();
  orvadel_report report{};
  const orvadel_status status =
      orvadel_tide_pairwise(&o.base, &points, &instants, out, out_count, &report);
  // Element i is point i at instant i here, so the describer gets a point's index and not that of
  // a pair in a grid.
  check(status, report, out, out_count, instants, what);
}

}  // namespace orvadel::cli
