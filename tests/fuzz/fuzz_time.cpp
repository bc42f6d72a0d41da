// Fuzz harness: the time routines, each input a sequence of calls (see checks.hpp).
#include "checks.hpp"
#include "harness_lists.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fuzz_routines(fuzz::lists::time, fuzz::lists::size(fuzz::lists::time), data, size, 16);
  return 0;
}
