// The three exported data blocks and initialize_.  They are zero-initialised objects
// (no constructor runs at load), so a host reads zeros until a routine stores into them.
#include "blocks.hpp"

#include "constants.hpp"

static_assert(sizeof(orvadel_stuff) == 24, "stuff_ is three doubles");
static_assert(sizeof(orvadel_comgrs) == 16, "comgrs_ is two doubles");
static_assert(sizeof(orvadel_mjdoff) == 4, "mjdoff_ is one 32-bit integer");

extern "C" {
ORVADEL_API orvadel_stuff stuff_;
ORVADEL_API orvadel_comgrs comgrs_;
ORVADEL_API orvadel_mjdoff mjdoff_;
}

namespace orvadel::abi {

void store_constant_blocks() noexcept {
  stuff_.deg_per_rad = deg_per_rad;
  stuff_.pi = pi;
  stuff_.two_pi = two_pi;
  comgrs_.semi_major_axis = grs80_semi_major_axis;
  comgrs_.ecc_squared = grs80_ecc_squared;
}

}  // namespace orvadel::abi

extern "C" ORVADEL_API void initialize_() ORVADEL_NOEXCEPT {
  orvadel::abi::store_constant_blocks();
}
