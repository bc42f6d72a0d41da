// The C ABI layer's access to the exported blocks.  Only the exports.cpp files and
// blocks.cpp include this; the core never touches the blocks.
#pragma once

#include <cstdint>

#include "orvadel.h"

namespace orvadel::abi {

// The five constant stores that initialize_ and the re-storing routines make.
void store_constant_blocks() noexcept;

// The reference day, read at the moment of the call.
inline std::int32_t reference_day() noexcept { return mjdoff_.reference_day; }

}  // namespace orvadel::abi
