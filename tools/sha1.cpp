/*
 * Hashes a text in one call to OpenSSL's EVP interface and packs the 20-byte digest into five
 * 32-bit words; a failed digest throws std::runtime_error.
 */
#include "sha1.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace orvadel::cli {

std::array<std::uint32_t, 5> sha1(std::string_view message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(message.data(), message.size(), digest, &length, EVP_sha1(), nullptr) != 1 ||
      length != 20) {
    throw std::runtime_error("SHA-1 digest failed");
  }
  std::array<std::uint32_t, 5> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {  // big-endian words, as the list prints them
    // Bytes 12 34 56 78 (hexadecimal) become the word 0x12345678.
    words[i] = (std::uint32_t{digest[4 * i]} << 24) | (std::uint32_t{digest[4 * i + 1]} << 16) |
               (std::uint32_t{digest[4 * i + 2]} << 8) | std::uint32_t{digest[4 * i + 3]};
  }
  return words;
}

}  // namespace orvadel::cli
