#include "loading/model.hpp"

#include <cmath>

#include "phasor_wide.hpp"
#include "turns.hpp"

namespace orvadel::loading {

namespace {

// Each lane of the kernels below is one instant: every operation is one IEEE operation
// per lane, so an instant's values are the same in either width.
#if defined(ORVADEL_SSE2_KERNELS)
using lanes = wide::w2;
#else
using lanes = wide::w1;
#endif
using vphasor = wide::vphasor<lanes>;
constexpr int halves = block_lanes / lanes::n;

constexpr double pi = 3.14159265358979323846;
constexpr double radians_per_degree = pi / 180.0;
constexpr double arcsec = 1.0 / 3600.0;  // degrees

// The Delaunay arguments (degrees) at T Julian centuries from J2000.0: IERS Conventions
// (2010), eq. (5.43), whose coefficients are in arcseconds.
struct delaunay_series {
  double c0, c1, c2, c3, c4;
};
constexpr delaunay_series l_series{485868.249036 * arcsec, 1717915923.2178 * arcsec,
                                   31.8792 * arcsec, 0.051635 * arcsec, -0.00024470 * arcsec};
constexpr delaunay_series l_prime_series{1287104.79305 * arcsec, 129596581.0481 * arcsec,
                                         -0.5532 * arcsec, 0.000136 * arcsec, -0.00001149 * arcsec};
constexpr delaunay_series f_series{335779.526232 * arcsec, 1739527262.8478 * arcsec,
                                   -12.7512 * arcsec, -0.001037 * arcsec, 0.00000417 * arcsec};
constexpr delaunay_series d_series{1072260.70369 * arcsec, 1602961601.2090 * arcsec,
                                   -6.3706 * arcsec, 0.006593 * arcsec, -0.00003169 * arcsec};
constexpr delaunay_series omega_series{450160.398036 * arcsec, -6962890.5431 * arcsec,
                                       7.4722 * arcsec, 0.007702 * arcsec, -0.00005939 * arcsec};

double evaluate(const delaunay_series& d, double t) noexcept {
  return d.c0 + t * (d.c1 + t * (d.c2 + t * (d.c3 + t * d.c4)));
}

// The rates of the Doodson arguments at J2000.0, cycles per day, from the linear terms
// (degrees per Julian century) of the Delaunay arguments: s = F + Omega, h = s - D,
// p = s - l, N' = -Omega, p_s = h - l', tau = one turn a day - D.
constexpr double cpd(double degrees_per_century) { return degrees_per_century / 36525.0 / 360.0; }
constexpr double rate_s = cpd(f_series.c1 + omega_series.c1);
constexpr double rate_h = rate_s - cpd(d_series.c1);
constexpr double rate_p = rate_s - cpd(l_series.c1);
constexpr double rate_n_prime = -cpd(omega_series.c1);
constexpr double rate_p_s = rate_h - cpd(l_prime_series.c1);
constexpr double rate_tau = 1.0 - cpd(d_series.c1);

// The ranges of the multipliers of the table (checked below).
constexpr int tau_lo = 0, tau_hi = 2, s_lo = -6, s_hi = 6, h_lo = -4, h_hi = 5, p_lo = -3, p_hi = 4,
              n_lo = -2, n_hi = 3, ps_lo = -2, ps_hi = 2;
constexpr bool multipliers_in_ranges() {
  for (const constituent& c : constituent_table) {
    if (c.tau < tau_lo || c.tau > tau_hi || c.s < s_lo || c.s > s_hi || c.h < h_lo || c.h > h_hi ||
        c.p < p_lo || c.p > p_hi || c.n_prime < n_lo || c.n_prime > n_hi || c.p_s < ps_lo ||
        c.p_s > ps_hi)
      return false;
  }
  return true;
}
static_assert(multipliers_in_ranges());

constexpr bool is(const constituent& c, int tau, int s, int h, int p, int n, int ps) {
  return c.tau == tau && c.s == s && c.h == h && c.p == p && c.n_prime == n && c.p_s == ps;
}
// The BLQ columns are the table's rows of those constituents.
static_assert(is(constituent_table[blq_columns[0]], 2, 0, 0, 0, 0, 0));   // M2
static_assert(is(constituent_table[blq_columns[1]], 2, 2, -2, 0, 0, 0));  // S2
static_assert(is(constituent_table[blq_columns[2]], 2, -1, 0, 1, 0, 0));  // N2
static_assert(is(constituent_table[blq_columns[3]], 2, 2, 0, 0, 0, 0));   // K2
static_assert(is(constituent_table[blq_columns[4]], 1, 1, 0, 0, 0, 0));   // K1
static_assert(is(constituent_table[blq_columns[5]], 1, -1, 0, 0, 0, 0));  // O1
static_assert(is(constituent_table[blq_columns[6]], 1, 1, -2, 0, 0, 0));  // P1
static_assert(is(constituent_table[blq_columns[7]], 1, -2, 0, 1, 0, 0));  // Q1
static_assert(is(constituent_table[blq_columns[8]], 0, 2, 0, 0, 0, 0));   // Mf
static_assert(is(constituent_table[blq_columns[9]], 0, 1, 0, -1, 0, 0));  // Mm
static_assert(is(constituent_table[blq_columns[10]], 0, 0, 2, 0, 0, 0));  // Ssa
static_assert(constituent_table[semidiurnal_count - 1].tau == 2 &&
              constituent_table[semidiurnal_count].tau == 1 &&
              constituent_table[semidiurnal_count + diurnal_count - 1].tau == 1 &&
              constituent_table[semidiurnal_count + diurnal_count].tau == 0);

// The BLQ columns of each band, by increasing frequency (checked by the tests).
constexpr int band_size[3] = {3, 4, 4};  // long-period, diurnal, semidiurnal
constexpr int band_columns[3][4] = {{10, 9, 8, -1}, {7, 5, 6, 4}, {2, 0, 1, 3}};

// An interpolating spline through n nodes (3 or 4): the second derivatives at the nodes,
// all zero for three nodes (straight lines between them).  With four, the end slopes
// are those of the parabolas through the first three and the last three nodes.
struct spline {
  int n;
  double x[4], y[4], m[4];
};

// The slope at x1 of the parabola through (x1, y1), (x2, y2), (x3, y3), from the
// differences to the first node.
double end_slope(double x1, double y1, double x2, double y2, double x3, double y3) noexcept {
  const double u1 = y2 - y1, d1 = x2 - x1, u2 = y3 - y1, d2 = x3 - x1;
  return (u1 / (d1 * d1) - u2 / (d2 * d2)) / (1.0 / d1 - 1.0 / d2);
}

void fit(spline& s) noexcept {
  for (int k = 0; k < s.n; ++k) s.m[k] = 0.0;
  if (s.n < 4) return;
  const int n = s.n;
  const double* x = s.x;
  const double* y = s.y;
  const double q1 = end_slope(x[0], y[0], x[1], y[1], x[2], y[2]);
  const double qn = end_slope(x[n - 1], y[n - 1], x[n - 2], y[n - 2], x[n - 3], y[n - 3]);
  // The tridiagonal system of a clamped spline, by elimination from the first row.
  double diag[4], rhs[4], h[4];
  for (int k = 0; k + 1 < n; ++k) h[k] = x[k + 1] - x[k];
  diag[0] = 2.0 * h[0];
  rhs[0] = 6.0 * ((y[1] - y[0]) / h[0] - q1);
  for (int k = 1; k + 1 < n; ++k) {
    diag[k] = 2.0 * (h[k - 1] + h[k]);
    rhs[k] = 6.0 * ((y[k + 1] - y[k]) / h[k] - (y[k] - y[k - 1]) / h[k - 1]);
  }
  diag[n - 1] = 2.0 * h[n - 2];
  rhs[n - 1] = 6.0 * (qn - (y[n - 1] - y[n - 2]) / h[n - 2]);
  for (int k = 1; k < n; ++k) {
    const double f = h[k - 1] / diag[k - 1];
    diag[k] -= f * h[k - 1];
    rhs[k] -= f * rhs[k - 1];
  }
  s.m[n - 1] = rhs[n - 1] / diag[n - 1];
  for (int k = n - 2; k >= 0; --k) s.m[k] = (rhs[k] - h[k] * s.m[k + 1]) / diag[k];
}

double value(const spline& s, double t) noexcept {
  const int n = s.n;
  if (t <= s.x[0]) return s.y[0];
  if (t >= s.x[n - 1]) return s.y[n - 1];
  int k = 0;
  while (k + 2 < n && t > s.x[k + 1]) ++k;
  const double h = s.x[k + 1] - s.x[k];
  const double a = (s.x[k + 1] - t) / h, b = (t - s.x[k]) / h;
  return a * s.y[k] + b * s.y[k + 1] +
         ((a * a * a - a) * s.m[k] + (b * b * b - b) * s.m[k + 1]) * (h * h) / 6.0;
}

// e^(i n a) for n in [lo, hi] (lo <= 0 <= hi), from e^(i a): powers by products.
template <int Lo, int Hi>
struct powers {
  vphasor p[Hi - Lo + 1];
  void form(const vphasor& e) noexcept {
    constexpr int top = Hi > -Lo ? Hi : -Lo;
    vphasor up[top + 1];
    up[0] = {lanes::all(1.0), lanes::all(0.0)};
    up[1] = e;
    for (int n = 2; n <= top; ++n) up[n] = up[n - 1] * e;
    for (int n = Lo; n <= Hi; ++n) p[n - Lo] = n >= 0 ? up[n] : wide::conj(up[-n]);
  }
  const vphasor& operator[](int n) const noexcept { return p[n - Lo]; }
};

// A constituent's phasor is the product of a factor of tau and s and a factor of the
// slow arguments h, p, N' and p_s, the latter the product of a factor of h and p and one
// of N' and p_s.  The table has 31 distinct multipliers of (tau, s), 116 of (h, p, N',
// p_s), 47 of (h, p) and 14 of (N', p_s): each distinct factor is formed once an instant.
struct factor_tables {
  int n_ts = 0, n_hp = 0, n_nq = 0, n_slow = 0;
  signed char ts[constituent_count][2] = {};
  signed char hp[constituent_count][2] = {};
  signed char nq[constituent_count][2] = {};
  short slow[constituent_count][2] = {};  // (index in hp, index in nq)
  short of_ts[constituent_count] = {}, of_slow[constituent_count] = {};
};

constexpr int index_of(signed char (*list)[2], int& count, signed char a, signed char b) {
  for (int k = 0; k < count; ++k)
    if (list[k][0] == a && list[k][1] == b) return k;
  list[count][0] = a;
  list[count][1] = b;
  return count++;
}

constexpr factor_tables make_factor_tables() {
  factor_tables t;
  for (int j = 0; j < constituent_count; ++j) {
    const constituent& c = constituent_table[j];
    t.of_ts[j] = static_cast<short>(index_of(t.ts, t.n_ts, c.tau, c.s));
    const int hp = index_of(t.hp, t.n_hp, c.h, c.p);
    const int nq = index_of(t.nq, t.n_nq, c.n_prime, c.p_s);
    int k = 0;
    while (k < t.n_slow && !(t.slow[k][0] == hp && t.slow[k][1] == nq)) ++k;
    if (k == t.n_slow) {
      t.slow[k][0] = static_cast<short>(hp);
      t.slow[k][1] = static_cast<short>(nq);
      ++t.n_slow;
    }
    t.of_slow[j] = static_cast<short>(k);
  }
  return t;
}
constexpr factor_tables factors = make_factor_tables();
static_assert(factors.n_ts == 31 && factors.n_slow == 116 && factors.n_hp == 47 &&
              factors.n_nq == 14);

}  // namespace

int first_unsound_coefficient(const double* c) noexcept {
  for (int k = 0; k < coefficient_count; ++k) {
    const double v = c[k];
    const bool sound =
        k < 33 ? (v >= 0.0 && v <= max_amplitude) : (v >= -max_phase && v <= max_phase);
    if (!sound) return k;
  }
  return -1;
}

double frequency_cpd(const constituent& c) noexcept {
  return c.tau * rate_tau + c.s * rate_s + c.h * rate_h + c.p * rate_p + c.n_prime * rate_n_prime +
         c.p_s * rate_p_s;
}

void form_station_terms(const double* coefficients, station_terms& out) noexcept {
  // The admittances at the BLQ columns: amplitude over |H| with the phase lag negated.
  double re[3][blq_constituent_count], im[3][blq_constituent_count];
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < blq_constituent_count; ++c) {
      const double a = coefficients[k * blq_constituent_count + c];
      const double lag = coefficients[(3 + k) * blq_constituent_count + c] * radians_per_degree;
      const double scale = a / std::fabs(constituent_table[blq_columns[c]].amplitude);
      re[k][c] = scale * std::cos(lag);
      im[k][c] = -(scale * std::sin(lag));
    }
  }
  for (int band = 0; band < 3; ++band) {
    spline sr[3], si[3];
    for (int k = 0; k < 3; ++k) {
      sr[k].n = si[k].n = band_size[band];
      for (int q = 0; q < band_size[band]; ++q) {
        const int c = band_columns[band][q];
        sr[k].x[q] = si[k].x[q] = frequency_cpd(constituent_table[blq_columns[c]]);
        sr[k].y[q] = re[k][c];
        si[k].y[q] = im[k][c];
      }
      fit(sr[k]);
      fit(si[k]);
    }
    // The band's rows of the table: species 2 first, then 1, then 0.
    const int first = band == 2   ? 0
                      : band == 1 ? semidiurnal_count
                                  : semidiurnal_count + diurnal_count;
    const int count = band == 2 ? semidiurnal_count : band == 1 ? diurnal_count : long_period_count;
    for (int j = first; j < first + count; ++j) {
      const constituent& t = constituent_table[j];
      const double f = frequency_cpd(t);
      for (int k = 0; k < 3; ++k) {
        const double zr = value(sr[k], f), zi = value(si[k], f);
        // c = H Z e^(i delta), delta = 0, 90 or 180 degrees for species 2, 1, 0; the term
        // is Re(c e^(i theta)) = c_re cos(theta) - c_im sin(theta).
        double cr, ci;
        if (t.tau == 2) {
          cr = t.amplitude * zr;
          ci = t.amplitude * zi;
        } else if (t.tau == 1) {
          cr = -(t.amplitude * zi);
          ci = t.amplitude * zr;
        } else {
          cr = -(t.amplitude * zr);
          ci = -(t.amplitude * zi);
        }
        out.terms[j][k] = cr;
        out.terms[j][3 + k] = -ci;
      }
    }
  }
}

doodson_arguments doodson_at(std::int32_t mjd, double day_fraction) noexcept {
  // Julian centuries from J2000.0 (MJD 51544.5).
  const double t = ((static_cast<double>(mjd) - 51544.0) - 0.5 + day_fraction) / 36525.0;
  const double l = evaluate(l_series, t), l_prime = evaluate(l_prime_series, t),
               f = evaluate(f_series, t), d = evaluate(d_series, t),
               omega = evaluate(omega_series, t);
  doodson_arguments a;
  a.tau = 360.0 * day_fraction - d;
  a.s = f + omega;
  a.h = a.s - d;
  a.p = a.s - l;
  a.n_prime = -omega;
  a.p_s = a.h - l_prime;
  return a;
}

void form_phasors(const std::int32_t* mjd, const double* fraction, int n,
                  phasor_block& out) noexcept {
  double args[6][block_lanes];
  for (int lane = 0; lane < block_lanes; ++lane) {
    const int from = lane < n ? lane : 0;
    const doodson_arguments a = doodson_at(mjd[from], fraction[from]);
    const double v[6] = {a.tau, a.s, a.h, a.p, a.n_prime, a.p_s};
    for (int k = 0; k < 6; ++k) args[k][lane] = nearest_turn_rest(v[k]) * radians_per_degree;
  }
  for (int half = 0; half < halves; ++half) {
    const int l0 = half * lanes::n;
    vphasor e[6];
    for (int k = 0; k < 6; ++k) e[k] = wide::phasor_lanes(lanes::load(&args[k][l0]));
    powers<tau_lo, tau_hi> tau;
    powers<s_lo, s_hi> s;
    powers<h_lo, h_hi> h;
    powers<p_lo, p_hi> p;
    powers<n_lo, n_hi> np;
    powers<ps_lo, ps_hi> ps;
    tau.form(e[0]);
    s.form(e[1]);
    h.form(e[2]);
    p.form(e[3]);
    np.form(e[4]);
    ps.form(e[5]);
    vphasor ts_f[factors.n_ts], hp_f[factors.n_hp], nq_f[factors.n_nq], slow_f[factors.n_slow];
    for (int k = 0; k < factors.n_ts; ++k) ts_f[k] = tau[factors.ts[k][0]] * s[factors.ts[k][1]];
    for (int k = 0; k < factors.n_hp; ++k) hp_f[k] = h[factors.hp[k][0]] * p[factors.hp[k][1]];
    for (int k = 0; k < factors.n_nq; ++k) nq_f[k] = np[factors.nq[k][0]] * ps[factors.nq[k][1]];
    for (int k = 0; k < factors.n_slow; ++k)
      slow_f[k] = hp_f[factors.slow[k][0]] * nq_f[factors.slow[k][1]];
    for (int j = 0; j < constituent_count; ++j) {
      const vphasor z = ts_f[factors.of_ts[j]] * slow_f[factors.of_slow[j]];
      z.c.store(&out.v[j][l0]);
      z.s.store(&out.v[j][block_lanes + l0]);
    }
  }
}

void displacement(const station_terms& station, const phasor_block& instants,
                  double out[3][block_lanes]) noexcept {
  lanes up[halves], west[halves], south[halves];
  for (int q = 0; q < halves; ++q) up[q] = west[q] = south[q] = lanes::all(0.0);
  for (int j = 0; j < constituent_count; ++j) {
    const double* t = station.terms[j];
    const lanes au = lanes::all(t[0]), aw = lanes::all(t[1]), as = lanes::all(t[2]),
                bu = lanes::all(t[3]), bw = lanes::all(t[4]), bs = lanes::all(t[5]);
    for (int q = 0; q < halves; ++q) {
      const lanes c = lanes::load(&instants.v[j][q * lanes::n]);
      const lanes s = lanes::load(&instants.v[j][block_lanes + q * lanes::n]);
      up[q] = up[q] + (au * c + bu * s);
      west[q] = west[q] + (aw * c + bw * s);
      south[q] = south[q] + (as * c + bs * s);
    }
  }
  for (int q = 0; q < halves; ++q) {
    up[q].store(&out[0][q * lanes::n]);
    west[q].store(&out[1][q * lanes::n]);
    south[q].store(&out[2][q * lanes::n]);
  }
}

}  // namespace orvadel::loading
