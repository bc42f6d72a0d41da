// The C ABI layer's helpers: access to the exported blocks and the adaptation of
// array pointers.  Only the exports.cpp files and blocks.cpp include this; the core
// never touches the blocks.
#pragma once

#include <cstdint>

#include "orvadel.h"
#include "types.hpp"

namespace orvadel::abi {

// The five constant stores that initialize_ and the re-storing routines make.
void store_constant_blocks() noexcept;

// The reference day, read at the moment of the call.
inline std::int32_t reference_day() noexcept { return mjdoff_.reference_day; }

// A caller's 3-vector copied in, so that outputs written later may alias it.
inline vec3 load_vec3(const double* v) noexcept { return {v[0], v[1], v[2]}; }

inline void store_vec3(const vec3& v, double* out) noexcept {
  out[0] = v[0];
  out[1] = v[1];
  out[2] = v[2];
}

}  // namespace orvadel::abi
