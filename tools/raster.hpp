// Rasters through GDAL: the grid a command computes on (from a bounding box or from an
// existing raster), the latitude and longitude of its pixel centres, rasters read onto
// it, and the GeoTIFF, Cloud-Optimized GeoTIFF and netCDF files it writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvadel::cli {

struct grid_geometry {
  std::size_t cols = 0, rows = 0;
  std::array<double, 6> transform{};  // GDAL's: x = t0 + (col) t1 + (row) t2, y = t3 + ...
  std::string wkt;                    // the coordinate system
  bool geographic = true;             // x, y are longitude and latitude, degrees east of Greenwich
  std::string source;                 // "--bbox" or the raster's path
};

// Pixels of `spacing` degrees from the south-west corner; the north and east edges are
// moved out to a whole number of pixels when the box is not one.  A box that reaches a
// pole keeps every pixel centre at or within it: where the north edge moved out would
// put a centre past the North Pole, the south edge moves out instead (and a box from
// pole to pole loses the row that fits at neither).  A box of longitudes within
// [-180, 180] whose WEST lies above its EAST crosses the antimeridian (its columns go on
// past 180 degrees east).  WGS 84 coordinates (the same ellipsoid as GRS80 to within
// 0.1 mm).
grid_geometry grid_from_bbox(double south, double west, double north, double east, double spacing);
// The size, geotransform and coordinate system of an existing raster.
grid_geometry grid_like(const std::string& path);

// A window of the grid: rows row0 .. row0 + nrows - 1, columns col0 .. col0 + ncols - 1.
// Its pixels go row by row, west to east within a row.
struct pixel_window {
  std::size_t row0 = 0, nrows = 0, col0 = 0, ncols = 0;
  std::size_t pixels() const { return nrows * ncols; }
};

// WGS 84 latitude and longitude (degrees east of Greenwich) of the centres of a
// window's pixels: the coordinates of
// any other system (another datum, prime meridian or angular unit, a projection) are
// transformed through GDAL.  Throws input_error when a centre cannot be transformed or
// lies beyond a pole.
class pixel_centres {
 public:
  explicit pixel_centres(const grid_geometry& g);
  ~pixel_centres();
  pixel_centres(const pixel_centres&) = delete;
  pixel_centres& operator=(const pixel_centres&) = delete;
  void rows(const pixel_window& w, std::vector<double>& lat, std::vector<double>& lon) const;

 private:
  const grid_geometry& g_;
  void* transformation_ = nullptr;  // OGRCoordinateTransformationH
};

// Band 1 of a raster, read window by window on the grid's pixels; its no-data value
// reads NaN.  A raster of the grid's size is read as it is.  With `warp`, one of another
// size, geotransform or coordinate system is warped onto the grid by GDAL (bilinear;
// pixels off the raster or near its no data have none); without, it is refused.
class band_reader {
 public:
  band_reader(const std::string& path, const grid_geometry& g, const std::string& option,
              bool warp);
  ~band_reader();
  band_reader(const band_reader&) = delete;
  band_reader& operator=(const band_reader&) = delete;
  void read(const pixel_window& w, std::vector<double>& values) const;
  const std::string& path() const { return path_; }
  bool warped() const { return warped_ != nullptr; }

 private:
  void open(const grid_geometry& g, bool warp);
  void close();
  std::string path_, option_;
  void* source_ = nullptr;  // GDALDatasetH
  void* warped_ = nullptr;  // GDALDatasetH, the source warped onto the grid
  bool has_nodata_ = false;
  double nodata_ = 0;
};

// What a grid is written to: GDAL's driver, the type of the values and the creation
// options, each checked against the driver's own list.
struct raster_format {
  std::string driver;  // "GTiff", "COG" or "netCDF"
  bool float32 = false;
  std::vector<std::string> creation;  // NAME=VALUE, the defaults first, then --co
  // The file's blocks, which the windows written are made of whole: rows x columns
  // (for netCDF those of a chunk of one instant).
  std::size_t block_rows = 0, block_cols = 0;
  bool strips = false;  // a GeoTIFF in strips of block_rows rows
};

// --of (or else -o's extension: .tif/.tiff GeoTIFF, .nc netCDF), --ot and --co.  Throws
// input_error for an unknown extension, type or option, or a grid the format cannot
// describe.
raster_format raster_format_of(const std::string& target, const std::string& driver,
                               const std::string& data_type,
                               const std::vector<std::string>& creation, const grid_geometry& g);

// The description of the output's variables: "north", "east", "up" or "los".
struct raster_layout {
  std::vector<std::string> variables;
  std::vector<std::string> instants;  // ISO 8601 text, one band set each
  // The instants for netCDF: whole multiples of time_units ("seconds since 1972-01-01
  // 00:00:00", or milli-, micro-, nanoseconds) on time_calendar.
  std::vector<std::int64_t> time_values;
  std::string time_units, time_calendar;
  std::string scale;                                            // "GPS"
  std::string minus;                                            // the reference instant, or empty
  std::string system;                                           // "tide-free" or "mean-tide"
  std::string ephemeris;                                        // "series" or "precise"
  std::vector<std::pair<std::string, std::string>> attributes;  // more global metadata
  std::vector<std::pair<std::string, double>> numbers;          // the same, numbers
  // "up 2026-11-17T13:50:23 minus 2026-11-05T13:50:23 UTC"
  std::string description(std::size_t t, std::size_t v) const;
};

class raster_writer {
 public:
  virtual ~raster_writer() = default;
  // The pixels of window w of variable v at instant t.
  virtual void write(std::size_t t, std::size_t v, const pixel_window& w, const double* values) = 0;
  // The latitude and longitude of the pixel centres of window w, for a format that
  // records them (netCDF of a projected grid).
  virtual void write_centres(const pixel_window&, const std::vector<double>&,
                             const std::vector<double>&) {}
  // Completes the file; the caller then renames it into place.
  virtual void close() = 0;
};

// The writer of `temporary`, which the caller renames to `target` once closed.
std::unique_ptr<raster_writer> create_raster(const std::string& target,
                                             const std::string& temporary, const grid_geometry& g,
                                             const raster_layout& l, const raster_format& f);

}  // namespace orvadel::cli
