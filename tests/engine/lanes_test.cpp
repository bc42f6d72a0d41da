// The engine on each of its lane widths (ORVADEL_ISA=scalar, sse2, avx2; a width the
// build or the processor lacks is a skipped test, with the reason): the same bits for
// every shape, frame, tide system, point kind, thread count and component (the solid
// tide, the pole tide and both, their sum the sum of the two), and a scratch-full of
// instants and more.  The
// engine reads ORVADEL_ISA once, at its first call that computes a tide, so each width
// is taken in a child process of its own, forked before this process has called the
// engine: the child sets the variable, makes every call and sends the results back
// through a pipe.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel/engine.h"

namespace {

using namespace engine_test;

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

// One call of the test: a shape, a point kind, a frame, a tide system, the components, a
// thread count.
struct case_of_call {
  const call* c;
  bool xyz;
  int frame, system, components, threads;
};

constexpr int solid_component = ORVADEL_COMPONENT_SOLID, pole_component = ORVADEL_COMPONENT_POLE;
constexpr int both_components = solid_component | pole_component;

std::vector<case_of_call> every_case() {
  std::vector<case_of_call> out;
  for (const call& c : calls)
    for (bool xyz : {false, true})
      for (int frame : {ORVADEL_FRAME_NEU, ORVADEL_FRAME_XYZ})
        for (int system : {ORVADEL_TIDE_FREE, ORVADEL_MEAN_TIDE})
          for (int components : {solid_component, pole_component, both_components})
            for (int threads : {1, 3}) out.push_back({&c, xyz, frame, system, components, threads});
  return out;
}

std::string describe(const case_of_call& k) {
  const char* components = k.components == ORVADEL_COMPONENT_SOLID  ? ", solid"
                           : k.components == ORVADEL_COMPONENT_POLE ? ", pole"
                                                                    : ", solid + pole";
  return std::string(k.c->why) + (k.xyz ? ", Earth-fixed points" : ", geodetic points") +
         (k.frame == ORVADEL_FRAME_XYZ ? ", xyz" : ", neu") +
         (k.system == ORVADEL_MEAN_TIDE ? ", mean tide" : ", tide-free") + components +
         ", threads " + std::to_string(k.threads);
}

// Earth orientation of MJD 56993 to 57013 in the EOP 14 C04 layout: a pole moving some
// 0.1" a week, UT1 - UTC (no leap second in the span) drifting by a millisecond a day.
orvadel_eop_table* eop_of_the_calls() {
  std::string text = "  EOP (IERS) 14 C04 TIME SERIES (made for the test)\n\n";
  for (int k = 0; k <= 20; ++k) {
    char line[200];
    const int day = 56993 + k;  // 2014-12-02 on
    std::snprintf(line, sizeof line,
                  "2014  12 %2d%7d%11.6f%11.6f%12.7f%12.7f%11.6f%11.6f%11.6f%11.6f%11.7f%11.7f"
                  "%12.6f%12.6f\n",
                  k + 2, day, 0.05 + 0.015 * k - 0.0007 * k * k, 0.30 + 0.01 * k, -0.4 - 0.001 * k,
                  0.001, 0.0, 0.0, 3e-5, 3e-5, 1e-5, 1e-5, 4e-5, 4e-5);
    text += line;
  }
  orvadel_eop_table* t = nullptr;
  orvadel_report r;
  if (orvadel_eop_table_from_text(text.data(), text.size(), "lanes", nullptr, &t, &r) !=
      ORVADEL_OK) {
    std::fprintf(stderr, "the test's EOP table: %s\n", r.message);
    return nullptr;
  }
  return t;
}

result make_call(const case_of_call& k, const orvadel_eop_table* eop) {
  // A series takes a point of the spread.
  const points p = k.c->points == 1 ? globe(3, k.xyz).only(2) : globe(k.c->points, k.xyz);
  const orvadel_instants t = evenly(k.c->instants, 57000, 43000.5, k.c->step);
  orvadel_options_v2 o;
  orvadel_options_v2_init(&o);
  o.base = options(k.threads, ORVADEL_SCALE_UTC, k.frame);
  o.base.size = sizeof o;
  o.base.tide_system = k.system;
  o.base.points = k.xyz ? ORVADEL_POINTS_XYZ : ORVADEL_POINTS_GEODETIC;
  o.components = k.components;
  o.eop = eop;
  return k.c->pairwise ? pairwise(o.base, p.view(), t) : outer(o.base, p.view(), t);
}

bool write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The child's whole life: every case with ORVADEL_ISA set to isa, each result as its
// success (one byte), its count of doubles and the doubles.
[[noreturn]] void compute_with(const char* isa, int fd) {
  if (setenv("ORVADEL_ISA", isa, 1) != 0) _exit(3);
  orvadel_eop_table* const eop = eop_of_the_calls();
  if (eop == nullptr) _exit(5);
  for (const case_of_call& k : every_case()) {
    const result r = make_call(k, eop);
    const unsigned char ok = succeeded(r) ? 1 : 0;
    const std::uint64_t n = r.out.size();
    if (!write_all(fd, &ok, 1) || !write_all(fd, &n, sizeof n) ||
        !write_all(fd, r.out.data(), n * sizeof(double)))
      _exit(4);
  }
  _exit(0);
}

struct width_results {
  std::vector<bool> ok;
  std::vector<std::vector<double>> out;
};

// Every case computed in a child process with ORVADEL_ISA set to isa.
::testing::AssertionResult results_with(const char* isa, width_results& w) {
  int ends[2];
  if (pipe(ends) != 0) return ::testing::AssertionFailure() << "pipe: " << std::strerror(errno);
  const pid_t pid = fork();
  if (pid < 0) return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
  if (pid == 0) {
    close(ends[0]);
    compute_with(isa, ends[1]);
  }
  close(ends[1]);
  std::vector<char> bytes;
  char buffer[65536];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  close(ends[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return ::testing::AssertionFailure()
           << "the child of " << isa << " ended with status " << status;
  }
  std::size_t at = 0;
  const auto take = [&](void* to, std::size_t size) {
    if (bytes.size() - at < size) return false;
    std::memcpy(to, bytes.data() + at, size);
    at += size;
    return true;
  };
  for (std::size_t k = 0; k < every_case().size(); ++k) {
    unsigned char ok = 0;
    std::uint64_t n = 0;
    if (!take(&ok, 1) || !take(&n, sizeof n) || bytes.size() - at < n * sizeof(double)) {
      return ::testing::AssertionFailure() << isa << ": the child sent " << k << " results";
    }
    std::vector<double> out(n);
    take(out.data(), n * sizeof(double));
    w.ok.push_back(ok != 0);
    w.out.push_back(std::move(out));
  }
  if (at != bytes.size()) return ::testing::AssertionFailure() << isa << ": bytes left over";
  return ::testing::AssertionSuccess();
}

// Each width, on one thread and on three, against the single lane on one thread.
class EngineLanes : public ::testing::TestWithParam<const char*> {};

TEST_P(EngineLanes, GiveTheBitsOfOneLane) {
  const std::string isa = GetParam();
  const std::string why = missing(isa);
  if (!why.empty()) GTEST_SKIP() << isa << " is not tried: " << why;
  const std::vector<case_of_call> cases = every_case();
  width_results one_lane, width;
  ASSERT_TRUE(results_with("scalar", one_lane));
  ASSERT_TRUE(results_with(isa.c_str(), width));
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(describe(cases[k]));
    ASSERT_TRUE(one_lane.ok[k]);
    ASSERT_TRUE(width.ok[k]);
    // Against the single lane on one thread.
    const std::size_t first = k - (cases[k].threads == 1 ? 0 : 1);
    ASSERT_TRUE(same_bits(width.out[k], one_lane.out[first]));
    // Both components: each element the solid tide's plus the pole tide's (the cases of
    // the solid tide and of the pole tide four and two before), as the sum of the results
    // of the two calls.
    if (cases[k].components != both_components) continue;
    const std::vector<double>&solid = width.out[k - 4], &pole = width.out[k - 2];
    ASSERT_EQ(cases[k - 4].components, ORVADEL_COMPONENT_SOLID);
    ASSERT_EQ(cases[k - 2].components, ORVADEL_COMPONENT_POLE);
    std::vector<double> sum(solid.size());
    for (std::size_t e = 0; e < sum.size(); ++e) sum[e] = solid[e] + pole[e];
    ASSERT_TRUE(same_bits(width.out[k], sum));
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, EngineLanes, ::testing::Values("scalar", "sse2", "avx2"),
                         [](const ::testing::TestParamInfo<const char*>& width) {
                           return std::string(width.param);
                         });

}  // namespace
