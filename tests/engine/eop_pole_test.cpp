// Earth orientation tables through the engine's C interface: loading and its refusals,
// the values at instants (UT1 - UTC across a leap second), the pole tide as a component
// of the tide calls (against the formula of the IERS Conventions, summed with the solid
// tide, the same bits in every call shape and thread count), and the precise ephemeris
// with the table's UT1 and polar motion.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "orvadel/engine.h"

namespace {

const std::string data = ORVADEL_EOP_TEST_DATA;
constexpr double deg = 3.14159265358979323846 / 180.0;

struct table {
  orvadel_eop_table* t = nullptr;
  ~table() { orvadel_eop_table_free(t); }
};

orvadel_eop_table* load(const std::string& name) {
  orvadel_eop_table* t = nullptr;
  orvadel_report r;
  EXPECT_EQ(orvadel_eop_table_load((data + "/" + name).c_str(), nullptr, &t, &r), ORVADEL_OK)
      << r.message;
  return t;
}

TEST(EngineEop, LoadsInfoAndRefusals) {
  table a{load("eopc04_14_excerpt")};
  ASSERT_NE(a.t, nullptr);
  int32_t first = 0, last = 0, predicted = 0;
  int format = -1;
  const char* source = nullptr;
  orvadel_eop_table_info(a.t, &first, &last, &predicted, &format, &source);
  EXPECT_EQ(first, 57744);
  EXPECT_EQ(last, 57762);
  EXPECT_EQ(predicted, 57763);  // none
  EXPECT_EQ(format, ORVADEL_EOP_C04_14);
  EXPECT_EQ(std::string(source), data + "/eopc04_14_excerpt");

  table b{load("finals2000A_excerpt")};
  orvadel_eop_table_info(b.t, &first, &last, &predicted, &format, nullptr);
  EXPECT_EQ(predicted, 57507);
  EXPECT_EQ(format, ORVADEL_EOP_FINALS2000A);

  // A malformed line: the status, the path, line and column in the message.
  const std::string bad = "16 420 57498.00 I  0.0186x6 0.000041  0.456788\n";
  orvadel_eop_table* t = reinterpret_cast<orvadel_eop_table*>(&first);
  orvadel_report r;
  EXPECT_EQ(orvadel_eop_table_from_text(bad.data(), bad.size(), "bad\n.txt", nullptr, &t, &r),
            ORVADEL_ERROR_EOP_TABLE);
  EXPECT_EQ(t, nullptr);
  EXPECT_STREQ(r.message,
               "EOP file 'bad\\n.txt', line 1, column 20: x_p '0.0186x6' is not a decimal number");
  EXPECT_EQ(orvadel_eop_table_load("/nonexistent/finals2000A.all", nullptr, &t, &r),
            ORVADEL_ERROR_EOP_TABLE);
  EXPECT_NE(std::string(r.message).find("No such file"), std::string::npos) << r.message;
  EXPECT_EQ(orvadel_eop_table_load(nullptr, nullptr, &t, &r), ORVADEL_ERROR_ARGUMENT);
  EXPECT_EQ(orvadel_eop_table_load("x", nullptr, nullptr, &r), ORVADEL_ERROR_ARGUMENT);
  // A list without the 2017 leap second: the file's step of a second has no leap.
  const std::string list = ::testing::TempDir() + "/orvadel-leap-without-2017.list";
  {
    std::ifstream in(ORVADEL_TEST_DATA_DIR "/leap_2017.list");
    std::ofstream out(list);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("#h", 0) != 0 && line.rfind("#@", 0) != 0 &&
          line.find("1 Jan 2017") == std::string::npos)
        out << line << "\n";
  }
  orvadel_leap_table* old = nullptr;
  ASSERT_EQ(orvadel_leap_table_load(list.c_str(), &old, &r), ORVADEL_OK) << r.message;
  EXPECT_EQ(orvadel_eop_table_load((data + "/eopc04_14_excerpt").c_str(), old, &t, &r),
            ORVADEL_ERROR_EOP_TABLE);
  EXPECT_NE(std::string(r.message).find("MJD 57754"), std::string::npos) << r.message;
  orvadel_leap_table_free(old);
}

TEST(EngineEop, ValuesAcrossALeapSecondAndAtTheEnds) {
  table a{load("eopc04_14_excerpt")};
  orvadel_options o;
  orvadel_options_init(&o);
  o.scale = ORVADEL_SCALE_UTC;
  // 2016-12-31 (MJD 57753) 0h, 23:59:59, 23:59:60, 23:59:60.5 and 2017-01-01 0h.
  const std::vector<int32_t> mjd = {57753, 57753, 57753, 57753, 57754};
  const std::vector<double> sec = {0.0, 86399.0, 86400.0, 86400.5, 0.0};
  const orvadel_instants in{mjd.size(), mjd.data(), sec.data(), 0, 0.0, 0.0};
  std::vector<double> x(5), y(5), ut1(5);
  orvadel_report r;
  ASSERT_EQ(orvadel_eop_values(&o, a.t, &in, x.data(), y.data(), ut1.data(), 5, &r), ORVADEL_OK)
      << r.message;
  // At 0h UTC of a day the file's own values, exactly.
  EXPECT_EQ(x[0], 0.081284);
  EXPECT_NEAR(ut1[0], -0.4077492, 1e-14);  // UT1 - TAI plus TAI - UTC: rounded twice
  EXPECT_EQ(x[4], 0.080406);
  EXPECT_EQ(y[4], 0.263110);
  EXPECT_NEAR(ut1[4], 0.5912977, 1e-14);
  // Through the leap second UT1 - UTC keeps its day's offset and runs on at the rate of
  // UT1 (about -1 ms a day); a second later, at 0h, it is a second larger.
  EXPECT_NEAR(ut1[2] - ut1[1], 0.0, 1e-7);
  EXPECT_NEAR(ut1[4] - ut1[3], 1.0, 1e-7);
  EXPECT_LT(ut1[1], -0.40);
  EXPECT_EQ(r.warnings, 0u);

  // Outside the span: the instant is named; predicted days warn.
  const std::vector<int32_t> late = {57763};
  const std::vector<double> noon = {43200.0};
  const orvadel_instants out_of_span{1, late.data(), noon.data(), 0, 0.0, 0.0};
  EXPECT_EQ(orvadel_eop_values(&o, a.t, &out_of_span, x.data(), nullptr, nullptr, 5, &r),
            ORVADEL_ERROR_DOMAIN);
  EXPECT_EQ(r.index, 0);
  EXPECT_NE(std::string(r.message).find("after the Earth orientation table's span"),
            std::string::npos)
      << r.message;
  table b{load("finals2000A_excerpt")};
  const std::vector<int32_t> day = {57510};
  const orvadel_instants predicted{1, day.data(), noon.data(), 0, 0.0, 0.0};
  ASSERT_EQ(orvadel_eop_values(&o, b.t, &predicted, x.data(), y.data(), ut1.data(), 5, &r),
            ORVADEL_OK);
  EXPECT_EQ(r.warnings, unsigned{ORVADEL_WARNING_EOP_PREDICTED});
}

// The pole tide of (7.26) at a geodetic station, north, east, up (m): the formula at the
// geocentric colatitude, turned by the difference of the two latitudes.
std::vector<double> formula(double lat_deg, double lon_deg, double h, double m1, double m2) {
  const double a = 6378137.0, e2 = 0.00669438002290;
  const double phi = lat_deg * deg, lambda = lon_deg * deg;
  const double n = a / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
  const double gc = std::atan2((n * (1.0 - e2) + h) * std::sin(phi), (n + h) * std::cos(phi));
  const double theta = 90.0 * deg - gc;
  const double c = m1 * std::cos(lambda) + m2 * std::sin(lambda);
  const double radial = -33e-3 * std::sin(2.0 * theta) * c;
  const double south = -9e-3 * std::cos(2.0 * theta) * c;
  const double east = 9e-3 * std::cos(theta) * (m1 * std::sin(lambda) - m2 * std::cos(lambda));
  const double d = phi - gc;
  return {-radial * std::sin(d) - south * std::cos(d), east,
          radial * std::cos(d) - south * std::sin(d)};
}

struct call {
  std::vector<double> lat = {45.0, -33.9, 78.9, 0.0, 60.2, -77.8, 36.0};
  std::vector<double> lon = {0.0, 18.5, 11.9, 90.0, 24.9, 166.7, 360.0 + 140.1};
  std::vector<double> h = {0.0, 100.0, 50.0, 0.0, 40.0, 10.0, 500.0};
  std::vector<int32_t> mjd = {57750, 57750, 57751, 57753, 57755, 57757};
  std::vector<double> sec = {0.0, 40000.5, 86399.0, 3600.0, 12345.678, 80000.0};
  orvadel_points points() const { return {lat.size(), lat.data(), lon.data(), h.data()}; }
  orvadel_instants instants() const { return {mjd.size(), mjd.data(), sec.data(), 0, 0.0, 0.0}; }
};

std::vector<double> outer(const orvadel_options_v2& o, const call& c) {
  const orvadel_points p = c.points();
  const orvadel_instants i = c.instants();
  std::vector<double> out(p.count * i.count * 3, -1.0);
  orvadel_report r;
  EXPECT_EQ(orvadel_tide_outer(&o.base, &p, &i, out.data(), out.size(), &r), ORVADEL_OK)
      << r.message;
  return out;
}

TEST(EnginePoleTide, IsTheFormulaAndAddsToTheSolidTideInEveryShape) {
  table a{load("eopc04_14_excerpt")};
  call c;
  orvadel_options_v2 o;
  orvadel_options_v2_init(&o);
  o.eop = a.t;
  o.components = ORVADEL_COMPONENT_POLE;
  const std::vector<double> pole = outer(o, c);
  // Against the formula, with the interpolated pole of each instant.
  const orvadel_instants in = c.instants();
  std::vector<double> x(c.mjd.size()), y(c.mjd.size());
  orvadel_report r;
  ASSERT_EQ(orvadel_eop_values(&o.base, a.t, &in, x.data(), y.data(), nullptr, x.size(), &r),
            ORVADEL_OK);
  double largest = 0.0;
  for (std::size_t i = 0; i < c.lat.size(); ++i) {
    for (std::size_t j = 0; j < c.mjd.size(); ++j) {
      const double years = (c.mjd[j] - 51544.5 + c.sec[j] / 86400.0) / 365.25;
      const double m1 = x[j] - (55.0 + 1.677 * years) / 1000.0;
      const double m2 = -(y[j] - (320.5 + 3.460 * years) / 1000.0);
      const std::vector<double> f = formula(c.lat[i], c.lon[i], c.h[i], m1, m2);
      for (int k = 0; k < 3; ++k) {
        const double got = pole[(i * c.mjd.size() + j) * 3 + k];
        // GPS seconds for the formula's years: 18 s moves the pole by 1e-9 mas.
        EXPECT_NEAR(got, f[k], 2e-12) << i << " " << j << " " << k;
        largest = std::max(largest, std::fabs(got));
      }
    }
  }
  EXPECT_GT(largest, 2e-3);  // the wobble of late 2016, some 0.1": a few mm

  // The sum of the components, bit for bit; the solid tide of the first layout unchanged.
  o.components = ORVADEL_COMPONENT_SOLID;
  const std::vector<double> solid = outer(o, c);
  o.components = ORVADEL_COMPONENT_SOLID | ORVADEL_COMPONENT_POLE;
  const std::vector<double> both = outer(o, c);
  orvadel_options plain;
  orvadel_options_init(&plain);
  {
    const orvadel_points p = c.points();
    std::vector<double> v1(solid.size());
    ASSERT_EQ(orvadel_tide_outer(&plain, &p, &in, v1.data(), v1.size(), nullptr), ORVADEL_OK);
    EXPECT_EQ(std::memcmp(v1.data(), solid.data(), v1.size() * sizeof(double)), 0);
  }
  for (std::size_t k = 0; k < both.size(); ++k) EXPECT_EQ(both[k], solid[k] + pole[k]) << k;

  // Pairwise, strided (time-major), one thread or all, Earth-fixed frame: the same bits
  // as the outer call's elements.
  for (const int threads : {1, 0}) {
    o.base.threads = threads;
    const orvadel_points p = c.points();
    std::vector<double> t(both.size());
    const orvadel_output layout{sizeof(orvadel_output),
                                t.data(),
                                t.size() * sizeof(double),
                                0,
                                8,
                                static_cast<ptrdiff_t>(24 * p.count),
                                24};
    ASSERT_EQ(orvadel_tide_outer_into(&o.base, &p, &in, &layout, &r), ORVADEL_OK) << r.message;
    for (std::size_t i = 0; i < p.count; ++i)
      for (std::size_t j = 0; j < in.count; ++j)
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(t[(j * p.count + i) * 3 + k], both[(i * in.count + j) * 3 + k]);
    // Pair i: point i at instant i.
    const std::size_t n = std::min(p.count, in.count);
    const orvadel_points pp{n, p.a, p.b, p.c};
    const orvadel_instants pi{n, in.mjd, in.seconds, 0, 0.0, 0.0};
    std::vector<double> pairs(3 * n);
    ASSERT_EQ(orvadel_tide_pairwise(&o.base, &pp, &pi, pairs.data(), pairs.size(), &r), ORVADEL_OK);
    for (std::size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(pairs[3 * i + k], both[(i * in.count + i) * 3 + k]);
  }
  // Earth-fixed output: the same vector, turned.
  o.base.frame = ORVADEL_FRAME_XYZ;
  o.components = ORVADEL_COMPONENT_POLE;
  const std::vector<double> xyz = outer(o, c);
  for (std::size_t i = 0; i < c.lat.size(); ++i) {
    const double p = c.lat[i] * deg, l = c.lon[i] * deg;
    const double* e = &xyz[i * c.mjd.size() * 3];
    const double* neu = &pole[i * c.mjd.size() * 3];
    const double north =
        -std::sin(p) * std::cos(l) * e[0] - std::sin(p) * std::sin(l) * e[1] + std::cos(p) * e[2];
    const double up =
        std::cos(p) * std::cos(l) * e[0] + std::cos(p) * std::sin(l) * e[1] + std::sin(p) * e[2];
    EXPECT_NEAR(north, neu[0], 1e-15);
    EXPECT_NEAR(up, neu[2], 1e-15);
  }
}

TEST(EnginePoleTide, InstantsOutsideTheSpanAndNanElements) {
  table a{load("eopc04_14_excerpt")};
  call c;
  c.mjd[3] = 57763;  // past 0h UTC of the last day
  orvadel_options_v2 o;
  orvadel_options_v2_init(&o);
  o.eop = a.t;
  o.components = ORVADEL_COMPONENT_SOLID | ORVADEL_COMPONENT_POLE;
  const orvadel_points p = c.points();
  const orvadel_instants in = c.instants();
  std::vector<double> out(p.count * in.count * 3, -1.0);
  orvadel_report r;
  EXPECT_EQ(orvadel_tide_outer(&o.base, &p, &in, out.data(), out.size(), &r), ORVADEL_ERROR_DOMAIN);
  EXPECT_EQ(r.index, 3);
  EXPECT_NE(std::string(r.message).find("instant 3: MJD 57763"), std::string::npos) << r.message;
  for (const double v : out) EXPECT_EQ(v, -1.0);
  // The solid tide alone does not need the table: the same instants pass.
  o.components = ORVADEL_COMPONENT_SOLID;
  EXPECT_EQ(orvadel_tide_outer(&o.base, &p, &in, out.data(), out.size(), &r), ORVADEL_OK);
  // Nor does the table's absence go unnoticed when the pole tide is asked for.
  o.components = ORVADEL_COMPONENT_POLE;
  o.eop = nullptr;
  EXPECT_EQ(orvadel_tide_outer(&o.base, &p, &in, out.data(), out.size(), &r),
            ORVADEL_ERROR_ARGUMENT);
  // A NaN second and a NaN latitude: NaN in their elements only.
  o.eop = a.t;
  c.mjd[3] = 57753;
  c.sec[1] = std::nan("");
  c.lat[2] = std::nan("");
  const orvadel_points p2 = c.points();
  const orvadel_instants in2 = c.instants();
  ASSERT_EQ(orvadel_tide_outer(&o.base, &p2, &in2, out.data(), out.size(), &r), ORVADEL_OK)
      << r.message;
  for (std::size_t i = 0; i < p2.count; ++i)
    for (std::size_t j = 0; j < in2.count; ++j)
      EXPECT_EQ(std::isnan(out[(i * in2.count + j) * 3]), i == 2 || j == 1) << i << " " << j;
}

// The Earth-fixed Moon of the precise ephemeris with a table, against the one with dut1:
// the table's UT1 - UTC as dut1 gives the same Moon up to the table's polar motion, which
// is ERFA's polar-motion matrix (with the TIO locator) applied to it.
TEST(EnginePreciseEop, TakesTheTablesUt1AndPolarMotion) {
  table a{load("eopc04_14_excerpt")};
  orvadel_options_v2 o;
  orvadel_options_v2_init(&o);
  o.base.ephemeris = ORVADEL_EPHEMERIS_PRECISE;
  o.base.scale = ORVADEL_SCALE_UTC;
  o.eop = a.t;
  const std::vector<int32_t> mjd = {57752, 57755};
  const std::vector<double> sec = {0.0, 43200.0};
  const orvadel_instants in{2, mjd.data(), sec.data(), 0, 0.0, 0.0};
  std::vector<double> x(2), y(2), ut1(2), moon(6), moon_dut1(6);
  orvadel_report r;
  ASSERT_EQ(orvadel_eop_values(&o.base, a.t, &in, x.data(), y.data(), ut1.data(), 2, &r),
            ORVADEL_OK);
  ASSERT_EQ(orvadel_sun_moon(&o.base, &in, nullptr, moon.data(), 6, &r), ORVADEL_OK) << r.message;
  for (int j = 0; j < 2; ++j) {
    orvadel_options plain;
    orvadel_options_init(&plain);
    plain.ephemeris = ORVADEL_EPHEMERIS_PRECISE;
    plain.scale = ORVADEL_SCALE_UTC;
    plain.dut1 = ut1[j];
    const orvadel_instants one{1, &mjd[j], &sec[j], 0, 0.0, 0.0};
    ASSERT_EQ(orvadel_sun_moon(&plain, &one, nullptr, &moon_dut1[3 * j], 3, &r), ORVADEL_OK);
    // TT of the instant for s'; W(x, y) W(0, 0)^T turns the one Moon into the other.
    const double tt = 2400000.5 + mjd[j],
                 tt2 = (sec[j] + (mjd[j] >= 57754 ? 37.0 : 36.0) + 32.184) / 86400.0;
    const double sp = eraSp00(tt, tt2);
    double w[3][3], w0[3][3], w0t[3][3], m[3][3], v[3];
    eraPom00(x[j] * ERFA_DAS2R, y[j] * ERFA_DAS2R, sp, w);
    eraPom00(0.0, 0.0, sp, w0);
    eraTr(w0, w0t);
    eraRxr(w, w0t, m);
    double d[3] = {moon_dut1[3 * j], moon_dut1[3 * j + 1], moon_dut1[3 * j + 2]};
    eraRxp(m, d, v);
    double moved = 0.0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(moon[3 * j + k], v[k], 1e-4) << j << " " << k;  // m of 4e8 m
      moved = std::max(moved, std::fabs(moon[3 * j + k] - moon_dut1[3 * j + k]));
    }
    // The pole some 0.1" to 0.3" off the axis moves the Moon by a few hundred metres.
    EXPECT_GT(moved, 50.0);
  }
  // The series ephemeris ignores the table (and then needs no span either).
  o.base.ephemeris = ORVADEL_EPHEMERIS_SERIES;
  const std::vector<int32_t> far = {60000};
  const orvadel_instants later{1, far.data(), sec.data(), 0, 0.0, 0.0};
  EXPECT_EQ(orvadel_sun_moon(&o.base, &later, nullptr, moon.data(), 3, &r), ORVADEL_OK);
  o.base.ephemeris = ORVADEL_EPHEMERIS_PRECISE;
  EXPECT_EQ(orvadel_sun_moon(&o.base, &later, nullptr, moon.data(), 3, &r), ORVADEL_ERROR_DOMAIN);
}

}  // namespace
