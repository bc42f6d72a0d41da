// The tide of many points at many instants: every point at every instant (a grid, a
// station series, a stack) or point i at instant i (a track).  The work that a point
// alone or an instant alone decides is done once per point and once per instant and
// shared by every element that needs it; elements go through vector lanes side by side
// (tide/tide_of.hpp).  Each element gets the bits that the one-element evaluation of
// the same point and instant gives (reference_tide below), whatever the pairing, the
// shape, its position within the batch, the split of a batch between callers and the
// instruction set chosen: nothing is carried from one element to the next.
//
// The functions keep no state; the instruction set is a parameter, which the caller
// picks (best_isa for the fastest that this build and processor offer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "tide/slow_terms.hpp"
#include "types.hpp"

namespace orvadel::pole {
struct wobble;
}

namespace orvadel::batch {

// Lane widths: one double, two (SSE2), four (AVX2 without fused operations, chosen at
// run time).  All give the same bits.
enum class isa { scalar = 0, sse2 = 1, avx2 = 2 };

bool isa_available(isa which) noexcept;
isa best_isa() noexcept;
const char* isa_name(isa which) noexcept;
// "scalar", "sse2" or "avx2"; nothing for another name.
std::optional<isa> isa_named(const char* name) noexcept;

// The slowly varying terms of instants (tide/tide_of.hpp) over a span of a quarter of
// a GPS day: the celestial Sun and Moon, functions of the Julian centuries t of TT from
// J2000.0, and the step-2 sums before the turn by tau, functions of the centuries of
// the step-2 arguments, each group as Chebyshev series of degree span_degree in
// u = (t - mid[g]) per_half[g], t being the instant's centuries as the kernels form them
// for group g, which u runs from -1 to 1 across the span: c[q][k] multiplies T_k(u) in
// term q (c[q][0] halved, ready to be summed).  The series interpolate the exact terms
// at the span's Chebyshev nodes; an instant's terms from them depend on the span and t
// alone, so they are the same wherever the instant lies in a call, and follow t as the
// exact terms do, steps of its rounding included.
using tide::lanes::slow_body_terms;  // terms 0-5 in group 0, 6-11 in group 1
using tide::lanes::slow_term_count;
inline constexpr int span_degree = 8;
// The step-2 sums, in millimetres, need a part in 10^10 only: their series are summed to
// this degree (the terms beyond are far below that).
inline constexpr int span_step2_degree = 5;
struct span_terms {
  double mid[2], half[2], per_half[2];  // per_half: 1 / half, rounded
  double c[slow_term_count][span_degree + 1];
};

// The span of a day fraction: quarter floor(4 day_fraction) of its day.
std::int64_t span_quarter_of(double day_fraction) noexcept;

// The span of quarter `quarter` of GPS day mjd_day, from the terms at its nodes, formed
// in one lane, or in the lanes of `which` (several nodes at a time): the same bits.
void make_span(std::int32_t mjd_day, std::int64_t quarter, span_terms& out) noexcept;
void make_span(isa which, std::int32_t mjd_day, std::int64_t quarter, span_terms& out) noexcept;

// A GPS instant: the day number, the elapsed part of that day (seconds / 86400, as the
// series forms it) and GPS - UTC for the sidereal angle.
struct instant_input {
  std::int32_t mjd_day;
  double day_fraction;
  double leap_seconds;
  // Without given bodies: the span whose series give the slowly varying terms (that of
  // quarter span_quarter_of(day_fraction) of day mjd_day; any for a NaN day fraction);
  // null: the terms are formed exactly.  Every instant of a call either has a span or
  // not.  Beside the time, in the same cache line.
  const span_terms* span = nullptr;
  // The Earth-fixed Sun and Moon (m) from another ephemeris, taken as they are instead of
  // the low-precision series' (every instant of a call either has them or not).
  bool bodies_given = false;
  double sun[3] = {0.0, 0.0, 0.0};
  double moon[3] = {0.0, 0.0, 0.0};
};

// The instant of a day number and seconds of that GPS day.
inline instant_input gps_instant(std::int32_t mjd_day, double seconds,
                                 double leap_seconds) noexcept {
  return {mjd_day, seconds / 86400.0, leap_seconds};
}

// Points: geodetic latitude, longitude (deg) and height (m; NULL: 0) on GRS80, or
// Earth-fixed x, y, z (m) with, for a result in the local frame, the geodetic latitude
// and longitude (rad) that orient it.  A geodetic longitude is taken modulo 360 degrees
// (exactly, by the C library's remainder) before anything is formed from it.
enum class point_kind { geodetic, ecef };
struct points_view {
  point_kind kind;
  const double* a;
  const double* b;
  const double* c;
  const double* frame_lat_rad = nullptr;  // ecef only
  const double* frame_lon_rad = nullptr;
};

enum class out_frame { neu, ecef };

struct tide_options {
  out_frame frame = out_frame::neu;
  // The displacement from the mean-tide position: the permanent deformation
  // (tide/permanent_deformation.hpp) taken out, in the Earth-fixed frame, before the
  // turn into the local one.
  bool mean_tide = false;
};

// A point with a NaN coordinate (or an infinite geodetic longitude) and an instant with a
// NaN day fraction give the quiet NaN in all three components of their elements.

// Scratch for the terms of up to instant_cache_capacity instants, formed once by a
// caller before it writes anything; a call given none forms its own.
inline constexpr std::size_t instant_cache_capacity = 1024;
class scratch {
 public:
  scratch() noexcept;
  ~scratch();
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;
  // False when the memory cannot be had.
  bool reserve() noexcept;
  void* data() const noexcept;

 private:
  std::unique_ptr<unsigned char[]> storage_;
  void* aligned_ = nullptr;
};

// Where results go: component c of the element of point first + i at instant j is
// base[i point + j instant + c component], the strides in doubles (any sign); for pairs,
// component c of pair first + i is base[i point + c component].  The caller vouches that
// every such element lies in its memory and that no two overlap.
struct out_layout {
  double* base;
  std::ptrdiff_t component, instant, point;

  // Rows of three doubles one after another, point rows row_stride elements apart.
  static out_layout rows(double* out, std::size_t row_stride) noexcept {
    return {out, 1, 3, static_cast<std::ptrdiff_t>(3 * row_stride)};
  }
  // The element of point i at instant j (of the layout's first point and instant).
  double* at(std::size_t i, std::size_t j) const noexcept {
    return base +
           (static_cast<std::ptrdiff_t>(i) * point + static_cast<std::ptrdiff_t>(j) * instant);
  }
  // The same layout from the element of point i at instant j on.
  out_layout from(std::size_t i, std::size_t j) const noexcept {
    return {at(i, j), component, instant, point};
  }
};

// Points [first, last) at each of count instants, 3 doubles per element to out, every row
// written in order, each element once.  With wobbles (those of the instants, in order), each
// element is the solid tide plus the pole tide, the sum of the two that tide_outer and
// pole_outer give, with the pole tide's station taken from the solid tide's.  The instants'
// terms are kept for all points when count is at most instant_cache_capacity; longer lists
// are formed again for each point.
// False, with nothing written, when there is no scratch and none can be had, or when a
// local frame is asked of Earth-fixed points without their latitude and longitude.
bool tide_outer(isa which, const points_view& points, std::size_t first, std::size_t last,
                const instant_input* instants, std::size_t count, const tide_options& options,
                const out_layout& out, scratch* scratch = nullptr,
                const pole::wobble* wobbles = nullptr) noexcept;

// The same with point i's row (count elements of 3 doubles) starting at out[(i - first)
// row_stride 3] (row_stride 0: count).
inline bool tide_outer(isa which, const points_view& points, std::size_t first, std::size_t last,
                       const instant_input* instants, std::size_t count,
                       const tide_options& options, double* out, std::size_t row_stride = 0,
                       scratch* scratch = nullptr) noexcept {
  return tide_outer(which, points, first, last, instants, count, options,
                    out_layout::rows(out, row_stride == 0 ? count : row_stride), scratch);
}

// Point i at instant i for i in [first, last), to out (the layout's point stride between
// pairs); with wobbles (of instants first, first + 1, ...), plus the pole tide as above.
// False only for a local frame of Earth-fixed points without their frame.
bool tide_pairwise(isa which, const points_view& points, const instant_input* instants,
                   std::size_t first, std::size_t last, const tide_options& options,
                   const out_layout& out, const pole::wobble* wobbles = nullptr) noexcept;

// The same with 3 doubles per pair to out, from out[0].
inline bool tide_pairwise(isa which, const points_view& points, const instant_input* instants,
                          std::size_t first, std::size_t last, const tide_options& options,
                          double* out) noexcept {
  return tide_pairwise(which, points, instants, first, last, options, out_layout::rows(out, 1));
}

// The pole tide (pole/pole_tide.hpp) of points [0, n) at each of count wobbles: element
// (i, j) at out.at(i, j), in the output frame (Earth-fixed when xyz_frame, else north,
// east, up), in the lanes of `which`: the same bits, and those that tide_outer with the
// wobbles adds to the solid tide.  A point with a NaN coordinate (or an infinite geodetic
// longitude) gives NaN.
void pole_outer(isa which, const points_view& points, std::size_t n, const pole::wobble* w,
                std::size_t count, bool xyz_frame, const out_layout& out) noexcept;

// Point i at wobble w[i] for i in [0, n), to out (the layout's point stride between pairs).
void pole_pairwise(isa which, const points_view& points, const pole::wobble* w, std::size_t n,
                   bool xyz_frame, const out_layout& out) noexcept;

// The one-element evaluation: the loops' station and instant of one element in one
// lane, and the displacement of tide_of, with the options and the NaN rule above.
vec3 reference_tide(const points_view& points, std::size_t i, const instant_input& t,
                    const tide_options& options) noexcept;

}  // namespace orvadel::batch
