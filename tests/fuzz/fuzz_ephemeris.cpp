// Fuzz harness: the ephemeris routines, each input a sequence of calls (see checks.hpp).
#include "checks.hpp"
#include "harness_lists.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fuzz_routines(fuzz::lists::ephemeris, fuzz::lists::size(fuzz::lists::ephemeris), data, size,
                      16);
  return 0;
}
