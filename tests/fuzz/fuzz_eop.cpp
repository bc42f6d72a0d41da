// Fuzz harness: the reading of Earth orientation files (finals2000A, EOP 14/20 C04), each
// input the text of a file.  Checked:
//  - the reader either succeeds, with days that follow one another without a gap, finite
//    values within the bounds of the formats' columns (|x_p|, |y_p| < 1000", |UT1 - UTC|
//    < 1000 s) and predictions only in finals2000A; or fails with a printable message and,
//    for a malformed line or days out of order, the line (one of the text's) at fault;
//  - the text read from a file by path gives the same result, to the bit, as in memory;
//  - the engine's table from the file and from memory (named by the path) agree: the
//    same status and message, the same span, and the same bits at instants through it;
//    a refused text's message is printable and names the line the reader named;
//  - a table's values within its span are finite, bounded by what four-point Lagrange
//    interpolation can reach from its days, flagged predicted only when it has predicted
//    days; an instant outside its span is a domain error.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "eop/eop_file.hpp"
#include "orvadel/engine.h"
#include "text_file.hpp"

namespace {

#define EOP_REQUIRE(cond, what)                                        \
  do {                                                                 \
    if (!(cond)) fuzz::reader_fail("EOP reader", what " (" #cond ")"); \
  } while (0)

namespace eop = orvadel::eop;

std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

bool same(const eop::eop_read_result& a, const eop::eop_read_result& b) {
  if (a.status != b.status || a.line != b.line || a.column != b.column ||
      std::strcmp(a.message, b.message) != 0 || a.days.size() != b.days.size())
    return false;
  if (a.status == eop::eop_read_status::ok && a.format != b.format) return false;
  for (std::size_t i = 0; i < a.days.size(); ++i) {
    const eop::eop_day &x = a.days[i], &y = b.days[i];
    if (x.mjd != y.mjd || bits(x.x_as) != bits(y.x_as) || bits(x.y_as) != bits(y.y_as) ||
        bits(x.ut1_minus_utc_s) != bits(y.ut1_minus_utc_s) || x.predicted != y.predicted)
      return false;
  }
  return true;
}

void check_read(const eop::eop_read_result& r, std::string_view text) {
  EOP_REQUIRE(fuzz::printable(r.message), "the message is printable");
  if (r.status != eop::eop_read_status::ok) {
    EOP_REQUIRE(r.message[0] != '\0', "a refusal says why");
    EOP_REQUIRE(r.days.empty(), "a refused text keeps no day");
    if (r.status == eop::eop_read_status::malformed ||
        r.status == eop::eop_read_status::days_out_of_order) {
      EOP_REQUIRE(r.line >= 1 && r.line <= fuzz::line_count(text), "the fault names a line");
    }
    EOP_REQUIRE(r.status != eop::eop_read_status::cannot_open &&
                    r.status != eop::eop_read_status::not_regular_file &&
                    r.status != eop::eop_read_status::read_error,
                "text in memory has no file fault");
    return;
  }
  EOP_REQUIRE(!r.days.empty(), "a text read holds days");
  EOP_REQUIRE(r.message[0] == '\0' && r.line == 0, "success names no fault");
  for (std::size_t i = 0; i < r.days.size(); ++i) {
    const eop::eop_day& d = r.days[i];
    if (i > 0) EOP_REQUIRE(d.mjd == r.days[i - 1].mjd + 1, "each day follows the one before");
    EOP_REQUIRE(std::fabs(d.x_as) < 1000.0 && std::fabs(d.y_as) < 1000.0,
                "the pole within the columns' bounds");
    EOP_REQUIRE(std::fabs(d.ut1_minus_utc_s) < 1000.0, "UT1 - UTC within the columns' bounds");
    EOP_REQUIRE(!d.predicted || r.format == eop::eop_format::finals2000a,
                "predictions only in finals2000A");
  }
}

const orvadel_leap_table* leaps() {
  static orvadel_leap_table* const t = [] {
    orvadel_leap_table* l = nullptr;
    orvadel_leap_table_builtin(&l, nullptr);
    return l;
  }();
  return t;
}

struct values {
  orvadel_status status;
  unsigned warnings;
  std::int64_t index;
  double x, y, dut1;
};

values at(const orvadel_eop_table* t, std::int32_t mjd, double seconds) {
  orvadel_options o;
  orvadel_options_init(&o);
  o.scale = ORVADEL_SCALE_UTC;
  o.leap_table = leaps();
  const orvadel_instants one{1, &mjd, &seconds, 0, 0.0, 0.0};
  values v{};
  orvadel_report report{};
  v.status = orvadel_eop_values(&o, t, &one, &v.x, &v.y, &v.dut1, 1, &report);
  v.warnings = report.warnings;
  v.index = report.index;
  EOP_REQUIRE(report.status == v.status, "the report says the status");
  EOP_REQUIRE(fuzz::printable(report.message), "the values' message is printable");
  return v;
}

// Whether the engine's calls take instant mjd + seconds (UTC) at all.
bool in_engine_domain(std::int32_t mjd, double seconds) {
  orvadel_options o;
  orvadel_options_init(&o);
  o.scale = ORVADEL_SCALE_UTC;
  o.leap_table = leaps();
  return orvadel_check_instant(&o, mjd, seconds, nullptr) == ORVADEL_OK;
}

void check_table(const orvadel_eop_table* from_file, const orvadel_eop_table* from_text,
                 const std::string& path, const eop::eop_read_result& read) {
  std::int32_t f[2], l[2], p[2];
  int format[2];
  const char* source[2];
  orvadel_eop_table_info(from_file, &f[0], &l[0], &p[0], &format[0], &source[0]);
  orvadel_eop_table_info(from_text, &f[1], &l[1], &p[1], &format[1], &source[1]);
  EOP_REQUIRE(f[0] == f[1] && l[0] == l[1] && p[0] == p[1] && format[0] == format[1],
              "the same table by path and in memory");
  EOP_REQUIRE(path == source[0] && path == source[1], "a table names its source");
  EOP_REQUIRE(l[0] >= f[0] + 3, "a table holds four days at least");
  EOP_REQUIRE(p[0] >= f[0] && p[0] <= l[0] + 1, "the first predicted day lies in the table");
  EOP_REQUIRE(f[0] >= read.days.front().mjd && l[0] == read.days.back().mjd,
              "the table's days are the file's");
  double largest[3] = {0, 0, 0};
  for (const eop::eop_day& d : read.days) {
    if (d.mjd < f[0]) continue;
    largest[0] = std::fmax(largest[0], std::fabs(d.x_as));
    largest[1] = std::fmax(largest[1], std::fabs(d.y_as));
    largest[2] = std::fmax(largest[2], std::fabs(d.ut1_minus_utc_s));
  }
  const std::int32_t span = l[0] - f[0];
  const struct {
    std::int32_t mjd;
    double seconds;
    bool inside;
  } instants[] = {{f[0], 0.0, true}, {f[0] + span / 2, 43200.25, true}, {l[0] - 1, 86399.5, true},
                  {l[0], 0.0, true}, {f[0] - 1, 86399.0, false},        {l[0], 0.5, false}};
  for (const auto& t : instants) {
    if (!in_engine_domain(t.mjd, t.seconds)) continue;
    const values a = at(from_file, t.mjd, t.seconds), b = at(from_text, t.mjd, t.seconds);
    EOP_REQUIRE(a.status == b.status && a.warnings == b.warnings && bits(a.x) == bits(b.x) &&
                    bits(a.y) == bits(b.y) && bits(a.dut1) == bits(b.dut1),
                "the same values by path and in memory");
    if (!t.inside) {
      EOP_REQUIRE(a.status == ORVADEL_ERROR_DOMAIN && a.index == 0,
                  "an instant outside the span is refused");
      continue;
    }
    EOP_REQUIRE(a.status == ORVADEL_OK, "an instant within the span is taken");
    EOP_REQUIRE(p[0] <= l[0] || a.warnings == 0, "no prediction without predicted days");
    // Four-point Lagrange weights over the middle interval of their nodes sum to at most
    // 1.25 in magnitude, over an outer one (the first and last days) to at most 1.63; a
    // second of leap moves the nodes by parts in 1e5.
    EOP_REQUIRE(std::fabs(a.x) <= 1.7 * largest[0] && std::fabs(a.y) <= 1.7 * largest[1],
                "the pole within reach of the days");
    // UT1 - UTC is UT1 - TAI interpolated plus TAI - UTC: the weights sum to one, so the
    // whole seconds pass through but for a leap second among the nodes.
    EOP_REQUIRE(std::isfinite(a.dut1) && std::fabs(a.dut1) <= 1.7 * largest[2] + 3.0,
                "UT1 - UTC within reach of the days");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::text_file file;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string& path = file.hold(data, size);

  const eop::eop_read_result in_memory = eop::parse_eop_text(text);
  check_read(in_memory, text);
  const eop::eop_read_result by_path = eop::read_eop_file(path.c_str());
  EOP_REQUIRE(same(in_memory, by_path), "the same result by path and in memory");

  orvadel_eop_table *from_file = nullptr, *from_text = nullptr;
  orvadel_report file_report{}, text_report{};
  const orvadel_status file_status =
      orvadel_eop_table_load(path.c_str(), leaps(), &from_file, &file_report);
  const orvadel_status text_status = orvadel_eop_table_from_text(
      reinterpret_cast<const char*>(data), size, path.c_str(), leaps(), &from_text, &text_report);
  EOP_REQUIRE(
      file_status == text_status && std::strcmp(file_report.message, text_report.message) == 0,
      "the engine reads the file as it reads the text");
  EOP_REQUIRE(file_status == ORVADEL_OK || file_status == ORVADEL_ERROR_EOP_TABLE,
              "an EOP text is read or refused as one");
  EOP_REQUIRE(fuzz::printable(file_report.message), "the engine's message is printable");
  if (file_status == ORVADEL_OK) {
    EOP_REQUIRE(in_memory.status == eop::eop_read_status::ok, "the engine takes what reads");
    check_table(from_file, from_text, path, in_memory);
  } else {
    EOP_REQUIRE(from_file == nullptr && from_text == nullptr, "a refusal makes no table");
    EOP_REQUIRE(file_report.message[0] != '\0', "a refusal says why");
    if (in_memory.line != 0) {
      const std::string line = ", line " + std::to_string(in_memory.line);
      EOP_REQUIRE(std::strstr(file_report.message, line.c_str()) != nullptr,
                  "the engine's message names the line");
    }
  }
  orvadel_eop_table_free(from_file);
  orvadel_eop_table_free(from_text);
  return 0;
}
