#include "eop/eop_table.hpp"

#include <cmath>

namespace orvadel::eop {

table_result make_table(const std::vector<eop_day>& days, eop_format format,
                        const time::utc_leap_table& leaps) {
  table_result r;
  eop_table& t = r.table;
  t.format = format;
  std::size_t first = 0;
  while (first < days.size() && days[first].mjd < time::utc_leap_first_mjd) ++first;
  const std::size_t n = days.size() - first;
  if (n < 4) {
    r.status = table_status::too_few_days;
    return r;
  }
  t.first_mjd = days[first].mjd;
  t.x_as.resize(n);
  t.y_as.resize(n);
  t.ut1_minus_tai_s.resize(n);
  t.tai_minus_utc_s.resize(n);
  t.predicted.resize(n);
  t.first_predicted_mjd = t.first_mjd + static_cast<std::int32_t>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const eop_day& d = days[first + i];
    // Days are consecutive and from 1972 on: the table always has an offset.
    const std::int32_t tai_utc = *time::tai_minus_utc_on_utc_day_s(leaps, d.mjd);
    t.x_as[i] = d.x_as;
    t.y_as[i] = d.y_as;
    t.ut1_minus_tai_s[i] = d.ut1_minus_utc_s - static_cast<double>(tai_utc);
    t.tai_minus_utc_s[i] = tai_utc;
    t.predicted[i] = d.predicted ? 1 : 0;
    if (d.predicted && t.first_predicted_mjd > d.mjd) t.first_predicted_mjd = d.mjd;
    if (i > 0 && std::fabs(t.ut1_minus_tai_s[i] - t.ut1_minus_tai_s[i - 1]) > 0.5) {
      r.status = table_status::unknown_leap;
      r.mjd = d.mjd;
      return r;
    }
  }
  return r;
}

lookup values_at(const eop_table& t, std::int32_t gps_mjd, double gps_seconds,
                 eop_values& out) noexcept {
  if (std::isnan(gps_seconds)) return lookup::not_a_number;
  const std::int64_t n = static_cast<std::int64_t>(t.count());
  // The instant in TAI days from 0h UTC of entry k: (day - mjd_k) + (TAI seconds of the
  // day - TAI - UTC of day k) / 86400, each part exact but the division.
  const double tai_seconds = gps_seconds + static_cast<double>(time::tai_minus_gps_s);
  const auto offset = [&](std::int64_t k) {
    return static_cast<double>(static_cast<std::int64_t>(gps_mjd) - t.first_mjd - k) +
           (tai_seconds - static_cast<double>(t.tai_minus_utc_s[static_cast<std::size_t>(k)])) /
               86400.0;
  };
  std::int64_t k = static_cast<std::int64_t>(gps_mjd) - t.first_mjd;
  if (k < 0) {
    if (k < -1 || offset(0) < 0.0) return lookup::before_span;
    k = 0;
  }
  if (k > n - 1) {
    if (k > n || offset(n - 1) > 0.0) return lookup::after_span;
    k = n - 1;
  }
  double u = offset(k);
  // The TAI day and the UTC day differ by TAI - UTC: step to the node at or before.
  while (u < 0.0 && k > 0) u = offset(--k);
  while (k + 1 < n && offset(k + 1) >= 0.0) u = offset(++k);
  if (u < 0.0) return lookup::before_span;
  if (k == n - 1 && u > 0.0) return lookup::after_span;
  // Nodes first .. first + 3 around the interval [k, k + 1].
  std::int64_t first = k - 1;
  if (first < 0) first = 0;
  if (first > n - 4) first = n - 4;
  // Node positions in days from node k: whole days, plus a second across a leap.
  double p[4];
  const auto kk = static_cast<std::size_t>(k);
  for (int j = 0; j < 4; ++j) {
    const auto i = static_cast<std::size_t>(first + j);
    p[j] = static_cast<double>(first + j - k) +
           static_cast<double>(t.tai_minus_utc_s[i] - t.tai_minus_utc_s[kk]) / 86400.0;
  }
  double w[4];
  for (int j = 0; j < 4; ++j) {
    double num = 1.0, den = 1.0;
    for (int m = 0; m < 4; ++m) {
      if (m == j) continue;
      num *= u - p[m];
      den *= p[j] - p[m];
    }
    w[j] = num / den;
  }
  const auto sum = [&](const std::vector<double>& v) {
    const auto i = static_cast<std::size_t>(first);
    return w[0] * v[i] + w[1] * v[i + 1] + w[2] * v[i + 2] + w[3] * v[i + 3];
  };
  out.x_as = sum(t.x_as);
  out.y_as = sum(t.y_as);
  out.ut1_minus_tai_s = sum(t.ut1_minus_tai_s);
  const auto i = static_cast<std::size_t>(first);
  out.predicted =
      (t.predicted[i] | t.predicted[i + 1] | t.predicted[i + 2] | t.predicted[i + 3]) != 0;
  return lookup::ok;
}

}  // namespace orvadel::eop
