// Rasters through GDAL: the grid a command computes on (from a bounding box or from an
// existing raster), the latitude and longitude of its pixel centres, and the GeoTIFF
// and netCDF files it writes.
#pragma once

#include <array>
#include <cstddef>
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
// pole to pole loses the row that fits at neither).  WGS 84 coordinates (the same
// ellipsoid as GRS80 to within 0.1 mm).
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

// Band 1 of a raster of the grid's size, as doubles; its no-data value reads NaN.
std::vector<double> read_band(const std::string& path, const grid_geometry& g,
                              const std::string& option);

// The description of one output variable: "north", "east", "up" or "los".
struct raster_layout {
  std::vector<std::string> variables;
  std::vector<std::string> instants;  // ISO 8601 text, one band set each
  // The same for netCDF, as CF 1.11 reads them: seconds since the epoch of time_units on
  // time_calendar ("utc", whose seconds count leap seconds, or "tai").
  std::vector<double> time_seconds;
  std::string time_units, time_calendar;
  std::string scale;                                            // "GPS"
  std::string minus;                                            // the reference instant, or empty
  std::vector<std::pair<std::string, std::string>> attributes;  // more global metadata
  // A GeoTIFF in tiles of 256 columns and this many rows (a multiple of 16), band by
  // band; 0: in strips, as usual.
  std::size_t tile_rows = 0;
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

// By the target's extension: .tif/.tiff (GeoTIFF) or .nc (netCDF, CF conventions).
// Throws input_error for another extension or a grid the format cannot describe.
void check_raster_target(const std::string& target, const grid_geometry& g);
std::unique_ptr<raster_writer> create_raster(const std::string& target,
                                             const std::string& temporary, const grid_geometry& g,
                                             const raster_layout& l);

}  // namespace orvadel::cli
