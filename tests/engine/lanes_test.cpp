// The engine on each of its lane widths (ORVADEL_ISA=scalar, sse2, avx2; a width the
// build or the processor lacks is a skipped test, with the reason): the same bits for
// every shape, frame, tide system, point kind and thread count, and a scratch-full of
// instants and more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel/engine.h"

namespace {

using namespace engine_test;

// Sets ORVADEL_ISA for the life of the object (the tests run one at a time).
class isa_setting {
 public:
  explicit isa_setting(const char* name) { setenv("ORVADEL_ISA", name, 1); }
  ~isa_setting() { unsetenv("ORVADEL_ISA"); }
};

// n points: a NaN one, the equator at the prime meridian (zero angles), then points
// spread over the globe with longitudes beyond a turn either way.
points globe(std::size_t n, bool xyz) {
  points p;
  p.add(not_a_number, 10.0, 0.0);
  if (xyz) {
    p.add(6378137.0, 0.0, 0.0);
  } else {
    p.add(0.0, 0.0, 0.0);
  }
  for (std::size_t i = 2; i < n; ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(n);
    const double lat = -89.0 + 178.0 * u, lon = -400.0 + 811.3 * u,
                 h = 37.0 * static_cast<double>(i % 11);
    if (!xyz) {
      p.add(lat, lon, h);
      continue;
    }
    // A point near the ellipsoid, roughly where the geodetic one lies.
    const double r = 6371000.0 + h, phi = lat / 57.29577951308232, lam = lon / 57.29577951308232;
    p.add(r * std::cos(phi) * std::cos(lam), r * std::cos(phi) * std::sin(lam), r * std::sin(phi));
  }
  return p;
}

struct call {
  std::size_t points, instants;
  double step;
  bool pairwise;
  const char* why;
};

// Shapes that take every loop of the kernels: lanes across points (one to three
// instants), lanes across instants kept for all points, and instants beyond the
// scratch, formed again for each point.
constexpr call calls[] = {
    {37, 1, 0.0, false, "a grid"},
    {21, 3, 900.0, false, "a grid of three instants"},
    {9, 61, 3600.5, false, "a stack"},
    {1, 1027, 30.0, false, "a series longer than the scratch"},
    {2, 1024, 30.0, false, "a scratch-full of instants"},
    {3, 1500, 20.0, false, "a stack longer than the scratch"},
    {1001, 1001, 17.0, true, "a track"},
};

// Whether this build and processor offer a width, or why not.  The engine takes an
// unavailable width as the widest available below it, with the same bits, so a test of
// that width would only compare a narrower one with itself: it is skipped, and says so.
std::string missing(const std::string& isa) {
  if (isa == "scalar") return "";
#if defined(ORVADEL_SCALAR_KERNELS)
  return "this build compiles the portable kernels (ORVADEL_SCALAR_KERNELS): one lane only";
#elif !defined(__SSE2__)
  return "this build's target has no SSE2: one lane only";
#else
  if (isa == "sse2") return "";
#if !defined(ORVADEL_HAVE_AVX2_KERNELS)
  return "this build has no AVX2 kernels";
#else
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) return "the processor lacks AVX2";
  return "";
#endif
#endif
}

// Each width, on one thread and on three, against the single lane on one thread.
class EngineLanes : public ::testing::TestWithParam<const char*> {};

TEST_P(EngineLanes, GiveTheBitsOfOneLane) {
  const std::string isa = GetParam();
  const std::string why = missing(isa);
  if (!why.empty()) GTEST_SKIP() << isa << " is not tried: " << why;
  for (const call& c : calls) {
    SCOPED_TRACE(c.why);
    for (bool xyz : {false, true}) {
      // A series takes a point of the spread.
      const points p = c.points == 1 ? globe(3, xyz).only(2) : globe(c.points, xyz);
      const orvadel_instants t = evenly(c.instants, 57000, 43000.5, c.step);
      for (int frame : {ORVADEL_FRAME_NEU, ORVADEL_FRAME_XYZ}) {
        for (int system : {ORVADEL_TIDE_FREE, ORVADEL_MEAN_TIDE}) {
          orvadel_options o = options(1, ORVADEL_SCALE_UTC, frame);
          o.tide_system = system;
          o.points = xyz ? ORVADEL_POINTS_XYZ : ORVADEL_POINTS_GEODETIC;
          const auto run = [&](const char* width, int threads) {
            const isa_setting setting(width);
            o.threads = threads;
            return c.pairwise ? pairwise(o, p.view(), t) : outer(o, p.view(), t);
          };
          const result one_lane = run("scalar", 1);
          ASSERT_TRUE(succeeded(one_lane));
          for (int threads : {1, 3}) {
            const result r = run(isa.c_str(), threads);
            ASSERT_TRUE(succeeded(r));
            ASSERT_TRUE(same_bits(r.out, one_lane.out)) << "threads " << threads;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, EngineLanes, ::testing::Values("scalar", "sse2", "avx2"),
                         [](const ::testing::TestParamInfo<const char*>& width) {
                           return std::string(width.param);
                         });

}  // namespace
