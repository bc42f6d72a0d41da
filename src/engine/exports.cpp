// The C entries of the engine (include/orvadel/engine.h).  Each checks its arguments,
// hands the work to batch.cpp and copies the outcome into the caller's report.  No
// exception leaves an entry: a failed allocation is ORVADEL_ERROR_RESOURCES.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/batch.hpp"
#include "engine/eop_tables.hpp"
#include "engine/inputs.hpp"
#include "engine/leap_tables.hpp"
#include "engine/ocean.hpp"
#include "engine/outcome.hpp"
#include "engine/settings.hpp"
#include "orvadel/engine.h"

#ifndef ORVADEL_ENGINE_VERSION_STRING
#error "ORVADEL_ENGINE_VERSION_STRING must be the release, MAJOR.MINOR.PATCH"
#endif

namespace {

using namespace orvadel::engine;
namespace batch = orvadel::batch;

// Runs the body f of an entry and turns whatever it throws into an outcome, so deliver sees an
// ordinary result on each path. The function is noexcept: an exception that got past the two
// handlers would end the process through std::terminate instead of reaching a C caller.
// std::bad_alloc comes first because catch (...) would otherwise take it and lose the plainer
// message.
template <typename F>
orvadel_status guarded(orvadel_report* report, F&& f) noexcept {
  outcome o;
  try {
    o = f();
  } catch (const std::bad_alloc&) {
    o = failure(ORVADEL_ERROR_RESOURCES, -1, "out of memory");
  } catch (...) {
    o = failure(ORVADEL_ERROR_RESOURCES, -1, "the call could not get what it needed to run");
  }
  return deliver(o, report);
}

// a * b, or false when it does not fit a size_t.
bool product(std::size_t a, std::size_t b, std::size_t& result) noexcept {
  // The bound is found by division, so the product is never formed when it would wrap; a == 0 is
  // let through first because it cannot be a divisor, and gives 0. With a = 3, the largest b
  // accepted is SIZE_MAX / 3. On false, result keeps its former value.
  if (a != 0 && b > SIZE_MAX / a) return false;
  result = a * b;
  return true;
}

// Both counts are in doubles, not elements: 4 points at 10 instants need 4 * 10 * 3 = 120. A call
// with nothing to write (needed == 0) passes with a null out and any out_count. Larger buffers are
// accepted, and the part beyond needed plays no role here.
outcome check_output(const char* name, const double* out, std::size_t needed,
                     std::size_t out_count) noexcept {
  if (needed > 0 && out == nullptr) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "%s is NULL; the call writes %zu doubles", name,
                   needed);
  }
  if (out_count < needed) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "%s holds %zu doubles (out_count); the call writes %zu", name, out_count,
                   needed);
  }
  return {};
}

// The shared answer for a null argument. The entries use it before the first dereference of that
// argument, so its place in the order of checks matters.
outcome missing(const char* what) noexcept {
  return failure(ORVADEL_ERROR_ARGUMENT, -1, "%s is NULL", what);
}

outcome too_many(const char* what) noexcept {
  return failure(ORVADEL_ERROR_ARGUMENT, -1, "%s: the output's size overflows a size_t", what);
}

// Options, points and instants of a tide call, checked; the points' layout into layout.
template <class Points, class Instants>
outcome tide_arguments(const orvadel_options* options, const Points* points,
                       const Instants* instants, settings& s, point_layout& layout) {
  // The settings come first because both readers below are built from s. The order also decides
  // which fault a caller sees when several arguments are bad: options, then null points, null
  // instants, the points' layout, and last the arrays of points and of instants.
  outcome o = read_settings(options, s);
  if (!o.ok()) return o;
  if (points == nullptr) return missing("points");
  if (instants == nullptr) return missing("instants");
  // orvadel_points converts to a layout without a way to fail; the other points type has an
  // overload that returns an outcome, so its fault must be looked at before the layout is used by
  // point_reader.
  if constexpr (std::is_same_v<Points, orvadel_points>) {
    layout = layout_of(*points);
  } else {
    o = layout_of(*points, layout);
    if (!o.ok()) return o;
  }
  // Points before instants, and both before any caller reads a count: a success from this function
  // is what lets outer_call, pairwise_call and ocean_call dereference points and instants without
  // testing them again.
  o = point_reader(layout, s).check_arrays();
  if (!o.ok()) return o;
  return instant_reader(*instants, s).check_arrays();
}

// The memory of a contiguous output, out_count doubles of which the call writes needed:
// rows of three doubles, point rows of row elements.
struct contiguous_output {
  double* out;
  std::size_t out_count;

  // Fills where only when the buffer passes, so a caller must test the outcome before using the
  // layout. Here row is the number of elements in one point's row: the instant count for an outer
  // call, 1 for pairs.
  outcome layout(std::size_t needed, std::size_t row, batch::out_layout& where) const noexcept {
    outcome o = check_output("out", out, needed, out_count);
    if (o.ok()) where = batch::out_layout::rows(out, row);
    return o;
  }
};

// One dimension of a strided output: its name, extent and stride in bytes.
struct out_dimension {
  // Used only to word the messages, both for the dimension at fault and for the one below it.
  const char* name;
  std::size_t extent;
  // May be negative, which walks the dimension backwards from the offset.
  std::ptrdiff_t stride;
};

// Signed on purpose: strides may be negative, and dividing a negative ptrdiff_t by an unsigned
// sizeof would convert it to a huge positive number. As it stands, -24 / double_bytes is -3.
constexpr std::ptrdiff_t double_bytes = static_cast<std::ptrdiff_t>(sizeof(double));

// a * b (b >= 0) and a + b, or false when they do not fit a ptrdiff_t.
bool times(std::ptrdiff_t a, std::ptrdiff_t b, std::ptrdiff_t& result) noexcept {
  // Needs b >= 0, since dividing by a negative b would turn both inequalities round. The limits
  // are divided rather than the product tested, because signed overflow is undefined and cannot be
  // detected afterwards.
  if (b != 0 && (a > PTRDIFF_MAX / b || a < PTRDIFF_MIN / b)) return false;
  result = a * b;
  return true;
}

// a is taken by value, so result may refer to the same variable; strided_layout relies on this to
// move low or high in place. The room left is compared before adding, in the direction of b's
// sign.
bool plus(std::ptrdiff_t a, std::ptrdiff_t b, std::ptrdiff_t& result) noexcept {
  if ((b > 0 && a > PTRDIFF_MAX - b) || (b < 0 && a < PTRDIFF_MIN - b)) return false;
  result = a + b;
  return true;
}

// The checks of orvadel_output (engine.h): every element within the buffer, aligned,
// none overlapping another.
outcome strided_layout(const orvadel_output& out, out_dimension* dims, int count,
                       batch::out_layout& where) noexcept {
  // Reached only when there are elements to write, as strided_output::layout returns earlier for
  // an empty call; a null buffer is therefore a fault here though it is accepted there.
  if (out.buffer == nullptr) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1, "out.buffer is NULL; the call writes elements");
  }
  const auto address = reinterpret_cast<std::uintptr_t>(out.buffer);
  // The sum is taken in unsigned arithmetic, where a negative offset wraps without changing the
  // remainder by 8. This settles the alignment of the first double; the test of each stride below
  // extends it to the others.
  if ((address + static_cast<std::uintptr_t>(out.offset)) % sizeof(double) != 0) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "out.buffer + out.offset (%td bytes) is not a multiple of 8 bytes: the "
                   "doubles written must be aligned",
                   out.offset);
  }
  // The lowest and the highest byte offsets of the elements' doubles.
  std::ptrdiff_t low = out.offset, high = out.offset;
  // Widens the range [low, high] one dimension at a time: a positive stride raises high, a
  // negative one lowers low. For 4 points, 10 instants and strides of 8, 24 and 240 bytes from
  // offset 0, high becomes 16 + 216 + 720 = 952. With a point stride of -240 and an offset of 720,
  // low ends at 0 and high again at 952.
  for (int k = 0; k < count; ++k) {
    const out_dimension& d = dims[k];
    // With one element the index along this dimension is only ever 0, so its stride is never
    // applied and may hold any value.
    if (d.extent <= 1) continue;
    if (d.stride % double_bytes != 0) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1,
                     "out's %s stride, %td bytes, is not a multiple of 8 bytes: the doubles "
                     "written must be aligned",
                     d.name, d.stride);
    }
    std::ptrdiff_t reach = 0;
    // The order of the three tests matters. The extent must fit a ptrdiff_t before it is cast,
    // times must have set reach before plus reads it, and the sign of reach picks which end moves.
    // The || stops at the first failure, so a later step does not run on a bad value.
    if (d.extent - 1 > static_cast<std::size_t>(PTRDIFF_MAX) ||
        !times(d.stride, static_cast<std::ptrdiff_t>(d.extent - 1), reach) ||
        !plus(reach < 0 ? low : high, reach, reach < 0 ? low : high)) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1,
                     "out's %s stride, %td bytes, over %zu %ss reaches beyond the address space",
                     d.name, d.stride, d.extent, d.name);
    }
  }
  // high is the offset of the last double's first byte, so 8 more bytes are needed beyond it. It
  // is compared with PTRDIFF_MAX - 8 before the addition, which could otherwise overflow. The cast
  // to size_t is sound since high is at least low, and low is not negative by then. In the example
  // above 952 + 8 = 960 bytes are required, exactly 4 * 10 * 3 doubles.
  if (low < 0 || high > PTRDIFF_MAX - double_bytes ||
      static_cast<std::size_t>(high + double_bytes) > out.buffer_bytes) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "out.buffer holds %zu bytes (out.buffer_bytes); the elements written reach "
                   "from byte %td to byte %td of it",
                   out.buffer_bytes, low, high + double_bytes);
  }
  // No overlap: the dimensions in order of their strides' magnitude, each stride past the
  // reach of the smaller ones.  The reach is at most high - low + 8, which fits.
  std::sort(dims, dims + count, [](const out_dimension& a, const out_dimension& b) {
    // Magnitudes, because a dimension walked backwards covers as many bytes as one walked
    // forwards. The sort reorders the caller's dims; strided_output::layout does not read them
    // afterwards.
    return (a.stride < 0 ? -a.stride : a.stride) < (b.stride < 0 ? -b.stride : b.stride);
  });
  // Bytes covered so far by one block of the dimensions already passed, starting with a single
  // double. With strides 8, 24 and 240 over extents 3, 10 and 4 it grows 8, 24, 240, 960, and each
  // stride just equals the block before it, which is allowed.
  std::ptrdiff_t reach = double_bytes;
  // The last dimension that passed, null until one has; it picks the wording of the message.
  const char* below = nullptr;
  for (int k = 0; k < count; ++k) {
    const out_dimension& d = dims[k];
    if (d.extent <= 1) continue;
    const std::ptrdiff_t size = d.stride < 0 ? -d.stride : d.stride;
    // Stepping by less than the block would land inside it. A component stride of 8 makes a block
    // of 24 bytes, so an instant stride of 16 is refused while 24 is accepted.
    if (size < reach) {
      // No dimension has passed yet, so reach is still 8. Strides that get here are multiples of
      // 8, which leaves a stride of 0 as the one that fails: its elements would all share one
      // address.
      if (below == nullptr) {
        return failure(ORVADEL_ERROR_ARGUMENT, -1,
                       "out's %s stride, %td bytes, makes elements overlap: it must be at least "
                       "8 bytes",
                       d.name, d.stride);
      }
      return failure(ORVADEL_ERROR_ARGUMENT, -1,
                     "out's %s stride, %td bytes, makes elements overlap: it lies within the "
                     "%td bytes that the %s stride and those below it reach",
                     d.name, d.stride, reach, below);
    }
    // The block now spans from the first byte of its lowest element to the last byte of its
    // highest: 8 + 8 * 2 = 24 for three adjacent components.
    reach += size * static_cast<std::ptrdiff_t>(d.extent - 1);
    below = d.name;
  }
  where.base = reinterpret_cast<double*>(static_cast<char*>(out.buffer) + out.offset);
  return {};
}

// The memory of an orvadel_output.
struct strided_output {
  // The caller's pointer, not owned and possibly null; layout tests it before reading through it.
  const orvadel_output* out;

  // Checks out for points at instants (pairs: point and instant k together, n each).
  outcome layout(std::size_t points, std::size_t instants, bool pairs,
                 batch::out_layout& where) const noexcept {
    if (out == nullptr) return missing("out");
    // The size is read ahead of the other fields because it tells which form of the structure the
    // caller was compiled with. A different size means the remaining fields may not lie where this
    // code expects them, so nothing else is read from it.
    if (out->size != sizeof(orvadel_output)) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1,
                     "out.size is %zu: this engine knows orvadel_output of %zu bytes", out->size,
                     sizeof(orvadel_output));
    }
    where = {nullptr, 0, 0, 0};
    // where has just been set to an empty layout, so an empty call succeeds without the buffer,
    // offset or strides being looked at.
    if (points == 0 || instants == 0) return {};  // nothing to write
    std::ptrdiff_t pair = 0;
    // In a pairwise call the point index and the instant index advance together, so pair k lies k
    // * (point_stride + instant_stride) bytes on. With strides of 240 and 24, neighbouring pairs
    // are 264 bytes apart, the diagonal of the outer layout.
    if (pairs && !plus(out->point_stride, out->instant_stride, pair)) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1,
                     "out's pair stride, point_stride + instant_stride, overflows");
    }
    // For pairs the middle entry takes the combined stride, and the point entry gets extent 1 so
    // both loops of strided_layout pass over it; otherwise the same movement would be counted
    // twice.
    out_dimension dims[3] = {
        {"component", 3, out->component_stride},
        {pairs ? "pair" : "instant", pairs ? points : instants, pairs ? pair : out->instant_stride},
        {"point", pairs ? 1 : points, out->point_stride}};
    outcome o = strided_layout(*out, dims, 3, where);
    // base is set by now. The byte strides are next turned into strides in doubles, so 24 bytes
    // become 3. For pairs the combined stride goes into where.point and where.instant stays 0, so
    // that a single index moves through the output.
    if (!o.ok()) return o;
    where.component = out->component_stride / double_bytes;
    where.instant = pairs ? 0 : out->instant_stride / double_bytes;
    where.point = (pairs ? pair : out->point_stride) / double_bytes;
    return {};
  }
};

// The components of the settings summed into where, in the order solid + pole + ocean:
// the first one computed writes, the others add.  The tide calls (solid, pole) check the
// points and instants against the domain (and the Earth orientation table's span) before
// anything is written; without them, ocean loading checks them itself.  The coefficients are
// checked before anything is computed.
template <class Instants>
outcome components(const settings& s, const point_layout& layout, const Instants& instants,
                   const batch::out_layout& where, bool pairs) {
  const bool solid = (s.components & ORVADEL_COMPONENT_SOLID) != 0;
  const bool pole = (s.components & ORVADEL_COMPONENT_POLE) != 0;
  const bool ocean = (s.components & ORVADEL_COMPONENT_OCEAN) != 0;
  // Tested even though the tides are formed first: a bad set of coefficients found after them
  // would leave a partly summed output behind. s.ocean must be non-null whenever the ocean
  // component is set.
  if (ocean) {
    const outcome c = check_ocean_coefficients(s.ocean->coefficients, s.ocean->count, layout.count);
    if (!c.ok()) return c;
  }
  const point_reader p(layout, s);
  const instant_reader t(instants, s);
  outcome o;
  // The tide calls form the solid tide and the pole tide (the pole tide written when
  // alone, added otherwise), both after their checks.
  const bool tide = solid || pole;
  // One call covers both tides, so their shared checks on points and instants are done once. A
  // fault ends the sum here, and ocean loading is not added to an output whose tides were refused.
  if (tide) {
    o = pairs ? tide_pairwise(s, p, t, where) : tide_outer(s, p, t, where);
    if (!o.ok()) return o;
  }
  if (ocean) {
    // The last two arguments are opposites. With a tide already in the output, ocean loading adds
    // to it and skips the domain checks; alone, it overwrites and makes the checks itself. Adding
    // without a tide would sum onto whatever the caller's memory held.
    const outcome q = pairs ? ocean_pairwise(s, s.ocean->coefficients, p, t, where, tide, !tide)
                            : ocean_outer(s, s.ocean->coefficients, p, t, where, tide, !tide);
    if (!q.ok()) return q;
    // Merged by OR, so warnings raised by the tides survive next to those of ocean loading.
    o.warnings |= q.warnings;
  }
  return o;
}

// Each point at each instant. The steps are ordered so that a refusal comes before any write:
// arguments, total size, output memory, then the computation in components.
template <class Points, class Output>
outcome outer_call(const orvadel_options* options, const Points* points,
                   const orvadel_instants* instants, const Output& out) {
  settings s;
  point_layout layout;
  outcome o = tide_arguments(options, points, instants, s, layout);
  if (!o.ok()) return o;
  std::size_t elements = 0, needed = 0;
  // Multiplied in two checked stages, points by instants and then by 3, since either may overflow
  // on its own; the second is not tried if the first fails.
  if (!product(layout.count, instants->count, elements) || !product(elements, 3, needed)) {
    return too_many("the points' count * instants.count * 3");
  }
  batch::out_layout where{};
  // The two output types take different arguments: the contiguous one needs the total and the row
  // length, the strided one the separate extents for its strides. if constexpr compiles only the
  // branch that matches Output.
  if constexpr (std::is_same_v<Output, contiguous_output>) {
    o = out.layout(needed, instants->count, where);
  } else {
    o = out.layout(layout.count, instants->count, false, where);
  }
  if (!o.ok()) return o;
  return components(s, layout, *instants, where, false);
}

// Point k goes with instant k, so the output grows with the count and not with its square: 10
// pairs take 30 doubles where an outer call on the same input takes 300.
template <class Instants, class Output>
outcome pairwise_call(const orvadel_options* options, const orvadel_points* points,
                      const Instants* instants, const Output& out) {
  settings s;
  point_layout layout;
  outcome o = tide_arguments(options, points, instants, s, layout);
  if (!o.ok()) return o;
  // Must come after tide_arguments, which has ruled out null pointers, and before the sizes, as
  // from here on one count stands for both arrays.
  if (points->count != instants->count) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "points.count %zu and instants.count %zu differ: pairs need one of each",
                   points->count, instants->count);
  }
  std::size_t needed = 0;
  if (!product(points->count, 3, needed)) return too_many("points.count * 3");
  batch::out_layout where{};
  if constexpr (std::is_same_v<Output, contiguous_output>) {
    // A row of one element puts pair k at out + 3 * k.
    o = out.layout(needed, 1, where);
  } else {
    o = out.layout(points->count, points->count, true, where);
  }
  if (!o.ok()) return o;
  return components(s, layout, *instants, where, true);
}

// Ocean loading alone, of stations with their coefficients, to a strided output.
template <class Instants>
outcome ocean_call(const orvadel_options* options, const orvadel_points* points,
                   const double* coefficients, const Instants* instants, const orvadel_output* out,
                   bool pairs) {
  // Follows the same order as outer_call and pairwise_call but takes the coefficients as an
  // argument instead of from s.ocean, and does not look at s.components.
  settings s;
  point_layout layout;
  outcome o = tide_arguments(options, points, instants, s, layout);
  if (!o.ok()) return o;
  if (pairs && points->count != instants->count) {
    return failure(ORVADEL_ERROR_ARGUMENT, -1,
                   "points.count %zu and instants.count %zu differ: pairs need one of each",
                   points->count, instants->count);
  }
  std::size_t elements = 0, needed = 0;
  // Only the overflow matters here: needed is not used again, because the strided layout measures
  // the buffer itself. For pairs the factor is 1, as each point has a single instant.
  if (!product(layout.count, pairs ? 1 : instants->count, elements) ||
      !product(elements, 3, needed)) {
    return too_many("the points' count * instants.count * 3");
  }
  // The array comes without a length, so the points' count is passed both as the number held and
  // the number wanted. The caller must really supply a set for each point; a shorter array cannot
  // be noticed.
  o = check_ocean_coefficients(coefficients, layout.count, layout.count);
  if (!o.ok()) return o;
  batch::out_layout where{};
  o = strided_output{out}.layout(layout.count, instants->count, pairs, where);
  if (!o.ok()) return o;
  const point_reader p(layout, s);
  const instant_reader t(*instants, s);
  // false, true: write instead of adding, and check points and instants here, since no tide call
  // has gone before.
  return pairs ? ocean_pairwise(s, coefficients, p, t, where, false, true)
               : ocean_outer(s, coefficients, p, t, where, false, true);
}

// A call that gives one double an instant: options and instants checked, then fill.
using per_instant_fill = outcome (*)(const settings&, const instant_reader&, double*);
// The shared body of the entries that differ only in fill. By the time fill runs, the settings are
// read, the instants' arrays are checked and out has room for one double per instant, so it can
// write out[0] to out[count - 1].
orvadel_status one_per_instant(const orvadel_options* options, const orvadel_instants* instants,
                               double* out, std::size_t out_count, orvadel_report* report,
                               per_instant_fill fill) noexcept {
  return guarded(report, [&]() -> outcome {
    settings s;
    outcome o = read_settings(options, s);
    if (!o.ok()) return o;
    if (instants == nullptr) return missing("instants");
    const instant_reader reader(*instants, s);
    o = reader.check_arrays();
    if (!o.ok()) return o;
    o = check_output("out", out, instants->count, out_count);
    if (!o.ok()) return o;
    return fill(s, reader, out);
  });
}

}  // namespace

namespace {

// A handle from a parse, or the parse's fault as a BLQ error (from: the path, or NULL for
// text in memory).
outcome blq_handle(const orvadel::loading::blq_result& r, const char* from,
                   std::unique_ptr<orvadel_blq>& handle, orvadel_blq** blq) {
  // On a fault the handle is not released, so the caller's unique_ptr still owns it and frees it,
  // and *blq keeps the null the entry stored. Only on success does ownership pass to the C caller.
  // A file fault without a line number is reported without the path; one with a line names the
  // path.
  if (!r.ok) {
    if (from == nullptr) return failure(ORVADEL_ERROR_BLQ, -1, "BLQ text: %s", r.message);
    if (r.line == 0) return failure(ORVADEL_ERROR_BLQ, -1, "BLQ file: %s", r.message);
    return failure(ORVADEL_ERROR_BLQ, -1, "BLQ file %s: %s", orvadel::loading::quoted(from).c_str(),
                   r.message);
  }
  *blq = handle.release();
  return {};
}

}  // namespace

extern "C" {

ORVADEL_ENGINE_API orvadel_status orvadel_leap_table_builtin(
    orvadel_leap_table** table, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  // The return type is spelled out because return {} gives a lambda nothing to deduce from.
  // Entries whose body is a single call returning an outcome leave it off.
  return guarded(report, [&]() -> outcome {
    // Once this test has passed, *table is set to null before anything that can fail, so a caller
    // who ignores the status finds null and not a stale pointer. The other entries that make a
    // handle do the same.
    if (table == nullptr) return missing("table");
    *table = nullptr;
    *table = new_builtin_table();
    return {};
  });
}

ORVADEL_ENGINE_API orvadel_status orvadel_leap_table_load(
    const char* path, orvadel_leap_table** table, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    if (table == nullptr) return missing("table");
    *table = nullptr;
    outcome o;
    *table = new_table_from_list(path, o);
    // The pointer and the fault come back separately: the pointer has already gone to *table, the
    // reason travels in o.
    return o;
  });
}

// Gives the caller a heap copy of the default table, which must be freed like any other handle;
// freeing it leaves the engine's own default in place.
ORVADEL_ENGINE_API orvadel_status orvadel_leap_table_default(
    orvadel_leap_table** table, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    if (table == nullptr) return missing("table");
    *table = nullptr;
    *table = new orvadel_leap_table(default_table());
    return {};
  });
}

ORVADEL_ENGINE_API void orvadel_leap_table_free(orvadel_leap_table* table) ORVADEL_ENGINE_NOEXCEPT {
  // Deleting null does nothing, so a handle left null by a failed load can be passed here. The
  // source pointer handed out by orvadel_leap_table_info dies with the table.
  delete table;
}

ORVADEL_ENGINE_API void orvadel_leap_table_info(const orvadel_leap_table* table,
                                                int32_t* expiry_mjd, int32_t* last_change_mjd,
                                                double* tai_minus_utc,
                                                const char** source) ORVADEL_ENGINE_NOEXCEPT {
  // Without a table the outputs are left as they were, and there is no status to tell the caller
  // so.
  if (table == nullptr) return;
  const auto& t = table->table;
  // The last entry is taken as the latest change, which needs at least one entry in the table:
  // with count 0 the index would fall outside it.
  const auto& last = t.entries[t.count - 1];
  if (expiry_mjd != nullptr) *expiry_mjd = t.expiry_mjd;
  if (last_change_mjd != nullptr) *last_change_mjd = last.mjd;
  if (tai_minus_utc != nullptr) *tai_minus_utc = static_cast<double>(last.tai_minus_utc_s);
  // Points into the handle's own string: the caller must not free it, and must copy it to keep it
  // beyond the table's life.
  if (source != nullptr) *source = table->source.c_str();
}

ORVADEL_ENGINE_API orvadel_status
orvadel_eop_table_load(const char* path, const orvadel_leap_table* leap_table,
                       orvadel_eop_table** table, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    if (table == nullptr) return missing("table");
    *table = nullptr;
    outcome o;
    // A null leap table is not a fault: it selects the engine's default. The same rule holds for
    // orvadel_eop_table_from_text.
    const auto& leaps = leap_table != nullptr ? leap_table->table : default_table().table;
    *table = new_eop_table_from_file(path, leaps, o);
    return o;
  });
}

ORVADEL_ENGINE_API orvadel_status orvadel_eop_table_from_text(
    const char* text, size_t size, const char* name, const orvadel_leap_table* leap_table,
    orvadel_eop_table** table, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    if (table == nullptr) return missing("table");
    *table = nullptr;
    // Null text is accepted with size 0 and replaced by "" below, so the view always has a valid
    // pointer. The size alone sets the end; the text need not finish with a NUL.
    if (text == nullptr && size != 0) return missing("text");
    outcome o;
    const auto& leaps = leap_table != nullptr ? leap_table->table : default_table().table;
    *table = new_eop_table_from_text(std::string_view(text != nullptr ? text : "", size), name,
                                     leaps, o);
    return o;
  });
}

ORVADEL_ENGINE_API void orvadel_eop_table_free(orvadel_eop_table* table) ORVADEL_ENGINE_NOEXCEPT {
  delete table;
}

ORVADEL_ENGINE_API void orvadel_eop_table_info(const orvadel_eop_table* table, int32_t* first_mjd,
                                               int32_t* last_mjd, int32_t* first_predicted_mjd,
                                               int* format,
                                               const char** source) ORVADEL_ENGINE_NOEXCEPT {
  // As with the leap table, a null handle leaves the outputs untouched, each output may be null,
  // and source stays valid only while the table lives.
  if (table == nullptr) return;
  const auto& t = table->table;
  if (first_mjd != nullptr) *first_mjd = t.first_mjd;
  if (last_mjd != nullptr) *last_mjd = t.last_mjd();
  if (first_predicted_mjd != nullptr) *first_predicted_mjd = t.first_predicted_mjd;
  // The two C04 formats are matched by name and anything else is reported as
  // ORVADEL_EOP_FINALS2000A, so a further format added to eop_format needs its own case here.
  if (format != nullptr) {
    *format = t.format == orvadel::eop::eop_format::c04_14   ? ORVADEL_EOP_C04_14
              : t.format == orvadel::eop::eop_format::c04_20 ? ORVADEL_EOP_C04_20
                                                             : ORVADEL_EOP_FINALS2000A;
  }
  if (source != nullptr) *source = table->source.c_str();
}

ORVADEL_ENGINE_API orvadel_status orvadel_eop_values(
    const orvadel_options* options, const orvadel_eop_table* table,
    const orvadel_instants* instants, double* x_p, double* y_p, double* ut1_minus_utc,
    size_t out_count, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    settings s;
    outcome o = read_settings(options, s);
    if (!o.ok()) return o;
    if (table == nullptr) return missing("table");
    if (instants == nullptr) return missing("instants");
    const instant_reader reader(*instants, s);
    o = reader.check_arrays();
    if (!o.ok()) return o;
    // The first element spells out the pair type because the braces of the other two cannot be
    // deduced alone. All three outputs are checked in one pass before eop_values runs, so a bad
    // ut1_minus_utc is found before x_p is written.
    for (const auto& [name, out] : {std::pair<const char*, double*>{"x_p", x_p},
                                    {"y_p", y_p},
                                    {"ut1_minus_utc", ut1_minus_utc}}) {
      // A null output is one the caller does not want, so it is skipped and not sent to
      // check_output, which would refuse it. The one out_count applies to each array given.
      if (out != nullptr && !(o = check_output(name, out, instants->count, out_count)).ok())
        return o;
    }
    return eop_values(*table, reader, x_p, y_p, ut1_minus_utc);
  });
}

ORVADEL_ENGINE_API void orvadel_options_init(orvadel_options* options) ORVADEL_ENGINE_NOEXCEPT {
  // A caller fills the defaults in first and then changes single fields; running this later would
  // overwrite those changes.
  if (options != nullptr) *options = default_options();
}

ORVADEL_ENGINE_API void orvadel_options_v2_init(orvadel_options_v2* options)
    ORVADEL_ENGINE_NOEXCEPT {
  if (options != nullptr) *options = default_options_v2();
}

ORVADEL_ENGINE_API orvadel_status orvadel_tide_outer(
    const orvadel_options* options, const orvadel_points* points, const orvadel_instants* instants,
    double* out, size_t out_count, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&] {
    return outer_call(options, points, instants, contiguous_output{out, out_count});
  });
}

ORVADEL_ENGINE_API orvadel_status
orvadel_tide_outer_array(const orvadel_options* options, const orvadel_point_array* points,
                         const orvadel_instants* instants, double* out, size_t out_count,
                         orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&] {
    return outer_call(options, points, instants, contiguous_output{out, out_count});
  });
}

ORVADEL_ENGINE_API orvadel_status orvadel_tide_pairwise(
    const orvadel_options* options, const orvadel_points* points, const orvadel_instants* instants,
    double* out, size_t out_count, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&] {
    return pairwise_call(options, points, instants, contiguous_output{out, out_count});
  });
}

// Instants given as ticks take the same path as the others: the templates carry the type down to
// instant_reader, which is built from either form.
ORVADEL_ENGINE_API orvadel_status
orvadel_tide_pairwise_ticks(const orvadel_options* options, const orvadel_points* points,
                            const orvadel_tick_instants* instants, double* out, size_t out_count,
                            orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&] {
    return pairwise_call(options, points, instants, contiguous_output{out, out_count});
  });
}

ORVADEL_ENGINE_API orvadel_status orvadel_tide_outer_into(
    const orvadel_options* options, const orvadel_points* points, const orvadel_instants* instants,
    const orvadel_output* out, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  // A null out is not tested here but in strided_output::layout, so a fault in options, points or
  // instants is reported ahead of it.
  return guarded(report,
                 [&] { return outer_call(options, points, instants, strided_output{out}); });
}

ORVADEL_ENGINE_API orvadel_status
orvadel_tide_outer_array_into(const orvadel_options* options, const orvadel_point_array* points,
                              const orvadel_instants* instants, const orvadel_output* out,
                              orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report,
                 [&] { return outer_call(options, points, instants, strided_output{out}); });
}

ORVADEL_ENGINE_API orvadel_status orvadel_tide_pairwise_into(
    const orvadel_options* options, const orvadel_points* points, const orvadel_instants* instants,
    const orvadel_output* out, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report,
                 [&] { return pairwise_call(options, points, instants, strided_output{out}); });
}

ORVADEL_ENGINE_API orvadel_status
orvadel_tide_pairwise_ticks_into(const orvadel_options* options, const orvadel_points* points,
                                 const orvadel_tick_instants* instants, const orvadel_output* out,
                                 orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report,
                 [&] { return pairwise_call(options, points, instants, strided_output{out}); });
}

ORVADEL_ENGINE_API orvadel_status orvadel_sun_moon(const orvadel_options* options,
                                                   const orvadel_instants* instants, double* sun,
                                                   double* moon, size_t out_count,
                                                   orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    settings s;
    outcome o = read_settings(options, s);
    if (!o.ok()) return o;
    if (instants == nullptr) return missing("instants");
    const instant_reader reader(*instants, s);
    o = reader.check_arrays();
    if (!o.ok()) return o;
    std::size_t needed = 0;
    // Three doubles an instant for each body, so 10 instants need an out_count of 30; it is the
    // size of sun and of moon separately, not of the two together.
    if (!product(instants->count, 3, needed)) return too_many("instants.count * 3");
    // Either output may be left out; one given must be large enough.
    if (sun != nullptr && !(o = check_output("sun", sun, needed, out_count)).ok()) return o;
    if (moon != nullptr && !(o = check_output("moon", moon, needed, out_count)).ok()) return o;
    return sun_moon(s, reader, sun, moon);
  });
}

ORVADEL_ENGINE_API orvadel_status
orvadel_gps_minus_utc(const orvadel_options* options, const orvadel_instants* instants, double* out,
                      size_t out_count, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return one_per_instant(options, instants, out, out_count, report, gps_minus_utc);
}

ORVADEL_ENGINE_API orvadel_status orvadel_sidereal_angle(
    const orvadel_options* options, const orvadel_instants* instants, double* out, size_t out_count,
    orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return one_per_instant(options, instants, out, out_count, report, sidereal_angle);
}

ORVADEL_ENGINE_API orvadel_status
orvadel_instants_from_counts(const orvadel_options* options, const int64_t* counts, size_t count,
                             int64_t numerator, int64_t denominator, int32_t* mjd, double* seconds,
                             size_t out_count, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    settings s;
    outcome o = read_settings(options, s);
    if (!o.ok()) return o;
    // Tested even when count is 0. The ratio is the length of one tick in seconds: 1/1000 makes
    // each count a millisecond. A zero denominator would have no meaning, and a negative one would
    // hide the sign.
    if (numerator < 1 || denominator < 1) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1,
                     "the tick is %lld/%lld s: numerator and denominator must be at least 1",
                     static_cast<long long>(numerator), static_cast<long long>(denominator));
    }
    // The input and mjd are needed only when there is something to convert, so an empty call may
    // pass null for both.
    if (count > 0 && counts == nullptr) return missing("counts");
    if (count > 0 && mjd == nullptr) return missing("mjd");
    // mjd and seconds hold out_count values each.
    if (!(o = check_output("seconds", seconds, count, out_count)).ok()) return o;
    return instants_from_counts(s, counts, count, {numerator, denominator}, mjd, seconds);
  });
}

ORVADEL_ENGINE_API orvadel_status orvadel_blq_load(const char* path, orvadel_blq** blq,
                                                   orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    if (blq == nullptr) return missing("blq");
    *blq = nullptr;
    if (path == nullptr) return missing("path");
    // Allocated before the file is read, because the parse fills handle->table in place. The
    // unique_ptr frees it if reading fails or throws; blq_handle releases it on success.
    auto handle = std::make_unique<orvadel_blq>();
    return blq_handle(orvadel::loading::read_blq_file(path, handle->table), path, handle, blq);
  });
}

ORVADEL_ENGINE_API orvadel_status orvadel_blq_parse(const char* text, size_t length,
                                                    orvadel_blq** blq, orvadel_report* report)
    ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    if (blq == nullptr) return missing("blq");
    *blq = nullptr;
    if (text == nullptr && length > 0) return missing("text");
    // Refused before the handle is allocated or the text is read; a length of exactly
    // blq_max_bytes still passes.
    if (length > orvadel::loading::blq_max_bytes) {
      return failure(ORVADEL_ERROR_BLQ, -1, "BLQ text of %zu bytes: more than %zu", length,
                     orvadel::loading::blq_max_bytes);
    }
    auto handle = std::make_unique<orvadel_blq>();
    // For length 0 the view is made without the pointer, which may be null.
    const std::string_view t = length == 0 ? std::string_view() : std::string_view(text, length);
    // The null in place of a path makes blq_handle word a fault as one in text and not in a file.
    return blq_handle(orvadel::loading::parse_blq(t, handle->table), nullptr, handle, blq);
  });
}

ORVADEL_ENGINE_API void orvadel_blq_free(orvadel_blq* blq) ORVADEL_ENGINE_NOEXCEPT { delete blq; }

ORVADEL_ENGINE_API size_t orvadel_blq_count(const orvadel_blq* blq) ORVADEL_ENGINE_NOEXCEPT {
  // A null handle counts as an empty table, so a loop over the stations needs no test of its own.
  return blq == nullptr ? 0 : blq->table.stations.size();
}

ORVADEL_ENGINE_API orvadel_status
orvadel_blq_station(const orvadel_blq* blq, size_t index, const char** name, double* coefficients,
                    double* position, orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    if (blq == nullptr) return missing("blq");
    const auto& stations = blq->table.stations;
    // Indexes run from 0 to count - 1, so in a table of 5 stations index 5 is refused. Nothing is
    // written to the outputs before this test.
    if (index >= stations.size()) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1, "station %zu of a BLQ table of %zu stations",
                     index, stations.size());
    }
    const orvadel::loading::blq_station& st = stations[index];
    // Borrowed from the table, like the source strings: valid until orvadel_blq_free.
    if (name != nullptr) *name = st.name.c_str();
    // No size is passed, so the caller must provide room for coefficient_count doubles, and for
    // three in position.
    if (coefficients != nullptr)
      std::copy(st.coefficients, st.coefficients + orvadel::loading::coefficient_count,
                coefficients);
    if (position != nullptr) {
      // NaN marks a station that has no position. Zeros would not do, as longitude 0 and latitude
      // 0 is a real place. The order is longitude, latitude, height.
      const double nan = std::nan("");
      position[0] = st.has_position ? st.lon : nan;
      position[1] = st.has_position ? st.lat : nan;
      position[2] = st.has_position ? st.height : nan;
    }
    return {};
  });
}

ORVADEL_ENGINE_API orvadel_status orvadel_blq_find(const orvadel_blq* blq, const char* name,
                                                   size_t* index,
                                                   orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    if (blq == nullptr) return missing("blq");
    if (name == nullptr) return missing("name");
    if (index == nullptr) return missing("index");
    const std::ptrdiff_t k = blq->table.find(name);
    // A negative result means the name was not found, so it must be caught before the cast to
    // size_t, which would turn -1 into the largest index. *index is left alone in that case.
    if (k < 0) {
      return failure(ORVADEL_ERROR_ARGUMENT, -1, "station %s is not in the BLQ table",
                     orvadel::loading::quoted(name).c_str());
    }
    *index = static_cast<size_t>(k);
    return {};
  });
}

ORVADEL_ENGINE_API orvadel_status orvadel_ocean_loading_outer_into(
    const orvadel_options* options, const orvadel_points* points, const double* coefficients,
    const orvadel_instants* instants, const orvadel_output* out,
    orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    return ocean_call(options, points, coefficients, instants, out, false);
  });
}

ORVADEL_ENGINE_API orvadel_status orvadel_ocean_loading_pairwise_into(
    const orvadel_options* options, const orvadel_points* points, const double* coefficients,
    const orvadel_instants* instants, const orvadel_output* out,
    orvadel_report* report) ORVADEL_ENGINE_NOEXCEPT {
  return guarded(report, [&]() -> outcome {
    return ocean_call(options, points, coefficients, instants, out, true);
  });
}

// A string literal, valid for as long as the engine is loaded; the caller must not free it.
ORVADEL_ENGINE_API const char* orvadel_engine_version(void) ORVADEL_ENGINE_NOEXCEPT {
  return ORVADEL_ENGINE_VERSION_STRING;
}

}  // extern "C"
