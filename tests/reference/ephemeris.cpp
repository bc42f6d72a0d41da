// Greenwich sidereal angle and low-precision Sun and Moon in the Earth-fixed frame.
// The Sun and Moon series are those of Montenbruck & Pfleger, "Astronomy on the Personal
// Computer" (mean anomaly and equation of centre of the Sun; 14 longitude, 8 latitude
// and 8 distance terms of the Moon).  The sidereal angle is the constant and linear part
// of the IAU 1982 expression for Greenwich mean sidereal time, with UTC for UT1.
#include <cmath>
#include <cstdint>
#include <limits>

#include "conversions.hpp"
#include "reference.hpp"

namespace orvadel::reference {

namespace {

constexpr double two_pi = 6.283185307179586;
// Mean obliquity of the ecliptic at J2000.0, 23.43929111 degrees, for every date.
constexpr double cos_obliquity = 0.9174820620768958;
constexpr double sin_obliquity = 0.3977771559141214;

double sin_deg(double deg) { return std::sin(deg / deg_per_rad); }
double cos_deg(double deg) { return std::cos(deg / deg_per_rad); }

// Julian centuries of TT since J2000.0 (JD 2451545.0): the MJD plus the TT fraction of
// the day (TT = GPS + 51.184 s), made a Julian Date, less J2000.0, over 36525 days.
double centuries_tt(std::int32_t mjd_day, double day_fraction) {
  const double s = 86400.0 * day_fraction;
  return (static_cast<double>(mjd_day) + (s + 51.184) / 86400.0 + 2400000.5 - 2451545.0) / 36525.0;
}

// Celestial equatorial to Earth-fixed: the frame turned by theta about the z axis.
vec3 equatorial_to_earth_fixed(double xe, double ye, double ze, double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  return {xe * c + ye * s, ye * c - xe * s, ze};
}

}  // namespace

double getghar(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction,
               const leap_table& table) {
  const double s = 86400.0 * day_fraction;
  const double leap = gpsleap(reference_day, s, table);  // through the reference day, not mjd_day
  // Days of UTC since J2000.0 (MJD 51544.5); the day difference is exact in 64 bits.
  const double d = static_cast<double>(static_cast<std::int64_t>(mjd_day) - 51544) +
                   ((s - leap) / 86400.0 - 0.5);
  const double theta_deg = 280.46061837504 + 360.9856473662862 * d;
  if (std::isnan(theta_deg)) return theta_deg;  // no turns removed, both tests false
  // Whole turns, truncated toward zero to a 32-bit count.  An angle whose count does not
  // fit lies outside the model's span of dates: NaN there, as in the library.
  const double turns = theta_deg / 360.0;
  if (!(turns > -2147483649.0 && turns < 2147483648.0)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const std::int32_t n = static_cast<std::int32_t>(turns);
  double x = (theta_deg - 360.0 * static_cast<double>(n)) / deg_per_rad;
  // Into the closed interval [0, 2 pi]: neither end is folded onto the other.
  while (x > two_pi) x -= two_pi;
  while (x < 0.0) x += two_pi;
  return x;
}

vec3 sunxyz(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction,
            const leap_table& table) {
  const double t = centuries_tt(mjd_day, day_fraction);
  const double m = 357.5256 + 35999.049 * t;  // mean anomaly, degrees, not reduced
  // Ecliptic longitude (degrees; the latitude is taken as zero), with the precession in
  // longitude, and the distance in metres.
  const double lambda =
      m + 282.94 + (6892.0 * sin_deg(m) + 72.0 * sin_deg(2.0 * m)) / 3600.0 + 1.3972 * t;
  const double r = ((149.619 - 2.499 * cos_deg(m)) - 0.021 * cos_deg(2.0 * m)) * 1000000000.0;
  const double xe = r * cos_deg(lambda);
  const double r_sin_lambda = r * sin_deg(lambda);
  const double ye = r_sin_lambda * cos_obliquity;
  const double ze = r_sin_lambda * sin_obliquity;
  return equatorial_to_earth_fixed(xe, ye, ze,
                                   getghar(reference_day, mjd_day, day_fraction, table));
}

vec3 moonxyz(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction,
             const leap_table& table) {
  const double t = centuries_tt(mjd_day, day_fraction);
  // The precession in longitude taken out of the mean longitude is the single-precision
  // 1.3972; the one added back below is the double.
  constexpr float precession_f = 1.3972f;
  // Fundamental arguments in degrees, not reduced.
  const double l0 = 218.31617 + 481267.88088 * t - static_cast<double>(precession_f) * t;
  const double l = 134.96292 + 477198.86753 * t;  // Moon's mean anomaly
  const double ls = 357.52543 + 35999.04944 * t;  // Sun's mean anomaly
  const double f = 93.27283 + 483202.01873 * t;   // Moon's argument of latitude
  const double d = 297.85027 + 445267.11135 * t;  // elongation from the Sun

  // Longitude: the 14 periodic terms summed in order (arc-seconds, divided by 3600 to
  // degrees), then added to the mean longitude.
  double dl = 22640.0 / 3600.0 * sin_deg(l);
  dl += 769.0 / 3600.0 * sin_deg(2.0 * l);
  dl += -4586.0 / 3600.0 * sin_deg(l - 2.0 * d);
  dl += 2370.0 / 3600.0 * sin_deg(2.0 * d);
  dl += -668.0 / 3600.0 * sin_deg(ls);
  dl += -412.0 / 3600.0 * sin_deg(2.0 * f);
  dl += -212.0 / 3600.0 * sin_deg(2.0 * l - 2.0 * d);
  dl += -206.0 / 3600.0 * sin_deg(l + ls - 2.0 * d);
  dl += 192.0 / 3600.0 * sin_deg(l + 2.0 * d);
  dl += -165.0 / 3600.0 * sin_deg(ls - 2.0 * d);
  dl += 148.0 / 3600.0 * sin_deg(l - ls);
  dl += -125.0 / 3600.0 * sin_deg(d);
  dl += -110.0 / 3600.0 * sin_deg(l + ls);
  dl += -55.0 / 3600.0 * sin_deg(2.0 * f - 2.0 * d);

  const double lambda = l0 + dl;

  // Argument of the main latitude term: the periodic part of the longitude enters as
  // summed, with the 412" term of 2F back in and the 541" term of l'.
  const double s = f + dl + 412.0 / 3600.0 * sin_deg(2.0 * f) + 541.0 / 3600.0 * sin_deg(ls);

  double beta = 18520.0 / 3600.0 * sin_deg(s);
  beta += -526.0 / 3600.0 * sin_deg(f - 2.0 * d);
  beta += 44.0 / 3600.0 * sin_deg(l + f - 2.0 * d);
  beta += -31.0 / 3600.0 * sin_deg(-l + f - 2.0 * d);
  beta += -25.0 / 3600.0 * sin_deg(-2.0 * l + f);
  beta += -23.0 / 3600.0 * sin_deg(ls + f - 2.0 * d);
  beta += 21.0 / 3600.0 * sin_deg(-l + f);
  beta += 11.0 / 3600.0 * sin_deg(-ls + f - 2.0 * d);

  double r = 385000000.0;
  r += -20905000.0 * cos_deg(l);
  r += -3699000.0 * cos_deg(2.0 * d - l);
  r += -2956000.0 * cos_deg(2.0 * d);
  r += -570000.0 * cos_deg(2.0 * l);
  r += 246000.0 * cos_deg(2.0 * l - 2.0 * d);
  r += -205000.0 * cos_deg(ls - 2.0 * d);
  r += -171000.0 * cos_deg(l + 2.0 * d);
  r += -152000.0 * cos_deg(l + ls - 2.0 * d);

  // Longitude of date: the double 1.3972 per century added back.
  const double lambda_date = lambda + 1.3972 * t;

  const double r_cos_beta = r * cos_deg(beta);
  const double x = r_cos_beta * cos_deg(lambda_date);
  const double y = r_cos_beta * sin_deg(lambda_date);
  const double z = r * sin_deg(beta);
  const double xe = x;
  const double ye = y * cos_obliquity - z * sin_obliquity;
  const double ze = y * sin_obliquity + z * cos_obliquity;
  return equatorial_to_earth_fixed(xe, ye, ze,
                                   getghar(reference_day, mjd_day, day_fraction, table));
}

double getghar(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction) {
  return getghar(reference_day, mjd_day, day_fraction, library_leap_table());
}

vec3 sunxyz(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction) {
  return sunxyz(reference_day, mjd_day, day_fraction, library_leap_table());
}

vec3 moonxyz(std::int32_t reference_day, std::int32_t mjd_day, double day_fraction) {
  return moonxyz(reference_day, mjd_day, day_fraction, library_leap_table());
}

}  // namespace orvadel::reference
