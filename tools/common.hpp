// What the commands share: the name of the ephemeris, lists of instants, and fast
// formatting of result rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "sink.hpp"
#include "text.hpp"
#include "tide.hpp"
#include "times.hpp"

namespace orvadel::cli {

const char* ephemeris_name(orvadel_ephemeris ephemeris) noexcept;
const char* tide_system_name(orvadel_tide_system system) noexcept;  // "tide-free", "mean-tide"

// A station for a heading: "52.38° N, 118.4995° W", the degrees as given.
std::string describe_station(double lat_deg, double lon_deg);

// UT1 - UTC in seconds: a finite number within (-0.9, 0.9), the range the leap seconds
// keep it in.
double parse_dut1(std::string_view text);

// The JSON members that name the model of a run: ',\n  "tide_system": "tide-free",\n
// "ephemeris": "series"', and with the precise ephemeris its dut1 as well.
std::string model_json(const tide_settings& settings);

// The column names of a frame: "north_m,east_m,up_m" or "x_m,y_m,z_m".
const char* component_columns(orvadel_frame frame);

// Instants given one by one (--at) or as a range (--from, --to, --step).
class instant_list {
 public:
  static instant_list explicit_list(std::vector<instant> at);
  // Every step from `from` up to `to`, both included when the span is a whole number of
  // steps; none past `to`.  The steps are in the labels' days of 86400 s (advance): on
  // the UTC scale no step is labelled 23:59:60, and the steps that fall in the missing
  // second of a day that ends with a negative leap second (from its 86399 s to its end)
  // name no instant and are left out.  Throws input_error when to lies before from or
  // the count is absurd.
  static instant_list range(const instant& from, const instant& to, double step);

  std::size_t size() const { return count_; }
  instant operator[](std::size_t k) const {
    if (explicit_) return at_[k];
    if (last_is_end_ && k + 1 == count_) return end_;
    double step = static_cast<double>(k);
    for (const gap& g : gaps_) {
      if (step >= g.first) step += g.count;
    }
    return advance(start_, step * step_);
  }
  // Instants first .. first + n - 1 into the arrays the engine takes.
  void fill(std::size_t first, std::size_t n, std::vector<std::int32_t>& mjd,
            std::vector<double>& seconds) const;

 private:
  bool explicit_ = true;
  std::vector<instant> at_;
  instant start_{}, end_{};
  bool last_is_end_ = false;  // the last step, a rounding past the end, is the end
  struct gap {
    double first, count;  // the steps left out: first .. first + count - 1
  };
  std::vector<gap> gaps_;  // in order of time
  double step_ = 0;
  std::size_t count_ = 0;
};

// The instants of --at, or of --from/--to/--step (CLI11 has refused the two together);
// one of them must be given.
instant_list instants_from(const instants_given& given, double default_step);

// Appends ",v1,v2,v3\n" with each value in its shortest exact form.
inline char* append_components(char* p, const double* v) {
  for (int k = 0; k < 3; ++k) {
    *p++ = ',';
    p = shortest(p, v[k]);
  }
  *p++ = '\n';
  return p;
}

// The most elements (tide evaluations, or stations read) that a command holds at once,
// so that its memory stays bounded whatever the size of its input and output: `usual`,
// unless the environment variable ORVADEL_BLOCK_ELEMENTS gives another positive count.
// That variable is for the tests, which make blocks small to cross their boundaries on
// small inputs; it is read once, at the first call.
std::size_t block_elements(std::size_t usual);

// A text field of CSV: as it is, or in double quotes (quotes doubled) when it holds a
// comma, a quote or a line break; one that begins with =, +, -, @, a tab or a carriage
// return, which spreadsheets take for a formula, quoted after a quote mark ('=A1 stays
// text).  For text alone: numbers are written as they are.
std::string csv_field(std::string_view text);

}  // namespace orvadel::cli
