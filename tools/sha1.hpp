// SHA-1 of a text (OpenSSL's libcrypto), for the integrity line of a leap-second list.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orvadel::cli {

// The digest as five 32-bit words, the way leap-second lists print it.
std::array<std::uint32_t, 5> sha1(std::string_view message);

}  // namespace orvadel::cli
