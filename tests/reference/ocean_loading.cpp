/*
 * Evaluates three loading components by fitting an admittance curve through eleven known
 * constituents and then summing every row of the caller's table. The frequencies from rates order
 * the nodes of each species and place each table row on its curve, while arguments gives the
 * angles for the phase. second_derivatives runs once per curve, and its result is valid only with
 * the same nodes when spline_value reads it. Nothing is kept between calls, and the table, columns
 * and coefficients are only read.
 */
#include "ocean_loading.hpp"

#include <cmath>

namespace orvadel::reference {

namespace {

const double degrees_per_radian = 57.29577951308232;

// The Doodson arguments tau, s, h, p, N', p_s (degrees) from the Delaunay arguments of
// IERS Conventions (2010), eq. (5.43), in arcseconds, at T centuries from J2000.0;
// tau = 360 (fraction of the UTC day) - D.
std::array<double, 6> arguments(double t, double day_fraction) {
  // None of the five angles is reduced to one turn here; ocean_loading takes the remainder once
  // the whole phase is summed.
  const double l = (485868.249036 + 1717915923.2178 * t + 31.8792 * t * t + 0.051635 * t * t * t -
                    0.00024470 * t * t * t * t) /
                   3600.0;
  const double lp = (1287104.79305 + 129596581.0481 * t - 0.5532 * t * t + 0.000136 * t * t * t -
                     0.00001149 * t * t * t * t) /
                    3600.0;
  const double f = (335779.526232 + 1739527262.8478 * t - 12.7512 * t * t - 0.001037 * t * t * t +
                    0.00000417 * t * t * t * t) /
                   3600.0;
  const double d = (1072260.70369 + 1602961601.2090 * t - 6.3706 * t * t + 0.006593 * t * t * t -
                    0.00003169 * t * t * t * t) /
                   3600.0;
  const double om = (450160.398036 - 6962890.5431 * t + 7.4722 * t * t + 0.007702 * t * t * t -
                     0.00005939 * t * t * t * t) /
                    3600.0;
  // F is the Moon's mean longitude less that of its node, so adding the node back gives s; D is s
  // - h, which gives h.
  const double s = f + om;
  const double h = s - d;
  return {360.0 * day_fraction - d, s, h, s - l, -om, h - lp};
}

// Frequencies (cycles per day) from the rates at J2000.0: the linear terms over a
// Julian century of 36525 days.
std::array<double, 6> rates() {
  // 1296000 arcseconds a cycle times 36525 days turns arcseconds per century into cycles per day.
  // The tau rate comes to about 0.966137, so a row with tau 2 and zeros elsewhere has a frequency
  // near 1.93227.
  const double c = 3600.0 * 36525.0 * 360.0;
  const double s = (1739527262.8478 - 6962890.5431) / c;
  const double h = s - 1602961601.2090 / c;
  return {1.0 - 1602961601.2090 / c, s, h, s - 1717915923.2178 / c, 6962890.5431 / c,
          h - 129596581.0481 / c};
}

// The multipliers pair with the rates by position, so rates and arguments must keep the same order
// of six.
double frequency(const tide_constituent& k, const std::array<double, 6>& r) {
  return k.tau * r[0] + k.s * r[1] + k.h * r[2] + k.p * r[3] + k.n_prime * r[4] + k.p_s * r[5];
}

// Natural-order spline through (x, y): the second derivatives, by the textbook
// decomposition of the clamped system (end slopes from parabolas), zero for fewer than
// four nodes.
std::vector<double> second_derivatives(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = x.size();
  std::vector<double> m(n, 0.0);
  // With zero second derivatives the cubic part of spline_value vanishes and straight lines
  // remain.
  if (n < 4) return m;
  auto parabola_slope = [](double x0, double y0, double x1, double y1, double x2, double y2) {
    // d/dx at x0 of the Lagrange parabola through the three points.
    return y0 * ((x0 - x1) + (x0 - x2)) / ((x0 - x1) * (x0 - x2)) +
           y1 * (x0 - x2) / ((x1 - x0) * (x1 - x2)) + y2 * (x0 - x1) / ((x2 - x0) * (x2 - x1));
  };
  const double d0 = parabola_slope(x[0], y[0], x[1], y[1], x[2], y[2]);
  // The slope is taken at the first point passed, hence the reversed order at this end.
  const double dn = parabola_slope(x[n - 1], y[n - 1], x[n - 2], y[n - 2], x[n - 3], y[n - 3]);
  std::vector<double> u(n, 0.0);
  // In the forward sweep m holds the factor of the next unknown and u the constant: m[i] = factor
  // * m[i+1] + u[i].
  m[0] = -0.5;
  u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - d0);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // Equal spacing gives sig = 0.5, so at i = 1 p = 1.75 and the factor is -0.5 / 1.75.
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const double p = sig * m[i - 1] + 2.0;
    m[i] = (sig - 1.0) / p;
    u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  const double qn = 0.5;
  const double un =
      (3.0 / (x[n - 1] - x[n - 2])) * (dn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
  m[n - 1] = (un - qn * u[n - 2]) / (qn * m[n - 2] + 1.0);
  // Back substitution from n - 2 down to 0; the test precedes the decrement, so the unsigned index
  // never wraps inside the body.
  for (std::size_t k = n - 1; k-- > 0;) m[k] = m[k] * m[k + 1] + u[k];
  return m;
}

double spline_value(const std::vector<double>& x, const std::vector<double>& y,
                    const std::vector<double>& m, double t) {
  const std::size_t n = x.size();
  // Needs at least one node, in ascending order. These two returns also bound the search below,
  // which relies on t being less than the last node.
  if (t <= x[0]) return y[0];
  if (t >= x[n - 1]) return y[n - 1];
  std::size_t k = 0;
  while (t > x[k + 1]) ++k;
  const double h = x[k + 1] - x[k];
  const double a = (x[k + 1] - t) / h;
  const double b = (t - x[k]) / h;
  return a * y[k] + b * y[k + 1] +
         ((a * a * a - a) * m[k] + (b * b * b - b) * m[k + 1]) * h * h / 6.0;
}

}  // namespace

std::array<double, 3> ocean_loading(const std::vector<tide_constituent>& table,
                                    const int columns[11], const double* coefficients,
                                    std::int32_t mjd, double day_fraction) {
  const std::array<double, 6> r = rates();
  const double t = (mjd + day_fraction - 51544.5) / 36525.0;
  const std::array<double, 6> a = arguments(t, day_fraction);
  std::array<double, 3> out{0.0, 0.0, 0.0};
  for (int component = 0; component < 3; ++component) {
    // The BLQ constituents of each species, sorted by frequency.
    std::vector<double> x[3], re[3], im[3];
    for (int species = 0; species < 3; ++species) {
      std::vector<int> cols;
      for (int c = 0; c < 11; ++c)
        if (table[columns[c]].tau == species) cols.push_back(c);
      // Sorts column numbers, not values, so each still finds its coefficients. Ascending,
      // distinct frequencies are required: the spline divides by their differences.
      for (std::size_t i = 0; i < cols.size(); ++i)
        for (std::size_t j = i + 1; j < cols.size(); ++j)
          if (frequency(table[columns[cols[j]]], r) < frequency(table[columns[cols[i]]], r))
            std::swap(cols[i], cols[j]);
      for (int c : cols) {
        // South (2) and column 4 read entries 26 and 59.
        const double amp = coefficients[component * 11 + c];
        const double lag = coefficients[(3 + component) * 11 + c];
        // Only the magnitude divides, so it must not be zero; the sign of H returns through
        // k.amplitude in the sum.
        const double h = std::fabs(table[columns[c]].amplitude);
        x[species].push_back(frequency(table[columns[c]], r));
        // As real and imaginary parts, lags of 359 and 1 degrees stay neighbours, with no jump to
        // interpolate across.
        re[species].push_back(amp / h * std::cos(-lag / degrees_per_radian));
        im[species].push_back(amp / h * std::sin(-lag / degrees_per_radian));
      }
    }
    std::vector<double> mre[3], mim[3];
    for (int species = 0; species < 3; ++species) {
      mre[species] = second_derivatives(x[species], re[species]);
      mim[species] = second_derivatives(x[species], im[species]);
    }
    double sum = 0.0;
    for (const tide_constituent& k : table) {
      // The species indexes the arrays of three, so each tau in the table must be 0, 1 or 2.
      const int sp = k.tau;
      const double f = frequency(k, r);
      const double zr = spline_value(x[sp], re[sp], mre[sp], f);
      const double zi = spline_value(x[sp], im[sp], mim[sp], f);
      const double amplitude = k.amplitude * std::hypot(zr, zi);
      const double delta = sp == 0 ? 180.0 : sp == 1 ? 90.0 : 0.0;
      const double theta =
          k.tau * a[0] + k.s * a[1] + k.h * a[2] + k.p * a[3] + k.n_prime * a[4] + k.p_s * a[5];
      const double phase = theta + delta + std::atan2(zi, zr) * degrees_per_radian;
      // fmod keeps the sign, so -450 becomes -90, which the cosine accepts equally.
      sum += amplitude * std::cos(std::fmod(phase, 360.0) / degrees_per_radian);
    }
    out[component] = sum;
  }
  return out;
}

}  // namespace orvadel::reference
