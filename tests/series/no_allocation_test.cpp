// The library allocates nothing: not for a station-day series, not in any other routine.
//
// This program replaces the global operator new and delete (every form) and interposes
// the C allocation functions (malloc, calloc, realloc, reallocarray, free, aligned_alloc,
// posix_memalign, memalign, valloc, pvalloc) for the whole process: glibc lets an
// executable define them, and the shared library's calls then reach the definitions
// here.  Each one counts the call and forwards to glibc's own allocator (__libc_malloc
// and its siblings), so the counts are exact and nothing else changes.  The calls into
// the library are counted one by one, and the counts are checked only afterwards, so
// that the checks' own allocations stay outside.
//
// The sanitizer runtimes replace malloc and operator new themselves, so a sanitized build
// defines none of the replacements: it counts through the runtime's allocation hooks
// instead (__sanitizer_install_malloc_and_free_hooks, called for every block its
// allocator hands out or takes back, whichever entry was used).
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "orvadel.h"

#ifndef ORVADEL_TEST_SANITIZER_RUNTIMES
#error "ORVADEL_TEST_SANITIZER_RUNTIMES must say whether a sanitizer runtime is linked"
#endif

namespace {

std::atomic<unsigned long> allocation_calls{0};
std::atomic<unsigned long> release_calls{0};

struct counts {
  unsigned long allocations, releases;
};

counts now() {
  return {allocation_calls.load(std::memory_order_relaxed),
          release_calls.load(std::memory_order_relaxed)};
}

// The allocation and release calls made while f runs.
template <class F>
counts during(F f) {
  const counts before = now();
  f();
  const counts after = now();
  return {after.allocations - before.allocations, after.releases - before.releases};
}

}  // namespace

#if ORVADEL_TEST_SANITIZER_RUNTIMES

// ---- counting through the sanitizer runtime ---------------------------------------------

extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void* block, std::size_t size),
    void (*free_hook)(const volatile void* block));

namespace {

void on_allocation(const volatile void*, std::size_t) {
  allocation_calls.fetch_add(1, std::memory_order_relaxed);
}
void on_release(const volatile void*) { release_calls.fetch_add(1, std::memory_order_relaxed); }

// Installed before main, ahead of every allocation the tests look at.
const bool counting = __sanitizer_install_malloc_and_free_hooks(on_allocation, on_release) != 0;

}  // namespace

#else

// ---- the counting allocator ---------------------------------------------------------

// glibc's allocator under its own names; exported by libc.so.6 for this purpose.
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* block, std::size_t size) noexcept;
void __libc_free(void* block) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void* __libc_valloc(std::size_t size) noexcept;
void* __libc_pvalloc(std::size_t size) noexcept;
}

namespace {

constexpr bool counting = true;

void count_allocation() noexcept { allocation_calls.fetch_add(1, std::memory_order_relaxed); }
void count_release() noexcept { release_calls.fetch_add(1, std::memory_order_relaxed); }

bool is_power_of_two(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

void* counted_new(std::size_t size, std::size_t alignment) noexcept {
  count_allocation();
  if (size == 0) size = 1;  // distinct non-null pointers for empty requests
  return alignment <= alignof(std::max_align_t) ? __libc_malloc(size)
                                                : __libc_memalign(alignment, size);
}

void* new_or_throw(std::size_t size, std::size_t alignment) {
  void* block = counted_new(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void counted_delete(void* block) noexcept {
  count_release();
  __libc_free(block);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
  count_allocation();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  count_allocation();
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
  count_allocation();
  return __libc_realloc(block, size);
}

void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept {
  count_allocation();
  if (size != 0 && count > static_cast<std::size_t>(-1) / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(block, count * size);
}

void free(void* block) noexcept {
  count_release();
  __libc_free(block);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  count_allocation();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  count_allocation();
  if (!is_power_of_two(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  count_allocation();
  return __libc_memalign(alignment, size);
}

void* valloc(std::size_t size) noexcept {
  count_allocation();
  return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
  count_allocation();
  return __libc_pvalloc(size);
}

}  // extern "C"

constexpr std::size_t plain = alignof(std::max_align_t);

void* operator new(std::size_t size) { return new_or_throw(size, plain); }
void* operator new[](std::size_t size) { return new_or_throw(size, plain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return counted_new(size, plain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counted_new(size, plain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return new_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return new_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return counted_new(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return counted_new(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept { counted_delete(block); }
void operator delete[](void* block) noexcept { counted_delete(block); }
void operator delete(void* block, std::size_t) noexcept { counted_delete(block); }
void operator delete[](void* block, std::size_t) noexcept { counted_delete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { counted_delete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { counted_delete(block); }
void operator delete(void* block, std::align_val_t) noexcept { counted_delete(block); }
void operator delete[](void* block, std::align_val_t) noexcept { counted_delete(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { counted_delete(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  counted_delete(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  counted_delete(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  counted_delete(block);
}

#endif  // ORVADEL_TEST_SANITIZER_RUNTIMES

namespace {

constexpr const char* not_counting =
    "the sanitizer runtime refused the allocation hooks, so nothing counts allocations in "
    "this build; the import check of the library still runs";

// Where the deliberate allocations leave their pointers: a volatile store lets none of
// them be optimised away as unused.
void* volatile sink = nullptr;

// The thread sanitizer's runtime does not run its allocation hook for the C library's
// aligned entries (aligned_alloc, posix_memalign, memalign, valloc); its builds cannot
// see those, the other builds can.
#if defined(__SANITIZE_THREAD__)
constexpr bool counts_aligned_c_entries = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool counts_aligned_c_entries = false;
#else
constexpr bool counts_aligned_c_entries = true;
#endif
#else
constexpr bool counts_aligned_c_entries = true;
#endif

struct deliberate_case {
  const char* why;
  bool aligned_c_entry;
  void (*allocate_and_release)();
};

// Every replaced or interposed entry, called once on purpose: each must be counted, or
// a zero below would prove nothing.
TEST(NoAllocation, CounterSeesEveryAllocationEntry) {
  if (!counting) GTEST_SKIP() << not_counting;
  const deliberate_case cases[] = {
      {"malloc", false,
       [] {
         sink = std::malloc(24);
         std::free(sink);
       }},
      {"calloc", false,
       [] {
         sink = std::calloc(3, 8);
         std::free(sink);
       }},
      {"realloc", false,
       [] {
         sink = std::realloc(nullptr, 8);
         sink = std::realloc(sink, 4096);
         std::free(sink);
       }},
      {"reallocarray", false,
       [] {
         sink = reallocarray(nullptr, 4, 8);
         std::free(sink);
       }},
      {"aligned_alloc", true,
       [] {
         sink = std::aligned_alloc(64, 128);
         std::free(sink);
       }},
      {"posix_memalign", true,
       [] {
         void* block = nullptr;
         if (posix_memalign(&block, 64, 128) == 0) sink = block;
         std::free(sink);
       }},
      {"memalign", true,
       [] {
         sink = memalign(64, 128);
         std::free(sink);
       }},
      {"valloc", true,
       [] {
         sink = valloc(64);
         std::free(sink);
       }},
      {"strdup in the C library: its malloc reaches the counter from another shared object", false,
       [] {
         sink = strdup("tide");
         std::free(sink);
       }},
      {"operator new", false,
       [] {
         sink = new double(1.0);
         delete static_cast<double*>(sink);
       }},
      {"operator new[]", false,
       [] {
         sink = new double[3];
         delete[] static_cast<double*>(sink);
       }},
      {"operator new, nothrow", false,
       [] {
         sink = new (std::nothrow) double(1.0);
         delete static_cast<double*>(sink);
       }},
      {"operator new, over-aligned", false,
       [] {
         struct alignas(64) wide {
           double v[8];
         };
         sink = new wide();
         delete static_cast<wide*>(sink);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const counts n = during(c.allocate_and_release);
    if (c.aligned_c_entry && !counts_aligned_c_entries) continue;
    EXPECT_GE(n.allocations, 1u);
    EXPECT_GE(n.releases, 1u);
  }
}

// ---- the library's calls --------------------------------------------------------------

constexpr int rows = 1441;
constexpr double sentinel = -12345.678;
double series[4 * rows];

struct day_case {
  int32_t year, month, day;
  double lat_deg, lon_deg;
  int32_t store;
  bool filled;  // the series is written
  const char* why;
};

TEST(NoAllocation, CalctideAllocatesNothing) {
  if (!counting) GTEST_SKIP() << not_counting;
  const day_case cases[] = {
      {2009, 4, 13, 49.1442, 12.8789, 1, true, "an ordinary day in the leap-second table"},
      {2012, 6, 30, -33.9, 151.2, 1, true, "the day before a leap second"},
      {2016, 1, 32, 10.0, -75.0, 1, true, "a date run on into February, longitude below 0"},
      {2016, 11, 1, 52.0, 4.0, 1, true, "after the leap-second table: NaN rows"},
      {1980, 1, 5, 0.0, 720.0, 1, true, "the day before the table, longitude past 360"},
      {2003, 3, 3, 89.9, 25.0, 0, false, "store flag zero"},
      {1899, 12, 31, 10.0, 10.0, 1, false, "a year before 1900, refused at once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (double& v : series) v = sentinel;
    int32_t y = c.year, m = c.month, d = c.day;
    double lon = c.lon_deg;
    const counts n = during([&] { calctide_(&y, &m, &d, &c.lat_deg, &lon, &c.store, series); });
    EXPECT_EQ(n.allocations, 0u);
    EXPECT_EQ(n.releases, 0u);
    // The call did its work: the time of the 24:00 row is 60 * 1440 s.
    EXPECT_EQ(series[rows - 1] == 86400.0, c.filled);
    EXPECT_EQ(series[rows - 1] == sentinel, !c.filled);
  }
}

// Inputs and outputs of the other routines, in static storage.
const int32_t year = 2009, month = 4, day = 13, hour = 12, minute = 34;
const double second = 56.0;
const int32_t early_year = 1899;
const int32_t mjd = 54934;
const double fraction = 0.524259259259259, late_fraction = 1.0, nan_fraction = NAN;
const double lat = 0.857735, lon = 0.224779, height = 0.0;
double station[3] = {4075580.0, 931854.0, 4801568.0};
double polar_station[3] = {0.0, 0.0, 6356752.0};
double sun[3] = {1.3948341867e11, 7.910711788e8, 6.039806390e10};
double moon[3] = {1.698337247e8, -3.204815122e8, 1.030177289e8};
const double sun_factor = 0.18, moon_factor = 0.41, hour_tt = 12.6, centuries = 0.0928;
const double offset = 45296.0, huge_offset = 1e300;
int32_t out_int[6];
double out[6];

struct routine_case {
  const char* name;
  void (*call)();
};

TEST(NoAllocation, EveryOtherRoutineAllocatesNothing) {
  if (!counting) GTEST_SKIP() << not_counting;
  const routine_case cases[] = {
      {"initialize_", [] { initialize_(); }},
      {"civmjd_",
       [] { civmjd_(&year, &month, &day, &hour, &minute, &second, &out_int[0], &out[0]); }},
      {"civmjd_, year before 1900",
       [] { civmjd_(&early_year, &month, &day, &hour, &minute, &second, &out_int[0], &out[0]); }},
      {"mjdciv_",
       [] {
         mjdciv_(&mjd, &fraction, &out_int[0], &out_int[1], &out_int[2], &out_int[3], &out_int[4],
                 &out[0]);
       }},
      {"mjdciv_, NaN fraction",
       [] {
         mjdciv_(&mjd, &nan_fraction, &out_int[0], &out_int[1], &out_int[2], &out_int[3],
                 &out_int[4], &out[0]);
       }},
      {"setjd0_", [] { setjd0_(&year, &month, &day); }},
      {"civjts_", [] { civjts_(&year, &month, &day, &hour, &minute, &second, &out[0]); }},
      {"jtsciv_",
       [] {
         jtsciv_(&offset, &out_int[0], &out_int[1], &out_int[2], &out_int[3], &out_int[4], &out[0]);
       }},
      {"jtsciv_, offset beyond the 32-bit day range",
       [] {
         jtsciv_(&huge_offset, &out_int[0], &out_int[1], &out_int[2], &out_int[3], &out_int[4],
                 &out[0]);
       }},
      {"gps2tt_", [] { out[0] = gps2tt_(&offset); }},
      {"gps2utc_", [] { out[0] = gps2utc_(&offset); }},
      {"gpsleap_", [] { out[0] = gpsleap_(&offset); }},
      {"gpsleap_, outside the table", [] { out[0] = gpsleap_(&huge_offset); }},
      {"geoxyz_", [] { geoxyz_(&lat, &lon, &height, &out[0], &out[1], &out[2]); }},
      {"rge_",
       [] { rge_(&lat, &lon, &out[0], &out[1], &out[2], &station[0], &station[1], &station[2]); }},
      {"lhsaaz_",
       [] { lhsaaz_(&station[0], &station[1], &station[2], &out[0], &out[1], &out[2]); }},
      {"sprod_", [] { sprod_(station, sun, &out[0], &out[1], &out[2]); }},
      {"enorm8_", [] { out[0] = enorm8_(station); }},
      {"zero_vec8_", [] { zero_vec8_(out); }},
      {"rot1_",
       [] { rot1_(&lat, &station[0], &station[1], &station[2], &out[0], &out[1], &out[2]); }},
      {"rot3_",
       [] { rot3_(&lon, &station[0], &station[1], &station[2], &out[0], &out[1], &out[2]); }},
      {"getghar_", [] { getghar_(&mjd, &fraction, &out[0]); }},
      {"getghar_, day after the reference day", [] { getghar_(&mjd, &late_fraction, &out[0]); }},
      {"sunxyz_", [] { sunxyz_(&mjd, &fraction, out); }},
      {"moonxyz_", [] { moonxyz_(&mjd, &fraction, out); }},
      {"moonxyz_, NaN fraction", [] { moonxyz_(&mjd, &nan_fraction, out); }},
      {"st1idiu_", [] { st1idiu_(station, sun, moon, &sun_factor, &moon_factor, out); }},
      {"st1isem_", [] { st1isem_(station, sun, moon, &sun_factor, &moon_factor, out); }},
      {"st1l1_", [] { st1l1_(station, sun, moon, &sun_factor, &moon_factor, out); }},
      {"step2diu_", [] { step2diu_(station, &hour_tt, &centuries, out); }},
      {"step2lon_", [] { step2lon_(station, &hour_tt, &centuries, out); }},
      {"detide_", [] { detide_(station, &mjd, &fraction, sun, moon, out); }},
      {"detide_, station on the polar axis",
       [] { detide_(polar_station, &mjd, &fraction, sun, moon, out); }},
  };
  // Every routine is counted alone; the checks come after all the calls.
  counts n[sizeof cases / sizeof cases[0]];
  for (std::size_t i = 0; i < std::size(cases); ++i) n[i] = during(cases[i].call);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(n[i].allocations, 0u);
    EXPECT_EQ(n[i].releases, 0u);
  }
}

}  // namespace
