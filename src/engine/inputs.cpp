#include "engine/inputs.hpp"

#include <cmath>
#include <limits>

#include "constants.hpp"
#include "tide/permanent_deformation.hpp"
#include "time/leap_seconds.hpp"

namespace orvadel::engine {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const char* scale_name(time::time_scale s) noexcept {
  switch (s) {
    case time::time_scale::utc:
      return "UTC";
    case time::time_scale::gps:
      return "GPS";
    case time::time_scale::tai:
      return "TAI";
    case time::time_scale::tt:
      return "TT";
  }
  return "?";
}

}  // namespace

// ---- points ----------------------------------------------------------------------

outcome point_reader::check_arrays() const noexcept {
  if (p_.count == 0) return {};
  if (p_.a == nullptr || p_.b == nullptr || (xyz_ && p_.c == nullptr)) {
    const char* which = p_.a == nullptr ? "a" : p_.b == nullptr ? "b" : "c";
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "points.%s is NULL with points.count %zu%s", which,
                   p_.count,
                   xyz_ && p_.c == nullptr && p_.a != nullptr && p_.b != nullptr
                       ? " (only geodetic points may leave out the height)"
                       : "");
  }
  return {};
}

bool point_reader::check(std::size_t i, std::int64_t index, const char* noun,
                         outcome& o) const noexcept {
  char v[32];
  if (xyz_) {
    const double x = p_.a[i], y = p_.b[i], z = p_.c[i];
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return true;
    const double r = std::sqrt(x * x + y * y + z * z);
    if (!(r >= min_geocentric_distance_m && r <= max_geocentric_distance_m)) {
      o = failure(ORVADEL_ERROR_DOMAIN, index,
                  "%s %lld: Earth-fixed point %s m from the geocentre, outside [6.0e6, 6.6e6] m",
                  noun, static_cast<long long>(index), shortest(r, v));
      return false;
    }
    return true;
  }
  const double lat = p_.a[i], lon = p_.b[i], h = c(i);
  if (!std::isnan(lat) && !(std::fabs(lat) <= 90.0)) {
    o = failure(ORVADEL_ERROR_DOMAIN, index, "%s %lld: latitude %s outside [-90, 90] degrees", noun,
                static_cast<long long>(index), shortest(lat, v));
    return false;
  }
  if (!std::isnan(h) && !(h >= min_height_m && h <= max_height_m)) {
    o = failure(ORVADEL_ERROR_DOMAIN, index, "%s %lld: height %s outside [-12000, 100000] m", noun,
                static_cast<long long>(index), shortest(h, v));
    return false;
  }
  if (std::isinf(lon) && !std::isnan(lat) && !std::isnan(h)) {
    o = failure(ORVADEL_ERROR_DOMAIN, index, "%s %lld: longitude %s is not finite", noun,
                static_cast<long long>(index), shortest(lon, v));
    return false;
  }
  return true;
}

point_station point_reader::station(std::size_t i) const noexcept {
  point_station p{};
  if (xyz_) {
    vec3 e{p_.a[i], p_.b[i], p_.c[i]};
    p.nan = std::isnan(e[0]) || std::isnan(e[1]) || std::isnan(e[2]);
    if (p.nan) return p;
    // So close to the polar axis that x^2 + y^2 underflows (within 1e-154 m of it), a
    // point has no usable longitude in the tide's geometry, which then gives NaN: such
    // a point is taken on the axis, where the tide has its finite limit.
    if (e[0] * e[0] + e[1] * e[1] == 0.0) e[0] = e[1] = 0.0;
    p.station = series::station_at_ecef(e);
  } else {
    const double lat = p_.a[i], lon = p_.b[i], h = c(i);
    p.nan = std::isnan(lat) || std::isnan(lon) || std::isnan(h) || std::isinf(lon);
    if (p.nan) return p;
    // fmod is exact: 1e20 degrees and its remainder give the same station.
    p.station =
        series::station_at(radians_by_division(lat), radians_by_division(std::fmod(lon, 360.0)), h);
  }
  if (mean_tide_) p.permanent_ecef = tide::permanent_deformation_ecef(p.station.terms);
  return p;
}

// ---- instants --------------------------------------------------------------------

outcome instant_reader::check_arrays() const noexcept {
  if (in_.count == 0) return {};
  if ((in_.mjd == nullptr) != (in_.seconds == nullptr)) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "instants.%s is NULL but instants.%s is not: give both arrays, or neither "
                   "for evenly spaced instants",
                   in_.mjd == nullptr ? "mjd" : "seconds", in_.mjd == nullptr ? "seconds" : "mjd");
  }
  if (!explicit_form() && (std::isinf(in_.start_seconds) || std::isinf(in_.step_seconds))) {
    char v[32];
    const bool start = std::isinf(in_.start_seconds);
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "instants.%s is %s",
                   start ? "start_seconds" : "step_seconds",
                   shortest(start ? in_.start_seconds : in_.step_seconds, v));
  }
  return {};
}

instant_reader::label instant_reader::label_of(std::size_t k) const noexcept {
  if (explicit_form()) return {true, in_.mjd[k], in_.seconds[k]};
  // start + k step, carried into whole days of 86400 s.  The day is found as the GPS
  // day of an offset is (an exact floor division); the rest is then exact.
  const double s = in_.start_seconds + static_cast<double>(k) * in_.step_seconds;
  if (std::isnan(s)) return {true, in_.start_mjd, s};
  // Offsets of up to some 2^31 days ahead: the day count as gps_day_of_offset finds it,
  // the whole number n of days with n 86400 <= s < (n + 1) 86400, from an estimate
  // within one of it (a product by 1/86400 and a conversion, instead of a quotient and
  // the C library's floor) corrected by one step, exactly.
  if (s >= 0.0 && s < 1.8e14) {
    const double q = s * (1.0 / seconds_per_day);
    double whole = static_cast<double>(static_cast<std::int64_t>(q));  // floor: q >= 0
    if (whole * seconds_per_day > s) {
      whole -= 1.0;
    } else if ((whole + 1.0) * seconds_per_day <= s) {
      whole += 1.0;
    }
    const double day = static_cast<double>(in_.start_mjd) + whole;
    if (day <= 2147483647.0) {
      const auto d = static_cast<std::int32_t>(day);
      return {true, d, s - whole * seconds_per_day};
    }
  }
  const auto day = time::gps_day_of_offset(in_.start_mjd, s);
  if (!day) return {false, 0, s};
  const double days = static_cast<double>(std::int64_t{*day} - in_.start_mjd);
  return {true, *day, s - days * seconds_per_day};
}

bool instant_reader::check(std::size_t k, std::int64_t index, const char* noun,
                           outcome& o) const noexcept {
  const label l = label_of(k);
  char v[32], w[32];
  const auto out_of_years = [&](double day) {
    o = failure(ORVADEL_ERROR_DOMAIN, index,
                "%s %lld: day %s (MJD) outside 1900-2099 (15020 to 88068)", noun,
                static_cast<long long>(index), shortest(day, v));
    return false;
  };
  if (!l.day_ok) {
    return out_of_years(std::floor(in_.start_mjd + l.seconds / seconds_per_day));
  }
  if (std::isnan(l.seconds)) {
    if (l.mjd < time::scale_first_mjd || l.mjd > time::scale_last_mjd) return out_of_years(l.mjd);
    return true;
  }
  // On the GPS, TAI and TT scales a day two or more after the table's first entry and
  // one or more before its expiry, with seconds within the day, is converted without
  // fault or warning (its UTC day lies within one of it): no need to convert it here.
  const std::int64_t day = l.mjd;
  if (scale_ != time::time_scale::utc && table_.count >= 1 &&
      table_.count <= time::utc_leap_capacity && l.seconds >= 0.0 && l.seconds <= seconds_per_day &&
      day >= std::int64_t{table_.entries[0].mjd} + 2 && day <= time::scale_last_mjd &&
      day + 1 < std::int64_t{table_.expiry_mjd}) {
    return true;
  }
  const time::gps_instant g = time::to_gps_instant(table_, scale_, l.mjd, l.seconds);
  switch (g.status) {
    case time::scale_status::ok:
      if (g.expired) o.warnings |= ORVADEL_WARNING_LEAP_TABLE_EXPIRED;
      return true;
    case time::scale_status::day_out_of_range:
      return out_of_years(l.mjd);
    case time::scale_status::before_utc:
      o = failure(ORVADEL_ERROR_DOMAIN, index,
                  "%s %lld: day %d at %s s (%s) lies before 1972-01-01 0h UTC, where the "
                  "leap-second table begins",
                  noun, static_cast<long long>(index), static_cast<int>(l.mjd),
                  shortest(l.seconds, v), scale_name(scale_));
      return false;
    case time::scale_status::bad_seconds: {
      double end = seconds_per_day;
      if (scale_ == time::time_scale::utc) {
        if (const auto length = time::utc_day_length_s(table_, l.mjd)) {
          end = *length > 86400 ? *length : seconds_per_day;
        }
      }
      o = failure(ORVADEL_ERROR_DOMAIN, index, "%s %lld: %s s outside day %d (0 to %s s, %s)", noun,
                  static_cast<long long>(index), shortest(l.seconds, v), static_cast<int>(l.mjd),
                  shortest(end, w), scale_name(scale_));
      return false;
    }
    case time::scale_status::empty_table:
    case time::scale_status::bad_scale:
      break;
  }
  o = failure(ORVADEL_ERROR_ARGUMENT, -1, "the leap-second table or the scale is not usable");
  return false;
}

gps_time instant_reader::time(std::size_t k) const noexcept {
  const label l = label_of(k);
  gps_time t{};
  if (std::isnan(l.seconds)) {
    t.nan = true;
    t.mjd_day = l.mjd;
    t.day_fraction = nan;
    t.gps_minus_utc_s = nan;
    return t;
  }
  const time::gps_instant g = time::to_gps_instant(table_, scale_, l.mjd, l.seconds);
  t.expired = g.expired;
  t.mjd_day = g.gps_mjd;
  t.day_fraction = g.gps_seconds / seconds_per_day;
  t.gps_minus_utc_s = g.gps_minus_utc_s;
  return t;
}

}  // namespace orvadel::engine
