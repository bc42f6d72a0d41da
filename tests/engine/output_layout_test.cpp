// Outputs of any layout (orvadel_output and the _into calls): time-major, component
// planes, padded rows and strides walked backwards give, element by element, the bits of
// the contiguous calls, and write nothing outside their elements; misaligned,
// overlapping or too small outputs are refused with a message that names the fault and
// nothing written.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel/engine.h"

namespace {

using namespace engine_test;

constexpr std::ptrdiff_t d = sizeof(double);

// A layout of np points at nt instants in a buffer of its own: strides in doubles, the
// offset of element (0, 0) in doubles, the buffer's length in doubles.
struct layout {
  const char* name;
  std::ptrdiff_t component, instant, point, offset;
  std::size_t length;
};

// The layouts of a numpy array of a stack, in every order it may come in.
std::vector<layout> layouts_of(std::size_t np_, std::size_t nt_) {
  const auto np = static_cast<std::ptrdiff_t>(np_), nt = static_cast<std::ptrdiff_t>(nt_);
  const auto all = static_cast<std::size_t>(3 * np * nt);
  return {
      {"points-major", 1, 3, 3 * nt, 0, all},
      {"time-major", 1, 3 * np, 3, 0, all},
      {"component planes, time-major", np * nt, np, 1, 0, all},
      {"component planes, points-major", np * nt, 1, nt, 0, all},
      // Each element padded to 5 doubles, each point row by 2 more.
      {"padded", 1, 5, 5 * nt + 2, 0, static_cast<std::size_t>((5 * nt + 2) * np)},
      // Points and instants backwards, components forwards: element (0, 0) at the end.
      {"reversed", 1, -3 * np, -3, 3 * np * nt - 3, all},
      // Components backwards too.
      {"all reversed", -1, -3, -3 * nt, 3 * np * nt - 1, all},
  };
}

orvadel_output output_of(const layout& l, std::vector<double>& buffer) {
  buffer.assign(l.length, sentinel);
  orvadel_output o{};
  o.size = sizeof o;
  o.buffer = buffer.data();
  o.buffer_bytes = buffer.size() * sizeof(double);
  o.offset = l.offset * d;
  o.component_stride = l.component * d;
  o.instant_stride = l.instant * d;
  o.point_stride = l.point * d;
  return o;
}

// The elements of a layout against a points-major result; every other double untouched.
::testing::AssertionResult holds(const layout& l, const std::vector<double>& buffer,
                                 const std::vector<double>& want, std::size_t np, std::size_t nt,
                                 bool pairs = false) {
  std::vector<bool> written(buffer.size(), false);
  for (std::size_t i = 0; i < np; ++i) {
    for (std::size_t j = 0; j < (pairs ? 1 : nt); ++j) {
      for (std::size_t k = 0; k < 3; ++k) {
        const std::ptrdiff_t at =
            l.offset + static_cast<std::ptrdiff_t>(i) * (pairs ? l.point + l.instant : l.point) +
            static_cast<std::ptrdiff_t>(j) * l.instant +
            static_cast<std::ptrdiff_t>(k) * l.component;
        const double expected = want[(i * (pairs ? 1 : nt) + j) * 3 + k];
        const double got = buffer[static_cast<std::size_t>(at)];
        if (!orvadel_test::same_double(got, expected)) {
          return ::testing::AssertionFailure()
                 << l.name << ": point " << i << " instant " << j << " component " << k << " is "
                 << orvadel_test::describe(got) << ", expected "
                 << orvadel_test::describe(expected);
        }
        written[static_cast<std::size_t>(at)] = true;
      }
    }
  }
  for (std::size_t m = 0; m < buffer.size(); ++m) {
    if (!written[m] && std::memcmp(&buffer[m], &sentinel, sizeof sentinel) != 0)
      return ::testing::AssertionFailure() << l.name << ": double " << m << " was written";
  }
  return ::testing::AssertionSuccess();
}

points stations(std::size_t n) {
  points p;
  for (std::size_t i = 0; i < n; ++i) {
    const double f = static_cast<double>(i);
    p.add(-80.0 + 160.0 * f / static_cast<double>(n), -179.0 + 358.0 * f / static_cast<double>(n),
          10.0 * f);
  }
  return p;
}

instants spread(std::size_t n, double step) {
  instants t;
  for (std::size_t j = 0; j < n; ++j)
    t.add(61041 + static_cast<std::int32_t>(j % 3), 0.25 + step * static_cast<double>(j));
  return t;
}

// Shapes that take every path of the loops: a grid (one instant), fewer instants than
// lanes, lanes across instants with the terms kept, a series longer than the scratch,
// and a stack large enough for several threads.
struct shape {
  std::size_t points, instants;
  int threads;
};
constexpr shape shapes[] = {{37, 1, 1}, {9, 3, 1}, {13, 29, 1}, {2, 1500, 1}, {300, 200, 4}};

TEST(EngineOutputLayouts, EveryLayoutHoldsTheBitsOfTheContiguousCall) {
  for (const shape& sh : shapes) {
    const points p = stations(sh.points);
    const instants t = spread(sh.instants, 57.5);
    const orvadel_options o = options(sh.threads);
    const result want = outer(o, p.view(), t.view());
    ASSERT_TRUE(succeeded(want));
    // The contiguous call itself against every element as a pair, another road.
    points pp;
    instants tt;
    for (std::size_t i = 0; i < sh.points; ++i) {
      for (std::size_t j = 0; j < sh.instants; ++j) {
        pp.add(p.a[i], p.b[i], p.c[i]);
        tt.add(t.mjd[j], t.seconds[j]);
      }
    }
    const result pairs = pairwise(o, pp.view(), tt.view());
    ASSERT_TRUE(succeeded(pairs));
    EXPECT_TRUE(same_bits(want.out, pairs.out));
    const orvadel_points pv = p.view();
    const orvadel_instants tv = t.view();
    for (const layout& l : layouts_of(sh.points, sh.instants)) {
      SCOPED_TRACE(std::string(l.name) + ", " + std::to_string(sh.points) + " points at " +
                   std::to_string(sh.instants) + " instants");
      std::vector<double> buffer;
      const orvadel_output out = output_of(l, buffer);
      orvadel_report report;
      ASSERT_EQ(orvadel_tide_outer_into(&o, &pv, &tv, &out, &report), ORVADEL_OK) << report.message;
      EXPECT_TRUE(holds(l, buffer, want.out, sh.points, sh.instants));
    }
  }
}

TEST(EngineOutputLayouts, PointArraysAndPairsHoldTheBitsOfTheContiguousCalls) {
  // A grid of 6 x 5 points broadcast from its axes, at 7 instants.
  const std::vector<double> lat = {-60.5, -20.0, 0.0, 12.25, 45.0, 89.0};
  const std::vector<double> lon = {-170.0, -3.5, 45.0, 181.0, 359.5};
  points flat;
  for (const double la : lat)
    for (const double lo : lon) flat.add(la, lo, 0.0);
  flat.heights = false;
  orvadel_point_array grid{};
  grid.ndim = 2;
  grid.shape[0] = lat.size();
  grid.shape[1] = lon.size();
  grid.a = lat.data();
  grid.b = lon.data();
  grid.a_strides[0] = d;
  grid.b_strides[1] = d;
  const instants t = spread(7, 3600.0);
  const orvadel_instants tv = t.view();
  const orvadel_options o = options(1);
  const result want = outer(o, flat.view(), tv);
  ASSERT_TRUE(succeeded(want));
  for (const layout& l : layouts_of(flat.size(), t.size())) {
    SCOPED_TRACE(l.name);
    std::vector<double> buffer;
    const orvadel_output out = output_of(l, buffer);
    orvadel_report report;
    ASSERT_EQ(orvadel_tide_outer_array_into(&o, &grid, &tv, &out, &report), ORVADEL_OK)
        << report.message;
    EXPECT_TRUE(holds(l, buffer, want.out, flat.size(), t.size()));
  }

  // A track: pair k at element (k, k), so a layout's pair stride is its point stride
  // plus its instant stride.
  const std::size_t n = 41;
  const points p = stations(n);
  const instants tk = spread(n, 1000.0);
  std::vector<std::int64_t> counts(n);
  for (std::size_t k = 0; k < n; ++k)
    counts[k] = 1767225600 + 977 * static_cast<std::int64_t>(k);  // 2026 on, seconds
  const orvadel_tick_instants ticks{n, counts.data(), 1, 1};
  const orvadel_points pv = p.view();
  const orvadel_instants tkv = tk.view();
  const result want_pairs = pairwise(o, pv, tkv);
  ASSERT_TRUE(succeeded(want_pairs));
  std::vector<double> want_ticks(3 * n, sentinel);
  orvadel_report report;
  ASSERT_EQ(
      orvadel_tide_pairwise_ticks(&o, &pv, &ticks, want_ticks.data(), want_ticks.size(), &report),
      ORVADEL_OK);
  const auto pn = static_cast<std::ptrdiff_t>(n);
  const layout pair_layouts[] = {
      {"rows", 1, 0, 3, 0, 3 * n},
      {"planes", pn, 0, 1, 0, 3 * n},
      {"padded, backwards", -1, 0, -4, 4 * pn - 1, 4 * n},
      {"split between the strides", 1, 2, 2, 0, 4 * n},
  };
  for (const layout& l : pair_layouts) {
    SCOPED_TRACE(l.name);
    std::vector<double> buffer;
    const orvadel_output out = output_of(l, buffer);
    ASSERT_EQ(orvadel_tide_pairwise_into(&o, &pv, &tkv, &out, &report), ORVADEL_OK)
        << report.message;
    EXPECT_TRUE(holds(l, buffer, want_pairs.out, n, n, true));
    const orvadel_output again = output_of(l, buffer);
    ASSERT_EQ(orvadel_tide_pairwise_ticks_into(&o, &pv, &ticks, &again, &report), ORVADEL_OK)
        << report.message;
    EXPECT_TRUE(holds(l, buffer, want_ticks, n, n, true));
  }
}

TEST(EngineOutputLayouts, BadOutputsAreRefusedWithNothingWritten) {
  const points p = stations(4);
  const instants t = spread(5, 60.0);
  const orvadel_points pv = p.view();
  const orvadel_instants tv = t.view();
  const orvadel_options o = options(1);
  std::vector<double> buffer(64, sentinel);
  // Points-major over the first 60 doubles.
  const auto good = [&] {
    orvadel_output out{};
    out.size = sizeof out;
    out.buffer = buffer.data();
    out.buffer_bytes = 60 * sizeof(double);
    out.component_stride = d;
    out.instant_stride = 3 * d;
    out.point_stride = 15 * d;
    return out;
  };
  struct refusal {
    const char* name;
    void (*spoil)(orvadel_output&);
    const char* message;
  };
  const refusal refusals[] = {
      {"an unknown size", [](orvadel_output& out) { out.size -= 8; }, "out.size is"},
      {"no buffer", [](orvadel_output& out) { out.buffer = nullptr; }, "out.buffer is NULL"},
      {"a double short", [](orvadel_output& out) { out.buffer_bytes -= 8; }, "holds 472 bytes"},
      {"a byte short", [](orvadel_output& out) { out.buffer_bytes -= 1; }, "reach from byte 0"},
      {"a misaligned start", [](orvadel_output& out) { out.offset = 4; }, "not a multiple of 8"},
      {"a misaligned stride", [](orvadel_output& out) { out.point_stride = 15 * d + 4; },
       "point stride, 124 bytes, is not a multiple of 8"},
      {"backwards from the start", [](orvadel_output& out) { out.instant_stride = -3 * d; },
       "from byte -96"},
      {"instants on one another", [](orvadel_output& out) { out.instant_stride = 0; },
       "instant stride, 0 bytes, makes elements overlap: it must be at least 8"},
      {"components within the next instant",
       [](orvadel_output& out) { out.instant_stride = 2 * d; },
       "instant stride, 16 bytes, makes elements overlap: it lies within the 24 bytes"},
      {"points within the rows", [](orvadel_output& out) { out.point_stride = -14 * d; },
       "point stride, -112 bytes"},
      {"a reach past the address space",
       [](orvadel_output& out) { out.point_stride = PTRDIFF_MAX - 7; },
       "reaches beyond the address space"},
  };
  for (const refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    orvadel_output out = good();
    r.spoil(out);
    if (std::string(r.name) == "points within the rows") out.offset = 45 * d;
    orvadel_report report;
    EXPECT_EQ(orvadel_tide_outer_into(&o, &pv, &tv, &out, &report), ORVADEL_ERROR_ARGUMENT);
    EXPECT_NE(std::string(report.message).find(r.message), std::string::npos) << report.message;
    EXPECT_EQ(report.index, -1);
    for (const double v : buffer) ASSERT_EQ(std::memcmp(&v, &sentinel, sizeof v), 0);
  }
  orvadel_report report;
  EXPECT_EQ(orvadel_tide_outer_into(&o, &pv, &tv, nullptr, &report), ORVADEL_ERROR_ARGUMENT);
  EXPECT_STREQ(report.message, "out is NULL");
  // The good layout itself is taken.
  const orvadel_output out = good();
  EXPECT_EQ(orvadel_tide_outer_into(&o, &pv, &tv, &out, &report), ORVADEL_OK) << report.message;

  // Pairs whose point and instant strides cancel land on one another.
  const points pp = stations(5);
  const orvadel_points ppv = pp.view();
  orvadel_output pairs = good();
  pairs.point_stride = 3 * d;
  pairs.instant_stride = -3 * d;
  std::fill(buffer.begin(), buffer.end(), sentinel);
  EXPECT_EQ(orvadel_tide_pairwise_into(&o, &ppv, &tv, &pairs, &report), ORVADEL_ERROR_ARGUMENT);
  EXPECT_NE(std::string(report.message).find("pair stride, 0 bytes"), std::string::npos)
      << report.message;
  for (const double v : buffer) ASSERT_EQ(std::memcmp(&v, &sentinel, sizeof v), 0);
  pairs.point_stride = PTRDIFF_MAX - 7;
  pairs.instant_stride = 16;
  EXPECT_EQ(orvadel_tide_pairwise_into(&o, &ppv, &tv, &pairs, &report), ORVADEL_ERROR_ARGUMENT);
  EXPECT_NE(std::string(report.message).find("point_stride + instant_stride, overflows"),
            std::string::npos)
      << report.message;
  // A point out of the domain is still the domain error it is with a contiguous output.
  points bad = stations(4);
  bad.a[2] = 91.0;
  const orvadel_points bv = bad.view();
  const orvadel_output fine = good();
  EXPECT_EQ(orvadel_tide_outer_into(&o, &bv, &tv, &fine, &report), ORVADEL_ERROR_DOMAIN);
  EXPECT_EQ(report.index, 2);
  for (const double v : buffer) ASSERT_EQ(std::memcmp(&v, &sentinel, sizeof v), 0);
}

TEST(EngineOutputLayouts, NothingToWriteChecksOnlyTheSize) {
  const points none;
  const instants t = spread(5, 60.0);
  const orvadel_points pv = none.view();
  const orvadel_instants tv = t.view();
  const orvadel_options o = options(1);
  orvadel_output out{};
  out.size = sizeof out;  // no buffer, no strides
  orvadel_report report;
  EXPECT_EQ(orvadel_tide_outer_into(&o, &pv, &tv, &out, &report), ORVADEL_OK) << report.message;
  out.size = 0;
  EXPECT_EQ(orvadel_tide_outer_into(&o, &pv, &tv, &out, &report), ORVADEL_ERROR_ARGUMENT);
  EXPECT_EQ(orvadel_struct_size(ORVADEL_STRUCT_OUTPUT), sizeof(orvadel_output));
}

}  // namespace
