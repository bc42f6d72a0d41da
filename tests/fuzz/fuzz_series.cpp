// Fuzz harness: calctide_, one to four calls per input (see checks.hpp).
#include "checks.hpp"
#include "harness_lists.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fuzz_routines(fuzz::lists::series, fuzz::lists::size(fuzz::lists::series), data, size, 4);
  return 0;
}
