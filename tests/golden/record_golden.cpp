// Writes the golden fixtures into the directory given as the only argument.  Run it once
// from a build of the plain evaluation of the model; the fixtures then guard every later
// change of the arithmetic.
#include <cstdio>
#include <string>

#include "golden_outputs.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  initialize_();
  for (const auto& f : golden::fixtures()) {
    const auto values = f.compute();
    const auto path = golden::fixture_path(argv[1], f.name);
    if (!golden::write_doubles(path, values)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu values\n", path.c_str(), values.size());
  }
  return 0;
}
