#include "time/leap_second_list.hpp"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include "time/calendar.hpp"
#include "time/sha1.hpp"

namespace orvadel::time {

namespace {

// An integer, so that the remainder and quotient of NTP seconds are exact.
constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int32_t last_entry_mjd = 88069;  // 2100-01-01: after a leap at the end of 2099
// 73049 days after 1900-01-01 make 6311433600 s, more than 32 bits hold, so the day count is
// widened before it is multiplied.
constexpr std::int64_t last_ntp = std::int64_t{last_entry_mjd - ntp_epoch_mjd} * seconds_per_day;
// Numbers beyond it are read, to be refused as lying after 2100 rather than as no number.
constexpr std::int64_t max_ntp = 999999999999999;
// It also keeps the offset small enough for the cast to 32 bits in data.
constexpr std::int64_t max_tai_minus_utc = 100000;  // far beyond any step-by-step offset

// The attribute needs a declaration of its own because GCC does not take it after the header of a
// definition. It lets the compiler check the arguments against the format; r counts as parameter
// 1.
void write_message(leap_list_result& r, const char* format, ...) noexcept
    __attribute__((format(printf, 2, 3)));
void write_message(leap_list_result& r, const char* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  // Text too long for the message is cut there and still terminated.
  std::vsnprintf(r.message, sizeof r.message, format, args);
  va_end(args);
}

// No '\n' here: feed has already split the text at each one.
bool is_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The whitespace-separated words of text, up to N of them; count is the number found
// (it may exceed N, the extra words are not kept).
template <std::size_t N>
struct words {
  std::array<std::string_view, N> word{};
  std::size_t count = 0;
};
// The words are views into text and must not outlive it.
template <std::size_t N>
words<N> split_words(std::string_view text) noexcept {
  words<N> w;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i > start) {
      if (w.count < N) w.word[w.count] = std::string_view(text.data() + start, i - start);
      // Counting past N lets a caller refuse extra words: split_words<1> of "5 6" keeps "5" but
      // reports 2.
      ++w.count;
    }
  }
  return w;
}

// A decimal number as a list writes it: digits only, no leading zero (but "0"), no
// larger than max.  Only such numbers are accepted, so the digits that the hash covers
// are those of the number's own decimal form.
std::optional<std::int64_t> read_decimal(std::string_view word, std::int64_t max) noexcept {
  if (word.empty() || (word.size() > 1 && word[0] == '0')) return std::nullopt;
  std::int64_t v = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tested before multiplying, so v never passes max or overflows. With max 100000 and v 10000,
    // a next digit 0 passes (10000 > 10000 is false), while 1 is refused (10000 > 9999). This
    // needs max to be at least 9.
    if (v > (max - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

// 1 to 8 hexadecimal digits.
std::optional<std::uint32_t> read_hex_group(std::string_view word) noexcept {
  // Eight digits fill 32 bits exactly, so the shift below loses nothing. A shorter group stands
  // for one without its leading zeros: "1a" reads as 0000001a.
  if (word.empty() || word.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  for (const char c : word) {
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    v = (v << 4) | digit;
  }
  return v;
}

// Decimal digits of v >= 0 into buffer (no terminator); their number.
std::size_t decimal_digits(std::int64_t v, char (&buffer)[20]) noexcept {
  // The largest 64-bit value has 19 digits.
  char reversed[20];
  std::size_t n = 0;
  // The body runs once even for 0, which must give the digit "0".
  do {
    reversed[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (std::size_t i = 0; i < n; ++i) buffer[i] = reversed[n - 1 - i];
  return n;
}

void hash_decimal(sha1& hash, std::int64_t v) noexcept {
  char digits[20];
  // The view holds only a pointer to digits, so it does not matter which of its two arguments is
  // evaluated first. Nothing separates one number from the next in the hash.
  hash.update(std::string_view(digits, decimal_digits(v, digits)));
}

// YYYY-MM-DD of a day from 1972 through 2100-01-01, where the library's calendar is the
// Gregorian one.
struct date_text {
  char text[16] = {};
};
// Returned by value, so the text lives until the end of the write_message call that prints it.
date_text date_of(std::int32_t mjd) noexcept {
  const civil_time t = time_pair_to_civil(mjd, 0.0);
  date_text d;
  std::snprintf(d.text, sizeof d.text, "%04d-%02d-%02d", static_cast<int>(t.year),
                static_cast<int>(t.month), static_cast<int>(t.day));
  return d;
}

}  // namespace

void leap_list_parser::feed(std::string_view bytes) noexcept {
  for (const char ch : bytes) {
    if (failed()) return;
    // A text of exactly leap_list_max_bytes still passes. The reset below drops the entries read
    // so far.
    if (++total_ > leap_list_max_bytes) {
      r_ = leap_list_result{};
      r_.status = leap_list_status::too_large;
      write_message(r_, "larger than %zu bytes", leap_list_max_bytes);
      return;
    }
    if (ch == '\n') {
      end_line();
    } else {
      // Only the start of a long line is stored, but length_ counts all of it; the difference
      // tells end_line that the line was cut.
      if (kept_ < leap_list_max_line) line_[kept_++] = ch;
      ++length_;
    }
  }
}

leap_list_result leap_list_parser::finish() noexcept {
  // A last line without '\n' is still waiting here. After a final '\n' length_ is 0, and no extra
  // line is counted.
  if (!failed() && length_ > 0) end_line();
  if (!failed()) check_list();
  if (failed()) r_.table = utc_leap_table{};
  return r_;
}

leap_list_result& leap_list_parser::fail(std::size_t line) noexcept {
  r_.status = leap_list_status::malformed;
  r_.line = line;
  return r_;
}

void leap_list_parser::end_line() noexcept {
  ++number_;
  std::string_view text(line_.data(), kept_);
  const bool cut = length_ > kept_;  // the line runs on past what was kept
  // In a cut line the last character kept is not the end of the line, so a '\r' there is left
  // alone.
  if (!cut && !text.empty() && text.back() == '\r') text.remove_suffix(1);  // CR LF
  line(text, cut);
  kept_ = 0;
  length_ = 0;
}

// The part of text (a line, or the rest of one) before its comment; nothing when the
// line was cut before any '#' (its numbers may run on past what was kept), quoting line.
std::optional<std::string_view> leap_list_parser::before_comment(std::string_view text,
                                                                 std::string_view line,
                                                                 bool cut) noexcept {
  const std::size_t hash = text.find('#');
  if (hash == std::string_view::npos) {
    if (cut) {
      write_message(fail(number_), "line longer than %zu characters: '%s'", leap_list_max_line,
                    excerpt_of(line).text);
      return std::nullopt;
    }
    return text;
  }
  return std::string_view(text.data(), hash);
}

// Two characters decide: "# hours" is a comment, but "#hours" is read as a hash line and refused.
void leap_list_parser::line(std::string_view text, bool cut) noexcept {
  if (text.size() >= 2 && text[0] == '#') {
    const std::string_view rest(text.data() + 2, text.size() - 2);
    switch (text[1]) {
      case '$':
        return stamp(text, rest, cut, update_, "#$");
      case '@':
        return stamp(text, rest, cut, expiry_, "#@");
      case 'h':
        return hash_line(text, rest, cut);
      default:
        return;  // a comment
    }
  }
  // Only a lone '#' gets this far; longer lines that start with one returned from the switch.
  if (!text.empty() && text[0] == '#') return;
  data(text, cut);
}

void leap_list_parser::stamp(std::string_view text, std::string_view rest, bool cut,
                             std::optional<stamp_line>& slot, const char* tag) noexcept {
  // The search runs on rest, since the '#' of the tag itself would otherwise count as the start of
  // a comment.
  const auto significant = before_comment(rest, text, cut);  // a comment may follow
  if (!significant) return;
  const auto w = split_words<1>(*significant);
  const auto v = w.count == 1 ? read_decimal(w.word[0], max_ntp) : std::nullopt;
  if (!v) {
    write_message(fail(number_), "expected '%s NTP_SECONDS', found '%s'", tag,
                  excerpt_of(text).text);
    return;
  }
  if (slot) {
    write_message(fail(number_), "a second %s line (the first is line %zu)", tag, slot->line);
    return;
  }
  if (*v % seconds_per_day != 0) {
    write_message(fail(number_), "%s time %lld is not at 0h of a day", tag,
                  static_cast<long long>(*v));
    return;
  }
  if (*v > last_ntp) {
    write_message(fail(number_), "%s time %lld lies after 2100-01-01", tag,
                  static_cast<long long>(*v));
    return;
  }
  // The range test above must come first: it holds the quotient to 73049 days, so the cast cannot
  // lose anything. For example, 2272060800 / 86400 = 26297 days after 1900-01-01 is 1972-01-01.
  const auto mjd = static_cast<std::int32_t>(ntp_epoch_mjd + *v / seconds_per_day);
  if (mjd < utc_leap_first_mjd) {
    write_message(fail(number_), "%s time %lld lies before 1972-01-01", tag,
                  static_cast<long long>(*v));
    return;
  }
  // The seconds are kept for the hash, the line number for later messages.
  slot = stamp_line{mjd, *v, number_};
}

void leap_list_parser::hash_line(std::string_view text, std::string_view rest, bool cut) noexcept {
  // Refused even when a '#' follows, unlike the other lines: a comment is not allowed after the
  // hash, as its words would spoil the count of five.
  if (cut) {
    write_message(fail(number_), "line longer than %zu characters: '%s'", leap_list_max_line,
                  excerpt_of(text).text);
    return;
  }
  const auto w = split_words<5>(rest);
  bool ok = w.count == 5;
  for (std::size_t i = 0; ok && i < 5; ++i) {
    const auto group = read_hex_group(w.word[i]);
    ok = group.has_value();
    if (ok) hash_[i] = *group;
  }
  if (!ok) {
    write_message(fail(number_),
                  "expected '#h' and five groups of up to 8 hexadecimal digits, found '%s'",
                  excerpt_of(text).text);
    return;
  }
  // Lines are numbered from 1, so 0 means no hash line yet. hash_ is already overwritten here, but
  // the failure keeps it from being compared.
  if (hash_at_ != 0) {
    write_message(fail(number_), "a second #h line (the first is line %zu)", hash_at_);
    return;
  }
  hash_at_ = number_;
}

void leap_list_parser::data(std::string_view text, bool cut) noexcept {
  const auto significant = before_comment(text, text, cut);
  if (!significant) return;
  const auto w = split_words<2>(*significant);
  if (w.count == 0) return;  // a blank line, or an indented comment
  const auto ntp = w.count == 2 ? read_decimal(w.word[0], max_ntp) : std::nullopt;
  const auto tai = w.count == 2 ? read_decimal(w.word[1], max_tai_minus_utc) : std::nullopt;
  if (!ntp || !tai) {
    write_message(fail(number_), "expected 'NTP_SECONDS TAI_MINUS_UTC [# comment]', found '%s'",
                  excerpt_of(text).text);
    return;
  }
  const auto at = static_cast<long long>(*ntp);
  if (*ntp % seconds_per_day != 0) {
    write_message(fail(number_), "timestamp %lld is not at 0h of a day", at);
    return;
  }
  if (*ntp > last_ntp) {
    write_message(fail(number_), "timestamp %lld lies after 2100-01-01", at);
    return;
  }
  const auto mjd = static_cast<std::int32_t>(ntp_epoch_mjd + *ntp / seconds_per_day);
  const auto offset = static_cast<std::int32_t>(*tai);
  utc_leap_table& t = r_.table;
  if (t.count == 0) {
    if (mjd != utc_leap_first_mjd || offset != utc_leap_first_offset_s) {
      write_message(fail(number_),
                    "the first entry must be 2272060800 10 (TAI - UTC 10 s from 1972-01-01), "
                    "not %lld %d",
                    at, static_cast<int>(offset));
    }
  } else {
    const utc_leap_entry& last = t.entries[t.count - 1];
    // Strictly rising days also rule out a repeated entry.
    if (mjd <= last.mjd) {
      write_message(fail(number_), "timestamp %lld does not come after the entry of line %zu", at,
                    last_line_);
      return;
    }
    const civil_time date = time_pair_to_civil(mjd, 0.0);
    if (date.day != 1) {
      write_message(fail(number_), "timestamp %lld (%s) is not the first day of a month", at,
                    date_of(mjd).text);
      return;
    }
    const std::int32_t step = offset - last.tai_minus_utc_s;
    // From 36 s, only 37 and 35 may follow; an unchanged offset is refused too. A step of -1 is a
    // negative leap second.
    if (step != 1 && step != -1) {
      write_message(fail(number_),
                    "TAI - UTC goes from %d s to %d s: a leap second changes it by 1 s",
                    static_cast<int>(last.tai_minus_utc_s), static_cast<int>(offset));
      return;
    }
    // Tested before the store below, which would otherwise write past the end of entries.
    if (t.count == utc_leap_capacity) {
      write_message(fail(number_), "more than %zu entries", utc_leap_capacity);
      return;
    }
  }
  // The first-entry check does not return after its message, so this test keeps the refused entry
  // out of the table.
  if (failed()) return;
  t.entries[t.count++] = {mjd, offset};
  last_line_ = number_;
}

void leap_list_parser::check_list() noexcept {
  utc_leap_table& t = r_.table;
  if (t.count == 0) {
    write_message(fail(0), "no leap-second entries");
    return;
  }
  if (hash_at_ != 0 && !hash_matches()) {
    write_message(fail(hash_at_),
                  "the #h hash does not match the list: the file is damaged or was edited");
    return;
  }
  const utc_leap_entry& last = t.entries[t.count - 1];
  if (expiry_ && expiry_->mjd < last.mjd) {
    write_message(fail(expiry_->line), "the expiry %s comes before the last entry, %s (line %zu)",
                  date_of(expiry_->mjd).text, date_of(last.mjd).text, last_line_);
    return;
  }
  if (update_ && expiry_ && update_->mjd > expiry_->mjd) {
    write_message(fail(update_->line), "the update %s comes after the expiry %s (line %zu)",
                  date_of(update_->mjd).text, date_of(expiry_->mjd).text, expiry_->line);
    return;
  }
  // The expiry vouches that the entries are complete up to it, which only the hash
  // checks: a list cut before its end (its last entries and its #h line gone, its #@
  // line kept) would otherwise pass as current with a TAI - UTC seconds short.
  if (expiry_ && hash_at_ == 0) {
    write_message(fail(expiry_->line),
                  "the list has an expiry line (#@) but no #h hash line to check it by: "
                  "the file is cut short or was edited");
    return;
  }
  t.expiry_stated = expiry_.has_value();
  t.expiry_mjd = expiry_ ? expiry_->mjd : last.mjd;
  if (update_) t.update_mjd = update_->mjd;
}

// Every number the hash covers has been read in its own decimal form (read_decimal),
// so writing the values out again gives the digits of the list.
bool leap_list_parser::hash_matches() const noexcept {
  // The order is fixed, update, expiry, then the entries, wherever the stamps stood in the text.
  // An absent stamp adds nothing.
  sha1 hash;
  if (update_) hash_decimal(hash, update_->ntp);
  if (expiry_) hash_decimal(hash, expiry_->ntp);
  const utc_leap_table& t = r_.table;
  for (std::size_t i = 0; i < t.count; ++i) {
    // The day number gives back the exact timestamp because data accepts only 0h: 26297 * 86400 =
    // 2272060800.
    hash_decimal(hash, std::int64_t{t.entries[i].mjd - ntp_epoch_mjd} * seconds_per_day);
    hash_decimal(hash, t.entries[i].tai_minus_utc_s);
  }
  return hash.finish() == hash_;
}

leap_list_result parse_leap_second_list(std::string_view text) noexcept {
  // The size is known in advance here, so an oversized text is reported as too_large even if an
  // early line is malformed.
  if (text.size() > leap_list_max_bytes) {
    leap_list_result r;
    r.status = leap_list_status::too_large;
    write_message(r, "larger than %zu bytes (%zu bytes)", leap_list_max_bytes, text.size());
    return r;
  }
  leap_list_parser parser;
  parser.feed(text);
  return parser.finish();
}

}  // namespace orvadel::time
