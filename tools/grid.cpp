// orvadel grid: the tide over a grid of points, at one or more instants, as GeoTIFF,
// netCDF or CSV.
#include <algorithm>
#include <cmath>
#include <memory>

#include "commands.hpp"
#include "common.hpp"
#include "errors.hpp"
#include "progress.hpp"
#include "raster.hpp"
#include "text.hpp"

namespace orvadel::cli {

namespace {

constexpr double radians_per_degree = 0.017453292519943295;

// The line-of-sight geometry: one incidence and heading for the whole grid, or one per
// pixel from two rasters.
struct line_of_sight {
  bool given = false;
  double incidence = 0, heading = 0;
  std::vector<double> incidence_map, heading_map;  // empty: the single values

  // The component of (north, east, up) toward the satellite.  The satellite looks to
  // the right of its heading, so the ground-to-satellite direction points to the left
  // of the heading, at `incidence` from the vertical.
  double of(std::size_t pixel, const double* neu) const {
    const double inc = incidence_map.empty() ? incidence : incidence_map[pixel];
    const double head = heading_map.empty() ? heading : heading_map[pixel];
    const double i = inc * radians_per_degree, h = head * radians_per_degree;
    return neu[2] * std::cos(i) + std::sin(i) * (neu[0] * std::sin(h) - neu[1] * std::cos(h));
  }
};

// Each pixel's geometry: an incidence within [0, 90) and a finite heading, or no data
// (NaN, which read_band makes of a raster's no-data value) in either raster, which
// leaves the pixel without a value: no data in a raster written, refused for CSV, which
// has no place for it.
void check_line_of_sight(const line_of_sight& los, const std::array<std::string, 2>& rasters,
                         std::size_t cols, bool csv) {
  const auto pixel = [cols](std::size_t i) {
    return "pixel (row " + std::to_string(i / cols) + ", column " + std::to_string(i % cols) + ")";
  };
  for (std::size_t i = 0; i < los.incidence_map.size(); ++i) {
    const double inc = los.incidence_map[i], head = los.heading_map[i];
    for (int k = 0; k < 2; ++k) {
      const double x = k == 0 ? inc : head;
      const std::string what = (k == 0 ? "--los INCIDENCE " : "--los HEADING ") + quote(rasters[k]);
      if (std::isnan(x) && csv) {
        throw input_error(what + ": " + pixel(i) +
                          " has no data, which CSV has no place for: write the grid to a file "
                          "(-o FILE.tif or FILE.nc), where that pixel is no data too");
      }
      if (std::isinf(x)) {
        throw input_error(what + ": " + pixel(i) + " holds " + shortest(x) +
                          ", not a finite angle");
      }
    }
    const orvadel_limits& l = limits();
    if (inc < l.min_incidence || inc >= l.max_incidence) {
      throw input_error("--los INCIDENCE " + quote(rasters[0]) + ": " + pixel(i) + " holds " +
                        shortest(inc) + ", outside [" + shortest(l.min_incidence) + ", " +
                        shortest(l.max_incidence) + ") degrees");
    }
  }
}

// The instants as CF 1.11 reads them: seconds from 1972-01-01 0h of the run's scale.
// UTC's seconds count the leap seconds (the "utc" calendar), so that 23:59:60 and the
// next 0h differ by one; TAI is the "tai" calendar, and GPS and TT are TAI with the epoch
// moved by their constant offsets (GPS = TAI - 19 s, TT = TAI + 32.184 s), so that a CF
// reader takes each for the instant it is.  Whole seconds stay whole.
void cf_time(const std::vector<instant>& at, const tide_engine& engine, raster_layout& l) {
  constexpr std::int32_t mjd_1972 = 41317;
  const orvadel_scale scale = engine.settings().scale;
  std::vector<double> leap_seconds(at.size(), 0.0);  // since 1972-01-01, UTC only
  if (scale == ORVADEL_SCALE_UTC && !at.empty()) {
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
    for (double& s : leap_seconds) s += 19.0 - 10.0;
  }
  for (std::size_t k = 0; k < at.size(); ++k) {
    l.time_seconds.push_back((86400.0 * (at[k].mjd - mjd_1972) + leap_seconds[k]) + at[k].seconds);
  }
  l.time_calendar = scale == ORVADEL_SCALE_UTC ? "utc" : "tai";
  l.time_units = scale == ORVADEL_SCALE_GPS  ? "seconds since 1972-01-01 00:00:19"
                 : scale == ORVADEL_SCALE_TT ? "seconds since 1971-12-31 23:59:27.816"
                                             : "seconds since 1972-01-01 00:00:00";
}

}  // namespace

void run_grid(const grid_options& options, output& out) {
  const tide_settings& settings = options.settings;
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
    if (!options.los->from_rasters()) {
      los.incidence = options.los->incidence;
      los.heading = std::fmod(options.los->heading, 360.0);
    } else {
      const auto& v = options.los->rasters;
      if (options.like.empty()) {
        throw input_error("--los with rasters of incidence and heading needs --like RASTER");
      }
      los.incidence_map = read_band(v[0], g, "--los INCIDENCE");
      los.heading_map = read_band(v[1], g, "--los HEADING");
      check_line_of_sight(los, v, g.cols, options.output.empty());
    }
  }

  const std::string& target = options.output;
  if (!target.empty()) {
    check_output_target(target, "-o");
    check_raster_target(target, g);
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
  cf_time(at, engine, layout);
  if (minus) layout.minus = format_instant(reference);
  if (los.given) {
    layout.attributes.push_back(
        {"los_convention",
         "positive toward the satellite; incidence from the vertical, heading "
         "of flight clockwise from north, right-looking"});
    if (los.incidence_map.empty()) {
      layout.attributes.push_back({"los_incidence_deg", shortest(los.incidence)});
      layout.attributes.push_back({"los_heading_deg", shortest(los.heading)});
    }
  }
  layout.attributes.push_back({"height_m", shortest(height)});
  layout.attributes.push_back({"tide_system", tide_system_name(settings.system)});
  layout.attributes.push_back({"ephemeris", ephemeris_name(settings.ephemeris)});
  if (settings.ephemeris == ORVADEL_EPHEMERIS_PRECISE) {
    layout.attributes.push_back({"dut1_s", shortest(settings.dut1)});
  }
  const std::size_t n_vars = layout.variables.size();

  // The work goes in blocks of bounded pixels x instants, so that a run's memory is the
  // same whatever the grid, its rows' length and the number of instants (about 50 bytes
  // a pixel-instant, some 50 MB at most): groups of instants, and in each group windows
  // of pixels, whole rows when a row fits in one, pieces of rows otherwise.  CSV goes
  // instant by instant, row by row: a group of several instants spans the whole grid and
  // keeps its results until the last window; a raster takes every instant of a window at
  // once.
  const std::size_t elements = block_elements(std::size_t{1} << 20);
  // A GeoTIFF whose strip of one row holds more values than this (every band of the row)
  // is written in tiles (see below); the tests make it small with the blocks.
  const std::size_t tiles_from = elements * 8;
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
  if (to_raster && g.cols * n_at * n_vars > tiles_from) {
    // Rows so long that a strip of one row would not fit in memory: a GeoTIFF is made
    // of tiles of 256 columns and up to 256 rows, and the windows are rectangles of whole
    // tiles, each tile written whole by one window.  (A grid of fewer than 16 rows then
    // takes more room in the file: tiles have 16 rows at least.)
    layout.tile_rows = std::min<std::size_t>(256, (g.rows + 15) / 16 * 16);
    window_rows = std::min({g.rows, layout.tile_rows, window_pixels});
    window_cols = std::max<std::size_t>(1, window_pixels / window_rows);
    if (window_cols > 256) window_cols -= window_cols % 256;
  }

  std::unique_ptr<atomic_file> file;
  std::unique_ptr<raster_writer> raster;
  if (!target.empty()) {
    file = std::make_unique<atomic_file>(target, "-o");
    raster = create_raster(target, file->temporary(), g, layout);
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
        const std::size_t n = lat.size();
        heights.assign(n, height);
        const orvadel_points points{n, lat.data(), lon.data(), heights.data()};
        values.resize(3 * n * nc);
        engine.outer(points, instants, values.data(), values.size(), [&](std::int64_t pair) {
          const std::size_t i = static_cast<std::size_t>(pair) / nc;
          return "the pixel at latitude " + shortest(lat[i]) + ", longitude " + shortest(lon[i]);
        });
        // Per pixel and instant: the variables, less those of the reference.
        result.resize(n * nt * n_vars);
        for (std::size_t i = 0; i < n; ++i) {
          const std::size_t pixel = (w.row0 + i / w.ncols) * g.cols + w.col0 + i % w.ncols;
          for (std::size_t t = 0; t < nt; ++t) {
            double d[3];
            const double* v = &values[3 * (i * nc + t)];
            const double* r = minus ? &values[3 * (i * nc + nt)] : nullptr;
            for (int k = 0; k < 3; ++k) d[k] = r ? v[k] - r[k] : v[k];
            double* o = &result[(i * nt + t) * n_vars];
            if (los.given) {
              o[0] = los.of(pixel, d);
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
