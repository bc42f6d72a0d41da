// Shared objects for the VEX check to judge, each a known answer: AVX2 code where the
// build allows it (FIXTURE_KERNELS: the two entry points and a template over
// orvadel::wide::w4), AVX2 code where it does not (FIXTURE_STRAY: a plain function and
// one whose name only begins like an entry point's), and baseline code alone.  The
// functions take their instruction set from the target attribute, so that one source
// gives all three.
#include <cstddef>

#define FIXTURE_EXPORT __attribute__((visibility("default"), noinline))
#define FIXTURE_AVX2 __attribute__((target("avx2")))

extern "C" FIXTURE_EXPORT double fixture_baseline(const double* x, std::size_t n) {
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) s += x[i] * 0.5;
  return s;
}

#if defined(FIXTURE_KERNELS)
namespace orvadel {
namespace wide {
struct w4 {
  double v[4];
};
}  // namespace wide

namespace batch {

template <class V>
FIXTURE_EXPORT FIXTURE_AVX2 double lane_sum(const V& a) {
  double s = 0.0;
  for (double v : a.v) s += v * 1.5;
  return s;
}

FIXTURE_EXPORT FIXTURE_AVX2 bool outer_avx2(double* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) x[i] = x[i] * 2.5 + 1.0;
  if (n >= 4) x[0] = lane_sum(wide::w4{{x[0], x[1], x[2], x[3]}});
  return n > 0;
}

FIXTURE_EXPORT FIXTURE_AVX2 void pairwise_avx2(double* x, const double* y, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) x[i] = x[i] * y[i];
}

}  // namespace batch
}  // namespace orvadel
#endif

#if defined(FIXTURE_STRAY)
// A name that only begins like an entry point's.
namespace orvadel::batch {
FIXTURE_EXPORT FIXTURE_AVX2 void outer_avx2_tail(double* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) x[i] = x[i] / 3.0;
}
}  // namespace orvadel::batch

extern "C" FIXTURE_EXPORT FIXTURE_AVX2 double fixture_stray(const double* x, std::size_t n) {
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) s += x[i] * x[i];
  return s;
}
#endif
