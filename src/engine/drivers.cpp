/*
 * Chooses at run time which lane width evaluates a batch, and builds the Chebyshev spans that
 * batches can read. The batch entries turn the requested instruction set into one that can run
 * here, then pass their arguments unchanged to the same kernel template at one, two or four lanes;
 * the two solid-tide entries first refuse a local frame that lacks its angles. A span_terms must
 * be filled by make_span before an instant_input points to it, since the kernels only read it. The
 * scratch class lends the outer loops aligned memory, reserved on first need and reused by later
 * calls given the same object.
 */
#include "engine/drivers.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "constants.hpp"
#include "engine/drivers_lanes.hpp"
#include "engine/pole_lanes.hpp"
#include "phasor_wide.hpp"

#if defined(ORVADEL_HAVE_AVX2_KERNELS)
#include "engine/drivers_avx2.hpp"
#endif

namespace orvadel {

namespace batch {

// Room for the widest lanes' terms of instant_cache_capacity instants, on a 32-byte
// boundary.
scratch::scratch() noexcept = default;
scratch::~scratch() = default;

// The 4 extra instants cover a last block padded to full lanes, the 32 extra bytes the shift to
// the boundary. Another call replaces the block, so pointers taken from data() before it dangle.
bool scratch::reserve() noexcept {
  constexpr std::size_t per_instant = sizeof(tide::lanes::instant_lanes<wide::w1>);
  constexpr std::size_t bytes = per_instant * (instant_cache_capacity + 4) + 32;
  storage_.reset(new (std::nothrow) unsigned char[bytes]);
  if (!storage_) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(storage_.get());
  // The outer remainder keeps an aligned address in place: at % 32 = 0 shifts by 0, not 32, and at
  // % 32 = 16 shifts by 16.
  aligned_ = storage_.get() + ((32 - at % 32) % 32);
  return true;
}

// Null until reserve succeeds, which is how cache_in (drivers_lanes.hpp) knows that it must
// reserve.
void* scratch::data() const noexcept { return aligned_; }

// SSE2 is settled when the build is made; AVX2 needs both its kernels in the build and a processor
// that reports it.
bool isa_available(isa which) noexcept {
  switch (which) {
    case isa::scalar:
      return true;
    case isa::sse2:
#if defined(__SSE2__) && !defined(ORVADEL_SCALAR_KERNELS)
      return true;
#else
      return false;
#endif
    case isa::avx2:
#if defined(ORVADEL_HAVE_AVX2_KERNELS)
      return __builtin_cpu_supports("avx2") != 0;
#else
      return false;
#endif
  }
  return false;
}

isa best_isa() noexcept {
  if (isa_available(isa::avx2)) return isa::avx2;
  if (isa_available(isa::sse2)) return isa::sse2;
  return isa::scalar;
}

const char* isa_name(isa which) noexcept {
  switch (which) {
    case isa::scalar:
      return "scalar";
    case isa::sse2:
      return "sse2";
    case isa::avx2:
      return "avx2";
  }
  return "";
}

std::optional<isa> isa_named(const char* name) noexcept {
  // Names come from isa_name, so the two agree; the match is exact, case included. A new
  // enumerator has to join this list to be found.
  if (name == nullptr) return std::nullopt;
  for (isa which : {isa::scalar, isa::sse2, isa::avx2})
    if (std::strcmp(name, isa_name(which)) == 0) return which;
  return std::nullopt;
}

namespace {

// Either angle missing counts. Without this test stations_at would quietly use its constant
// default phasors and orient the result wrongly.
bool frame_missing(const points_view& points, const tide_options& o) noexcept {
  return points.kind == point_kind::ecef && o.frame == out_frame::neu &&
         (points.frame_lat_rad == nullptr || points.frame_lon_rad == nullptr);
}

// An unavailable choice falls back to the widest available below it: the bits are the
// same, only the speed differs.
isa usable(isa which) noexcept {
  // The order matters: an AVX2 request lowered to SSE2 here is tested again by the next line and
  // can still end at scalar.
  if (which == isa::avx2 && !isa_available(isa::avx2)) which = isa::sse2;
  if (which == isa::sse2 && !isa_available(isa::sse2)) which = isa::scalar;
  return which;
}

}  // namespace

bool tide_outer(isa which, const points_view& points, std::size_t first, std::size_t last,
                const instant_input* instants, std::size_t count, const tide_options& options,
                const out_layout& out, scratch* given, const pole::wobble* wobbles) noexcept {
  // Tested before any kernel runs, so that false means nothing was written.
  if (frame_missing(points, options)) return false;
  switch (usable(which)) {
#if defined(ORVADEL_HAVE_AVX2_KERNELS)
    case isa::avx2:
      return outer_avx2(points, first, last, instants, count, options, out, given, wobbles);
#endif
#if defined(__SSE2__) && !defined(ORVADEL_SCALAR_KERNELS)
    case isa::sse2:
      return kernel::outer<wide::w2>(points, first, last, instants, count, options, out, given,
                                     wobbles);
#endif
    default:
      return kernel::outer<wide::w1>(points, first, last, instants, count, options, out, given,
                                     wobbles);
  }
}

bool tide_pairwise(isa which, const points_view& points, const instant_input* instants,
                   std::size_t first, std::size_t last, const tide_options& options,
                   const out_layout& out, const pole::wobble* wobbles) noexcept {
  if (frame_missing(points, options)) return false;
  switch (usable(which)) {
#if defined(ORVADEL_HAVE_AVX2_KERNELS)
    case isa::avx2:
      // The pairwise kernel takes no scratch and so cannot fail: past the frame test the answer is
      // true.
      pairwise_avx2(points, instants, first, last, options, out, wobbles);
      return true;
#endif
#if defined(__SSE2__) && !defined(ORVADEL_SCALAR_KERNELS)
    case isa::sse2:
      kernel::pairwise<wide::w2>(points, instants, first, last, options, out, wobbles);
      return true;
#endif
    default:
      kernel::pairwise<wide::w1>(points, instants, first, last, options, out, wobbles);
      return true;
  }
}

void pole_outer(isa which, const points_view& points, std::size_t n, const pole::wobble* w,
                std::size_t count, bool xyz_frame, const out_layout& out) noexcept {
  switch (usable(which)) {
#if defined(ORVADEL_HAVE_AVX2_KERNELS)
    case isa::avx2:
      pole_outer_avx2(points, n, w, count, xyz_frame, out);
      return;
#endif
#if defined(__SSE2__) && !defined(ORVADEL_SCALAR_KERNELS)
    case isa::sse2:
      kernel::pole_outer<wide::w2>(points, n, w, count, xyz_frame, out);
      return;
#endif
    default:
      kernel::pole_outer<wide::w1>(points, n, w, count, xyz_frame, out);
      return;
  }
}

void pole_pairwise(isa which, const points_view& points, const pole::wobble* w, std::size_t n,
                   bool xyz_frame, const out_layout& out) noexcept {
  switch (usable(which)) {
#if defined(ORVADEL_HAVE_AVX2_KERNELS)
    case isa::avx2:
      pole_pairwise_avx2(points, w, n, xyz_frame, out);
      return;
#endif
#if defined(__SSE2__) && !defined(ORVADEL_SCALAR_KERNELS)
    case isa::sse2:
      kernel::pole_pairwise<wide::w2>(points, w, n, xyz_frame, out);
      return;
#endif
    default:
      kernel::pole_pairwise<wide::w1>(points, w, n, xyz_frame, out);
      return;
  }
}

// Truncation equals the floor only from 0 up: 0.3 gives 1.2 and quarter 1, but -0.1 gives -0.4,
// whose floor is -1 where a cast would give 0. Fractions outside the day thus give quarters
// outside 0 to 3.
std::int64_t span_quarter_of(double day_fraction) noexcept {
  const double q = 4.0 * day_fraction;
  if (q >= 0.0 && q < 4.0) return static_cast<std::int64_t>(q);  // the floor: q >= 0
  return static_cast<std::int64_t>(std::floor(q));
}

namespace {

// The centuries of a group's terms (drivers.hpp) at an instant, as the kernels form them.
double centuries_of(int group, std::int32_t mjd_day, double day_fraction) noexcept {
  // These are the functions instants_at calls, so mid and half carry the same rounding as the
  // centuries later measured against them.
  const wide::w1 day = wide::w1::all(static_cast<double>(mjd_day));
  const wide::w1 fraction = wide::w1::all(day_fraction);
  return group == 0 ? time::lanes::centuries_tt(day, fraction).v
                    : time::lanes::tide_time_fast(day, fraction).centuries.v;
}

}  // namespace

void make_span(isa which, std::int32_t mjd_day, std::int64_t quarter, span_terms& out) noexcept {
  // Each group's ends in its centuries, its terms at the nodes mid + half u_j with
  // u_j = cos(pi (j + 1/2) / n), each node in a lane of its own, then
  // c_k = (2 / n) sum_j f(u_j) T_k(u_j), each term in a lane of its own: the bits of the
  // span do not depend on the width.
  constexpr int n = span_degree + 1;
  const double q = static_cast<double>(quarter);
  double node[n];
  // With n = 9 the nodes fall from cos(pi / 18), about 0.985, through about 0 at j = 4 to about
  // -0.985; the span's ends are not sampled.
  for (int j = 0; j < n; ++j) node[j] = std::cos(pi * (j + 0.5) / n);
  double at[2][n];
  for (int g = 0; g < 2; ++g) {
    // Quarter 1 runs from day fraction 0.25 to 0.5.
    const double t0 = centuries_of(g, mjd_day, q * 0.25);
    const double t1 = centuries_of(g, mjd_day, (q + 1.0) * 0.25);
    out.mid[g] = 0.5 * (t0 + t1);
    out.half[g] = 0.5 * (t1 - t0);
    // Rounded once here, so every lane width multiplies by the same value when forming u.
    out.per_half[g] = 1.0 / out.half[g];
    for (int j = 0; j < n; ++j) at[g][j] = out.mid[g] + out.half[g] * node[j];
  }
  double t[n][n];  // T_k(u_j) at [k][j]
  for (int j = 0; j < n; ++j) {
    t[0][j] = 1.0;
    t[1][j] = node[j];
    // T_k = 2 u T_(k-1) - T_(k-2); at u = 0.5, T_2 = 2 * 0.5 * 0.5 - 1 = -0.5.
    for (int k = 2; k < n; ++k) t[k][j] = 2.0 * node[j] * t[k - 1][j] - t[k - 2][j];
  }
  switch (usable(which)) {
#if defined(ORVADEL_HAVE_AVX2_KERNELS)
    case isa::avx2:
      span_avx2(at, t, out);
      return;
#endif
#if defined(__SSE2__) && !defined(ORVADEL_SCALAR_KERNELS)
    case isa::sse2:
      kernel::span_from_nodes<wide::w2>(at, t, out);
      return;
#endif
    default:
      kernel::span_from_nodes<wide::w1>(at, t, out);
      return;
  }
}

void make_span(std::int32_t mjd_day, std::int64_t quarter, span_terms& out) noexcept {
  make_span(isa::scalar, mjd_day, quarter, out);
}

// The point is read at index i but the instant at index 0, as t is a single one. The span, given
// bodies or exact terms are chosen from t itself; no pole tide is added.
vec3 reference_tide(const points_view& points, std::size_t i, const instant_input& t,
                    const tide_options& options) noexcept {
  using wide::w1;
  const std::size_t index[1] = {i};
  const std::size_t first[1] = {0};
  const tide::lanes::tide_lanes<w1> d = tide::lanes::result_at(
      kernel::stations_at<w1>(points, index, options.mean_tide), kernel::instants_at<w1>(&t, first),
      options.frame == out_frame::neu, options.mean_tide);
  return {d.x.v, d.y.v, d.z.v};
}

}  // namespace batch
}  // namespace orvadel
