// The checks every harness makes on one call of a routine, whatever the input:
//  - every output is written: the call is made twice, with the outputs prefilled with
//    two different bit patterns, and must leave the same bits both times (a cell that
//    is not written keeps its pattern, so the two runs differ); where the header says
//    a routine leaves its outputs alone (a year before 1900, calctide_'s store flag 0),
//    exactly that is checked instead;
//  - nothing is written before or after an output: each output lies between canaries;
//  - inputs are not changed, and are read only within their own allocation (each input
//    lives in a heap block of its exact size, so AddressSanitizer sees any stray read);
//  - no block is changed that the routine does not own; a routine that stores the
//    constants leaves exactly the published values there.
// The routine's own documented properties are checked after that (checks.hpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "catalogue.hpp"
#include "fuzz_input.hpp"
#include "orvadel.h"

namespace fuzz {

[[noreturn]] inline void fail(const char* routine, const char* what) {
  std::fprintf(stderr, "\n*** invariant violated by %s: %s\n", routine, what);
  std::abort();
}

#define FUZZ_REQUIRE(cond, routine, what)                    \
  do {                                                       \
    if (!(cond)) ::fuzz::fail(routine, what " (" #cond ")"); \
  } while (0)

// ---- the exported blocks -------------------------------------------------------------

struct blocks_state {
  orvadel_stuff stuff;
  orvadel_comgrs comgrs;
  orvadel_mjdoff mjdoff;
};

inline blocks_state read_blocks() { return {stuff_, comgrs_, mjdoff_}; }
inline void write_blocks(const blocks_state& s) {
  stuff_ = s.stuff;
  comgrs_ = s.comgrs;
  mjdoff_ = s.mjdoff;
}
inline bool same_constants(const blocks_state& a, const blocks_state& b) {
  return std::memcmp(&a.stuff, &b.stuff, sizeof a.stuff) == 0 &&
         std::memcmp(&a.comgrs, &b.comgrs, sizeof a.comgrs) == 0;
}
inline bool same_reference_day(const blocks_state& a, const blocks_state& b) {
  return a.mjdoff.reference_day == b.mjdoff.reference_day;
}

// The published constants, bit for bit.
inline bool holds_published_constants(const blocks_state& s) {
  return bits_of(s.stuff.deg_per_rad) == bits_of(57.29577951308232) &&
         bits_of(s.stuff.pi) == bits_of(3.141592653589793) &&
         bits_of(s.stuff.two_pi) == bits_of(6.283185307179586) &&
         bits_of(s.comgrs.semi_major_axis) == bits_of(6378137.0) &&
         bits_of(s.comgrs.ecc_squared) == bits_of(0.006694380022903416);
}

// A host's state before a call: the reference day drawn, the constant blocks holding
// one drawn value each (often not the constants, so that a store is visible).
inline blocks_state draw_blocks(source& s) {
  blocks_state b{};
  b.mjdoff.reference_day = s.reference_day();
  const double v = s.real();
  b.stuff = {v, v, v};
  b.comgrs = {v, v};
  return b;
}

// ---- one prepared call ------------------------------------------------------------------

inline constexpr std::size_t guard_bytes = 64;
inline constexpr std::uint8_t canary = 0xC3;
inline constexpr std::uint8_t pattern_a = 0xA5;
inline constexpr std::uint8_t pattern_b = 0x5A;

struct argument {
  char kind = 0;
  std::size_t bytes = 0;                // of the payload
  std::unique_ptr<std::uint8_t[]> mem;  // guards around the payload for outputs and in-outs
  std::uint8_t* payload = nullptr;
  std::vector<std::uint8_t> value;  // the drawn value of an input or in-out
};

// What a run leaves: the payload of every argument and the function value, and the blocks.
struct result {
  std::vector<std::vector<std::uint8_t>> args;
  std::uint64_t value_bits = 0;
  blocks_state after{};

  std::int32_t int_at(std::size_t arg) const {
    std::int32_t v;
    std::memcpy(&v, args[arg].data(), sizeof v);
    return v;
  }
  double real_at(std::size_t arg, std::size_t cell = 0) const {
    double v;
    std::memcpy(&v, args[arg].data() + cell * sizeof(double), sizeof v);
    return v;
  }
  vec vec_at(std::size_t arg) const { return {real_at(arg, 0), real_at(arg, 1), real_at(arg, 2)}; }
  double value() const { return double_of(value_bits); }
  bool arg_holds(std::size_t arg, std::uint8_t pattern) const {
    for (std::uint8_t b : args[arg])
      if (b != pattern) return false;
    return true;
  }
};

class prepared_call {
 public:
  // Draws every input and in-out argument from s.
  prepared_call(const routine& r, source& s) : r_(r) {
    const std::size_t n = std::strlen(r.signature);
    args_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      const char kind = r.signature[k];
      argument& a = args_[k];
      a.kind = kind;
      a.bytes = cells_of(kind) * (is_int(kind) ? sizeof(std::int32_t) : sizeof(double));
      if (is_input(kind) || is_in_out(kind)) {
        a.value.resize(a.bytes);
        if (kind == 'v') {
          const vec v = s.vector();
          std::memcpy(a.value.data(), v.data(), a.bytes);
        } else if (is_int(kind)) {
          const std::int32_t v = s.int32();
          std::memcpy(a.value.data(), &v, a.bytes);
        } else {
          const double v = s.real();
          std::memcpy(a.value.data(), &v, a.bytes);
        }
      }
      if (is_input(kind)) {
        a.mem.reset(new std::uint8_t[a.bytes]);
        a.payload = a.mem.get();
      } else {
        a.mem.reset(new std::uint8_t[guard_bytes + a.bytes + guard_bytes]);
        a.payload = a.mem.get() + guard_bytes;
      }
      argv_[k] = a.payload;
    }
  }

  const routine& which() const { return r_; }

  // The inputs, for reproducing a finding by hand (ORVADEL_FUZZ_TRACE=1).
  void describe(std::FILE* out, const blocks_state& before) const {
    std::fprintf(out, "%s(", r_.name);
    for (std::size_t k = 0; k < args_.size(); ++k) {
      const argument& a = args_[k];
      if (k) std::fprintf(out, ", ");
      if (is_output(a.kind)) {
        std::fprintf(out, "out");
      } else if (is_int(a.kind)) {
        std::fprintf(out, "%d", in_int(k));
      } else {
        for (std::size_t i = 0; i < cells_of(a.kind); ++i)
          std::fprintf(out, "%s%.17g", i ? " " : "", in_real(k, i));
      }
    }
    std::fprintf(out, ") with mjdoff_ %d\n", before.mjdoff.reference_day);
  }
  std::int32_t in_int(std::size_t k) const {
    std::int32_t v;
    std::memcpy(&v, args_[k].value.data(), sizeof v);
    return v;
  }
  double in_real(std::size_t k, std::size_t cell = 0) const {
    double v;
    std::memcpy(&v, args_[k].value.data() + cell * sizeof(double), sizeof v);
    return v;
  }
  vec in_vec(std::size_t k) const { return {in_real(k, 0), in_real(k, 1), in_real(k, 2)}; }

  // One call with every output prefilled with `pattern` and the blocks set to `before`.
  result run(std::uint8_t pattern, const blocks_state& before) {
    for (auto& a : args_) {
      if (is_input(a.kind)) {
        std::memcpy(a.payload, a.value.data(), a.bytes);
        continue;
      }
      std::memset(a.mem.get(), canary, guard_bytes);
      std::memset(a.payload + a.bytes, canary, guard_bytes);
      if (is_in_out(a.kind)) {
        std::memcpy(a.payload, a.value.data(), a.bytes);
      } else {
        std::memset(a.payload, pattern, a.bytes);
      }
    }
    write_blocks(before);
    const double v = r_.invoke(argv_);
    result out;
    out.after = read_blocks();
    out.value_bits = r_.returns_value ? bits_of(v) : 0;
    for (const auto& a : args_) {
      if (is_input(a.kind)) {
        FUZZ_REQUIRE(std::memcmp(a.payload, a.value.data(), a.bytes) == 0, r_.name,
                     "an input argument was changed");
      } else {
        for (std::size_t i = 0; i < guard_bytes; ++i) {
          FUZZ_REQUIRE(a.mem[i] == canary, r_.name, "written before the start of an output");
          FUZZ_REQUIRE(a.payload[a.bytes + i] == canary, r_.name,
                       "written past the end of an output");
        }
      }
      out.args.emplace_back(a.payload, a.payload + a.bytes);
    }
    return out;
  }

 private:
  const routine& r_;
  std::vector<argument> args_;
  void* argv_[8] = {};
};

// ---- what the header says each routine writes ----------------------------------------

// The year of the normal form of a civil date (calendar routines, which touch no block).
inline std::int32_t normal_year(std::int32_t y, std::int32_t m, std::int32_t d) {
  const std::int32_t zero = 0;
  const double zero_s = 0.0;
  std::int32_t mjd = 0;
  double frac = 0.0;
  civmjd_(&y, &m, &d, &zero, &zero, &zero_s, &mjd, &frac);
  std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0.0;
  mjdciv_(&mjd, &zero_s, &year, &month, &day, &hour, &minute, &second);
  return year;
}

// Year before 1900 in the first argument: the calendar routines and calctide_ refuse it;
// calctide_ also refuses a date whose normal form lies before 1900.
inline bool refuses_year(const routine& r, const prepared_call& c) {
  const bool series = std::strcmp(r.name, "calctide_") == 0;
  const bool by_year = std::strcmp(r.name, "civmjd_") == 0 || std::strcmp(r.name, "civjts_") == 0 ||
                       std::strcmp(r.name, "setjd0_") == 0 || series;
  if (!by_year) return false;
  if (c.in_int(0) < 1900) return true;
  return series && normal_year(c.in_int(0), c.in_int(1), c.in_int(2)) < 1900;
}

// The checks common to every routine; returns the first run for the routine's own checks.
inline result check_common(prepared_call& c, const blocks_state& before) {
  const routine& r = c.which();
  if (std::getenv("ORVADEL_FUZZ_TRACE")) c.describe(stderr, before);
  const result a = c.run(pattern_a, before);
  const result b = c.run(pattern_b, before);
  const bool refused = refuses_year(r, c);

  for (const result* x : {&a, &b}) {
    if (!(r.owns & owns_constants) || refused)
      FUZZ_REQUIRE(same_constants(x->after, before), r.name, "changed stuff_ or comgrs_");
    else
      FUZZ_REQUIRE(holds_published_constants(x->after), r.name,
                   "did not leave the published constants in stuff_ and comgrs_");
    if (!(r.owns & owns_reference_day) || refused)
      FUZZ_REQUIRE(same_reference_day(x->after, before), r.name, "changed mjdoff_");
  }
  FUZZ_REQUIRE(same_reference_day(a.after, b.after), r.name,
               "the reference day depends on what the outputs held");
  FUZZ_REQUIRE(a.value_bits == b.value_bits, r.name, "the function value is not reproducible");

  const bool store_flag_zero = std::strcmp(r.name, "calctide_") == 0 && c.in_int(5) == 0;
  const std::size_t n = a.args.size();
  for (std::size_t k = 0; k < n; ++k) {
    const char kind = r.signature[k];
    if (is_input(kind)) continue;
    const bool untouched = refused || (kind == 'S' && store_flag_zero);
    if (untouched && is_output(kind)) {
      FUZZ_REQUIRE(a.arg_holds(k, pattern_a) && b.arg_holds(k, pattern_b), r.name,
                   "wrote an output that must stay untouched");
    } else if (untouched) {
      FUZZ_REQUIRE(c.in_int(k) == a.int_at(k) || kind == 'E', r.name,
                   "wrote back an in-out argument that must stay untouched");
      FUZZ_REQUIRE(a.args[k] == b.args[k], r.name, "an in-out argument is not reproducible");
    } else {
      FUZZ_REQUIRE(a.args[k] == b.args[k], r.name,
                   "an output was not written (or its value depends on what it held)");
    }
  }
  if (refused && std::strcmp(r.name, "calctide_") == 0) {
    FUZZ_REQUIRE(bits_of(a.real_at(4)) == bits_of(c.in_real(4)), r.name,
                 "wrote back the longitude for a date before 1900");
  }
  return a;
}

}  // namespace fuzz
