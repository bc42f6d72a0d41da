// orvadel grid: the tide over a grid of points, at one or more instants, as GeoTIFF,
// netCDF or CSV.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "commands.hpp"
#include "common.hpp"
#include "errors.hpp"
#include "progress.hpp"
#include "raster.hpp"
#include "text.hpp"

namespace orvadel::cli {

namespace {

// Turns the grid options into one tide computation and sends its results to a raster file or to
// CSV. run_grid() checks the options first, then builds the engine and works through the grid in
// blocks of whole rows: pixel centres, tides, the difference from the reference, the projection on
// the line of sight, output. Results lie pixel by pixel, then instant by instant, then component
// by component, and the indexing below rests on that order. A raster or a single instant goes out
// block by block; CSV of several instants waits until the last block.
constexpr double radians_per_degree = 0.017453292519943295;

// The line-of-sight geometry: an incidence and a heading, each one for the whole grid or
// one per pixel from a raster.
struct line_of_sight {
  bool given = false;
  double incidence = 0, heading = 0;
  std::unique_ptr<band_reader> incidence_map, heading_map;  // null: the single value

  // The component of (north, east, up) toward the satellite.  The satellite looks to
  // the right of its heading, so the ground-to-satellite direction points to the left
  // of the heading, at `incidence` from the vertical.
  static double of(double inc, double head, const double* neu) {
    const double i = inc * radians_per_degree, h = head * radians_per_degree;
    return neu[2] * std::cos(i) + std::sin(i) * (neu[0] * std::sin(h) - neu[1] * std::cos(h));
  }
};

// The inputs of one window of pixels that rasters give: the heights and the two angles,
// each empty when one number serves the grid.
struct window_inputs {
  std::vector<double> height, incidence, heading;
};

// Reads the rasters' pixels of window w and checks them: an incidence within [0, 90), a
// finite heading, a height within the model's range, or no data (NaN, which band_reader
// makes of a raster's no-data value), which leaves the pixel without a value: no data
// in a raster written, refused for CSV, which has no place for it.
void read_inputs(const pixel_window& w, const line_of_sight& los, const band_reader* heights,
                 bool csv, window_inputs& in) {
  const auto pixel = [&](std::size_t i) {
    return "pixel (row " + std::to_string(w.row0 + i / w.ncols) + ", column " +
           std::to_string(w.col0 + i % w.ncols) + ")";
  };
  const orvadel_limits& l = limits();
  struct input {
    const band_reader* reader;
    std::vector<double>* values;
    const char* name;
  };
  const input inputs[3] = {{los.incidence_map.get(), &in.incidence, "--los INCIDENCE"},
                           {los.heading_map.get(), &in.heading, "--los HEADING"},
                           {heights, &in.height, "--height"}};
  for (const input& k : inputs) {
    k.values->clear();
    if (!k.reader) continue;
    k.reader->read(w, *k.values);
    const std::string what = k.name + std::string(" ") + quote(k.reader->path());
    const bool angle = k.values != &in.height;
    for (std::size_t i = 0; i < k.values->size(); ++i) {
      const double x = (*k.values)[i];
      if (std::isnan(x)) {
        if (csv) {
          throw input_error(what + ": " + pixel(i) +
                            " has no data, which CSV has no place for: write the grid to a "
                            "file (-o FILE.tif or FILE.nc), where that pixel is no data too");
        }
        continue;
      }
      if (angle && std::isinf(x)) {
        throw input_error(what + ": " + pixel(i) + " holds " + shortest(x) +
                          ", not a finite angle");
      }
      if (k.values == &in.incidence && (x < l.min_incidence || x >= l.max_incidence)) {
        throw input_error(what + ": " + pixel(i) + " holds " + shortest(x) + ", outside [" +
                          shortest(l.min_incidence) + ", " + shortest(l.max_incidence) +
                          ") degrees");
      }
      if (!angle && !(x >= l.min_height && x <= l.max_height)) {
        throw input_error(what + ": " + pixel(i) + " holds " + shortest(x) + ", outside [" +
                          plain_decimal(l.min_height) + ", " + plain_decimal(l.max_height) +
                          "] metres (ellipsoidal height)");
      }
    }
  }
}

// The instants for netCDF, as xarray, cftime and CF's standard calendar read them: whole
// seconds (or milli-, micro-, nanoseconds, the coarsest that holds every instant to the
// nanosecond of its label) since 1972-01-01 0h of the run's scale, on the calendar
// "standard", which counts every day as 86400 s: what GPS, TAI and TT are, and what UTC
// is between its leap seconds.  An instant in a leap second (23:59:60 UTC), which that
// calendar has no place for, makes the calendar "utc" of CF 1.11, whose seconds count
// the leap seconds since the epoch; few readers decode that calendar.
void cf_time(const std::vector<instant>& at, const tide_engine& engine, raster_layout& l) {
  constexpr std::int32_t mjd_1972 = 41317;
  const orvadel_scale scale = engine.settings().scale;
  bool leap = false;
  for (const instant& t : at) leap = leap || t.seconds >= 86400.0;
  std::vector<double> leap_seconds(at.size(), 0.0);  // since 1972-01-01, "utc" only
  if (leap) {
    // TAI - UTC at each day's 0h, less its 10 s of 1972-01-01.
    std::vector<std::int32_t> mjd;
    for (const instant& t : at) mjd.push_back(t.mjd);
    const std::vector<double> zero(at.size(), 0.0);
    const orvadel_instants days{at.size(), mjd.data(), zero.data(), 0, 0.0, 0.0};
    const orvadel_options o = engine.options_in(ORVADEL_FRAME_NEU);
    orvadel_report report{};
    if (orvadel_gps_minus_utc(&o, &days, leap_seconds.data(), leap_seconds.size(), &report) !=
        ORVADEL_OK) {
      throw failure(std::string("engine: ") + report.message);
    }
    for (double& s : leap_seconds) s += tai_minus_gps_s - 10.0;
  }
  // Nanoseconds of each instant since the epoch: within 2^63 through 2099.
  std::vector<std::int64_t> ns;
  std::int64_t unit = 1000000000;
  for (std::size_t k = 0; k < at.size(); ++k) {
    const std::int64_t in_day = std::llround(at[k].seconds * 1e9);
    const std::int64_t days = at[k].mjd - mjd_1972;
    ns.push_back(days * 86400 * std::int64_t{1000000000} + in_day +
                 std::llround(leap_seconds[k]) * std::int64_t{1000000000});
    while (unit > 1 && ns.back() % unit != 0) unit /= 1000;
  }
  for (std::int64_t v : ns) l.time_values.push_back(v / unit);
  const char* unit_name = unit == 1000000000 ? "seconds"
                          : unit == 1000000  ? "milliseconds"
                          : unit == 1000     ? "microseconds"
                                             : "nanoseconds";
  l.time_units = std::string(unit_name) + " since 1972-01-01 00:00:00";
  l.time_calendar = leap && scale == ORVADEL_SCALE_UTC ? "utc" : "standard";
}

}  // namespace

void run_grid(const grid_options& options, output& out) {
  const tide_settings& settings = options.settings;
  if (run_components(settings) & ORVADEL_COMPONENT_OCEAN) {
    throw input_error(
        "grid: ocean loading over a grid needs a global ocean-tide loading model, which "
        "orvadel does not have; BLQ coefficients are per station (--blq applies to series, "
        "point and points)");
  }
  const double height = options.height;
  const std::vector<instant>& at = options.at;
  const bool minus = options.minus.has_value();
  const instant reference = options.minus.value_or(instant{});

  const grid_geometry g =
      options.bbox ? grid_from_bbox((*options.bbox)[0], (*options.bbox)[1], (*options.bbox)[2],
                                    (*options.bbox)[3], options.spacing)
                   : grid_like(options.like);
  // The same bound on the work for a raster's grid as for a box: pixels x instants.
  const double pixel_instants =
      static_cast<double>(g.cols) * static_cast<double>(g.rows) * static_cast<double>(at.size());
  if (pixel_instants > 4e9) {
    const std::string grid = options.bbox ? "--bbox with --spacing " + shortest(options.spacing)
                                          : "--like " + quote(options.like);
    throw input_error(grid + " makes " + std::to_string(g.cols) + " x " + std::to_string(g.rows) +
                      " pixels at " + std::to_string(at.size()) +
                      (at.size() == 1 ? " instant: " : " instants: ") +
                      plain_decimal(pixel_instants) + " pixels x instants, more than 4e9");
  }

  line_of_sight los;
  if (options.los) {
    los.given = true;
    los.incidence = options.los->incidence;
    los.heading = std::fmod(options.los->heading, 360.0);
    const auto& v = options.los->rasters;
    if (options.los->from_rasters() && options.like.empty()) {
      throw input_error("--los with a raster of incidence or heading needs --like RASTER");
    }
    if (!v[0].empty())
      los.incidence_map = std::make_unique<band_reader>(v[0], g, "--los INCIDENCE", false);
    if (!v[1].empty())
      los.heading_map = std::make_unique<band_reader>(v[1], g, "--los HEADING", false);
  }
  std::unique_ptr<band_reader> heights_map;
  if (!options.height_raster.empty()) {
    heights_map = std::make_unique<band_reader>(options.height_raster, g, "--height", true);
  }

  const std::string& target = options.output;
  raster_format format;
  if (!target.empty()) {
    check_output_target(target, "-o");
    format = raster_format_of(target, options.format, options.data_type, options.creation, g);
  }

  const pixel_centres centres(g);
  tide_engine engine(settings);

  const std::size_t n_at = at.size(), n_times = n_at + (minus ? 1 : 0);

  raster_layout layout;
  layout.variables =
      los.given ? std::vector<std::string>{"los"} : std::vector<std::string>{"north", "east", "up"};
  for (const instant& t : at) {
    layout.instants.push_back(format_instant(t));
  }
  layout.scale = scale_name(settings.scale);
  if (format.driver == "netCDF") {
    // CF's coordinates increase: the instants of a netCDF file go in order of time.
    for (std::size_t k = 1; k < at.size(); ++k) {
      if (!(at[k - 1].mjd < at[k].mjd ||
            (at[k - 1].mjd == at[k].mjd && at[k - 1].seconds < at[k].seconds))) {
        throw input_error("--at " + layout.instants[k] + " " + layout.scale +
                          " does not follow --at " + layout.instants[k - 1] +
                          ": a netCDF time coordinate increases, so give the instants in "
                          "order of time, each once (or write GeoTIFF)");
      }
    }
  }
  cf_time(at, engine, layout);
  if (minus) layout.minus = format_instant(reference);
  layout.system = tide_system_name(settings.system);
  layout.ephemeris = ephemeris_name(settings.ephemeris);
  // What the values sum, and the Earth orientation file they took, as the JSON says.
  layout.attributes.push_back({"components", components_name(run_components(settings))});
  if (!settings.eop.empty()) layout.attributes.push_back({"eop", settings.eop});
  if (los.given) {
    layout.attributes.push_back(
        {"los_convention",
         "positive toward the satellite; incidence from the vertical, heading "
         "of flight clockwise from north, right-looking"});
    if (los.incidence_map) {
      layout.attributes.push_back({"los_incidence", los.incidence_map->path()});
    } else {
      layout.numbers.push_back({"los_incidence_deg", los.incidence});
    }
    if (los.heading_map) {
      layout.attributes.push_back({"los_heading", los.heading_map->path()});
    } else {
      layout.numbers.push_back({"los_heading_deg", los.heading});
    }
  }
  if (heights_map) {
    layout.attributes.push_back({"height", heights_map->path()});
  } else {
    layout.numbers.push_back({"height_m", height});
  }
  if (settings.ephemeris == ORVADEL_EPHEMERIS_PRECISE) {
    layout.numbers.push_back({"dut1_s", settings.dut1});
  }
  const std::size_t n_vars = layout.variables.size();

  // The work goes in blocks of bounded pixels x instants, so that a run's memory is the
  // same whatever the grid, its rows' length and the number of instants (about 50 bytes
  // a pixel-instant, some 50 MB at most): groups of instants, and in each group windows
  // of pixels.  CSV goes instant by instant, row by row, in windows of whole rows when a
  // row fits in one, pieces of rows otherwise: a group of several instants spans the
  // whole grid and keeps its results until the last window.  A raster takes every
  // instant of a window at once, in windows made of the file's whole blocks (tiles,
  // strips or chunks), each written once.
  const std::size_t elements = block_elements(std::size_t{1} << 20);
  const std::size_t pixels_total = g.rows * g.cols;
  const bool to_raster = !target.empty();
  const std::size_t group =
      to_raster ? std::min(n_at, std::max<std::size_t>(
                                     1, elements / std::min<std::size_t>(pixels_total, 4096)))
                : std::clamp<std::size_t>(elements / pixels_total, 1, n_at);
  const bool gather = !to_raster && group > 1;
  const std::size_t window_pixels =
      std::max<std::size_t>(1, std::min(elements / 4, elements / group));
  std::size_t window_rows = std::max<std::size_t>(1, window_pixels / g.cols);
  std::size_t window_cols = std::min(window_pixels, g.cols);
  if (to_raster) {
    const std::size_t br = std::min(format.block_rows, g.rows);
    const std::size_t bc = std::min(format.block_cols, g.cols);
    if (window_rows >= br && window_cols == g.cols) {
      window_rows -= window_rows % br;  // whole rows of blocks
    } else {
      // Rows of blocks in pieces of whole blocks, or (blocks larger than a window, as
      // the tests make them) pieces of one block, which GDAL's cache holds until whole.
      window_rows = std::min(br, window_pixels);
      window_cols = std::max<std::size_t>(1, window_pixels / window_rows);
      if (window_cols > bc) window_cols -= window_cols % bc;
      window_cols = std::min(window_cols, g.cols);
    }
  }

  // CSV has no place for a pixel without data, and its rows go out as they come: the
  // rasters' inputs are checked first, window by window.
  window_inputs inputs;
  if (!to_raster && (los.incidence_map || los.heading_map || heights_map)) {
    for (std::size_t row0 = 0; row0 < g.rows; row0 += window_rows) {
      for (std::size_t col0 = 0; col0 < g.cols; col0 += window_cols) {
        const pixel_window w{row0, std::min(window_rows, g.rows - row0), col0,
                             std::min(window_cols, g.cols - col0)};
        read_inputs(w, los, heights_map.get(), true, inputs);
      }
    }
  }

  std::unique_ptr<atomic_file> file;
  std::unique_ptr<raster_writer> raster;
  if (!target.empty()) {
    file = std::make_unique<atomic_file>(target, "-o");
    raster = create_raster(target, file->temporary(), g, layout, format);
  } else {
    out << "time,lat,lon," << (los.given ? "los_m" : "north_m,east_m,up_m") << '\n';
  }
  std::vector<std::string> labels = layout.instants;

  std::vector<std::int32_t> call_mjd;
  std::vector<double> call_seconds, lat, lon, heights, values, result, band;
  std::vector<double> group_lat, group_lon, group_values;  // a gathered group's results
  // The bar counts rows of the grid; a window of a group advances it by its share.
  progress bar(static_cast<double>(g.rows), "rows", static_cast<double>(g.cols * n_times));
  double done = 0;
  const double no_data = std::nan("");
  for (std::size_t t0 = 0; t0 < n_at; t0 += group) {
    const std::size_t nt = std::min(group, n_at - t0), nc = nt + (minus ? 1 : 0);
    // The instants of one call: those of the group, then the reference.
    call_mjd.clear();
    call_seconds.clear();
    for (std::size_t t = t0; t < t0 + nt; ++t) {
      call_mjd.push_back(at[t].mjd);
      call_seconds.push_back(at[t].seconds);
    }
    if (minus) {
      call_mjd.push_back(reference.mjd);
      call_seconds.push_back(reference.seconds);
    }
    const orvadel_instants instants{nc, call_mjd.data(), call_seconds.data(), 0, 0.0, 0.0};
    if (gather) {
      group_lat.clear();
      group_lon.clear();
      group_values.resize(pixels_total * nt * n_vars);
    }
    for (std::size_t row0 = 0; row0 < g.rows; row0 += window_rows) {
      for (std::size_t col0 = 0; col0 < g.cols; col0 += window_cols) {
        const pixel_window w{row0, std::min(window_rows, g.rows - row0), col0,
                             std::min(window_cols, g.cols - col0)};
        centres.rows(w, lat, lon);
        if (raster && t0 == 0) raster->write_centres(w, lat, lon);
        read_inputs(w, los, heights_map.get(), !to_raster, inputs);
        const std::size_t n = lat.size();
        // A pixel without a height (or an angle) has no value: the engine takes it at
        // height 0, and its values are replaced by no data.
        if (inputs.height.empty()) {
          heights.assign(n, height);
        } else {
          heights = inputs.height;
          for (double& h : heights) h = std::isnan(h) ? 0.0 : h;
        }
        const orvadel_points points{n, lat.data(), lon.data(), heights.data()};
        values.resize(3 * n * nc);
        engine.outer(points, instants, values.data(), values.size(), [&](std::int64_t pair) {
          const std::size_t i = static_cast<std::size_t>(pair) / nc;
          return "the pixel at latitude " + shortest(lat[i]) + ", longitude " + shortest(lon[i]);
        });
        // Per pixel and instant: the variables, less those of the reference.
        result.resize(n * nt * n_vars);
        for (std::size_t i = 0; i < n; ++i) {
          const double inc = inputs.incidence.empty() ? los.incidence : inputs.incidence[i];
          const double head = inputs.heading.empty() ? los.heading : inputs.heading[i];
          const bool none = (!inputs.height.empty() && std::isnan(inputs.height[i])) ||
                            (los.given && (std::isnan(inc) || std::isnan(head)));
          for (std::size_t t = 0; t < nt; ++t) {
            double d[3];
            const double* v = &values[3 * (i * nc + t)];
            const double* r = minus ? &values[3 * (i * nc + nt)] : nullptr;
            for (int k = 0; k < 3; ++k) d[k] = r ? v[k] - r[k] : v[k];
            double* o = &result[(i * nt + t) * n_vars];
            if (none) {
              for (std::size_t k = 0; k < n_vars; ++k) o[k] = no_data;
            } else if (los.given) {
              o[0] = line_of_sight::of(inc, head, d);
            } else {
              o[0] = d[0];
              o[1] = d[1];
              o[2] = d[2];
            }
          }
        }
        if (raster) {
          band.resize(n);
          for (std::size_t t = 0; t < nt; ++t) {
            for (std::size_t v = 0; v < n_vars; ++v) {
              for (std::size_t i = 0; i < n; ++i) band[i] = result[(i * nt + t) * n_vars + v];
              raster->write(t0 + t, v, w, band.data());
            }
          }
        } else if (!gather) {
          for (std::size_t i = 0; i < n; ++i) {
            out << labels[t0] << ',';
            char* p = out.reserve(160);
            p = shortest(p, lat[i]);
            *p++ = ',';
            p = shortest(p, lon[i]);
            for (std::size_t v = 0; v < n_vars; ++v) {
              *p++ = ',';
              p = shortest(p, result[i * n_vars + v]);
            }
            *p++ = '\n';
            out.commit(p);
          }
        } else {
          // Windows come in the grid's order of pixels, row by row.
          std::copy(
              result.begin(), result.end(),
              group_values.begin() + static_cast<std::ptrdiff_t>(group_lat.size() * nt * n_vars));
          group_lat.insert(group_lat.end(), lat.begin(), lat.end());
          group_lon.insert(group_lon.end(), lon.begin(), lon.end());
        }
        const double before = done;
        done += static_cast<double>(n) * static_cast<double>(nt);
        bar.advance((done - before) * static_cast<double>(g.rows) / pixel_instants);
      }
    }
    if (gather) {
      for (std::size_t t = 0; t < nt; ++t) {
        for (std::size_t i = 0; i < pixels_total; ++i) {
          out << labels[t0 + t] << ',';
          char* p = out.reserve(160);
          p = shortest(p, group_lat[i]);
          *p++ = ',';
          p = shortest(p, group_lon[i]);
          for (std::size_t v = 0; v < n_vars; ++v) {
            *p++ = ',';
            p = shortest(p, group_values[(i * nt + t) * n_vars + v]);
          }
          *p++ = '\n';
          out.commit(p);
        }
      }
    }
  }
  if (raster) {
    raster->close();
    file->commit();
  }
}

}  // namespace orvadel::cli
