// The ocean-loading model: the published case of Onsala, the plain evaluation, and the
// same bits for an instant wherever it stands in a block.
#include "loading/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "loading/blq.hpp"
#include "ocean_loading.hpp"

namespace {

using namespace orvadel::loading;

std::vector<orvadel::reference::tide_constituent> reference_table() {
  std::vector<orvadel::reference::tide_constituent> t;
  for (const constituent& c : constituent_table)
    t.push_back({c.tau, c.s, c.h, c.p, c.n_prime, c.p_s, c.amplitude});
  return t;
}

blq_station onsala() {
  blq_table t;
  const blq_result r = read_blq_file(ORVADEL_LOADING_TEST_DATA "/onsa_2009-06-25.blq", t);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(t.stations.size(), 1u);
  return t.stations.at(0);
}

// The published displacements: up, south, west (m) every hour from 2009-06-25 0h UTC.
std::vector<std::array<double, 3>> onsala_expected() {
  std::vector<std::array<double, 3>> e;
  FILE* f = std::fopen(ORVADEL_LOADING_TEST_DATA "/onsa_2009-06-25_expected.txt", "r");
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return e;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::array<double, 3> v;
    if (line[0] != '#' && std::sscanf(line, "%lf %lf %lf", &v[0], &v[1], &v[2]) == 3)
      e.push_back(v);
  }
  std::fclose(f);
  return e;
}

constexpr std::int32_t onsala_day = 55007;  // 2009-06-25

// Up, west, south at one instant, alone in its block.
std::array<double, 3> at(const station_terms& st, std::int32_t mjd, double fraction) {
  phasor_block b;
  form_phasors(&mjd, &fraction, 1, b);
  double out[3][block_lanes];
  displacement(st, b, out);
  return {out[0][0], out[1][0], out[2][0]};
}

TEST(OceanLoading, OnsalaWithinThePrintedRounding) {
  const blq_station s = onsala();
  const auto expected = onsala_expected();
  ASSERT_EQ(expected.size(), 24u);
  station_terms st;
  form_station_terms(s.coefficients, st);
  const auto table = reference_table();
  double worst = 0.0;
  for (int hour = 0; hour < 24; ++hour) {
    const auto d = at(st, onsala_day, hour / 24.0);
    const auto ref = orvadel::reference::ocean_loading(table, blq_columns, s.coefficients,
                                                       onsala_day, hour / 24.0);
    // The file prints up, south, west to 1 um: each lies within its rounding, 0.5 um.
    const double mine[3] = {d[0], d[2], d[1]}, plain[3] = {ref[0], ref[2], ref[1]};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(mine[k], expected[hour][k], 0.5e-6) << "hour " << hour << " component " << k;
      EXPECT_NEAR(plain[k], expected[hour][k], 0.5e-6) << "hour " << hour << " component " << k;
      worst = std::max(worst, std::fabs(mine[k] - expected[hour][k]));
    }
  }
  RecordProperty("worst_um", std::to_string(worst * 1e6));
}

// Stations of the published case and of made-up coefficients at the bounds (amplitudes
// of 1 m, phases of +-360 degrees), at instants from 1972 through 2099.
TEST(OceanLoading, AgreesWithThePlainEvaluation) {
  std::vector<std::array<double, coefficient_count>> stations;
  {
    std::array<double, coefficient_count> c;
    std::memcpy(c.data(), onsala().coefficients, sizeof(double) * coefficient_count);
    stations.push_back(c);
    for (int k = 0; k < coefficient_count; ++k)
      c[k] = k < 33 ? (k % 5 == 0 ? 1.0 : 0.013 * (k % 7))
                    : (k % 2 ? 360.0 : -360.0) * ((k % 9) / 8.0);
    stations.push_back(c);
    for (int k = 0; k < coefficient_count; ++k) c[k] = k < 33 ? 1.0 : 17.0 * k - 500.0;
    for (int k = 33; k < coefficient_count; ++k) c[k] = std::fmod(c[k], 360.0);
    stations.push_back(c);
  }
  const auto table = reference_table();
  // The two differ by the rounding of their time arguments and of angles of some 1e6
  // degrees: within 2e-12 of the sum of the station's 33 amplitudes (3e-14 m at Onsala).
  double worst = 0.0;
  for (const auto& c : stations) {
    double largest = 0.0;  // the sum of the amplitudes
    for (int k = 0; k < 33; ++k) largest += c[k];
    station_terms st;
    form_station_terms(c.data(), st);
    for (std::int32_t mjd = 41317; mjd <= 88068; mjd += 3217) {
      for (double fraction : {0.0, 0.123456789, 0.5, 0.99999}) {
        const auto d = at(st, mjd, fraction);
        const auto ref =
            orvadel::reference::ocean_loading(table, blq_columns, c.data(), mjd, fraction);
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(d[k], ref[k], 2e-12 * largest) << "day " << mjd << " fraction " << fraction;
          worst = std::max(worst, std::fabs(d[k] - ref[k]) / largest);
        }
      }
    }
  }
  RecordProperty("worst_of_amplitudes", std::to_string(worst));
}

// An instant gives the same bits alone, in any lane of a block and beside any other
// instants, NaN among them; NaN gives NaN in its lane alone.
TEST(OceanLoading, AnInstantsBitsDoNotDependOnItsBlock) {
  station_terms st;
  form_station_terms(onsala().coefficients, st);
  const std::int32_t mjd = 58849;
  const double fraction = 0.3125;
  const auto alone = at(st, mjd, fraction);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int lane = 0; lane < block_lanes; ++lane) {
    std::int32_t days[block_lanes] = {41317, 88068, 60000, 51544};
    double fractions[block_lanes] = {0.5, nan, 0.0, 0.999};
    days[lane] = mjd;
    fractions[lane] = fraction;
    phasor_block b;
    form_phasors(days, fractions, block_lanes, b);
    double out[3][block_lanes];
    displacement(st, b, out);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(std::memcmp(&out[k][lane], &alone[k], sizeof(double)), 0) << "lane " << lane;
      for (int other = 0; other < block_lanes; ++other) {
        if (other != lane) {
          EXPECT_EQ(std::isnan(out[k][other]), std::isnan(fractions[other]));
        }
      }
    }
  }
}

TEST(OceanLoading, NoLoadingGivesZero) {
  double c[coefficient_count] = {};
  for (int k = 33; k < coefficient_count; ++k) c[k] = 45.0;
  station_terms st;
  form_station_terms(c, st);
  const auto d = at(st, 55007, 0.25);
  for (double v : d) EXPECT_EQ(v, 0.0);
}

TEST(OceanLoading, CoefficientRanges) {
  struct {
    int index;
    double value;
    bool sound;
  } cases[] = {
      {0, 0.0, true},
      {0, 1.0, true},
      {32, -0.0, true},
      {0, -1e-9, false},
      {10, 1.0000001, false},
      {20, std::numeric_limits<double>::quiet_NaN(), false},
      {33, 360.0, true},
      {65, -360.0, true},
      {33, 360.0001, false},
      {65, -361.0, false},
      {40, std::numeric_limits<double>::infinity(), false},
  };
  for (const auto& c : cases) {
    double coefficients[coefficient_count] = {};
    coefficients[c.index] = c.value;
    EXPECT_EQ(first_unsound_coefficient(coefficients), c.sound ? -1 : c.index)
        << "index " << c.index << " value " << c.value;
  }
}

}  // namespace
