// The 27 exported routines as the harnesses see them: the kind of every argument, in
// order, the blocks each routine owns, and a call through an array of argument
// pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "orvadel.h"

namespace fuzz {

// Argument kinds, one letter each in a signature.
//   i  int32 in        d  double in        v  3 doubles in
//   I  int32 out       D  double out       V  3 doubles out       S  1441 x 4 doubles out
//   J  int32 in-out    E  double in-out
inline constexpr std::size_t series_length = 4 * 1441;

// Cells, int32 or double, behind one argument pointer. A vector passed as one pointer counts 3,
// while coordinates passed separately, as the outputs DDD of geoxyz_, are three arguments of one
// cell each. A letter not listed here also counts as 1.
inline std::size_t cells_of(char kind) {
  switch (kind) {
    case 'v':
    case 'V':
      return 3;
    case 'S':
      return series_length;
    default:
      return 1;
  }
}
inline bool is_int(char kind) { return kind == 'i' || kind == 'I' || kind == 'J'; }
inline bool is_input(char kind) { return kind == 'i' || kind == 'd' || kind == 'v'; }
inline bool is_output(char kind) {
  return kind == 'I' || kind == 'D' || kind == 'V' || kind == 'S';
}
// The in-out kinds belong to neither is_input nor is_output, so the three predicates never
// overlap. Code that wants all the arguments a routine writes has to ask is_output and is_in_out
// together.
inline bool is_in_out(char kind) { return kind == 'J' || kind == 'E'; }

// Blocks a routine may change.
enum : unsigned { owns_none = 0, owns_constants = 1, owns_reference_day = 2 };

struct routine {
  const char* name;
  // Letter i describes a[i], so the string length is also the number of arguments: "idV" means an
  // int32 in a[0], a double in a[1] and three doubles in a[2].
  const char* signature;
  bool returns_value;  // a function: the value is one more output
  unsigned owns;
  // A captureless lambda converts to this plain function pointer. The result is the routine's
  // value when returns_value is set and a meaningless 0.0 otherwise.
  double (*invoke)(void* const* a);
};

namespace detail {
// These casts check nothing. The helper used for a[i] in a catalogue row must agree with letter i
// of the signature, in type and in direction, or a routine would read an int32 cell as a double.
inline const std::int32_t* ci(void* p) { return static_cast<const std::int32_t*>(p); }
inline std::int32_t* mi(void* p) { return static_cast<std::int32_t*>(p); }
inline const double* cd(void* p) { return static_cast<const double*>(p); }
inline double* md(void* p) { return static_cast<double*>(p); }
}  // namespace detail

// Commas inside the parentheses of the wrapped call do not split the macro argument, but a bare
// comma outside them would. A call without arguments needs (void)a to keep the parameter used.
#define FUZZ_CALL(body)          \
  [](void* const* a) -> double { \
    using namespace detail;      \
    body;                        \
    return 0.0;                  \
  }
#define FUZZ_FUNC(body)          \
  [](void* const* a) -> double { \
    using namespace detail;      \
    return body;                 \
  }

// The signature and the casts of a row state the same parameter list twice, and the compiler
// compares only the casts with the prototype in orvadel.h. When a row changes, check its letters
// by hand against the declaration.
inline const routine catalogue[] = {
    {"initialize_", "", false, owns_constants, FUZZ_CALL((void)a; initialize_())},
    {"civmjd_", "iiiiidID", false, owns_none,
     FUZZ_CALL(
         civmjd_(ci(a[0]), ci(a[1]), ci(a[2]), ci(a[3]), ci(a[4]), cd(a[5]), mi(a[6]), md(a[7])))},
    {"mjdciv_", "idIIIIID", false, owns_none,
     FUZZ_CALL(
         mjdciv_(ci(a[0]), cd(a[1]), mi(a[2]), mi(a[3]), mi(a[4]), mi(a[5]), mi(a[6]), md(a[7])))},
    {"setjd0_", "iii", false, owns_reference_day, FUZZ_CALL(setjd0_(ci(a[0]), ci(a[1]), ci(a[2])))},
    {"civjts_", "iiiiidD", false, owns_none,
     FUZZ_CALL(civjts_(ci(a[0]), ci(a[1]), ci(a[2]), ci(a[3]), ci(a[4]), cd(a[5]), md(a[6])))},
    {"jtsciv_", "dIIIIID", false, owns_none,
     FUZZ_CALL(jtsciv_(cd(a[0]), mi(a[1]), mi(a[2]), mi(a[3]), mi(a[4]), mi(a[5]), md(a[6])))},
    {"gps2tt_", "d", true, owns_none, FUZZ_FUNC(gps2tt_(cd(a[0])))},
    {"gps2utc_", "d", true, owns_none, FUZZ_FUNC(gps2utc_(cd(a[0])))},
    {"gpsleap_", "d", true, owns_none, FUZZ_FUNC(gpsleap_(cd(a[0])))},
    {"geoxyz_", "dddDDD", false, owns_constants,
     FUZZ_CALL(geoxyz_(cd(a[0]), cd(a[1]), cd(a[2]), md(a[3]), md(a[4]), md(a[5])))},
    {"rge_", "ddDDDddd", false, owns_none,
     FUZZ_CALL(
         rge_(cd(a[0]), cd(a[1]), md(a[2]), md(a[3]), md(a[4]), cd(a[5]), cd(a[6]), cd(a[7])))},
    {"lhsaaz_", "dddDDD", false, owns_none,
     FUZZ_CALL(lhsaaz_(cd(a[0]), cd(a[1]), cd(a[2]), md(a[3]), md(a[4]), md(a[5])))},
    {"sprod_", "vvDDD", false, owns_none,
     FUZZ_CALL(sprod_(cd(a[0]), cd(a[1]), md(a[2]), md(a[3]), md(a[4])))},
    {"enorm8_", "v", true, owns_none, FUZZ_FUNC(enorm8_(cd(a[0])))},
    {"zero_vec8_", "V", false, owns_none, FUZZ_CALL(zero_vec8_(md(a[0])))},
    {"rot1_", "ddddDDD", false, owns_none,
     FUZZ_CALL(rot1_(cd(a[0]), cd(a[1]), cd(a[2]), cd(a[3]), md(a[4]), md(a[5]), md(a[6])))},
    {"rot3_", "ddddDDD", false, owns_none,
     FUZZ_CALL(rot3_(cd(a[0]), cd(a[1]), cd(a[2]), cd(a[3]), md(a[4]), md(a[5]), md(a[6])))},
    {"getghar_", "idD", false, owns_constants, FUZZ_CALL(getghar_(ci(a[0]), cd(a[1]), md(a[2])))},
    {"sunxyz_", "idV", false, owns_constants, FUZZ_CALL(sunxyz_(ci(a[0]), cd(a[1]), md(a[2])))},
    {"moonxyz_", "idV", false, owns_constants, FUZZ_CALL(moonxyz_(ci(a[0]), cd(a[1]), md(a[2])))},
    {"st1idiu_", "vvvddV", false, owns_none,
     FUZZ_CALL(st1idiu_(cd(a[0]), cd(a[1]), cd(a[2]), cd(a[3]), cd(a[4]), md(a[5])))},
    {"st1isem_", "vvvddV", false, owns_none,
     FUZZ_CALL(st1isem_(cd(a[0]), cd(a[1]), cd(a[2]), cd(a[3]), cd(a[4]), md(a[5])))},
    {"st1l1_", "vvvddV", false, owns_none,
     FUZZ_CALL(st1l1_(cd(a[0]), cd(a[1]), cd(a[2]), cd(a[3]), cd(a[4]), md(a[5])))},
    {"step2diu_", "vddV", false, owns_none,
     FUZZ_CALL(step2diu_(cd(a[0]), cd(a[1]), cd(a[2]), md(a[3])))},
    {"step2lon_", "vddV", false, owns_none,
     FUZZ_CALL(step2lon_(cd(a[0]), cd(a[1]), cd(a[2]), md(a[3])))},
    {"detide_", "vidvvV", false, owns_none,
     FUZZ_CALL(detide_(cd(a[0]), ci(a[1]), cd(a[2]), cd(a[3]), cd(a[4]), md(a[5])))},
    {"calctide_", "JJJdEiS", false, owns_constants | owns_reference_day,
     FUZZ_CALL(calctide_(mi(a[0]), mi(a[1]), mi(a[2]), cd(a[3]), md(a[4]), ci(a[5]), md(a[6])))},
};

#undef FUZZ_CALL
#undef FUZZ_FUNC

inline constexpr std::size_t n_routines = sizeof catalogue / sizeof catalogue[0];
// Catches a row dropped or added by accident, but not a wrong signature or a repeated name. The
// number has to change together with the table.
static_assert(n_routines == 27, "every exported routine is in the catalogue");

inline const routine& find_routine(const char* name) {
  for (const auto& r : catalogue)
    if (std::strcmp(r.name, name) == 0) return r;
  // An unknown name is a mistake in a harness's own list, not a property of the fuzz input, so the
  // run stops here instead of returning a reference to nothing.
  __builtin_trap();
}

}  // namespace fuzz
