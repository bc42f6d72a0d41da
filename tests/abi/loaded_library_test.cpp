// The shared library as a host loads it: dlopen in a fresh process (this program is not
// linked with it), the blocks right after loading and after initialize_, and the file's
// dynamic symbol table and dynamic section read with <elf.h>.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "elf_dynamic.hpp"
#include "orvadel.h"
#include "same_double.hpp"

#ifndef ORVADEL_LIBRARY_FILE
#error "ORVADEL_LIBRARY_FILE must name the built shared library"
#endif
#ifndef ORVADEL_EXPORTED_SYMBOLS_FILE
#error "ORVADEL_EXPORTED_SYMBOLS_FILE must name the list of exported symbols"
#endif

namespace {

// ---- the loaded library -------------------------------------------------------------

void* library() {
  static void* const handle = dlopen(ORVADEL_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// A symbol of the loaded library as a pointer to T (an object or a function type).
template <class T>
T* symbol(const char* name) {
  void* address = dlsym(library(), name);
  T* typed = nullptr;
  static_assert(sizeof address == sizeof typed, "data and code pointers have one width");
  std::memcpy(&typed, &address, sizeof typed);
  return typed;
}

// The routines with the types the header gives them.
#define ORVADEL_ROUTINE(name) symbol<std::remove_pointer_t<decltype(&name)>>(#name)

// The path of the file the dynamic loader actually mapped.
std::string loaded_file() {
  link_map* map = nullptr;
  if (library() == nullptr || dlinfo(library(), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
    return {};
  return map->l_name;
}

// Must stay the first test of this program: the blocks are checked as the loader left
// them.  Under ctest every test runs in a process of its own.
TEST(LoadedLibrary, BlocksAreZeroRightAfterLoading) {
  ASSERT_EQ(dlopen(ORVADEL_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the library is already loaded: run this test in a fresh process";
  ASSERT_NE(library(), nullptr) << dlerror();
  const auto* stuff = symbol<orvadel_stuff>("stuff_");
  const auto* comgrs = symbol<orvadel_comgrs>("comgrs_");
  const auto* mjdoff = symbol<orvadel_mjdoff>("mjdoff_");
  ASSERT_TRUE(stuff && comgrs && mjdoff);
  EXPECT_SAME_DOUBLE(stuff->deg_per_rad, 0.0);
  EXPECT_SAME_DOUBLE(stuff->pi, 0.0);
  EXPECT_SAME_DOUBLE(stuff->two_pi, 0.0);
  EXPECT_SAME_DOUBLE(comgrs->semi_major_axis, 0.0);
  EXPECT_SAME_DOUBLE(comgrs->ecc_squared, 0.0);
  EXPECT_EQ(mjdoff->reference_day, 0);

  // The reference day was never set: day 0 lies outside the leap-second table.
  const double offset = 0.0;
  EXPECT_SAME_DOUBLE(ORVADEL_ROUTINE(gpsleap_)(&offset), std::numeric_limits<double>::quiet_NaN());
  EXPECT_SAME_DOUBLE(ORVADEL_ROUTINE(gps2utc_)(&offset), std::numeric_limits<double>::quiet_NaN());
  // Reading the reference day wrote none of the blocks.
  EXPECT_SAME_DOUBLE(stuff->pi, 0.0);
  EXPECT_EQ(mjdoff->reference_day, 0);
}

// Fills the constant blocks with values no routine stores, so that each store shows.
void scribble(orvadel_stuff* stuff, orvadel_comgrs* comgrs) {
  stuff->deg_per_rad = stuff->pi = stuff->two_pi = -1.5;
  comgrs->semi_major_axis = comgrs->ecc_squared = -1.5;
}

TEST(Initialize, StoresTheExactConstants) {
  ASSERT_NE(library(), nullptr) << dlerror();
  auto* stuff = symbol<orvadel_stuff>("stuff_");
  auto* comgrs = symbol<orvadel_comgrs>("comgrs_");
  scribble(stuff, comgrs);
  ORVADEL_ROUTINE(initialize_)();
  // The doubles nearest 180/pi, pi, 2*pi and the published GRS80 values.
  EXPECT_SAME_DOUBLE(stuff->deg_per_rad, 57.29577951308232);
  EXPECT_SAME_DOUBLE(stuff->pi, 3.141592653589793);
  EXPECT_SAME_DOUBLE(stuff->two_pi, 6.283185307179586);
  EXPECT_SAME_DOUBLE(comgrs->semi_major_axis, 6378137.0);
  EXPECT_SAME_DOUBLE(comgrs->ecc_squared, 0.006694380022903416);
}

TEST(Initialize, SecondCallChangesNothing) {
  ASSERT_NE(library(), nullptr) << dlerror();
  auto* stuff = symbol<orvadel_stuff>("stuff_");
  auto* comgrs = symbol<orvadel_comgrs>("comgrs_");
  const auto* mjdoff = symbol<orvadel_mjdoff>("mjdoff_");
  const auto initialize = ORVADEL_ROUTINE(initialize_);
  initialize();
  unsigned char first[sizeof *stuff + sizeof *comgrs + sizeof *mjdoff];
  std::memcpy(first, stuff, sizeof *stuff);
  std::memcpy(first + sizeof *stuff, comgrs, sizeof *comgrs);
  std::memcpy(first + sizeof *stuff + sizeof *comgrs, mjdoff, sizeof *mjdoff);
  initialize();
  EXPECT_EQ(std::memcmp(first, stuff, sizeof *stuff), 0);
  EXPECT_EQ(std::memcmp(first + sizeof *stuff, comgrs, sizeof *comgrs), 0);
  EXPECT_EQ(std::memcmp(first + sizeof *stuff + sizeof *comgrs, mjdoff, sizeof *mjdoff), 0);
}

TEST(Initialize, LeavesMjdoffAlone) {
  ASSERT_NE(library(), nullptr) << dlerror();
  auto* mjdoff = symbol<orvadel_mjdoff>("mjdoff_");
  for (const int32_t day : {0, 51544, -1, INT32_MIN}) {
    mjdoff->reference_day = day;
    ORVADEL_ROUTINE(initialize_)();
    EXPECT_EQ(mjdoff->reference_day, day);
  }
}

// The block the host writes is the one the routines read and setjd0_ writes.
TEST(LoadedLibrary, HostWriteOfMjdoffActsLikeSetjd0) {
  ASSERT_NE(library(), nullptr) << dlerror();
  auto* mjdoff = symbol<orvadel_mjdoff>("mjdoff_");
  const double noon = 43200.0;
  const int32_t year = 2000, month = 1, day = 2, hour = 1, minute = 0;
  const double second = 0.0;

  mjdoff->reference_day = 51544;  // 1 January 2000, 13 leap seconds
  double offset = -1.0;
  ORVADEL_ROUTINE(civjts_)(&year, &month, &day, &hour, &minute, &second, &offset);
  EXPECT_SAME_DOUBLE(offset, 90000.0);
  EXPECT_SAME_DOUBLE(ORVADEL_ROUTINE(gpsleap_)(&noon), 13.0);
  EXPECT_SAME_DOUBLE(ORVADEL_ROUTINE(gps2utc_)(&noon), 43187.0);

  mjdoff->reference_day = 0;
  const int32_t first = 1;
  ORVADEL_ROUTINE(setjd0_)(&year, &first, &first);
  EXPECT_EQ(mjdoff->reference_day, 51544);
}

// ---- the file: dynamic symbols and dynamic section ----------------------------------

using orvadel_test::dynamic_contents;
using orvadel_test::dynamic_symbol;
using orvadel_test::read_dynamic_contents;

class LoadedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(library(), nullptr) << dlerror();
    path_ = loaded_file();
    ASSERT_FALSE(path_.empty()) << "no link map for the loaded library";
    ASSERT_TRUE(read_dynamic_contents(path_, contents_));
  }
  const dynamic_symbol* find(const std::string& name) const {
    for (const auto& s : contents_.defined)
      if (s.name == name) return &s;
    return nullptr;
  }
  std::string path_;
  dynamic_contents contents_;
};

std::vector<std::string> expected_names() {
  std::ifstream in(ORVADEL_EXPORTED_SYMBOLS_FILE);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  std::sort(names.begin(), names.end());
  return names;
}

using ExportedSymbols = LoadedFile;

TEST_F(ExportedSymbols, DefinedDynamicSymbolsAreExactlyTheListedNames) {
  const std::vector<std::string> expected = expected_names();
  ASSERT_EQ(expected.size(), 30u) << "the list holds 27 routines and 3 blocks";
  std::vector<std::string> exported;
  for (const auto& s : contents_.defined) exported.push_back(s.name);
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported, expected) << "defined symbols of " << path_;

  for (const auto& s : contents_.defined) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.binding, unsigned{STB_GLOBAL});
    EXPECT_EQ(s.visibility, unsigned{STV_DEFAULT});
    EXPECT_NE(dlsym(library(), s.name.c_str()), nullptr);  // resolvable by name
    const bool block = s.name == "stuff_" || s.name == "comgrs_" || s.name == "mjdoff_";
    EXPECT_EQ(s.type, block ? unsigned{STT_OBJECT} : unsigned{STT_FUNC});
  }
}

TEST_F(ExportedSymbols, BlocksAreObjectsOfTheirWidths) {
  struct block {
    const char* name;
    std::uint64_t size, header_size;
  };
  const block blocks[] = {
      {"mjdoff_", 4, sizeof(orvadel_mjdoff)},
      {"comgrs_", 16, sizeof(orvadel_comgrs)},
      {"stuff_", 24, sizeof(orvadel_stuff)},
  };
  for (const auto& b : blocks) {
    SCOPED_TRACE(b.name);
    const dynamic_symbol* s = find(b.name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, unsigned{STT_OBJECT});
    EXPECT_EQ(s->size, b.size);
    EXPECT_EQ(b.header_size, b.size);  // the header's structs have the same widths
  }
}

using DynamicSection = LoadedFile;

// Only the C library and the maths library: no C++ runtime, no libgcc_s.  A sanitizer
// build adds its own runtimes.
TEST_F(DynamicSection, NeedsOnlyTheCAndMathsLibraries) {
  for (const auto& name : contents_.needed) {
    SCOPED_TRACE(name);
    const auto starts = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    bool allowed = starts("libc.so") || starts("libm.so");
#if ORVADEL_TEST_SANITIZER_RUNTIMES
    allowed = allowed || starts("libasan.so") || starts("libubsan.so") || starts("libtsan.so");
#endif
    EXPECT_TRUE(allowed) << path_ << " needs " << name;
    EXPECT_FALSE(starts("libstdc++") || starts("libgcc_s") || starts("libc++"));
  }
}

// The library allocates nothing, so it imports no allocation function: none of the C
// library's, and no operator new or delete (mangled _Znw*, _Zna*, _Zdl*, _Zda*, every
// form).  A sanitizer build also imports its runtime's entry points (__asan_*, __tsan_*,
// __ubsan_*), none of which is listed.
TEST_F(DynamicSection, ImportsNoAllocationFunction) {
  // The start files of every shared library leave __cxa_finalize undefined (weak): seeing
  // it shows that the imports were read at all.
  ASSERT_NE(std::find(contents_.imported.begin(), contents_.imported.end(), "__cxa_finalize"),
            contents_.imported.end())
      << "no imports read from " << path_;
  const char* const allocating[] = {
      "malloc",        "calloc",         "realloc",       "reallocarray",  "free",
      "aligned_alloc", "posix_memalign", "memalign",      "valloc",        "pvalloc",
      "strdup",        "strndup",        "__libc_malloc", "__libc_calloc", "__libc_realloc",
      "__libc_free",   "__libc_memalign"};
  const char* const operator_prefixes[] = {"_Znw", "_Zna", "_Zdl", "_Zda"};
  for (const auto& name : contents_.imported) {
    SCOPED_TRACE(name);
    for (const char* a : allocating) EXPECT_NE(name, a) << path_ << " imports " << name;
    for (const char* prefix : operator_prefixes)
      EXPECT_NE(name.rfind(prefix, 0), 0u) << path_ << " imports operator new or delete";
  }
}

TEST_F(DynamicSection, SonameIsLiborvadelSo1) {
  ASSERT_EQ(contents_.soname.size(), 1u);
  EXPECT_EQ(contents_.soname.front(), "liborvadel.so.1");
}

}  // namespace
