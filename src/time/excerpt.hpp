// Text read from a file, for a message: a short excerpt with every byte outside printable
// ASCII escaped, so that a message never carries a file's control bytes or broken UTF-8
// to a terminal or a log.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace orvadel::time {

inline constexpr std::size_t excerpt_chars = 40;

// The escaped form of one byte: printable ASCII stays, except the backslash and the
// quote, which get a backslash; a tab is \t; every other byte is \xNN.
struct escaped_byte {
  char text[4];
  std::size_t size;
};
inline escaped_byte escape(unsigned char byte) noexcept {
  constexpr char hex[] = "0123456789abcdef";
  if (byte == '\\' || byte == '\'') return {{'\\', static_cast<char>(byte)}, 2};
  if (byte == '\t') return {{'\\', 't'}, 2};
  if (byte >= 0x20 && byte < 0x7f) return {{static_cast<char>(byte)}, 1};
  return {{'\\', 'x', hex[byte >> 4], hex[byte & 15]}, 4};
}

// The text escaped, when that takes at most excerpt_chars characters; otherwise as many
// whole escaped bytes as leave room for a final "...".
struct excerpt {
  char text[excerpt_chars + 1] = {};
};
inline excerpt excerpt_of(std::string_view text) noexcept {
  std::size_t whole = 0;
  for (const char c : text) whole += escape(static_cast<unsigned char>(c)).size;
  const std::size_t room = whole <= excerpt_chars ? whole : excerpt_chars - 3;
  excerpt out;
  std::size_t n = 0;
  for (const char c : text) {
    const escaped_byte e = escape(static_cast<unsigned char>(c));
    if (n + e.size > room) break;
    std::memcpy(out.text + n, e.text, e.size);
    n += e.size;
  }
  if (whole > room) {
    std::memcpy(out.text + n, "...", 3);
    n += 3;
  }
  out.text[n] = '\0';
  return out;
}

}  // namespace orvadel::time
