// SHA-1 behind the hash line of leap-second lists: the FIPS 180 examples, messages of
// lengths around the 56- and 64-byte padding boundaries, and the same digest however
// the message is cut into pieces.
#include "time/sha1.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using orvadel::time::sha1;
using orvadel::time::sha1_digest;
using orvadel::time::sha1_of;

// SHA-1 pads a message with a 1 bit, zeros and an 8-byte length up to a multiple of 64 bytes, so
// at least 9 bytes are added. 55 + 9 = 64 fills one block and 56 needs a second; 119 fills two and
// 120 needs a third. The million bytes are exactly 15625 blocks, which leaves the padding a block
// of its own.
TEST(Sha1, PublishedAndPaddingBoundaryDigests) {
  struct digest_case {
    std::string message;
    sha1_digest digest;
    const char* why;
  };
  // The first four: FIPS 180-2 appendix A and RFC 3174 section 7.3; the others: Python's
  // hashlib.sha1 of the letter a repeated.
  const digest_case cases[] = {
      {"", {0xda39a3eeu, 0x5e6b4b0du, 0x3255bfefu, 0x95601890u, 0xafd80709u}, "empty"},
      {"abc", {0xa9993e36u, 0x4706816au, 0xba3e2571u, 0x7850c26cu, 0x9cd0d89du}, "one block"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       {0x84983e44u, 0x1c3bd26eu, 0xbaae4aa1u, 0xf95129e5u, 0xe54670f1u},
       "448 bits: the length goes into a second block"},
      {std::string(1000000, 'a'),
       {0x34aa973cu, 0xd4c4daa4u, 0xf61eeb2bu, 0xdbad2731u, 0x6534016fu},
       "a million bytes"},
      {std::string(55, 'a'),
       {0xc1c8bbdcu, 0x22796e28u, 0xc0e15163u, 0xd20899b6u, 0x5621d65au},
       "55 bytes: padding and length fit the block"},
      {std::string(56, 'a'),
       {0xc2db330fu, 0x6083854cu, 0x99d4b5bfu, 0xb6e8f29fu, 0x201be699u},
       "56 bytes: the length needs another block"},
      {std::string(57, 'a'),
       {0xf08f2490u, 0x8d682555u, 0x111be7ffu, 0x6f004e78u, 0x283d989au},
       "57 bytes"},
      {std::string(63, 'a'),
       {0x03f09f5bu, 0x158a7a8cu, 0xdad920bdu, 0xdc29b81cu, 0x18a551f5u},
       "63 bytes: only the 1 bit fits"},
      {std::string(64, 'a'),
       {0x0098ba82u, 0x4b5c1642u, 0x7bd7a112u, 0x2a5a442au, 0x25ec644du},
       "a whole block"},
      {std::string(65, 'a'),
       {0x11655326u, 0xc708d703u, 0x19be2610u, 0xe8a57d9au, 0x5b959d3bu},
       "65 bytes"},
      {std::string(119, 'a'),
       {0xee971065u, 0xaaa017e0u, 0x632a8ca6u, 0xc77bb3bfu, 0x8b1dfc56u},
       "119 bytes"},
      {std::string(120, 'a'),
       {0xf34c1488u, 0x385346a5u, 0x5709ba05u, 0x6ddd0828u, 0x0dd4c6d6u},
       "120 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(sha1_of(c.message), c.digest);
  }
}

TEST(Sha1, PiecesGiveTheDigestOfTheWhole) {
  std::string message;
  // 37 is odd, so the 150 values stay distinct modulo 256, and bytes swapped between pieces change
  // the digest, which a run of one letter would not show.
  for (int i = 0; i < 150; ++i) message += static_cast<char>(i * 37 + 11);  // every bit used
  const sha1_digest whole = sha1_of(message);
  for (std::size_t cut = 0; cut <= message.size(); ++cut) {
    // The middle piece is a single byte or a block's worth; 64 bytes after a cut at 10 run across
    // the block boundary at 64.
    for (const std::size_t second : {std::size_t{1}, std::size_t{64}}) {
      // A new object for each split, so that no state carries over from the one before.
      sha1 s;
      const std::string_view all(message);
      // Clamped to the message: cut 100 with 64 gives 150, and cut 150 leaves both later pieces
      // empty.
      const std::size_t mid = std::min(message.size(), cut + second);
      s.update(all.substr(0, cut));
      s.update(all.substr(cut, mid - cut));
      s.update(all.substr(mid));
      ASSERT_EQ(s.finish(), whole) << "pieces cut at " << cut << " and " << mid;
    }
  }
}

}  // namespace
