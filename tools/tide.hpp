// The engine as the commands call it: the leap-second table of the run, the options,
// and calls whose every failure becomes an error with a message and whose results are
// checked to be finite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "orvadel/engine.h"

namespace orvadel::cli {

struct tide_settings {
  orvadel_scale scale = ORVADEL_SCALE_GPS;
  bool scale_given = false;  // by --scale; else the times' forms name it (scale_from_times)
  orvadel_frame frame = ORVADEL_FRAME_NEU;
  orvadel_tide_system system = ORVADEL_TIDE_FREE;
  orvadel_ephemeris ephemeris = ORVADEL_EPHEMERIS_SERIES;
  double dut1 = 0.0;         // UT1 - UTC, s, within (-0.9, 0.9); the series ignores it
  std::string leap_seconds;  // the --leap-seconds file; empty: not given
  bool quiet = false;        // no warning about an expired table
};

// The leap-second file the run uses: --leap-seconds, else the environment variable
// ORVADEL_LEAP_SECONDS when it is set and not empty, else none (the engine's default
// table).
std::string leap_seconds_path(const tide_settings& settings);

class tide_engine {
 public:
  explicit tide_engine(const tide_settings& settings);
  tide_engine(const tide_engine&) = delete;
  tide_engine& operator=(const tide_engine&) = delete;
  ~tide_engine();

  // Names element `index` of a call for a message ("station 'A1'", "2009-04-13T00:00").
  using describe = std::function<std::string(std::int64_t index)>;

  // Every point at every instant, points-major, 3 doubles each; `what` names a pair
  // (point i at instant j is pair i * instants.count + j).  Explicit instants only.
  void outer(const orvadel_points& points, const orvadel_instants& instants, double* out,
             std::size_t out_count, const describe& what);
  // Point i at instant i.
  void pairwise(const orvadel_points& points, const orvadel_instants& instants, double* out,
                std::size_t out_count, const describe& what);

  orvadel_options options_in(orvadel_frame frame) const;
  const tide_settings& settings() const { return settings_; }

 private:
  void check(orvadel_status status, const orvadel_report& report, const double* out,
             std::size_t out_count, const orvadel_instants& instants, const describe& what);

  tide_settings settings_;
  orvadel_leap_table* table_ = nullptr;
  bool warned_ = false;
};

}  // namespace orvadel::cli
