// Writes, through the shared library, the outputs of every routine over the golden case
// sets, and those of the engine's calls (golden_engine.hpp) where the build has the
// engine, or compares them with such a dump from another build.  Two builds that must
// give the same bits (the SSE2 and AVX2 kernels and the portable ones of
// ORVADEL_SCALAR_KERNELS, GCC's build and Clang's) are held to each other this way:
//   orvadel_golden_dump FILE              write the dump
//   orvadel_golden_dump --compare FILE    compute again and require FILE's bytes
// The dump is a line "<routine> <count>" per routine, each followed by its values as
// raw doubles in the order the cases are drawn.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "golden_outputs.hpp"
#if ORVADEL_GOLDEN_ENGINE
#include "golden_engine.hpp"
#endif

namespace {

struct routine {
  const char* name;
  std::function<std::vector<double>()> compute;
};

const std::vector<routine>& routines() {
  static const std::vector<routine> all = {
      {"calctide", golden::series_outputs},
      {"detide", golden::detide_outputs},
      {"st1idiu", [] { return golden::step1_outputs(st1idiu_); }},
      {"st1isem", [] { return golden::step1_outputs(st1isem_); }},
      {"st1l1", [] { return golden::step1_outputs(st1l1_); }},
      {"step2diu", [] { return golden::step2_outputs(step2diu_); }},
      {"step2lon", [] { return golden::step2_outputs(step2lon_); }},
      {"sunxyz", [] { return golden::body_outputs(sunxyz_); }},
      {"moonxyz", [] { return golden::body_outputs(moonxyz_); }},
      {"getghar", golden::sidereal_outputs},
  };
#if ORVADEL_GOLDEN_ENGINE
  static const std::vector<routine> with_engine = [] {
    std::vector<routine> r = all;
    static const std::vector<golden::engine_output> engine = golden::engine_outputs();
    for (const auto& e : engine) r.push_back({e.first.c_str(), e.second});
    return r;
  }();
  return with_engine;
#else
  return all;
#endif
}

struct output {
  std::string name;
  std::vector<double> values;
};

std::vector<output> compute_all() {
  initialize_();
  std::vector<output> out;
  for (const auto& r : routines()) out.push_back({r.name, r.compute()});
  return out;
}

bool write_dump(const char* path, const std::vector<output>& outputs) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = true;
  for (const auto& o : outputs) {
    ok = ok && std::fprintf(f, "%s %zu\n", o.name.c_str(), o.values.size()) > 0;
    ok = ok && std::fwrite(o.values.data(), sizeof(double), o.values.size(), f) == o.values.size();
  }
  return std::fclose(f) == 0 && ok;
}

// The dump at path; false if it cannot be read or is not one.
bool read_dump(const char* path, std::vector<output>& outputs) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bool ok = true;
  char name[64];
  std::size_t count;
  int c;
  while (ok && (c = std::fgetc(f)) != EOF) {
    std::ungetc(c, f);
    ok = std::fscanf(f, "%63s %zu", name, &count) == 2 && std::fgetc(f) == '\n' &&
         count <= (std::size_t{1} << 28);
    if (!ok) break;
    output o{name, std::vector<double>(count)};
    ok = std::fread(o.values.data(), sizeof(double), count, f) == count;
    outputs.push_back(std::move(o));
  }
  std::fclose(f);
  return ok;
}

std::string describe(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g (%a)", v, v);
  return buf;
}

// 0 when this build's outputs are the reference's, byte for byte; else names the first
// difference.
int compare(const char* path) {
  std::vector<output> expected;
  if (!read_dump(path, expected)) {
    std::fprintf(stderr, "cannot read the dump %s\n", path);
    return 2;
  }
  const std::vector<output> actual = compute_all();
  for (std::size_t r = 0; r < actual.size() || r < expected.size(); ++r) {
    if (r == actual.size() || r == expected.size() || actual[r].name != expected[r].name) {
      std::fprintf(stderr, "routine %zu is %s here and %s in %s\n", r,
                   r < actual.size() ? actual[r].name.c_str() : "missing",
                   r < expected.size() ? expected[r].name.c_str() : "missing", path);
      return 1;
    }
    const auto& a = actual[r].values;
    const auto& e = expected[r].values;
    const char* name = actual[r].name.c_str();
    if (a.size() != e.size()) {
      std::fprintf(stderr, "%s: %zu values here, %zu in %s\n", name, a.size(), e.size(), path);
      return 1;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (std::memcmp(&a[i], &e[i], sizeof(double)) != 0) {
        std::fprintf(stderr, "%s differs first at value %zu: %s here, %s in %s\n", name, i,
                     describe(a[i]).c_str(), describe(e[i]).c_str(), path);
        return 1;
      }
    }
    std::printf("%-24s %7zu values, the same bits\n", name, a.size());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--compare") == 0) return compare(argv[2]);
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: %s FILE | --compare FILE\n", argv[0]);
    return 2;
  }
  if (!write_dump(argv[1], compute_all())) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
