#include "leap_second_list.hpp"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <memory>
#include <sstream>
#include <string_view>

#include "errors.hpp"
#include "sha1.hpp"

namespace orvadel::cli {

namespace {

constexpr std::int64_t seconds_per_day = 86400;
// The latest NTP timestamp whose day number still fits 32 bits.
constexpr std::int64_t max_ntp =
    (std::int64_t{std::numeric_limits<std::int32_t>::max()} - ntp_epoch_mjd) * seconds_per_day;

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// A run of decimal digits as a non-negative integer no larger than max.
std::optional<std::int64_t> read_unsigned(std::string_view word, std::int64_t max) {
  if (word.empty()) return std::nullopt;
  for (char c : word) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  std::int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || ptr != word.data() + word.size() || v > max) return std::nullopt;
  return v;
}

struct entry {
  std::int32_t mjd;
  std::int64_t tai_minus_utc;
  std::size_t line;
};

class parser {
 public:
  explicit parser(const std::string& name) : name_(name) {}

  [[noreturn]] void fail(std::size_t line, const std::string& problem) const {
    throw input_error(name_ + ":" + std::to_string(line) + ": " + problem);
  }

  void line(std::size_t number, std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);  // CRLF files
    if (text.size() >= 2 && text[0] == '#') {
      switch (text[1]) {
        case '$':
          return stamp(number, text.substr(2), update_, "#$");
        case '@':
          return stamp(number, text.substr(2), expiry_, "#@");
        case 'h':
          return hash(number, text.substr(2));
        default:
          return;  // a comment
      }
    }
    if (!text.empty() && text[0] == '#') return;
    data(number, text);
  }

  leap_second_list finish() const {
    if (entries_.empty()) throw input_error(name_ + ": no leap-second entries");
    if (hash_line_ != 0) check_hash();

    leap_second_list list;
    list.name = name_;
    if (expiry_) list.expiry_ntp = expiry_->value;
    // The entry in force on the GPS epoch, if the list reaches back that far.
    const entry* at_epoch = nullptr;
    for (const entry& e : entries_) {
      if (e.mjd <= gps_epoch_mjd) {
        at_epoch = &e;
      } else {
        list.steps.push_back({e.mjd - 1, static_cast<double>(e.tai_minus_utc) - tai_minus_gps_s});
      }
    }
    if (at_epoch != nullptr) {
      // GPS time was set equal to UTC on 6 January 1980, when TAI - UTC was 19 s.
      if (static_cast<double>(at_epoch->tai_minus_utc) != tai_minus_gps_s) {
        fail(at_epoch->line, "TAI - UTC on 1980-01-06 is " +
                                 std::to_string(at_epoch->tai_minus_utc) + " s, not 19 s");
      }
      list.first_day = gps_epoch_mjd;
    } else {
      list.first_day = entries_.front().mjd;  // nothing is known before the first entry
    }
    return list;
  }

 private:
  struct stamp_line {
    std::int64_t value;
    std::string text;
    std::size_t line;
  };

  void stamp(std::size_t number, std::string_view rest, std::optional<stamp_line>& slot,
             const char* tag) {
    const auto words = split_words(rest.substr(0, rest.find('#')));  // a comment may follow
    const auto v = words.size() == 1 ? read_unsigned(words[0], max_ntp) : std::nullopt;
    if (!v) fail(number, std::string("expected '") + tag + " NTP_SECONDS'");
    if (slot)
      fail(number, std::string("a second ") + tag + " line (the first is line " +
                       std::to_string(slot->line) + ")");
    slot = stamp_line{*v, std::string(words[0]), number};
  }

  void hash(std::size_t number, std::string_view rest) {
    const auto words = split_words(rest);
    bool ok = words.size() == 5;
    for (std::size_t i = 0; ok && i < 5; ++i) {
      const std::string_view w = words[i];
      std::uint32_t v = 0;
      const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v, 16);
      ok = !w.empty() && w.size() <= 8 && ec == std::errc() && ptr == w.data() + w.size();
      hash_[i] = v;
    }
    if (!ok) fail(number, "expected '#h' and five groups of up to 8 hexadecimal digits");
    if (hash_line_ != 0) {
      fail(number, "a second #h line (the first is line " + std::to_string(hash_line_) + ")");
    }
    hash_line_ = number;
  }

  void data(std::size_t number, std::string_view text) {
    const std::size_t comment = text.find('#');
    const auto words = split_words(text.substr(0, comment));
    if (words.empty()) return;  // a blank line, or an indented comment
    const auto ntp = words.size() == 2 ? read_unsigned(words[0], max_ntp) : std::nullopt;
    const auto tai = words.size() == 2 ? read_unsigned(words[1], 100000) : std::nullopt;
    if (!ntp || !tai) {
      fail(number,
           "expected 'NTP_SECONDS TAI_MINUS_UTC [# comment]', found '" + std::string(text) + "'");
    }
    if (*ntp % seconds_per_day != 0) {
      fail(number, "timestamp " + std::string(words[0]) + " is not at 0h of a day");
    }
    const auto mjd = static_cast<std::int32_t>(ntp_epoch_mjd + *ntp / seconds_per_day);
    if (!entries_.empty() && mjd <= entries_.back().mjd) {
      fail(number, "timestamp " + std::string(words[0]) +
                       " does not come after the entry of line " +
                       std::to_string(entries_.back().line));
    }
    entries_.push_back({mjd, *tai, number});
    hashed_.append(words[0]).append(words[1]);
  }

  void check_hash() const {
    // The hash covers the numbers of the #$ and #@ lines and of every entry, as written,
    // with no separators.
    std::string message;
    if (update_) message += update_->text;
    if (expiry_) message += expiry_->text;
    message += hashed_;
    if (sha1(message) != hash_) {
      fail(hash_line_, "the #h hash does not match the list: the file is damaged or was edited");
    }
  }

  const std::string& name_;
  std::vector<entry> entries_;
  std::string hashed_;  // the entries' numbers, concatenated
  std::optional<stamp_line> update_, expiry_;
  std::array<std::uint32_t, 5> hash_{};
  std::size_t hash_line_ = 0;
};

}  // namespace

time::leap_second_table leap_second_list::table() const noexcept {
  return {steps.data(), steps.size(), first_day, std::numeric_limits<std::int32_t>::max()};
}

leap_second_list parse_leap_second_list(std::istream& in, const std::string& name) {
  parser p(name);
  std::string text;
  std::size_t number = 0;
  while (std::getline(in, text)) p.line(++number, text);
  if (in.bad()) throw input_error("cannot read leap-second file '" + name + "'");
  return p.finish();
}

leap_second_list read_leap_second_list(const std::string& path) {
  const auto cannot = [&path](int err) {
    return input_error("cannot read leap-second file '" + path + "': " + std::strerror(err));
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) throw cannot(errno);
  std::string content;
  char buf[8192];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) content.append(buf, n);
  if (std::ferror(f.get())) throw cannot(errno);  // e.g. a directory
  std::istringstream in(content);
  return parse_leap_second_list(in, path);
}

}  // namespace orvadel::cli
