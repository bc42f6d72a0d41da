// Which routines each harness drives, grouped by topic; the seed writer uses the same
// lists to address a routine within a harness.
#pragma once

#include <cstddef>

namespace fuzz::lists {

inline const char* const time[] = {"civmjd_", "mjdciv_", "setjd0_",  "civjts_",
                                   "jtsciv_", "gps2tt_", "gps2utc_", "gpsleap_"};
inline const char* const geodesy[] = {"initialize_", "geoxyz_",    "rge_",  "lhsaaz_", "sprod_",
                                      "enorm8_",     "zero_vec8_", "rot1_", "rot3_"};
inline const char* const ephemeris[] = {"getghar_", "sunxyz_", "moonxyz_"};
inline const char* const tide[] = {"st1idiu_",  "st1isem_",  "st1l1_",
                                   "step2diu_", "step2lon_", "detide_"};
inline const char* const series[] = {"calctide_"};

template <std::size_t N>
constexpr std::size_t size(const char* const (&)[N]) {
  return N;
}

}  // namespace fuzz::lists
