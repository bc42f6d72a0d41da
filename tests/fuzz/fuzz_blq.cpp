// Fuzz harness: the reading of BLQ files of ocean-loading coefficients, each input the
// text of a file.  Checked:
//  - the reader either succeeds, with at least one station, each with a printable name
//    of at most 64 bytes unique without regard to ASCII case (and found by it, in any
//    case), amplitudes within [0, 1] m, phases within [-360, 360] degrees, a position
//    within the globe where it has one, and name lines in the order of the file; or fails
//    with a printable message and a line of the text (or none, for a text without
//    stations);
//  - the text read from a file by path gives the same result, to the bit, as in memory;
//  - the engine's handles from the file and from memory agree: the same status, the
//    memory's message within the file's (which names the path), and the same stations.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "loading/blq.hpp"
#include "orvadel/engine.h"
#include "text_file.hpp"

namespace {

#define BLQ_REQUIRE(cond, what)                                        \
  do {                                                                 \
    if (!(cond)) fuzz::reader_fail("BLQ reader", what " (" #cond ")"); \
  } while (0)

namespace loading = orvadel::loading;

bool same_bits(const double* a, const double* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(double)) == 0;
}

bool same(const loading::blq_result& a, const loading::blq_table& ta, const loading::blq_result& b,
          const loading::blq_table& tb) {
  if (a.ok != b.ok || a.line != b.line || std::strcmp(a.message, b.message) != 0) return false;
  if (!a.ok) return true;
  if (ta.stations.size() != tb.stations.size()) return false;
  for (std::size_t i = 0; i < ta.stations.size(); ++i) {
    const loading::blq_station &x = ta.stations[i], &y = tb.stations[i];
    const double px[3] = {x.lon, x.lat, x.height}, py[3] = {y.lon, y.lat, y.height};
    if (x.name != y.name || x.line != y.line || x.has_position != y.has_position ||
        !same_bits(x.coefficients, y.coefficients, loading::coefficient_count) ||
        (x.has_position && !same_bits(px, py, 3)))
      return false;
  }
  return true;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void check_read(const loading::blq_result& r, const loading::blq_table& t, std::string_view text) {
  BLQ_REQUIRE(fuzz::printable(r.message), "the message is printable");
  if (!r.ok) {
    BLQ_REQUIRE(r.message[0] != '\0', "a refusal says why");
    BLQ_REQUIRE(r.line <= fuzz::line_count(text), "the fault names one of the text's lines");
    return;
  }
  BLQ_REQUIRE(r.message[0] == '\0', "success names no fault");
  BLQ_REQUIRE(!t.stations.empty(), "a text read holds a station");
  constexpr std::size_t half = loading::coefficient_count / 2;  // amplitudes, then phases
  for (std::size_t i = 0; i < t.stations.size(); ++i) {
    const loading::blq_station& s = t.stations[i];
    BLQ_REQUIRE(
        !s.name.empty() && s.name.size() <= loading::max_name_bytes && fuzz::printable(s.name),
        "a name of printable ASCII within the limit");
    BLQ_REQUIRE(s.name.front() != ' ' && s.name.back() != ' ', "a name kept trimmed");
    BLQ_REQUIRE(s.line >= 1 && s.line <= fuzz::line_count(text), "a name's line is the text's");
    if (i > 0) BLQ_REQUIRE(s.line > t.stations[i - 1].line, "stations in the file's order");
    for (std::size_t k = 0; k < half; ++k) {
      BLQ_REQUIRE(s.coefficients[k] >= 0.0 && s.coefficients[k] <= 1.0, "amplitudes in [0, 1]");
      BLQ_REQUIRE(s.coefficients[half + k] >= -360.0 && s.coefficients[half + k] <= 360.0,
                  "phases in [-360, 360]");
    }
    if (s.has_position) {
      BLQ_REQUIRE(s.lon >= -360.0 && s.lon <= 360.0 && s.lat >= -90.0 && s.lat <= 90.0 &&
                      std::isfinite(s.height),
                  "a position on the globe");
    }
    BLQ_REQUIRE(t.find(s.name) == static_cast<std::ptrdiff_t>(i), "a station found by its name");
    BLQ_REQUIRE(t.find(lower(s.name)) == static_cast<std::ptrdiff_t>(i),
                "a station found by its name in any case");
  }
}

// The engine's view of a handle's stations, compared with the reader's.
void check_handle(const orvadel_blq* h, const loading::blq_table& t) {
  BLQ_REQUIRE(orvadel_blq_count(h) == t.stations.size(), "the handle holds the stations");
  for (std::size_t i = 0; i < t.stations.size(); ++i) {
    const char* name = nullptr;
    double coefficients[66], position[3];
    BLQ_REQUIRE(orvadel_blq_station(h, i, &name, coefficients, position, nullptr) == ORVADEL_OK,
                "each station can be had");
    const loading::blq_station& s = t.stations[i];
    BLQ_REQUIRE(s.name == name && same_bits(coefficients, s.coefficients, 66),
                "the handle's station is the reader's");
    BLQ_REQUIRE(s.has_position ? position[0] == s.lon && position[1] == s.lat
                               : std::isnan(position[0]) && std::isnan(position[1]),
                "the handle's position is the reader's");
    std::size_t index = 0;
    BLQ_REQUIRE(orvadel_blq_find(h, name, &index, nullptr) == ORVADEL_OK && index == i,
                "the engine finds a station by its name");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::text_file file;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string& path = file.hold(data, size);

  loading::blq_table in_memory, by_path;
  const loading::blq_result a = loading::parse_blq(text, in_memory);
  check_read(a, in_memory, text);
  const loading::blq_result b = loading::read_blq_file(path.c_str(), by_path);
  BLQ_REQUIRE(same(a, in_memory, b, by_path), "the same result by path and in memory");

  orvadel_blq *from_file = nullptr, *from_text = nullptr;
  orvadel_report file_report{}, text_report{};
  const orvadel_status file_status = orvadel_blq_load(path.c_str(), &from_file, &file_report);
  const orvadel_status text_status =
      orvadel_blq_parse(reinterpret_cast<const char*>(data), size, &from_text, &text_report);
  BLQ_REQUIRE(file_status == text_status, "the engine reads the file as it reads the text");
  BLQ_REQUIRE(file_status == ORVADEL_OK || file_status == ORVADEL_ERROR_BLQ,
              "a BLQ text is read or refused as one");
  BLQ_REQUIRE(fuzz::printable(file_report.message) && fuzz::printable(text_report.message),
              "the engine's messages are printable");
  if (file_status == ORVADEL_OK) {
    BLQ_REQUIRE(a.ok, "the engine takes what reads");
    check_handle(from_file, in_memory);
    check_handle(from_text, in_memory);
  } else {
    BLQ_REQUIRE(from_file == nullptr && from_text == nullptr, "a refusal makes no handle");
    // The reader's message, after the engine's words of where the text came from (the
    // report's room may cut its end).
    const std::string reason = std::string(a.message).substr(0, 150);
    BLQ_REQUIRE(std::strstr(file_report.message, reason.c_str()) != nullptr &&
                    std::strstr(text_report.message, reason.c_str()) != nullptr,
                "the engine's message is the reader's");
  }
  orvadel_blq_free(from_file);
  orvadel_blq_free(from_text);
  return 0;
}
