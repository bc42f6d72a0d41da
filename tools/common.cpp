#include "common.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "errors.hpp"
#include "text.hpp"

namespace orvadel::cli {

const char* ephemeris_name(orvadel_ephemeris ephemeris) noexcept {
  return ephemeris == ORVADEL_EPHEMERIS_PRECISE ? "precise" : "series";
}

const char* tide_system_name(orvadel_tide_system system) noexcept {
  return system == ORVADEL_MEAN_TIDE ? "mean-tide" : "tide-free";
}

std::string describe_station(double lat_deg, double lon_deg) {
  return shortest(std::fabs(lat_deg)) + "\u00b0 " + (lat_deg < 0 ? "S" : "N") + ", " +
         shortest(std::fabs(lon_deg)) + "\u00b0 " + (lon_deg < 0 ? "W" : "E");
}

double parse_dut1(std::string_view text) {
  const double v = parse_number(text, "--dut1");
  const double limit = limits().max_abs_dut1;
  if (!(v > -limit && v < limit)) {
    throw input_error("--dut1 " + quote(text) + " is outside (" + plain_decimal(-limit) + ", " +
                      plain_decimal(limit) + ") seconds, where UT1 - UTC lies");
  }
  return v;
}

std::string model_json(const tide_settings& settings) {
  std::string s = std::string(",\n  \"tide_system\": \"") + tide_system_name(settings.system) +
                  "\",\n  \"ephemeris\": \"" + ephemeris_name(settings.ephemeris) + "\"";
  if (settings.ephemeris == ORVADEL_EPHEMERIS_PRECISE)
    s += ",\n  \"dut1_s\": " + shortest(settings.dut1);
  const unsigned components = run_components(settings);
  s += ",\n  \"components\": \"" + components_name(components) + "\"";
  if (components & ORVADEL_COMPONENT_OCEAN) s += ",\n  \"blq\": " + json_string(settings.blq);
  if (!settings.eop.empty()) s += ",\n  \"eop\": " + json_string(settings.eop);
  return s;
}

const char* component_columns(orvadel_frame frame) {
  return frame == ORVADEL_FRAME_XYZ ? "x_m,y_m,z_m" : "north_m,east_m,up_m";
}

instant_list instant_list::explicit_list(std::vector<instant> at) {
  instant_list l;
  // The count is taken before the move, which may leave the vector empty.
  l.count_ = at.size();
  l.at_ = std::move(at);
  return l;
}

instant_list instant_list::range(const instant& from, const instant& to, double step) {
  const double span = seconds_between(from, to);
  if (span < 0) {
    throw input_error("--to " + format_instant(to) + " comes before --from " +
                      format_instant(from));
  }
  // A few parts in 1e12 of a step are taken for rounding, so that 0 to 24h by 1 min
  // holds its 1441 instants.
  double steps = std::floor(span / step * (1.0 + 1e-12));
  constexpr double most = 4e9;
  if (steps >= most) {
    throw input_error("--from " + format_instant(from) + " to " + format_instant(to) +
                      " holds more than 4e9 instants at this --step");
  }
  instant_list l;
  l.explicit_ = false;
  l.start_ = from;
  l.step_ = step;
  l.end_ = to;
  // The last step may still lie past the end, by a rounding of the products or by as
  // many parts in 1e12 of the span as the allowance above takes: within a few units in
  // the last place of the span it is the end itself, else it is not taken.
  const double overshoot = seconds_between(to, advance(from, steps * step));
  if (overshoot > 0.0) {
    if (overshoot <= 4.0 * std::numeric_limits<double>::epsilon() * std::max(span, 1.0)) {
      l.last_is_end_ = true;
    } else if (steps > 0.0) {  // the first step is the start itself, never past
      steps -= 1.0;
    }
  }
  // The missing seconds of days that end with a negative leap second (UTC alone).
  double left_out = 0.0;
  learn_day_lengths(from.mjd, to.mjd);
  for (std::int32_t day = from.mjd; day <= to.mjd; ++day) {
    if (day_length(day) >= 86400) continue;
    // The steps k with labels in [86399, 86400) s of the day, from an estimate of the
    // first corrected on the labels themselves.
    const double lo = seconds_between(from, {day, 86399.0}), hi = lo + 1.0;
    const auto label = [&](double k) { return seconds_between(from, advance(from, k * step)); };
    double k = std::max(0.0, std::floor(lo / step) - 1.0);
    while (k <= steps && label(k) < lo) k += 1.0;
    double n = 0.0;
    while (k + n <= steps && label(k + n) < hi) n += 1.0;
    if (n > 0.0) {
      l.gaps_.push_back({k, n});
      left_out += n;
    }
  }
  l.count_ = static_cast<std::size_t>(steps - left_out) + 1;
  return l;
}

// The caller keeps first + n within size(), as nothing here checks it.
void instant_list::fill(std::size_t first, std::size_t n, std::vector<std::int32_t>& mjd,
                        std::vector<double>& seconds) const {
  mjd.resize(n);
  seconds.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const instant t = (*this)[first + i];
    mjd[i] = t.mjd;
    seconds[i] = t.seconds;
  }
}

instant_list instants_from(const instants_given& given, double default_step) {
  if (!given.at.empty()) return instant_list::explicit_list(given.at);
  if (!given.from || !given.to) {
    throw input_error("give the instants: --at TIME (repeatable), or --from and --to (and --step)");
  }
  return instant_list::range(*given.from, *given.to, given.step.value_or(default_step));
}

std::size_t block_elements(std::size_t usual) {
  static const std::size_t given = [] {
    const char* text = std::getenv("ORVADEL_BLOCK_ELEMENTS");
    if (!text || !*text) return std::size_t{0};
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (*end != '\0' || text[0] == '-') return std::size_t{0};
    return static_cast<std::size_t>(std::min(n, 1ULL << 40));  // products of it stay exact
  }();
  return given > 0 ? given : usual;
}

std::string csv_field(std::string_view text) {
  // A leading =, +, -, @, tab or carriage return makes a spreadsheet read the field as a
  // formula: a quote mark before it keeps it text there.
  const bool formula =
      !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  if (!formula && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string s = formula ? "\"'" : "\"";
  for (char c : text) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + "\"";
}

}  // namespace orvadel::cli
