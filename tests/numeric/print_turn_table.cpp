// Prints the rows of the sine-cosine kernel's table (detail::turn_table, src/phasor.hpp)
// from its generator, as they stand in the source.  Exits nonzero if the rounding of
// any part could not be decided.
#include <cstdio>

#include "turn_table_generator.hpp"

int main() {
  bool certain = true;
  for (int k = 0; k < 64; ++k) {
    const auto t = turn_table_generator::turn_of(k);
    char row[64];
    std::snprintf(row, sizeof row, "{%.13a, %.13a},", t.c.value, t.s.value);
    // Comments in one column, after the longest row (two negative parts).
    std::printf("    %-47s  // %d\n", row, k);
    certain = certain && t.c.certain && t.s.certain;
  }
  if (!certain) std::fprintf(stderr, "the rounding of some part is undecided\n");
  return certain ? 0 : 1;
}
