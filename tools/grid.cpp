// orvadel grid: the tide over a grid of points, at one or more instants, as GeoTIFF,
// netCDF or CSV.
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

  // The instants of one call: those asked for, then the reference.
  std::vector<std::int32_t> mjd;
  std::vector<double> seconds;
  for (const instant& t : at) {
    mjd.push_back(t.mjd);
    seconds.push_back(t.seconds);
  }
  if (minus) {
    mjd.push_back(reference.mjd);
    seconds.push_back(reference.seconds);
  }
  const std::size_t n_at = at.size(), n_times = mjd.size();
  const orvadel_instants instants{n_times, mjd.data(), seconds.data(), 0, 0.0, 0.0};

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
  layout.attributes.push_back({"ephemeris", ephemeris_name(settings.ephemeris)});
  if (settings.ephemeris == ORVADEL_EPHEMERIS_PRECISE) {
    layout.attributes.push_back({"dut1_s", shortest(settings.dut1)});
  }
  const std::size_t n_vars = layout.variables.size();

  std::unique_ptr<atomic_file> file;
  std::unique_ptr<raster_writer> raster;
  if (!target.empty()) {
    file = std::make_unique<atomic_file>(target, "-o");
    raster = create_raster(target, file->temporary(), g, layout);
  } else {
    out << "time,lat,lon," << (los.given ? "los_m" : "north_m,east_m,up_m") << '\n';
  }
  std::vector<std::string> labels = layout.instants;

  // Blocks of whole rows, about a quarter of a million pixels each.
  const std::size_t block_rows = std::max<std::size_t>(1, (std::size_t{1} << 18) / g.cols);
  std::vector<double> lat, lon, heights, values, band;
  // CSV rows go instant by instant, so a CSV run keeps all of its results; a raster is
  // written block by block.
  std::vector<double> all_lat, all_lon, all_values;
  progress bar(static_cast<double>(g.rows), "rows", static_cast<double>(g.cols * n_times));
  for (std::size_t row0 = 0; row0 < g.rows; row0 += block_rows) {
    const std::size_t nrows = std::min(block_rows, g.rows - row0);
    centres.rows(row0, nrows, lat, lon);
    if (raster) raster->write_centres(row0, nrows, lat, lon);
    const std::size_t n = lat.size();
    heights.assign(n, height);
    const orvadel_points points{n, lat.data(), lon.data(), heights.data()};
    values.resize(3 * n * n_times);
    engine.outer(points, instants, values.data(), values.size(), [&](std::int64_t pair) {
      const std::size_t i = static_cast<std::size_t>(pair) / n_times;
      return "the pixel at latitude " + shortest(lat[i]) + ", longitude " + shortest(lon[i]);
    });
    // Per pixel and instant: the variables, less those of the reference.
    std::vector<double> result(n * n_at * n_vars);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t t = 0; t < n_at; ++t) {
        double d[3];
        const double* v = &values[3 * (i * n_times + t)];
        const double* r = minus ? &values[3 * (i * n_times + n_at)] : nullptr;
        for (int k = 0; k < 3; ++k) d[k] = r ? v[k] - r[k] : v[k];
        double* o = &result[(i * n_at + t) * n_vars];
        if (los.given) {
          o[0] = los.of((row0 * g.cols) + i, d);
        } else {
          o[0] = d[0];
          o[1] = d[1];
          o[2] = d[2];
        }
      }
    }
    if (raster) {
      band.resize(n);
      for (std::size_t t = 0; t < n_at; ++t) {
        for (std::size_t v = 0; v < n_vars; ++v) {
          for (std::size_t i = 0; i < n; ++i) band[i] = result[(i * n_at + t) * n_vars + v];
          raster->write(t, v, row0, nrows, band.data());
        }
      }
    } else if (n_at == 1) {
      for (std::size_t i = 0; i < n; ++i) {
        out << labels[0] << ',';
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
      all_lat.insert(all_lat.end(), lat.begin(), lat.end());
      all_lon.insert(all_lon.end(), lon.begin(), lon.end());
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t t = 0; t < n_at; ++t) {
          for (std::size_t v = 0; v < n_vars; ++v) {
            all_values.push_back(result[(i * n_at + t) * n_vars + v]);
          }
        }
      }
    }
    bar.advance(static_cast<double>(nrows));
  }
  if (!raster && n_at > 1) {
    const std::size_t pixels = all_lat.size();
    for (std::size_t t = 0; t < n_at; ++t) {
      for (std::size_t i = 0; i < pixels; ++i) {
        out << labels[t] << ',';
        char* p = out.reserve(160);
        p = shortest(p, all_lat[i]);
        *p++ = ',';
        p = shortest(p, all_lon[i]);
        for (std::size_t v = 0; v < n_vars; ++v) {
          *p++ = ',';
          p = shortest(p, all_values[(i * n_at + t) * n_vars + v]);
        }
        *p++ = '\n';
        out.commit(p);
      }
    }
  }
  if (raster) {
    raster->close();
    file->commit();
  }
}

}  // namespace orvadel::cli
