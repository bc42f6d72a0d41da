// The engine as the commands call it: the leap-second table of the run, the options,
// and calls whose every failure becomes an error with a message and whose results are
// checked to be finite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orvadel/engine.h"

namespace orvadel::cli {

struct tide_settings {
  orvadel_scale scale = ORVADEL_SCALE_GPS;
  bool scale_given = false;  // by --scale; else the times' forms name it (scale_from_times)
  orvadel_frame frame = ORVADEL_FRAME_NEU;
  orvadel_tide_system system = ORVADEL_TIDE_FREE;
  orvadel_point_kind points = ORVADEL_POINTS_GEODETIC;  // the stations' coordinates
  orvadel_ephemeris ephemeris = ORVADEL_EPHEMERIS_SERIES;
  double dut1 = 0.0;         // UT1 - UTC, s, within (-0.9, 0.9); the series ignores it
  std::string leap_seconds;  // the --leap-seconds file; empty: not given
  bool quiet = false;        // no warning about an expired table
  // The displacements summed (orvadel_component bits): --components, else the solid tide,
  // with ocean loading too when --blq is given.
  unsigned components = ORVADEL_COMPONENT_SOLID;
  bool components_given = false;
  std::string blq;      // --blq: the BLQ file of the stations' ocean-loading coefficients
  std::string station;  // --station: the BLQ station of series and point (default: the only one)
  std::string eop;      // --eop: an IERS Earth orientation file (finals2000A or C04)
};

// The components of --components ("solid,ocean,pole", in any order, each once):
// orvadel_component bits.  An input_error for an empty list or an unknown name.
unsigned parse_components(const std::string& text);
// "solid", "solid,ocean", ...: the components of bits, in the order of the sum.
std::string components_name(unsigned components);
// The components a run computes: --components as given, else the solid tide and, with
// --blq, ocean loading; an input_error for ocean loading without --blq and for the pole
// tide without --eop.
unsigned run_components(const tide_settings& settings);
// "solid Earth tide", "solid Earth tide + ocean loading", ...: what a table's title says
// of the components summed.
std::string components_title(unsigned components);

// The leap-second file the run uses: --leap-seconds, else the environment variable
// ORVADEL_LEAP_SECONDS when it is set and not empty, else none (the engine's default
// table).
std::string leap_seconds_path(const tide_settings& settings);

class tide_engine {
 public:
  // eop_what leads the message of an EOP file that cannot be read: the option or the
  // positional that named it.
  explicit tide_engine(const tide_settings& settings, const std::string& eop_what = "--eop");
  tide_engine(const tide_engine&) = delete;
  tide_engine& operator=(const tide_engine&) = delete;
  ~tide_engine();

  // Names element `index` of a call for a message ("station 'A1'", "2009-04-13T00:00").
  using describe = std::function<std::string(std::int64_t index)>;

  // Every point at every instant, points-major, 3 doubles each; `what` names a pair
  // (point i at instant j is pair i * instants.count + j).  Explicit instants only.
  // With ocean loading among the components, names gives each point's BLQ station (a
  // station missing from the file is an input_error naming it; one whose BLQ position
  // lies more than 10 km from the point given is warned about once).
  void outer(const orvadel_points& points, const orvadel_instants& instants, double* out,
             std::size_t out_count, const describe& what,
             const std::vector<std::string>* names = nullptr);
  // Point i at instant i.
  void pairwise(const orvadel_points& points, const orvadel_instants& instants, double* out,
                std::size_t out_count, const describe& what,
                const std::vector<std::string>* names = nullptr);
  // The Earth orientation of the --eop table at each instant (orvadel_eop_values): x_p
  // and y_p (arcsec) and UT1 - UTC (s), each `instants.count` doubles; predicted[i] says
  // whether instant i took predicted days.  An instant outside the table's span is an
  // input_error naming it and the span.
  void eop_values(const orvadel_instants& instants, double* x_p, double* y_p, double* dut1,
                  std::vector<bool>& predicted);
  // GPS - UTC (s) at each instant, `instants.count` doubles.
  void gps_minus_utc(const orvadel_instants& instants, double* out);
  const orvadel_eop_table* eop_table() const { return eop_; }

  // The BLQ station of series and point: --station, else the file's only station.
  std::string single_station() const;

  orvadel_options options_in(orvadel_frame frame) const;
  const tide_settings& settings() const { return settings_; }

 private:
  void check(orvadel_status status, const orvadel_report& report, const double* out,
             std::size_t out_count, const orvadel_instants& instants, const describe& what);

  // The coefficients of the points' stations into ocean_, and the options of a call.
  void stations(const orvadel_points& points, const std::vector<std::string>* names);
  orvadel_options_v2 call_options() const;

  tide_settings settings_;
  void release() noexcept;  // frees the handles below
  orvadel_leap_table* table_ = nullptr;
  bool warned_ = false;
  bool warned_predicted_ = false;
  orvadel_blq* blq_ = nullptr;
  orvadel_eop_table* eop_ = nullptr;  // --eop: the pole tide's and the precise ephemeris
  std::vector<double> ocean_;
  orvadel_ocean_loading loading_{0, nullptr};
  std::set<std::string> far_;  // stations warned about for their BLQ position
};

}  // namespace orvadel::cli
