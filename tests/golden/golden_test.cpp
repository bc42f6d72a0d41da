// The exported routines against the plain reference evaluation of the model
// (tests/reference/), both computed here over the same cases.  The contract: getghar_
// bit-identical; displacements within 1e-12 m; the Sun and the Moon within 1e-9 of their
// distance; the sidereal angle within 1e-12 of a turn.  A NaN must stand where the
// reference has one, and only there.  The largest deviation of each routine is printed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "golden_outputs.hpp"
#include "same_double.hpp"

namespace {

using golden::measure;
using orvadel_test::describe;
using orvadel_test::same_double;

// Filled by compare(), which stops at the first violation, so after a failure nans, differing and
// worst cover only the values before or at the failing one.
struct comparison {
  std::size_t values = 0;
  std::size_t nans = 0;       // NaN in both, at the same place
  std::size_t differing = 0;  // not the same double
  // Largest deviation among the accepted values, in the same measure as the tolerance: the unit of
  // the values, or a fraction of the triple's length. A value that fails is never entered here.
  double worst = 0.0;
  std::size_t worst_at = 0;
  std::string failure;  // the first value outside the contract; empty when none
};

// Length of an (x, y, z) triple over its components that are not NaN: the Sun and the
// Moon keep a finite z where the sidereal angle, and with it x and y, is NaN.
double length_of_numbers(const double* v) {
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) {
    if (!std::isnan(v[i])) sum += v[i] * v[i];
  }
  return std::sqrt(sum);
}

// Walks both arrays in step and returns at the first value that breaks the contract; the caller
// learns of it only through a non-empty failure text.
comparison compare(const std::vector<double>& exported, const std::vector<double>& reference,
                   measure kind, double tolerance, bool bit_identical) {
  comparison c;
  c.values = reference.size();
  // With unequal sizes no element can be paired with its case, so nothing is compared and the
  // counters stay zero.
  if (exported.size() != reference.size()) {
    c.failure = std::to_string(exported.size()) + " values, the reference has " +
                std::to_string(reference.size());
    return c;
  }
  // Width 3 relies on the array being whole (x, y, z) triples starting at index 0.
  const std::size_t width = kind == measure::relative_to_length ? 3 : 1;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const double e = exported[i], r = reference[i];
    const std::string where =
        "value " + std::to_string(i) + ": " + describe(e) + ", reference " + describe(r);
    // Tested before any arithmetic, since a pair of equal infinities would otherwise give inf -
    // inf, a NaN deviation, and fail.
    if (same_double(e, r)) {
      if (std::isnan(r)) ++c.nans;
      continue;
    }
    ++c.differing;
    // Two NaNs have already been accepted above, so a NaN on this path stands on one side only.
    if (std::isnan(e) || std::isnan(r)) {
      c.failure = "NaN in one evaluation only at " + where;
      return c;
    }
    // Any difference is final here, so the tolerance is not consulted for a bit-identical set.
    if (bit_identical) {
      c.failure = "not bit-identical at " + where;
      return c;
    }
    // i - i % 3 is the start of the triple that holds value i: for i = 7 it is 6, so components 6,
    // 7 and 8 give the length. Dividing by the length, not by the component, keeps a coordinate
    // near zero from being held to a far stricter limit than its neighbours.
    const double scale = width == 3 ? length_of_numbers(&reference[i - i % 3]) : 1.0;
    const double deviation = std::fabs(e - r) / scale;
    // Written as a negated <= so that a NaN deviation fails as well. When every number of the
    // reference triple is zero the division gives infinity or NaN, and both end up here.
    if (!(deviation <= tolerance)) {
      c.failure = "outside the tolerance at " + where;
      return c;
    }
    // The strict comparison keeps the index of the first value that reaches the maximum.
    if (deviation > c.worst) {
      c.worst = deviation;
      c.worst_at = i;
    }
  }
  return c;
}

// Wording for the printed summary, for example "1e-12 m"; a bit-identical set hides its numeric
// tolerance because compare() does not use it.
std::string contract(const golden::output_set& s) {
  char buf[64];
  if (s.bit_identical) return "bit-identical";
  std::snprintf(buf, sizeof buf, "%.3g %s", s.tolerance, s.unit);
  return buf;
}

// Carries no state of its own; the parameter supplies both evaluations and their limits.
class Golden : public ::testing::TestWithParam<golden::output_set> {};

TEST_P(Golden, ExportedRoutineKeepsTheContractWithTheReference) {
  const auto& s = GetParam();
  initialize_();
  // Both sides run over the same fixed cases in the same order, so element i of one array belongs
  // to the same case as element i of the other.
  const auto reference = s.reference();
  const auto exported = s.exported();
  const comparison c = compare(exported, reference, s.kind, s.tolerance, s.bit_identical);
  // Non-fatal, so the summary line below is printed for a failing routine too.
  EXPECT_TRUE(c.failure.empty()) << s.name << ": " << c.failure;
  // The cases lie inside the leap-second table: every value is a number, so that each
  // one is compared.  NaNs are the business of the edge cases below.
  EXPECT_EQ(c.nans, 0u) << s.name;
  // Two empty arrays would pass compare() without a single value having been checked.
  EXPECT_FALSE(reference.empty()) << s.name;
  std::printf(
      "%-9s %6zu values, %6zu not bit-identical, largest deviation %.3g %s (value %zu), "
      "contract %s\n",
      s.name, c.values, c.differing, c.worst, s.unit, c.worst_at, contract(s).c_str());
}

// The set's name becomes the last part of the test name, so names in output_sets() must be unique
// and made of characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Routines, Golden, ::testing::ValuesIn(golden::output_sets()),
                         [](const ::testing::TestParamInfo<golden::output_set>& p) {
                           return std::string(p.param.name);
                         });

// ---- edges of the domain, where NaNs appear and where the longitude is undefined -----

void expect_contract(const char* what, const std::vector<double>& exported,
                     const std::vector<double>& reference, measure kind, double tolerance,
                     bool bit_identical) {
  // A failure here does not stop the caller, so the remaining routines and edge cases still run.
  const comparison c = compare(exported, reference, kind, tolerance, bit_identical);
  EXPECT_TRUE(c.failure.empty()) << what << ": " << c.failure;
}

std::vector<double> values(const double* v, std::size_t n) { return std::vector<double>(v, v + n); }
std::vector<double> values(const golden::ref::vec3& v) {
  return std::vector<double>(v.begin(), v.end());
}

struct body_edge {
  std::int32_t reference_day, mjd_day;
  double day_fraction;
  bool nan_angle;  // the reference gives NaN: x and y of the bodies are NaN, z is not
  const char* why;
};

// The fraction is not confined to [0, 1): day 51546 with 2.75 is the instant 51548.75. The offset
// of -1e-9 day is 86.4 microseconds before the table starts.
constexpr body_edge body_edges[] = {
    {0, 51544, 0.5, true, "reference day never set"},
    {57569, 57569, 1.0, true, "24:00 of the last day of the table looks up the day after"},
    {57569, 57569, 0.999999, false, "just inside the end of the table"},
    {44244, 44244, 0.0, false, "first instant of the table"},
    {44244, 44244, -1e-9, true, "a hair before the table"},
    {51544, 40000, 0.3, false, "well before J2000.0: the angle in degrees is negative"},
    {51544, 51546, 2.75, false, "a fraction above 1 carries whole days"},
    {57000, 51544, 0.5, false, "the leap seconds of the reference day, not of mjd_day"},
};

TEST(GoldenEdges, SiderealAngleSunAndMoon) {
  for (const auto& c : body_edges) {
    SCOPED_TRACE(c.why);
    // The exported routines have no argument for the reference day and read it from this shared
    // record, so it must be set before the three calls; the reference takes it as a parameter.
    mjdoff_.reference_day = c.reference_day;
    double theta, sun[3], moon[3];
    getghar_(&c.mjd_day, &c.day_fraction, &theta);
    sunxyz_(&c.mjd_day, &c.day_fraction, sun);
    moonxyz_(&c.mjd_day, &c.day_fraction, moon);
    const double ref_theta = golden::ref::getghar(c.reference_day, c.mjd_day, c.day_fraction);
    const auto ref_sun = golden::ref::sunxyz(c.reference_day, c.mjd_day, c.day_fraction);
    const auto ref_moon = golden::ref::moonxyz(c.reference_day, c.mjd_day, c.day_fraction);
    // Checks the reference itself. Without this, a case that no longer reached its edge would
    // still pass as long as both sides agreed.
    EXPECT_EQ(std::isnan(ref_theta), c.nan_angle);
    EXPECT_EQ(std::isnan(ref_sun[0]) && std::isnan(ref_sun[1]) && std::isfinite(ref_sun[2]),
              c.nan_angle);
    expect_contract("getghar", {theta}, {ref_theta}, measure::absolute,
                    golden::sidereal_tolerance_rad, true);
    // Where x and y are NaN on both sides, the deviation of z is measured against |z| alone.
    expect_contract("sunxyz", values(sun, 3), values(ref_sun), measure::relative_to_length,
                    golden::body_tolerance_relative, false);
    expect_contract("moonxyz", values(moon, 3), values(ref_moon), measure::relative_to_length,
                    golden::body_tolerance_relative, false);
  }
}

// One row serves all the tide routines: detide reads the day and fraction, step 2 reads hour_tt
// and tide_centuries, and step 1 needs only the station. The two time pairs are independent inputs
// and need not describe the same instant.
struct tide_edge {
  golden::v3 station;
  std::int32_t mjd_day;
  double day_fraction, hour_tt, tide_centuries;
  const char* why;
};

constexpr double polar_radius = 6356752.314;
// The sign of zero matters to an arctangent: atan2(0.0, 0.0) is 0 but atan2(-0.0, -0.0) is -pi. In
// the last row 0.99995 of a day leaves 4.32 s to midnight, well inside the 51.184 s.
const tide_edge tide_edges[] = {
    {{0.0, 0.0, polar_radius}, 53000, 0.25, 6.0, 0.05, "north pole on the axis"},
    {{0.0, 0.0, -polar_radius}, 53000, 0.25, 6.0, 0.05, "south pole on the axis"},
    {{-0.0, -0.0, polar_radius}, 53000, 0.25, 6.0, 0.05, "on the axis with negative zeros"},
    {{6378137.0, 0.0, 0.0}, 51544, 0.0, 0.0, 0.0, "equator at longitude 0, epoch of the tide"},
    {{-4000000.0, 2000000.0, -4500000.0},
     47000,
     1.0,
     23.99,
     -0.5,
     "a whole day as fraction 1, negative centuries"},
    {{1.0e6, -6.2e6, 1.1e6},
     56000,
     0.99995,
     0.0005,
     0.16,
     "inside the last 51.184 s of the GPS day"},
};

TEST(GoldenEdges, TideModelAtTheAxisAndOtherEdges) {
  // Ordinary bodies, about 1.48e11 m and 3.77e8 m away, so only the station and the time are at an
  // edge.
  const golden::v3 sun = {1.2e11, -8.0e10, 3.5e10}, moon = {-2.5e8, 2.6e8, 1.1e8};
  const double sun_factor = 0.15, moon_factor = 0.3;
  const double m = golden::displacement_tolerance_m;
  for (const auto& c : tide_edges) {
    SCOPED_TRACE(c.why);
    const auto& x = c.station;
    double got[3];
    detide_(x.data(), &c.mjd_day, &c.day_fraction, sun.data(), moon.data(), got);
    const auto want = golden::ref::detide(x, c.mjd_day, c.day_fraction, sun, moon);
    // With the longitude taken as 0 on the axis every result is a number.
    for (double v : want) EXPECT_TRUE(std::isfinite(v));
    expect_contract("detide", values(got, 3), values(want), measure::absolute, m, false);

    // Pairs each exported routine with its reference; got is reused as the output buffer, which
    // works because each result is compared before the next call.
    const struct {
      const char* name;
      golden::step1_routine exported;
      golden::reference_step1 reference;
    } step1[] = {{"st1idiu", st1idiu_, golden::ref::st1idiu},
                 {"st1isem", st1isem_, golden::ref::st1isem},
                 {"st1l1", st1l1_, golden::ref::st1l1}};
    for (const auto& r : step1) {
      r.exported(x.data(), sun.data(), moon.data(), &sun_factor, &moon_factor, got);
      const auto w = r.reference(x, sun, moon, sun_factor, moon_factor);
      // compare() accepts a NaN present on both sides, so finiteness has to be asked for
      // separately.
      for (double v : w) EXPECT_TRUE(std::isfinite(v)) << r.name;
      expect_contract(r.name, values(got, 3), values(w), measure::absolute, m, false);
    }
    const struct {
      const char* name;
      golden::step2_routine exported;
      golden::reference_step2 reference;
    } step2[] = {{"step2diu", step2diu_, golden::ref::step2diu},
                 {"step2lon", step2lon_, golden::ref::step2lon}};
    for (const auto& r : step2) {
      r.exported(x.data(), &c.hour_tt, &c.tide_centuries, got);
      const auto w = r.reference(x, c.hour_tt, c.tide_centuries);
      for (double v : w) EXPECT_TRUE(std::isfinite(v)) << r.name;
      expect_contract(r.name, values(got, 3), values(w), measure::absolute, m, false);
    }
  }
}

// Which rows of the reference's series hold NaN displacements.
enum class nan_rows { none, last, all_but_last, all, not_written };

// reference_day_before is put into the shared record ahead of the call, so that the value left
// afterwards can be checked, also for dates that are refused.
struct series_edge {
  std::int32_t year, month, day;
  double lat_deg, lon_deg;
  std::int32_t store_flag, reference_day_before;
  nan_rows nans;
  const char* why;
};

// 2016-06-30 is day 57569, so its 24:00 row falls on 57570; for 1980-01-05 the 24:00 row is the
// first instant of day 44244. The refused dates start from 51544 rather than 0, so that a reset to
// zero would show.
constexpr series_edge series_edges[] = {
    {2016, 6, 30, 10.0, 20.0, 1, 0, nan_rows::last, "last day of the table: 24:00 looks beyond"},
    {1980, 1, 5, -20.0, 200.0, 1, 0, nan_rows::all_but_last,
     "the day before the table: only the 24:00 row is a number"},
    {2016, 11, 1, 45.0, 7.0, 1, 0, nan_rows::all, "after the table"},
    {2003, 5, 17, 40.0, -75.0, 1, 0, nan_rows::none, "-75 is written back as 285"},
    {2010, 3, 9, 12.0, 720.0, 1, 0, nan_rows::none, "720 is written back as 360"},
    {2016, 1, 32, 0.0, 0.0, -1, 0, nan_rows::none, "32 January, a negative store flag"},
    {1900, 0, 1, 30.0, 30.0, 1, 51544, nan_rows::not_written,
     "1 December 1899 in normal form: refused like a year before 1900"},
    {1899, 12, 31, 30.0, 30.0, 1, 51544, nan_rows::not_written,
     "before 1900: nothing is computed or written"},
    {2008, 2, 29, 30.0, 30.0, 0, 0, nan_rows::not_written,
     "store flag 0: the series is not written"},
};

TEST(GoldenEdges, DailySeries) {
  constexpr double sentinel = -12345.5;
  constexpr std::size_t rows = golden::series_rows;
  for (const auto& c : series_edges) {
    SCOPED_TRACE(c.why);
    // Both buffers start from the same sentinel, so an entry that only one side writes shows up as
    // a difference.
    std::vector<double> got(4 * rows, sentinel), want(4 * rows, sentinel);
    // The routine may rewrite the date and longitude through these pointers, so each side gets its
    // own copies of the constant case.
    std::int32_t y = c.year, mo = c.month, d = c.day;
    double lon = c.lon_deg;
    mjdoff_.reference_day = c.reference_day_before;
    calctide_(&y, &mo, &d, &c.lat_deg, &lon, &c.store_flag, got.data());

    std::int32_t ry = c.year, rmo = c.month, rd = c.day;
    double rlon = c.lon_deg;
    std::int32_t reference_day = c.reference_day_before;
    golden::ref::calctide(ry, rmo, rd, c.lat_deg, rlon, c.store_flag, want.data(), reference_day);

    for (std::size_t k = 0; k < rows; ++k) {
      const bool last = k + 1 == rows;
      const bool nan_expected = c.nans == nan_rows::all || (c.nans == nan_rows::last && last) ||
                                (c.nans == nan_rows::all_but_last && !last);
      // The series is stored column after column, seconds first, so row 5 of column index 1 is at
      // 1441 + 5 = 1446. The loop skips the seconds, and the message counts columns from 1.
      for (std::size_t col = 1; col < 4; ++col) {
        const double v = want[col * rows + k];
        if (c.nans == nan_rows::not_written) {
          ASSERT_SAME_DOUBLE_OR_FAIL(v, sentinel) << "row " << k;
        } else {
          // Fatal, so a wrong pattern ends the test at its first entry instead of reporting up to
          // 3 * 1441 = 4323 of them; the cases after it are then not run.
          ASSERT_EQ(std::isnan(v), nan_expected) << "row " << k << " column " << col + 1;
        }
      }
    }
    // The date and longitude written back are part of the result and must agree exactly.
    EXPECT_EQ(y, ry);
    EXPECT_EQ(mo, rmo);
    EXPECT_EQ(d, rd);
    EXPECT_SAME_DOUBLE(lon, rlon);
    EXPECT_EQ(mjdoff_.reference_day, reference_day);
    // Seconds must match bit for bit; the 0.0 tolerance is not used.
    expect_contract("calctide seconds", values(got.data(), rows), values(want.data(), rows),
                    measure::absolute, 0.0, true);
    // An index in a failure message counts from the start of the north column: value 1446 is 1 *
    // 1441 + 5, row 5 of east.
    expect_contract("calctide north, east, up", values(got.data() + rows, 3 * rows),
                    values(want.data() + rows, 3 * rows), measure::absolute,
                    golden::displacement_tolerance_m, false);
  }
}

}  // namespace
