// Fuzz harness: the engine's C interface (orvadel/engine.h), one drawn call per input
// (engine_call.hpp).  Every input, every output and the options live in heap blocks of
// their exact size, so AddressSanitizer sees any read or write beyond them.  Checked:
//  - the status is OK, an argument error or a domain error (a small call needs no more
//    memory than there is, and no list is read), and the report says the same;
//  - a refused call writes no output and reports no warning, index -1 for an argument
//    error and an element of the call for a domain error, with a printable message;
//  - a call that succeeds writes every output (run twice, over two different fillings,
//    it leaves the same bits), reports index -1 and no message, and gives the same bits
//    on one thread as on the threads it was given;
//  - an element is NaN exactly when its point has a NaN coordinate or its instant NaN
//    seconds; otherwise the tide is finite and below a metre, the Sun and the Moon at
//    their distances, GPS - UTC a whole number of seconds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine_call.hpp"
#include "fuzz_input.hpp"
#include "orvadel/engine.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "\n*** engine invariant violated: %s\n", what);
  std::abort();
}

#define ENGINE_REQUIRE(cond, what)          \
  do {                                      \
    if (!(cond)) fail(what " (" #cond ")"); \
  } while (0)

// An array in a heap block of exactly its size (none for an empty one: NULL is passed).
template <class T>
struct exact {
  std::unique_ptr<T[]> p;
  std::size_t n = 0;
  explicit exact(const std::vector<T>& v) : n(v.size()) {
    if (n != 0) {
      p.reset(new T[n]);
      std::memcpy(p.get(), v.data(), n * sizeof(T));
    }
  }
  explicit exact(std::size_t count, T fill) : n(count) {
    if (n != 0) {
      p.reset(new T[n]);
      for (std::size_t i = 0; i < n; ++i) p[i] = fill;
    }
  }
  T* get() const { return p.get(); }
};

const orvadel_leap_table* table_of(unsigned which) {
  static orvadel_leap_table* const builtin = [] {
    orvadel_leap_table* t = nullptr;
    orvadel_leap_table_builtin(&t, nullptr);
    return t;
  }();
  static orvadel_leap_table* const chosen = [] {
    orvadel_leap_table* t = nullptr;
    orvadel_leap_table_default(&t, nullptr);
    return t;
  }();
  return which == 1 ? builtin : which == 2 ? chosen : nullptr;
}

// Which outputs of orvadel_sun_moon a call passes (the Sun's goes where out would).
bool sun_passed(const fuzz::engine_call& k) {
  return (k.bodies == 0 || k.bodies == 1) && !k.null_out;
}
bool moon_passed(const fuzz::engine_call& k) { return k.bodies == 0 || k.bodies == 2; }

struct outcome {
  orvadel_status status;
  orvadel_report report;
  std::vector<double> out, moon;  // the whole blocks passed
  std::size_t needed;             // how many doubles of each the call writes
};

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

outcome run(const fuzz::engine_call& k, double fill, std::int32_t threads) {
  auto options = std::make_unique<orvadel_options>();
  orvadel_options_init(options.get());
  if (k.wrong_size) options->size += 8;
  options->scale = k.scale;
  options->frame = k.frame;
  options->tide_system = k.tide_system;
  options->ephemeris = k.ephemeris;
  options->points = k.point_kind;
  options->threads = threads;
  options->leap_table = table_of(k.table);
  options->dut1 = k.dut1;

  const exact<double> a(k.a), b(k.b), c(k.c);
  auto points = std::make_unique<orvadel_points>();
  *points = {k.a.size(), k.null_a ? nullptr : a.get(), b.get(), k.null_c ? nullptr : c.get()};
  const exact<std::int32_t> mjd(k.mjd);
  const exact<double> seconds(k.seconds);
  auto instants = std::make_unique<orvadel_instants>();
  instants->count = k.instant_count;
  if (!k.evenly) {
    instants->mjd = k.null_mjd ? nullptr : mjd.get();
    instants->seconds = k.null_seconds ? nullptr : seconds.get();
  } else {
    instants->start_mjd = k.start_mjd;
    instants->start_seconds = k.start_seconds;
    instants->step_seconds = k.step_seconds;
    // Evenly spaced instants have both arrays NULL; sometimes a day array is left in.
    static const std::int32_t one_day = 57000;
    if (k.null_mjd) instants->mjd = &one_day;
  }

  std::size_t rows = 0, width = 3;
  switch (k.entry) {
    case 0:
      rows = k.a.size() * k.instant_count;
      break;
    case 1:
      rows = k.a.size();
      break;
    case 2:
      rows = k.instant_count;
      break;
    default:
      rows = k.instant_count;
      width = 1;
      break;
  }
  const std::size_t needed = rows * width;
  const std::size_t count = k.short_by <= needed ? needed - k.short_by : 0;
  // Never an empty block here: a NULL output is drawn on its own (null_out).
  exact<double> out(std::max<std::size_t>(count, 1), fill),
      moon(std::max<std::size_t>(count, 1), fill);
  double* out_ptr = k.null_out ? nullptr : out.get();

  outcome o{};
  std::memset(&o.report, 0xa5, sizeof o.report);
  orvadel_report* report = &o.report;
  switch (k.entry) {
    case 0:
      o.status =
          orvadel_tide_outer(options.get(), points.get(), instants.get(), out_ptr, count, report);
      break;
    case 1:
      o.status = orvadel_tide_pairwise(options.get(), points.get(), instants.get(), out_ptr, count,
                                       report);
      break;
    case 2:
      o.status = orvadel_sun_moon(options.get(), instants.get(), sun_passed(k) ? out_ptr : nullptr,
                                  moon_passed(k) ? moon.get() : nullptr, count, report);
      break;
    case 3:
      o.status = orvadel_gps_minus_utc(options.get(), instants.get(), out_ptr, count, report);
      break;
    default:
      o.status = orvadel_sidereal_angle(options.get(), instants.get(), out_ptr, count, report);
      break;
  }
  o.out.assign(out.get(), out.get() + out.n);
  o.moon.assign(moon.get(), moon.get() + moon.n);
  o.needed = needed;
  return o;
}

bool point_nan(const fuzz::engine_call& k, std::size_t i) {
  return std::isnan(k.a[i]) || std::isnan(k.b[i]) || (!k.null_c && std::isnan(k.c[i]));
}

bool instant_nan(const fuzz::engine_call& k, std::size_t j) {
  if (k.evenly) return std::isnan(k.start_seconds + static_cast<double>(j) * k.step_seconds);
  return std::isnan(k.seconds[j]);
}

void check_row(const double* v, bool nan_expected, double lo, double hi, const char* what) {
  for (int m = 0; m < 3; ++m) {
    if (nan_expected) {
      ENGINE_REQUIRE(std::isnan(v[m]), "a NaN input gives a NaN element");
    } else {
      ENGINE_REQUIRE(std::isfinite(v[m]), "a finite input gives a finite element");
    }
  }
  if (nan_expected) return;
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(length >= lo && length <= hi)) fail(what);
}

void check_success(const fuzz::engine_call& k, const outcome& o) {
  ENGINE_REQUIRE(o.report.index == -1 && o.report.message[0] == '\0', "a clean report");
  ENGINE_REQUIRE((o.report.warnings & ~1u) == 0, "only the warnings the header knows");
  switch (k.entry) {
    case 0:
      for (std::size_t i = 0; i < k.a.size(); ++i)
        for (std::size_t j = 0; j < k.instant_count; ++j)
          check_row(&o.out[3 * (i * k.instant_count + j)], point_nan(k, i) || instant_nan(k, j),
                    0.0, 1.0, "a tide below a metre");
      break;
    case 1:
      for (std::size_t i = 0; i < k.a.size(); ++i)
        check_row(&o.out[3 * i], point_nan(k, i) || instant_nan(k, i), 0.0, 1.0,
                  "a tide below a metre");
      break;
    case 2:
      for (std::size_t j = 0; j < k.instant_count; ++j) {
        if (sun_passed(k))
          check_row(&o.out[3 * j], instant_nan(k, j), 1.4e11, 1.6e11, "the Sun at its distance");
        if (moon_passed(k))
          check_row(&o.moon[3 * j], instant_nan(k, j), 3.4e8, 4.1e8, "the Moon at its distance");
      }
      break;
    case 3:
      for (std::size_t j = 0; j < k.instant_count; ++j) {
        const double v = o.out[j];
        if (instant_nan(k, j)) {
          ENGINE_REQUIRE(std::isnan(v), "NaN seconds give a NaN offset");
        } else {
          ENGINE_REQUIRE(v == std::floor(v) && v >= -9.0 && v <= 100.0,
                         "GPS - UTC is a whole number of seconds");
        }
      }
      break;
    default:
      for (std::size_t j = 0; j < k.instant_count; ++j) {
        const double v = o.out[j];
        if (instant_nan(k, j)) {
          ENGINE_REQUIRE(std::isnan(v), "NaN seconds give a NaN angle");
        } else {
          ENGINE_REQUIRE(v >= 0.0 && v <= 6.283185307179586, "an angle in [0, 2 pi]");
        }
      }
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::source s(data, size);
  fuzz::fuzzed_drawer d{s};
  const fuzz::engine_call k = draw_call(d);

  const double fill_a = fuzz::double_of(0xA5A5A5A5A5A5A5A5ull);
  const double fill_b = fuzz::double_of(0x5A5A5A5A5A5A5A5Aull);
  const outcome first = run(k, fill_a, k.threads);
  const orvadel_status st = first.status;
  if (std::getenv("ORVADEL_FUZZ_TRACE") != nullptr) {  // for reproducing a finding by hand
    std::fprintf(stderr, "entry %u, %zu points, %zu instants (%s), threads %d: status %d '%s'\n",
                 k.entry, k.a.size(), k.instant_count, k.evenly ? "evenly" : "explicit",
                 static_cast<int>(k.threads), static_cast<int>(st), first.report.message);
  }
  ENGINE_REQUIRE(st == ORVADEL_OK || st == ORVADEL_ERROR_ARGUMENT || st == ORVADEL_ERROR_DOMAIN,
                 "a status a small call can have");
  ENGINE_REQUIRE(first.report.status == st, "the report's status is the one returned");
  ENGINE_REQUIRE(std::memchr(first.report.message, '\0', sizeof first.report.message) != nullptr,
                 "the message is NUL-terminated");

  if (st != ORVADEL_OK) {
    for (const auto* v : {&first.out, &first.moon})
      for (double x : *v)
        ENGINE_REQUIRE(fuzz::bits_of(x) == fuzz::bits_of(fill_a), "a refused call writes nothing");
    ENGINE_REQUIRE(first.report.warnings == 0, "a refused call reports no warning");
    ENGINE_REQUIRE(first.report.message[0] != '\0', "a refusal says why");
    for (const char* m = first.report.message; *m; ++m)
      ENGINE_REQUIRE(*m >= 0x20 && *m < 0x7f, "the message is printable");
    if (st == ORVADEL_ERROR_ARGUMENT) {
      ENGINE_REQUIRE(first.report.index == -1, "an argument error names no element");
    } else {
      const std::size_t n = k.entry == 0   ? std::max(k.a.size(), k.instant_count)
                            : k.entry == 1 ? k.a.size()
                                           : k.instant_count;
      ENGINE_REQUIRE(first.report.index >= 0 && static_cast<std::size_t>(first.report.index) < n,
                     "a domain error names an element of the call");
    }
    return 0;
  }

  check_success(k, first);
  const outcome second = run(k, fill_b, k.threads);
  ENGINE_REQUIRE(second.status == ORVADEL_OK, "the same call succeeds again");
  // The Sun and the Moon go to out and moon when asked for; the other entries to out.
  // What the call writes is the same over either filling; nothing past it is written.
  const bool out_used = k.entry != 2 || sun_passed(k);
  const bool moon_used = k.entry == 2 && moon_passed(k);
  const auto written_alike = [&](const std::vector<double>& a, const std::vector<double>& b,
                                 bool used) {
    const std::size_t n = used ? first.needed : 0;
    ENGINE_REQUIRE(std::memcmp(a.data(), b.data(), n * sizeof(double)) == 0,
                   "every output is written, the same each time");
    for (std::size_t i = n; i < a.size(); ++i)
      ENGINE_REQUIRE(fuzz::bits_of(a[i]) == fuzz::bits_of(fill_a),
                     "nothing written past an output");
  };
  written_alike(first.out, second.out, out_used);
  written_alike(first.moon, second.moon, moon_used);
  if (k.threads != 1) {
    const outcome serial = run(k, fill_a, 1);
    ENGINE_REQUIRE(same_bits(first.out, serial.out) && same_bits(first.moon, serial.moon),
                   "the same bits on one thread");
  }
  return 0;
}
