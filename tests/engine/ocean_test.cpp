// Ocean loading through the engine: BLQ handles, the published case of Onsala, the same
// bits in every call shape, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "orvadel/engine.h"

namespace {

// The path is joined at compile time: ORVADEL_LOADING_TEST_DATA must be a string literal, which
// the compiler concatenates with the file name.
const char* const onsala_file = ORVADEL_LOADING_TEST_DATA "/onsa_2009-06-25.blq";
constexpr double onsala_lat = 57.3958, onsala_lon = 11.9264;

// Gives the 66 coefficients of the file's first station: 33 amplitudes in metres, then 33 phases
// in degrees. Each half is three rows of eleven tidal constituents, in the order up, west, south,
// so row r, constituent k is at 11 r + k, with 33 more for its phase.
std::vector<double> onsala_coefficients() {
  orvadel_blq* blq = nullptr;
  orvadel_report r;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so cannot
  // stand in a function that returns a vector.
  EXPECT_EQ(orvadel_blq_load(onsala_file, &blq, &r), ORVADEL_OK) << r.message;
  std::vector<double> c(66);
  // The name and the position are not wanted here, and the call takes a null pointer for either.
  EXPECT_EQ(orvadel_blq_station(blq, 0, nullptr, c.data(), nullptr, &r), ORVADEL_OK);
  orvadel_blq_free(blq);
  return c;
}

// Describes tightly packed rows of three doubles: 8 bytes from component to component, 24 from row
// to row, and no step between points. That suits one station at many instants, or pairs. The
// result points into out, so out must outlive it and must not be resized before the call.
orvadel_output rows_of(std::vector<double>& out) {
  return {sizeof(orvadel_output), out.data(), out.size() * sizeof(double), 0, 8, 24, 0};
}

TEST(EngineOcean, BlqHandles) {
  orvadel_blq* blq = nullptr;
  orvadel_report r;
  ASSERT_EQ(orvadel_blq_load(onsala_file, &blq, &r), ORVADEL_OK) << r.message;
  EXPECT_EQ(orvadel_blq_count(blq), 1u);
  const char* name = nullptr;
  double c[66], position[3];
  ASSERT_EQ(orvadel_blq_station(blq, 0, &name, c, position, &r), ORVADEL_OK);
  EXPECT_STREQ(name, "ONSALA");
  // Exact comparison holds because the parsed decimal and the literal round to the same double.
  // The first and last coefficients together show that the whole set was read in order.
  EXPECT_EQ(c[0], 0.00352);
  EXPECT_EQ(c[65], 5.2);
  // The position is longitude first, then latitude and height, the reverse of the order in which
  // orvadel_points takes the first two.
  EXPECT_EQ(position[0], onsala_lon);
  EXPECT_EQ(position[1], onsala_lat);
  EXPECT_EQ(position[2], 0.0);
  // Starts at a value that is no valid index, so a find that succeeds without writing its result
  // is caught.
  std::size_t index = 99;
  // Lookup ignores case and the blanks around the name, but the next call shows that the whole
  // name must match: the beginning of one is not enough.
  ASSERT_EQ(orvadel_blq_find(blq, " onsala\t", &index, &r), ORVADEL_OK);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(orvadel_blq_find(blq, "ONSA", &index, &r), ORVADEL_ERROR_ARGUMENT);
  EXPECT_STREQ(r.message, "station 'ONSA' is not in the BLQ table");
  // Indices run from 0, so with one station in the table index 1 is the first refused.
  EXPECT_EQ(orvadel_blq_station(blq, 1, &name, c, position, &r), ORVADEL_ERROR_ARGUMENT);
  // The handle is released here because the parse below stores a new one in the same variable.
  orvadel_blq_free(blq);

  // From memory: no position without a lon/lat comment; a fault names its line.
  const std::string text = "$$ x\n BRST\n" + std::string(3, ' ') +
                           "0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0\n"
                           "0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0\n";
  ASSERT_EQ(orvadel_blq_parse(text.data(), text.size(), &blq, &r), ORVADEL_OK) << r.message;
  ASSERT_EQ(orvadel_blq_station(blq, 0, &name, nullptr, position, &r), ORVADEL_OK);
  EXPECT_STREQ(name, "BRST");
  EXPECT_TRUE(std::isnan(position[0]) && std::isnan(position[1]) && std::isnan(position[2]));
  orvadel_blq_free(blq);
  const std::string cut = text.substr(0, text.size() - 22);
  blq = reinterpret_cast<orvadel_blq*>(&r);  // any value: a failure leaves NULL
  EXPECT_EQ(orvadel_blq_parse(cut.data(), cut.size(), &blq, &r), ORVADEL_ERROR_BLQ);
  EXPECT_EQ(blq, nullptr);
  EXPECT_STREQ(r.message,
               "BLQ text: line 7: the file ends within station 'BRST' (line 2), after 5 of its 6 "
               "rows");
  EXPECT_EQ(orvadel_blq_load("/nonexistent/x.blq", &blq, &r), ORVADEL_ERROR_BLQ);
  EXPECT_NE(std::string(r.message).find("'/nonexistent/x.blq'"), std::string::npos) << r.message;
  // A null path is a wrong argument, while null text of size 0, in the next call, counts as an
  // empty file and gets the parser's own error.
  EXPECT_EQ(orvadel_blq_load(nullptr, &blq, &r), ORVADEL_ERROR_ARGUMENT);
  EXPECT_EQ(orvadel_blq_parse(nullptr, 0, &blq, &r), ORVADEL_ERROR_BLQ);
  EXPECT_STREQ(r.message, "BLQ text: no station in the file (0 lines)");
}

// The published case, hourly on the UTC scale, in north, east, up.
TEST(EngineOcean, OnsalaWithinThePrintedRounding) {
  const std::vector<double> c = onsala_coefficients();
  FILE* f = std::fopen(ORVADEL_LOADING_TEST_DATA "/onsa_2009-06-25_expected.txt", "r");
  ASSERT_NE(f, nullptr);
  std::vector<double> up, south, west;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    double a, b, d;
    // The columns are up, south and west. Lines that begin with # or do not hold three numbers are
    // passed over silently, so the count of 24 checked after the loop is what notices a damaged
    // file.
    if (line[0] != '#' && std::sscanf(line, "%lf %lf %lf", &a, &b, &d) == 3) {
      up.push_back(a);
      south.push_back(b);
      west.push_back(d);
    }
  }
  std::fclose(f);
  ASSERT_EQ(up.size(), 24u);
  orvadel_options o;
  orvadel_options_init(&o);
  o.scale = ORVADEL_SCALE_UTC;
  const double lat = onsala_lat, lon = onsala_lon, h = 0.0;
  const orvadel_points p{1, &lat, &lon, &h};
  // Zeroed, so the mjd and seconds arrays stay null and the instants come from the start and the
  // step: MJD 55007 is 2009-06-25, and 24 steps of 3600 s run from 0h to 23h.
  orvadel_instants t{};
  t.count = 24;
  t.start_mjd = 55007;
  t.step_seconds = 3600.0;
  std::vector<double> out(72);
  const orvadel_output where = rows_of(out);
  orvadel_report r;
  ASSERT_EQ(orvadel_ocean_loading_outer_into(&o, &p, c.data(), &t, &where, &r), ORVADEL_OK)
      << r.message;
  for (std::size_t k = 0; k < 24; ++k) {
    // The expected values are positive to the south and west, the engine's to the north and east,
    // so these two change sign. The tolerance is half a unit of the sixth decimal of a metre.
    EXPECT_NEAR(out[3 * k + 0], -south[k], 0.5e-6) << k;
    EXPECT_NEAR(out[3 * k + 1], -west[k], 0.5e-6) << k;
    EXPECT_NEAR(out[3 * k + 2], up[k], 0.5e-6) << k;
  }
}

// Stations of made-up coefficients, geodetic and Earth-fixed, at scattered instants:
// outer, pairwise, one element at a time, any thread count, a transposed layout and the
// Earth-fixed frame all give each station at each instant the same bits.
TEST(EngineOcean, TheSameBitsInEveryShape) {
  const std::size_t np = 37, nt = 29;
  std::vector<double> lat, lon, h, coef;
  const std::vector<double> onsala = onsala_coefficients();
  for (std::size_t i = 0; i < np; ++i) {
    lat.push_back(-80.0 + 4.3 * i);
    lon.push_back(-170.0 + 9.1 * i);
    h.push_back(10.0 * i);
    // Each station gets its own set, so a mix-up of stations changes the bits. Amplitudes grow by
    // a tenth per station, to 4.6 times at i = 36, and must stay within the engine's limit of 1 m;
    // phases fall by a degree per station.
    for (int k = 0; k < 66; ++k)
      coef.push_back(k < 33 ? onsala[k] * (1.0 + 0.1 * i) : onsala[k] - i);
  }
  std::vector<std::int32_t> mjd;
  std::vector<double> sec;
  // The days run from 45000 to 72916 in uneven times of day; the remainder keeps the seconds
  // within one day, for example 89316 becomes 2916 at j = 24.
  for (std::size_t j = 0; j < nt; ++j) {
    mjd.push_back(static_cast<std::int32_t>(45000 + 997 * j));
    sec.push_back(std::fmod(3721.5 * j, 86400.0));
  }
  // A NaN instant is not refused: the call succeeds and the rows of that instant are NaN for each
  // station, while its neighbours keep their values, as the checks on instants 5 and 4 below show.
  sec[5] = std::nan("");
  const orvadel_points p{np, lat.data(), lon.data(), h.data()};
  orvadel_instants t{};
  t.count = nt;
  t.mjd = mjd.data();
  t.seconds = sec.data();
  orvadel_report r;
  for (int frame : {ORVADEL_FRAME_NEU, ORVADEL_FRAME_XYZ}) {
    orvadel_options o;
    orvadel_options_init(&o);
    o.frame = frame;
    o.threads = 1;
    std::vector<double> base(np * nt * 3, -1.0);
    // The last three numbers are the byte steps between components, instants and points. Here they
    // are 8, 24 and 24 × 29 = 696, so component k of station i at instant j is base[(i * nt + j) *
    // 3 + k].
    orvadel_output rows = {sizeof(orvadel_output),
                           base.data(),
                           base.size() * 8,
                           0,
                           8,
                           24,
                           static_cast<std::ptrdiff_t>(24 * nt)};
    ASSERT_EQ(orvadel_ocean_loading_outer_into(&o, &p, coef.data(), &t, &rows, &r), ORVADEL_OK)
        << r.message;
    for (std::size_t i = 0; i < np; ++i) {
      EXPECT_TRUE(std::isnan(base[(i * nt + 5) * 3]));
      EXPECT_FALSE(std::isnan(base[(i * nt + 4) * 3 + 2]));
    }
    // All threads, time-major planes.
    o.threads = 0;
    std::vector<double> planes(np * nt * 3, -1.0);
    // The same elements with the order of the axes reversed: stations are adjacent, instants 8 ×
    // 37 = 296 bytes apart and components a whole plane of 8584 bytes apart.
    orvadel_output tr = {sizeof(orvadel_output),
                         planes.data(),
                         planes.size() * 8,
                         0,
                         static_cast<std::ptrdiff_t>(8 * np * nt),
                         static_cast<std::ptrdiff_t>(8 * np),
                         8};
    ASSERT_EQ(orvadel_ocean_loading_outer_into(&o, &p, coef.data(), &t, &tr, &r), ORVADEL_OK);
    // Bytes are compared, not values, because NaN never equals itself and because == would let 0
    // and -0 pass as the same.
    for (std::size_t i = 0; i < np; ++i)
      for (std::size_t j = 0; j < nt; ++j)
        for (std::size_t k = 0; k < 3; ++k)
          ASSERT_EQ(std::memcmp(&base[(i * nt + j) * 3 + k], &planes[k * np * nt + j * np + i], 8),
                    0)
              << i << " " << j << " " << k;
    // Pairs: station i at instant (7 i) mod nt; then each element alone.
    std::vector<double> plat, plon, ph, pcoef;
    std::vector<std::int32_t> pm;
    std::vector<double> ps;
    // Three successive instants for each station, 111 pairs in all. Station 10 takes instants 12,
    // 13 and 14 (70 to 72 mod 29), and station 9 begins at instant 5, so the NaN one is among the
    // pairs.
    for (std::size_t i = 0; i < np; ++i) {
      for (std::size_t rep = 0; rep < 3; ++rep) {
        const std::size_t j = (7 * i + rep) % nt;
        plat.push_back(lat[i]);
        plon.push_back(lon[i]);
        ph.push_back(h[i]);
        // The pairwise call takes one set of 66 for each pair, so a station's set is repeated for
        // each of its three pairs.
        pcoef.insert(pcoef.end(), coef.begin() + 66 * i, coef.begin() + 66 * (i + 1));
        pm.push_back(mjd[j]);
        ps.push_back(sec[j]);
      }
    }
    const orvadel_points pp{plat.size(), plat.data(), plon.data(), ph.data()};
    orvadel_instants pt{};
    pt.count = pm.size();
    pt.mjd = pm.data();
    pt.seconds = ps.data();
    std::vector<double> pairs(3 * pm.size());
    const orvadel_output prow = rows_of(pairs);
    ASSERT_EQ(orvadel_ocean_loading_pairwise_into(&o, &pp, pcoef.data(), &pt, &prow, &r),
              ORVADEL_OK)
        << r.message;
    // Undoes the loop that built the pairs: m = 31 is station 10 with rep 1, hence instant 71 mod
    // 29 = 13. Both formulas must change together.
    for (std::size_t m = 0; m < pm.size(); ++m) {
      const std::size_t i = m / 3, j = (7 * i + m % 3) % nt;
      ASSERT_EQ(std::memcmp(&pairs[3 * m], &base[(i * nt + j) * 3], 24), 0) << m;
      const orvadel_points one{1, &plat[m], &plon[m], &ph[m]};
      orvadel_instants ot{};
      ot.count = 1;
      ot.mjd = &pm[m];
      ot.seconds = &ps[m];
      double single[3];
      orvadel_output so = {sizeof(orvadel_output), single, sizeof single, 0, 8, 24, 24};
      ASSERT_EQ(orvadel_ocean_loading_outer_into(&o, &one, &pcoef[66 * m], &ot, &so, &r),
                ORVADEL_OK);
      ASSERT_EQ(std::memcmp(single, &base[(i * nt + j) * 3], 24), 0) << m;
    }
  }
  // Earth-fixed points give the frame of their geodetic position: the same length, and
  // an up that the geocentric direction sees within the angle between the two (0.19
  // degrees here) times north.
  orvadel_options o;
  orvadel_options_init(&o);
  o.points = ORVADEL_POINTS_XYZ;
  o.frame = ORVADEL_FRAME_NEU;
  const double x = 3370658.5, y = 711877.1, z = 5349787.0;  // near Onsala
  const orvadel_points e{1, &x, &y, &z};
  // The arrays stay in place and only the count shrinks, so the instant is the first of them, MJD
  // 45000 at 0 s, and not the NaN one.
  t.count = 1;
  double neu[3];
  orvadel_output so = {sizeof(orvadel_output), neu, sizeof neu, 0, 8, 24, 24};
  ASSERT_EQ(orvadel_ocean_loading_outer_into(&o, &e, onsala.data(), &t, &so, &r), ORVADEL_OK);
  o.frame = ORVADEL_FRAME_XYZ;
  double xyz[3];
  so.buffer = xyz;
  ASSERT_EQ(orvadel_ocean_loading_outer_into(&o, &e, onsala.data(), &t, &so, &r), ORVADEL_OK);
  // The two frames differ by a rotation, which keeps the length, so only rounding may separate
  // them.
  EXPECT_NEAR(std::hypot(neu[0], neu[1], neu[2]), std::hypot(xyz[0], xyz[1], xyz[2]), 1e-18);
  const double norm = std::hypot(x, y, z);
  // The left side projects the displacement on the direction from the Earth's centre. The
  // tolerance is the sine of 0.19 degrees, about 0.0033, rounded up and multiplied by north.
  EXPECT_NEAR((xyz[0] * x + xyz[1] * y + xyz[2] * z) / norm, neu[2],
              0.0034 * std::fabs(neu[0]) + 1e-15);
}

// The components of the second options layout: ocean loading alone is the plain call's,
// and the solid tide with it their sum, element by element, in the outer and pairwise
// forms and every frame.
TEST(EngineOcean, ComponentsSum) {
  const std::vector<double> onsala = onsala_coefficients();
  const std::size_t np = 5, nt = 7;
  std::vector<double> lat, lon, h, coef;
  for (std::size_t i = 0; i < np; ++i) {
    lat.push_back(57.0 - 20.0 * i);
    lon.push_back(11.9 + 40.0 * i);
    h.push_back(5.0);
    for (int k = 0; k < 66; ++k) coef.push_back(k < 33 ? onsala[k] * (i + 1) : onsala[k]);
  }
  const orvadel_points p{np, lat.data(), lon.data(), h.data()};
  orvadel_instants t{};
  t.count = nt;
  t.start_mjd = 58000;
  t.start_seconds = 1234.5;
  t.step_seconds = 5400.0;
  orvadel_report r;
  for (int frame : {ORVADEL_FRAME_NEU, ORVADEL_FRAME_XYZ}) {
    orvadel_options base;
    orvadel_options_init(&base);
    base.frame = frame;
    const std::size_t n = np * nt * 3;
    std::vector<double> solid(n), ocean(n), both(n), alone(n);
    // This call takes the size of its buffer as a count of doubles, n = 105, whereas
    // orvadel_output takes bytes, n * 8.
    ASSERT_EQ(orvadel_tide_outer(&base, &p, &t, solid.data(), n, &r), ORVADEL_OK) << r.message;
    orvadel_output rows = {sizeof(orvadel_output),
                           ocean.data(),
                           n * 8,
                           0,
                           8,
                           24,
                           static_cast<std::ptrdiff_t>(24 * nt)};
    ASSERT_EQ(orvadel_ocean_loading_outer_into(&base, &p, coef.data(), &t, &rows, &r), ORVADEL_OK);
    orvadel_options_v2 v2;
    orvadel_options_v2_init(&v2);
    v2.base.frame = frame;
    // Holds a pointer to coef, not a copy made here, so coef must stay alive and unresized while
    // v2 is in use.
    const orvadel_ocean_loading loading{np, coef.data()};
    v2.ocean_loading = &loading;
    v2.components = ORVADEL_COMPONENT_SOLID | ORVADEL_COMPONENT_OCEAN;
    ASSERT_EQ(orvadel_tide_outer(&v2.base, &p, &t, both.data(), n, &r), ORVADEL_OK) << r.message;
    v2.components = ORVADEL_COMPONENT_OCEAN;
    ASSERT_EQ(orvadel_tide_outer(&v2.base, &p, &t, alone.data(), n, &r), ORVADEL_OK) << r.message;
    // Equality to the last bit requires that each component be finished by itself and the two then
    // added once in double precision; adding the ocean terms into a running solid sum could round
    // differently.
    for (std::size_t k = 0; k < n; ++k) {
      const double sum = solid[k] + ocean[k];
      ASSERT_EQ(std::memcmp(&both[k], &sum, 8), 0) << k;
      ASSERT_EQ(std::memcmp(&alone[k], &ocean[k], 8), 0) << k;
    }
    // Pairs: point i at instant i.
    orvadel_instants pt = t;
    pt.count = np;
    std::vector<double> pair_solid(3 * np), pair_both(3 * np), pair_ocean(3 * np);
    ASSERT_EQ(orvadel_tide_pairwise(&base, &p, &pt, pair_solid.data(), 3 * np, &r), ORVADEL_OK);
    v2.components = ORVADEL_COMPONENT_SOLID | ORVADEL_COMPONENT_OCEAN;
    ASSERT_EQ(orvadel_tide_pairwise(&v2.base, &p, &pt, pair_both.data(), 3 * np, &r), ORVADEL_OK)
        << r.message;
    v2.components = ORVADEL_COMPONENT_OCEAN;
    ASSERT_EQ(orvadel_tide_pairwise(&v2.base, &p, &pt, pair_ocean.data(), 3 * np, &r), ORVADEL_OK);
    for (std::size_t i = 0; i < np; ++i) {
      for (int k = 0; k < 3; ++k) {
        const double sum = pair_solid[3 * i + k] + pair_ocean[3 * i + k];
        ASSERT_EQ(std::memcmp(&pair_both[3 * i + k], &sum, 8), 0) << i;
        ASSERT_EQ(std::memcmp(&pair_ocean[3 * i + k], &ocean[(i * nt + i) * 3 + k], 8), 0) << i;
      }
    }
    // Coefficients for another count of points, or out of range, and a point out of the
    // domain with ocean loading alone: refused, nothing written.
    std::vector<double> untouched(n, -3.0);
    // The array is the same and only the count is wrong, so the refusal can come from nothing
    // else.
    const orvadel_ocean_loading fewer{np - 1, coef.data()};
    v2.ocean_loading = &fewer;
    EXPECT_EQ(orvadel_tide_outer(&v2.base, &p, &t, untouched.data(), n, &r),
              ORVADEL_ERROR_ARGUMENT);
    EXPECT_NE(std::string(r.message).find("ocean_loading.count 4 and the points' count 5"),
              std::string::npos)
        << r.message;
    // The right count is put back so that the latitude is the only fault left in the next call;
    // r.index must then name point 3.
    v2.ocean_loading = &loading;
    std::vector<double> far = lat;
    far[3] = -91.0;
    const orvadel_points q{np, far.data(), lon.data(), h.data()};
    EXPECT_EQ(orvadel_tide_outer(&v2.base, &q, &t, untouched.data(), n, &r), ORVADEL_ERROR_DOMAIN);
    EXPECT_EQ(r.index, 3);
    for (double v : untouched) ASSERT_EQ(v, -3.0);
  }
}

TEST(EngineOcean, Refusals) {
  std::vector<double> c = onsala_coefficients();
  orvadel_options o;
  orvadel_options_init(&o);
  const double lat[2] = {10, 20}, lon[2] = {0, 0}, h[2] = {0, 0};
  const orvadel_points p{1, lat, lon, h};
  orvadel_instants t{};
  t.count = 1;
  t.start_mjd = 55007;
  double out[6] = {-1, -1, -1, -1, -1, -1};
  orvadel_output so = {sizeof(orvadel_output), out, sizeof out, 0, 8, 24, 24};
  orvadel_report r;
  // Coefficient 12 is 11 + 1: the second row, west, and its second constituent, S2.
  c[12] = -0.001;
  EXPECT_EQ(orvadel_ocean_loading_outer_into(&o, &p, c.data(), &t, &so, &r),
            ORVADEL_ERROR_ARGUMENT);
  EXPECT_STREQ(r.message,
               "ocean_loading: station 0, west amplitude of S2 (coefficient 12) is -0.001, outside "
               "[0, 1] m");
  // Each fault is replaced by a valid value before the next is planted, so each call meets one
  // fault only. Zero will do, as no result is computed in this test.
  c[12] = 0.0;
  c[40] = std::nan("");
  EXPECT_EQ(orvadel_ocean_loading_outer_into(&o, &p, c.data(), &t, &so, &r),
            ORVADEL_ERROR_ARGUMENT);
  // Coefficient 40 is 33 + 7: past the 33 amplitudes, the first row of phases, up, and its eighth
  // constituent, Q1.
  EXPECT_NE(std::string(r.message).find("up phase of Q1 (coefficient 40) is nan"),
            std::string::npos)
      << r.message;
  c[40] = 0.0;
  EXPECT_EQ(orvadel_ocean_loading_outer_into(&o, &p, nullptr, &t, &so, &r), ORVADEL_ERROR_ARGUMENT);
  const double bad_lat = 91.0;
  const orvadel_points q{1, &bad_lat, lon, h};
  EXPECT_EQ(orvadel_ocean_loading_outer_into(&o, &q, c.data(), &t, &so, &r), ORVADEL_ERROR_DOMAIN);
  // Two points cannot be paired with one instant. The refusal also has to come before a second set
  // of coefficients is read, since c holds only one.
  const orvadel_points two{2, lat, lon, h};
  EXPECT_EQ(orvadel_ocean_loading_pairwise_into(&o, &two, c.data(), &t, &so, &r),
            ORVADEL_ERROR_ARGUMENT);
  // Points and coefficients are valid again here, so the domain error is that of the day.
  t.start_mjd = 40000;
  EXPECT_EQ(orvadel_ocean_loading_outer_into(&o, &p, c.data(), &t, &so, &r), ORVADEL_ERROR_DOMAIN);
  for (double v : out) EXPECT_EQ(v, -1.0);  // nothing written on a refusal
}

}  // namespace
