/*
 * Routes batch tide requests to the loop templates at a chosen lane width, builds the Chebyshev
 * series that stand in for slowly varying terms, and evaluates single elements by the plain
 * one-point path. A requested instruction set first passes through usable, then a switch picks the
 * matching instantiation; the AVX2 ones sit behind plain functions from another source. Spans
 * filled by make_span reach the loops only through the pointer in each instant_input, so they must
 * be built before a batch call and outlive it. The only memory held between calls is a scratch's
 * buffer, which its owner must reserve before use.
 */
#include "series/batch.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "constants.hpp"
#include "geodesy/geodetic.hpp"
#include "phasor.hpp"
#include "series/batch_drivers.hpp"
#include "series/station_tide.hpp"
#include "tide/displacement.hpp"
#include "tide/permanent_deformation.hpp"

#if defined(ORVADEL_HAVE_AVX2_KERNELS)
#include "series/batch_avx2.hpp"
#endif

namespace orvadel {

namespace batch {

// Room for the widest lanes' terms of instant_cache_capacity instants, on a 32-byte
// boundary.
scratch::scratch() noexcept = default;
scratch::~scratch() = default;

bool scratch::reserve() noexcept {
  constexpr std::size_t per_instant = sizeof(kernel::instant_lanes<wide::w1>);
  constexpr std::size_t bytes = per_instant * (instant_cache_capacity + 4) + 32;
  storage_.reset(new (std::nothrow) unsigned char[bytes]);
  if (!storage_) return false;
  // The block is over-allocated by 32 bytes and the start moved up to the next multiple of 32. An
  // address with remainder 16 moves by 16; one with remainder 0 would move by 32, which the outer
  // modulo turns into 0. The shift is thus at most 31 and stays within the slack.
  const auto at = reinterpret_cast<std::uintptr_t>(storage_.get());
  aligned_ = storage_.get() + ((32 - at % 32) % 32);
  return true;
}

// Null until reserve has succeeded; the memory belongs to the scratch and is freed with it.
void* scratch::data() const noexcept { return aligned_; }

// SSE2 is settled when the build is configured, while AVX2 also needs the running processor to
// report it. The preprocessor conditions must match those around the cases in tide_outer and
// tide_pairwise, or a set reported as available would land in their scalar default.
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
  if (name == nullptr) return std::nullopt;
  // Matching against isa_name keeps the spellings in one place; the comparison is exact, so "AVX2"
  // finds nothing. A new enumerator has to be added to this list as well.
  for (isa which : {isa::scalar, isa::sse2, isa::avx2})
    if (std::strcmp(name, isa_name(which)) == 0) return which;
  return std::nullopt;
}

namespace {

bool frame_missing(const points_view& points, const tide_options& o) noexcept {
  return points.kind == point_kind::ecef && o.frame == out_frame::neu &&
         (points.frame_lat_rad == nullptr || points.frame_lon_rad == nullptr);
}

// An unavailable choice falls back to the widest available below it: the bits are the
// same, only the speed differs.
isa usable(isa which) noexcept {
  // The order of the two tests matters: AVX2 drops to SSE2 first, and the second test can then
  // take it on to scalar in a build without SSE2 kernels.
  if (which == isa::avx2 && !isa_available(isa::avx2)) which = isa::sse2;
  if (which == isa::sse2 && !isa_available(isa::sse2)) which = isa::scalar;
  return which;
}

}  // namespace

bool tide_outer(isa which, const points_view& points, std::size_t first, std::size_t last,
                const instant_input* instants, std::size_t count, const tide_options& options,
                double* out, std::size_t row_stride, scratch* given) noexcept {
  // Tested before any kernel runs, so a refused call leaves out untouched. Later failures come
  // from the kernel's own result.
  if (frame_missing(points, options)) return false;
  switch (usable(which)) {
#if defined(ORVADEL_HAVE_AVX2_KERNELS)
    case isa::avx2:
      return outer_avx2(points, first, last, instants, count, options, out, row_stride, given);
#endif
#if defined(__SSE2__) && !defined(ORVADEL_SCALAR_KERNELS)
    case isa::sse2:
      return kernel::outer<wide::w2>(points, first, last, instants, count, options, out, row_stride,
                                     given);
#endif
    default:
      return kernel::outer<wide::w1>(points, first, last, instants, count, options, out, row_stride,
                                     given);
  }
}

bool tide_pairwise(isa which, const points_view& points, const instant_input* instants,
                   std::size_t first, std::size_t last, const tide_options& options,
                   double* out) noexcept {
  if (frame_missing(points, options)) return false;
  switch (usable(which)) {
#if defined(ORVADEL_HAVE_AVX2_KERNELS)
    case isa::avx2:
      pairwise_avx2(points, instants, first, last, options, out);
      return true;
#endif
#if defined(__SSE2__) && !defined(ORVADEL_SCALAR_KERNELS)
    case isa::sse2:
      kernel::pairwise<wide::w2>(points, instants, first, last, options, out);
      return true;
#endif
    default:
      kernel::pairwise<wide::w1>(points, instants, first, last, options, out);
      return true;
  }
}

std::int64_t span_quarter_of(double day_fraction) noexcept {
  const double q = 4.0 * day_fraction;
  // The cast truncates toward zero, which equals the floor only for q >= 0. A fraction of 0.3
  // gives q = 1.2 and quarter 1; -0.1 gives q = -0.4, which needs the floor below to reach -1
  // instead of 0.
  if (q >= 0.0 && q < 4.0) return static_cast<std::int64_t>(q);  // the floor: q >= 0
  return static_cast<std::int64_t>(std::floor(q));
}

namespace {

// The centuries of a group's terms (batch.hpp) at an instant, as the kernels form them.
double centuries_of(int group, std::int32_t mjd_day, double day_fraction) noexcept {
  const wide::w1 day = wide::w1::all(static_cast<double>(mjd_day));
  const wide::w1 fraction = wide::w1::all(day_fraction);
  return group == 0 ? kernel::centuries_tt(day, fraction).v
                    : kernel::tide_time_fast(day, fraction).centuries.v;
}

}  // namespace

void make_span(std::int32_t mjd_day, std::int64_t quarter, span_terms& out) noexcept {
  // Each group's ends in its centuries, its terms at the nodes mid + half u_j with
  // u_j = cos(pi (j + 1/2) / n), always on one lane (the bits of the span do not depend
  // on the processor), then c_k = (2 / n) sum_j f(u_j) T_k(u_j).
  constexpr int n = span_degree + 1;
  const double q = static_cast<double>(quarter);
  double node[n];
  for (int j = 0; j < n; ++j) node[j] = std::cos(pi * (j + 0.5) / n);
  double f[n][slow_term_count];
  for (int g = 0; g < 2; ++g) {
    // Quarter 1 runs from day fraction 0.25 to 0.5. Both ends are converted by the kernels' own
    // time routines, so mid and half are on the same rounded scale as the t later mapped to u.
    const double t0 = centuries_of(g, mjd_day, q * 0.25);
    const double t1 = centuries_of(g, mjd_day, (q + 1.0) * 0.25);
    out.mid[g] = 0.5 * (t0 + t1);
    out.half[g] = 0.5 * (t1 - t0);
    out.per_half[g] = 1.0 / out.half[g];
    for (int j = 0; j < n; ++j) {
      const wide::w1 t = wide::w1::all(out.mid[g] + out.half[g] * node[j]);
      kernel::slow_lanes<wide::w1> terms;
      if (g == 0) {
        kernel::slow_bodies_at(t, terms);
        // Each group fills only its own columns of f: 0-5 here, 6-11 in the other branch. Together
        // the two passes complete every row before the sums below read it.
        for (int k = 0; k < slow_body_terms; ++k) f[j][k] = terms.v[k].v;
      } else {
        kernel::slow_step2_at(t, terms);
        for (int k = slow_body_terms; k < slow_term_count; ++k) f[j][k] = terms.v[k].v;
      }
    }
  }
  double t[n][n];  // T_k(u_j) at [k][j]
  for (int j = 0; j < n; ++j) {
    t[0][j] = 1.0;
    t[1][j] = node[j];
    // The recurrence T_k = 2 u T_(k-1) - T_(k-2), started from the two rows above; it needs n of
    // at least 2.
    for (int k = 2; k < n; ++k) t[k][j] = 2.0 * node[j] * t[k - 1][j] - t[k - 2][j];
  }
  for (int k = 0; k < slow_term_count; ++k) {
    for (int m = 0; m < n; ++m) {
      double sum = 0.0;
      for (int j = 0; j < n; ++j) sum += f[j][k] * t[m][j];
      out.c[k][m] = sum * (2.0 / n);
    }
    // Halved here so that a reader can sum c_k T_k(u) with no special case for k = 0. For a term
    // constantly 5, the nine nodes sum to 45, times 2/9 gives 10, and half of that is 5 again.
    out.c[k][0] *= 0.5;
  }
}

vec3 reference_tide(const points_view& points, std::size_t i, const instant_input& t,
                    const tide_options& options) noexcept {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  series::station s{};
  // Cosine 1 and sine 0, the angle zero, stand until a branch below sets them. Earth-fixed points
  // keep them unless both frame arrays are present.
  phasor lat{1.0, 0.0}, lon{1.0, 0.0};
  bool nan_point = false;
  if (points.kind == point_kind::geodetic) {
    const double lat_deg = points.a[i], lon_deg = points.b[i];
    const double h = points.c ? points.c[i] : 0.0;
    nan_point = std::isnan(lat_deg) || std::isnan(lon_deg) || std::isnan(h) || std::isinf(lon_deg);
    lat = phasor_of(radians_by_division(lat_deg));
    // The remainder is taken in degrees, where it is exact, and keeps the sign: 725 becomes 5 and
    // -190 stays -190.
    lon = phasor_of(radians_by_division(std::fmod(lon_deg, 360.0)));
    // geodetic_to_ecef with the kernel's sines and cosines.
    const double n = grs80_semi_major_axis / std::sqrt(1.0 - grs80_ecc_squared * lat.s * lat.s);
    s.ecef = {(n + h) * lat.c * lon.c, (n + h) * lat.c * lon.s,
              (n * grs80_one_minus_ecc_squared + h) * lat.s};
  } else {
    s.ecef = {points.a[i], points.b[i], points.c[i]};
    nan_point = std::isnan(s.ecef[0]) || std::isnan(s.ecef[1]) || std::isnan(s.ecef[2]);
    if (points.frame_lat_rad && points.frame_lon_rad) {
      lat = phasor_of(points.frame_lat_rad[i]);
      lon = phasor_of(points.frame_lon_rad[i]);
    }
  }
  // One NaN coordinate blanks all three components, even those it would not have reached through
  // the arithmetic. Returning here also keeps NaN input out of the term and series routines.
  if (nan_point || std::isnan(t.day_fraction)) return {nan, nan, nan};
  s.terms = tide::make_station_terms(s.ecef);
  // The frame takes each sine before its cosine, the reverse of the order in phasor.
  s.frame = {lat.s, lat.c, lon.s, lon.c};
  series::instant in{};
  // Given bodies replace the series' Sun and Moon, and leap_seconds is then not used here. The
  // span pointer is not read on either path.
  if (t.bodies_given) {
    in.bodies = {{t.sun[0], t.sun[1], t.sun[2]}, {t.moon[0], t.moon[1], t.moon[2]}};
    in.terms = tide::make_instant_terms(t.mjd_day, t.day_fraction, in.bodies.sun, in.bodies.moon);
  } else {
    in = series::instant_at(t.mjd_day, t.day_fraction, t.leap_seconds);
  }
  const series::displacement d = series::station_tide(s, in);
  vec3 e = d.ecef;
  if (options.mean_tide) {
    const vec3 p = tide::permanent_deformation_ecef(s.terms);
    e = {e[0] - p[0], e[1] - p[1], e[2] - p[2]};
  }
  return options.frame == out_frame::neu ? geodesy::ecef_to_local(s.frame, e) : e;
}

}  // namespace batch
}  // namespace orvadel
