#include "time/sha1.hpp"

namespace orvadel::time {

namespace {

constexpr std::uint32_t rotl(std::uint32_t x, int n) noexcept { return (x << n) | (x >> (32 - n)); }

}  // namespace

void sha1::compress() noexcept {
  // FIPS 180-4, 6.1.2: the message schedule of 80 words, then 80 rounds in four groups
  // of 20 with their functions f and constants K.
  std::uint32_t w[80];
  for (int t = 0; t < 16; ++t) {
    w[t] = (std::uint32_t{block_[4 * t]} << 24) | (std::uint32_t{block_[4 * t + 1]} << 16) |
           (std::uint32_t{block_[4 * t + 2]} << 8) | std::uint32_t{block_[4 * t + 3]};
  }
  for (int t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

  std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
  for (int t = 0; t < 80; ++t) {
    std::uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);  // Ch
      k = 0x5A827999u;
    } else if (t < 40) {
      f = b ^ c ^ d;  // Parity
      k = 0x6ED9EBA1u;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);  // Maj
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    const std::uint32_t temp = rotl(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = temp;
  }
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
}

void sha1::update(std::string_view bytes) noexcept {
  length_ += bytes.size();
  for (const char ch : bytes) {
    block_[fill_++] = static_cast<unsigned char>(ch);
    if (fill_ == block_.size()) {
      compress();
      fill_ = 0;
    }
  }
}

sha1_digest sha1::finish() noexcept {
  // FIPS 180-4, 5.1.1: a 1 bit, zeros up to 56 bytes modulo 64, then the message length
  // in bits as a big-endian 64-bit number.
  const std::uint64_t bits = length_ * 8;
  block_[fill_++] = 0x80;
  if (fill_ > 56) {
    while (fill_ < 64) block_[fill_++] = 0;
    compress();
    fill_ = 0;
  }
  while (fill_ < 56) block_[fill_++] = 0;
  for (int i = 7; i >= 0; --i) block_[fill_++] = static_cast<unsigned char>(bits >> (8 * i));
  compress();
  fill_ = 0;
  return h_;
}

sha1_digest sha1_of(std::string_view message) noexcept {
  sha1 s;
  s.update(message);
  return s.finish();
}

}  // namespace orvadel::time
