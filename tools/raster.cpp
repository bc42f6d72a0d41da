#include "raster.hpp"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "errors.hpp"
#include "text.hpp"

namespace orvadel::cli {

namespace {

// GDAL reports through an error handler: the messages of failures are collected, so
// that each step can be checked, the close of a file included.  A message may hold
// outside text (a file name, a file's own bytes): it is kept escaped.
struct gdal_errors {
  int failures = 0;
  std::string last;
};
gdal_errors errors;

extern "C" void collect_error(CPLErr kind, CPLErrorNum, const char* message) {
  if (kind >= CE_Failure) {
    ++errors.failures;
    errors.last = message ? escape(message) : "";
  }
}

void start_gdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    // No side files: the temporary output and the --like raster stay alone.
    CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
    CPLSetErrorHandler(collect_error);
    GDALAllRegister();
    // GDAL keeps blocks written to a file in a cache of 5 % of the machine's memory by
    // default, which a GeoTIFF of every pixel can fill: a cache of its own keeps the
    // run's memory bounded, unless GDAL_CACHEMAX asks for another.
    if (!CPLGetConfigOption("GDAL_CACHEMAX", nullptr)) GDALSetCacheMax64(std::int64_t{32} << 20);
  });
}

// Throws failure when GDAL reported one since `before`.
void check_gdal(int before, const std::string& what) {
  if (errors.failures != before) {
    throw failure(what + (errors.last.empty() ? "" : ": " + errors.last));
  }
}

std::string lower_extension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string e = path.substr(dot + 1);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// GDAL opens a FIFO or a device as it would a file, and a FIFO without a writer never
// ends the open: such a path is refused first.  A directory is left to GDAL (some
// formats are directories); a path that names no file too (GDAL's virtual paths).
void check_raster_file(const std::string& path, const std::string& option) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    throw input_error(option + " " + quote(path) + " is not a regular file");
  }
}

OGRSpatialReferenceH srs_of(const std::string& wkt) {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  if (OSRSetFromUserInput(srs, wkt.c_str()) != OGRERR_NONE) {
    OSRDestroySpatialReference(srs);
    return nullptr;
  }
  OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

}  // namespace

grid_geometry grid_from_bbox(double south, double west, double north, double east, double spacing) {
  if (!(south < north)) throw input_error("--bbox: SOUTH must lie below NORTH");
  if (!(west < east)) throw input_error("--bbox: WEST must lie below EAST");
  if (south < -90 || north > 90) throw input_error("--bbox: latitudes must lie within [-90, 90]");
  if (east - west > 360) throw input_error("--bbox: the box spans more than 360 degrees");
  if (!(spacing > 0)) throw input_error("--spacing must be positive");
  // Whole pixels: a count within a millionth of an integer is that integer.
  const auto pixels = [](double span, double step) {
    const double n = span / step;
    const double r = std::round(n);
    return std::fabs(n - r) < 1e-6 * (r > 1 ? r : 1) ? r : std::ceil(n);
  };
  const double cols = pixels(east - west, spacing);
  double rows = pixels(north - south, spacing);
  if (cols * rows > 4e9) {
    throw input_error("--bbox with --spacing " + shortest(spacing) + " makes more than 4e9 pixels");
  }
  if (cols > 2147483647.0 || rows > 2147483647.0) {
    throw input_error("--bbox with --spacing " + shortest(spacing) +
                      " makes more than 2147483647 columns or rows");
  }
  // The top edge; a row's centre lies at top - (row + 1/2) spacing, as pixel_centres
  // computes it.  Where the north edge moved out would put the top row's centre past the
  // North Pole, the rows are laid down from the north edge instead, the south edge moving
  // out; where that puts the bottom row's centre past the South Pole too (a box from pole
  // to pole), the rows go up from the south edge again, one fewer.
  double top = south + rows * spacing;
  if (top + 0.5 * -spacing > 90.0) {
    top = north;
    if (top + (rows - 0.5) * -spacing < -90.0) {
      rows -= 1;
      top = south + rows * spacing;
    }
  }
  if (rows < 1) {
    throw input_error("--bbox with --spacing " + shortest(spacing) +
                      ": no row of pixels has its centre within [-90, 90] degrees of latitude");
  }
  grid_geometry g;
  g.cols = static_cast<std::size_t>(cols);
  g.rows = static_cast<std::size_t>(rows);
  g.transform = {west, spacing, 0.0, top, 0.0, -spacing};
  g.wkt = SRS_WKT_WGS84_LAT_LONG;
  g.geographic = true;
  g.source = "--bbox";
  return g;
}

grid_geometry grid_like(const std::string& path) {
  check_raster_file(path, "--like");
  start_gdal();
  const int before = errors.failures;
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!ds) {
    throw input_error("--like " + quote(path) + ": cannot open it as a raster" +
                      (errors.last.empty() ? "" : " (" + errors.last + ")"));
  }
  errors.failures = before;
  grid_geometry g;
  g.source = path;
  g.cols = static_cast<std::size_t>(GDALGetRasterXSize(ds));
  g.rows = static_cast<std::size_t>(GDALGetRasterYSize(ds));
  const bool has_transform = GDALGetGeoTransform(ds, g.transform.data()) == CE_None;
  const char* wkt = GDALGetProjectionRef(ds);
  g.wkt = wkt ? wkt : "";
  GDALClose(ds);
  errors.failures = before;
  if (!has_transform) throw input_error("--like " + quote(path) + " has no geotransform");
  const auto& t = g.transform;
  bool finite = true;
  for (double x : t) finite = finite && std::isfinite(x);
  if (!finite || !std::isfinite(t[1] * t[5] - t[2] * t[4]) || t[1] * t[5] - t[2] * t[4] == 0.0) {
    std::string values;
    for (double x : t) values += (values.empty() ? "" : ", ") + shortest(x);
    throw input_error("--like " + quote(path) + " has a geotransform (" + values +
                      ") that places no pixel: its values must be finite and its pixels of "
                      "some area");
  }
  if (g.wkt.empty()) throw input_error("--like " + quote(path) + " has no coordinate system");
  OGRSpatialReferenceH srs = srs_of(g.wkt);
  if (!srs)
    throw input_error("--like " + quote(path) + ": its coordinate system is not understood");
  const bool geographic = OSRIsGeographic(srs) != 0, projected = OSRIsProjected(srs) != 0;
  // Degrees east of Greenwich, as CF's latitude and longitude axes are: not grads, not
  // longitudes from Paris.
  const double radians_per_unit = OSRGetAngularUnits(srs, nullptr);
  const double prime_meridian = OSRGetPrimeMeridian(srs, nullptr);
  g.geographic = geographic && std::fabs(radians_per_unit - 0.017453292519943295) < 1e-15 &&
                 prime_meridian == 0.0;
  OSRDestroySpatialReference(srs);
  if (!geographic && !projected) {
    throw input_error("--like " + quote(path) +
                      ": its coordinate system is neither geographic nor projected");
  }
  if (g.cols == 0 || g.rows == 0) throw input_error("--like " + quote(path) + " has no pixels");
  return g;
}

namespace {

OGRSpatialReferenceH wgs84_degrees() {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  if (OSRSetWellKnownGeogCS(srs, "WGS84") != OGRERR_NONE) {
    OSRDestroySpatialReference(srs);
    return nullptr;
  }
  OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

}  // namespace

pixel_centres::pixel_centres(const grid_geometry& g) : g_(g) {
  start_gdal();
  const int before = errors.failures;
  OGRSpatialReferenceH src = srs_of(g.wkt);
  OGRSpatialReferenceH dst = wgs84_degrees();
  // WGS 84 latitude and longitude in degrees are the engine's coordinates already (its
  // GRS80 ellipsoid is WGS 84's to 0.1 mm): they are taken as they are, bit for bit.
  const bool as_they_are = src && dst && OSRIsSame(src, dst) != 0;
  if (src && dst && !as_they_are) transformation_ = OCTNewCoordinateTransformation(src, dst);
  if (src) OSRDestroySpatialReference(src);
  if (dst) OSRDestroySpatialReference(dst);
  if (!as_they_are && !transformation_) {
    const std::string reason =
        errors.failures != before && !errors.last.empty() ? " (" + errors.last + ")" : "";
    errors.failures = before;
    throw input_error("--like " + quote(g.source) +
                      ": no transformation from its coordinate system to WGS 84 latitude and "
                      "longitude" +
                      reason);
  }
  errors.failures = before;
}

pixel_centres::~pixel_centres() {
  if (transformation_) {
    OCTDestroyCoordinateTransformation(static_cast<OGRCoordinateTransformationH>(transformation_));
  }
}

void pixel_centres::rows(const pixel_window& w, std::vector<double>& lat,
                         std::vector<double>& lon) const {
  const std::size_t row0 = w.row0, nrows = w.nrows, col0 = w.col0, cols = w.ncols;
  const std::size_t n = nrows * cols;
  lat.resize(n);
  lon.resize(n);
  const auto& t = g_.transform;
  for (std::size_t r = 0; r < nrows; ++r) {
    const double y = static_cast<double>(row0 + r) + 0.5;
    for (std::size_t c = 0; c < cols; ++c) {
      const double x = static_cast<double>(col0 + c) + 0.5;
      lon[r * cols + c] = t[0] + x * t[1] + y * t[2];
      lat[r * cols + c] = t[3] + x * t[4] + y * t[5];
    }
  }
  const auto pixel = [&](std::size_t i) {
    return "the centre of pixel (row " + std::to_string(row0 + i / cols) + ", column " +
           std::to_string(col0 + i % cols) + ")";
  };
  if (transformation_) {
    const int before = errors.failures;
    std::vector<int> ok(n);
    OCTTransformEx(static_cast<OGRCoordinateTransformationH>(transformation_), static_cast<int>(n),
                   lon.data(), lat.data(), nullptr, ok.data());
    errors.failures = before;
    for (std::size_t i = 0; i < n; ++i) {
      if (!ok[i] || !std::isfinite(lat[i]) || !std::isfinite(lon[i])) {
        throw input_error("--like " + quote(g_.source) + ": " + pixel(i) +
                          " has no WGS 84 latitude and longitude (its coordinates in the "
                          "raster's system cannot be transformed)");
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(lat[i]) || !std::isfinite(lon[i])) {
      throw input_error(quote(g_.source) + ": " + pixel(i) + " lies at latitude " +
                        shortest(lat[i]) + ", longitude " + shortest(lon[i]) +
                        ": its geotransform gives no finite coordinates there");
    }
    if (lat[i] < -90.0 || lat[i] > 90.0) {
      throw input_error(quote(g_.source) + ": " + pixel(i) + " lies at latitude " +
                        shortest(lat[i]) + ", beyond a pole");
    }
    lon[i] = reduce_longitude(lon[i]);
  }
}

std::vector<double> read_band(const std::string& path, const grid_geometry& g,
                              const std::string& option) {
  check_raster_file(path, option);
  start_gdal();
  const int before = errors.failures;
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!ds) {
    throw input_error(option + " " + quote(path) + ": cannot open it as a raster" +
                      (errors.last.empty() ? "" : " (" + errors.last + ")"));
  }
  const std::size_t cols = static_cast<std::size_t>(GDALGetRasterXSize(ds));
  const std::size_t rows = static_cast<std::size_t>(GDALGetRasterYSize(ds));
  if (cols != g.cols || rows != g.rows) {
    GDALClose(ds);
    throw input_error(option + " " + quote(path) + " has " + std::to_string(cols) + " x " +
                      std::to_string(rows) + " pixels where the grid has " +
                      std::to_string(g.cols) + " x " + std::to_string(g.rows));
  }
  if (GDALGetRasterCount(ds) < 1) {
    GDALClose(ds);
    throw input_error(option + " " + quote(path) + " has no band");
  }
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  std::vector<double> v(cols * rows);
  const CPLErr e =
      GDALRasterIO(band, GF_Read, 0, 0, static_cast<int>(cols), static_cast<int>(rows), v.data(),
                   static_cast<int>(cols), static_cast<int>(rows), GDT_Float64, 0, 0);
  int has_nodata = 0;
  const double nodata = GDALGetRasterNoDataValue(band, &has_nodata);
  GDALClose(ds);
  if (e != CE_None) {
    errors.failures = before;
    throw input_error(option + " " + quote(path) + ": cannot read it (" + errors.last + ")");
  }
  if (has_nodata) {
    for (double& x : v) {
      if (x == nodata) x = std::nan("");
    }
  }
  return v;
}

void check_raster_target(const std::string& target, const grid_geometry& g) {
  const std::string e = lower_extension(target);
  if (e == "tif" || e == "tiff") return;
  if (e == "nc") {
    if (g.transform[2] != 0.0 || g.transform[4] != 0.0) {
      throw input_error("-o " + quote(target) +
                        ": netCDF output takes a grid without rotation; write this one as "
                        "GeoTIFF (.tif)");
    }
    return;
  }
  throw input_error("-o " + quote(target) +
                    ": the file name must end in .tif (GeoTIFF) or .nc (netCDF)");
}

namespace {

// ---- GeoTIFF: one band per variable and instant -----------------------------------------

class geotiff_writer final : public raster_writer {
 public:
  geotiff_writer(const std::string& path, const std::string& target, const grid_geometry& g,
                 const raster_layout& l)
      : target_(target), variables_(l.variables.size()) {
    const int before = errors.failures;
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    const std::size_t bands = l.variables.size() * l.instants.size();
    char** options = nullptr;
    options = CSLSetNameValue(options, "BIGTIFF", "IF_SAFER");
    // GDAL writes a strip once every band of it was written: its cache is made to hold
    // two strips of every band, within bounds (tiles are written whole).
    const double strip = static_cast<double>(g.cols) * static_cast<double>(bands) * 8.0;
    if (l.tile_rows == 0 && !CPLGetConfigOption("GDAL_CACHEMAX", nullptr)) {
      GDALSetCacheMax64(static_cast<std::int64_t>(
          std::min(std::max(2.0 * strip, 32.0 * (1 << 20)), 160.0 * (1 << 20))));
    }
    if (l.tile_rows > 0) {
      options = CSLSetNameValue(options, "TILED", "YES");
      options = CSLSetNameValue(options, "BLOCKXSIZE", "256");
      options = CSLSetNameValue(options, "BLOCKYSIZE", std::to_string(l.tile_rows).c_str());
      options = CSLSetNameValue(options, "INTERLEAVE", "BAND");
    }
    ds_ = driver
              ? GDALCreate(driver, path.c_str(), static_cast<int>(g.cols), static_cast<int>(g.rows),
                           static_cast<int>(bands), GDT_Float64, options)
              : nullptr;
    CSLDestroy(options);
    if (!ds_) throw failure("cannot create " + quote(target) + " (-o): " + errors.last);
    GDALSetGeoTransform(ds_, const_cast<double*>(g.transform.data()));
    GDALSetProjection(ds_, g.wkt.c_str());
    GDALSetMetadataItem(ds_, "TIME_SCALE", l.scale.c_str(), nullptr);
    GDALSetMetadataItem(ds_, "UNITS", "m", nullptr);
    if (!l.minus.empty()) GDALSetMetadataItem(ds_, "MINUS", l.minus.c_str(), nullptr);
    for (const auto& [k, v] : l.attributes) GDALSetMetadataItem(ds_, k.c_str(), v.c_str(), nullptr);
    for (std::size_t t = 0; t < l.instants.size(); ++t) {
      for (std::size_t v = 0; v < variables_; ++v) {
        GDALRasterBandH band = GDALGetRasterBand(ds_, static_cast<int>(t * variables_ + v + 1));
        const std::string description = l.variables[v] + " " + l.instants[t] + " " + l.scale;
        GDALSetDescription(band, description.c_str());
        GDALSetMetadataItem(band, "VARIABLE", l.variables[v].c_str(), nullptr);
        GDALSetMetadataItem(band, "TIME", l.instants[t].c_str(), nullptr);
        GDALSetRasterUnitType(band, "m");
        GDALSetRasterNoDataValue(band, std::nan(""));
      }
    }
    check_gdal(before, "cannot write " + quote(target) + " (-o)");
  }
  ~geotiff_writer() override {
    if (ds_) GDALClose(ds_);
  }
  void write(std::size_t t, std::size_t v, const pixel_window& w, const double* values) override {
    const int before = errors.failures;
    GDALRasterBandH band = GDALGetRasterBand(ds_, static_cast<int>(t * variables_ + v + 1));
    const CPLErr e = GDALRasterIO(
        band, GF_Write, static_cast<int>(w.col0), static_cast<int>(w.row0),
        static_cast<int>(w.ncols), static_cast<int>(w.nrows), const_cast<double*>(values),
        static_cast<int>(w.ncols), static_cast<int>(w.nrows), GDT_Float64, 0, 0);
    if (e != CE_None) ++errors.failures;
    check_gdal(before, "cannot write " + quote(target_) + " (-o)");
  }
  void close() override {
    const int before = errors.failures;
    GDALDatasetH ds = ds_;
    ds_ = nullptr;
    GDALClose(ds);
    check_gdal(before, "cannot write " + quote(target_) + " (-o)");
  }

 private:
  std::string target_;
  std::size_t variables_;
  GDALDatasetH ds_ = nullptr;
};

// ---- netCDF: CF variables over (time, lat, lon) -----------------------------------------

class netcdf_writer final : public raster_writer {
 public:
  netcdf_writer(const std::string& path, const std::string& target, const grid_geometry& g,
                const raster_layout& l)
      : target_(target) {
    const int before = errors.failures;
    const std::string what = "cannot write " + quote(target) + " (-o)";
    GDALDriverH driver = GDALGetDriverByName("netCDF");
    char** options = CSLSetNameValue(nullptr, "FORMAT", "NC4");
    ds_ = driver ? GDALCreateMultiDimensional(driver, path.c_str(), nullptr, options) : nullptr;
    CSLDestroy(options);
    if (!ds_) throw failure(what + ": " + errors.last);
    GDALGroupH root = GDALDatasetGetRootGroup(ds_);
    string_attribute(root, "Conventions", "CF-1.11");
    string_attribute(root, "title", "Solid Earth tide displacement (IERS Conventions 2003, ch. 7)");
    string_attribute(root, "time_scale", l.scale);
    std::string all;
    for (const std::string& t : l.instants) all += (all.empty() ? "" : " ") + t;
    string_attribute(root, "instants", all);
    if (!l.minus.empty()) string_attribute(root, "minus", l.minus);
    for (const auto& [k, v] : l.attributes) string_attribute(root, k, v);

    // A latitude-longitude grid (degrees east of Greenwich) has its coordinates as the
    // axes; any other has x and y as the axes and WGS 84 latitude and longitude as
    // auxiliary coordinates of each pixel (filled as the centres are computed).  Either
    // has its coordinate system as grid mapping (GDAL writes the variable "crs").
    const bool geographic = g.geographic;
    GDALDimensionH dims[3] = {
        GDALGroupCreateDimension(root, "time", "TEMPORAL", nullptr, l.instants.size(), nullptr),
        GDALGroupCreateDimension(root, geographic ? "lat" : "y", "HORIZONTAL_Y", nullptr, g.rows,
                                 nullptr),
        GDALGroupCreateDimension(root, geographic ? "lon" : "x", "HORIZONTAL_X", nullptr, g.cols,
                                 nullptr)};
    GDALExtendedDataTypeH type = GDALExtendedDataTypeCreate(GDT_Float64);

    std::vector<double> y(g.rows), x(g.cols);
    for (std::size_t r = 0; r < g.rows; ++r) {
      y[r] = g.transform[3] + (static_cast<double>(r) + 0.5) * g.transform[5];
    }
    for (std::size_t c = 0; c < g.cols; ++c) {
      x[c] = g.transform[0] + (static_cast<double>(c) + 0.5) * g.transform[1];
    }
    OGRSpatialReferenceH srs = srs_of(g.wkt);
    if (geographic) {
      GDALMDArrayRelease(coordinate(root, dims[1], type, "lat", y, "degrees_north", "latitude"));
      GDALMDArrayRelease(coordinate(root, dims[2], type, "lon", x, "degrees_east", "longitude"));
    } else {
      // A projection's x and y, or the latitude and longitude of a system in another
      // angular unit or from another prime meridian, for which CF has no standard name.
      const bool angular = srs && OSRIsGeographic(srs);
      char* unit_name = nullptr;  // GDAL's own string, not to be freed
      if (srs) (angular ? OSRGetAngularUnits : OSRGetLinearUnits)(srs, &unit_name);
      const std::string unit =
          !unit_name || std::string(unit_name) == "metre" || std::string(unit_name) == "meter"
              ? "m"
              : unit_name;
      GDALMDArrayRelease(coordinate(root, dims[1], type, "y", y, unit.c_str(),
                                    angular ? nullptr : "projection_y_coordinate"));
      GDALMDArrayRelease(coordinate(root, dims[2], type, "x", x, unit.c_str(),
                                    angular ? nullptr : "projection_x_coordinate"));
      for (const char* name : {"lat", "lon"}) {
        GDALMDArrayH a = GDALGroupCreateMDArray(root, name, 2, dims + 1, type, nullptr);
        if (!a) throw failure(what + ": " + errors.last);
        const bool is_lat = name[1] == 'a';
        GDALMDArraySetUnit(a, is_lat ? "degrees_north" : "degrees_east");
        string_attribute_on(a, "standard_name", is_lat ? "latitude" : "longitude");
        (is_lat ? lat_ : lon_) = a;
      }
    }
    GDALMDArrayH time =
        coordinate(root, dims[0], type, "time", l.time_seconds, l.time_units.c_str(), "time");
    string_attribute_on(time, "calendar", l.time_calendar);
    string_attribute_on(time, "axis", "T");
    // The scale the instants are labelled on, which CF's calendars name only for UTC and
    // TAI (GPS and TT are TAI with the epoch shifted).
    string_attribute_on(time, "time_scale", l.scale);
    GDALMDArrayRelease(time);

    for (const std::string& name : l.variables) {
      GDALMDArrayH a = GDALGroupCreateMDArray(root, name.c_str(), 3, dims, type, nullptr);
      if (!a) throw failure(what + ": " + errors.last);
      GDALMDArraySetUnit(a, "m");
      GDALMDArraySetNoDataValueAsDouble(a, std::nan(""));
      const std::string long_name =
          name == "los" ? "tide displacement along the line of sight, toward the satellite"
                        : name + "ward component of the tide displacement";
      string_attribute_on(a, "long_name",
                          name == "up" ? "upward component of the tide displacement" : long_name);
      string_attribute_on(a, "units", "m");
      if (!geographic) string_attribute_on(a, "coordinates", "lat lon");
      if (srs) GDALMDArraySetSpatialRef(a, srs);
      arrays_.push_back(a);
    }
    if (srs) OSRDestroySpatialReference(srs);
    GDALExtendedDataTypeRelease(type);
    for (GDALDimensionH d : dims) GDALDimensionRelease(d);
    GDALGroupRelease(root);
    check_gdal(before, what);
  }
  ~netcdf_writer() override {
    release_centres();
    for (GDALMDArrayH a : arrays_) GDALMDArrayRelease(a);
    if (ds_) GDALClose(ds_);
  }
  void write(std::size_t t, std::size_t v, const pixel_window& w, const double* values) override {
    const int before = errors.failures;
    const GUInt64 start[3] = {t, w.row0, w.col0};
    const size_t count[3] = {1, w.nrows, w.ncols};
    GDALExtendedDataTypeH type = GDALExtendedDataTypeCreate(GDT_Float64);
    const bool ok = GDALMDArrayWrite(arrays_[v], start, count, nullptr, nullptr, type, values,
                                     values, sizeof(double) * w.pixels()) != 0;
    GDALExtendedDataTypeRelease(type);
    if (!ok) ++errors.failures;
    check_gdal(before, "cannot write " + quote(target_) + " (-o)");
  }
  void write_centres(const pixel_window& w, const std::vector<double>& lat,
                     const std::vector<double>& lon) override {
    if (!lat_) return;
    const int before = errors.failures;
    const GUInt64 start[2] = {w.row0, w.col0};
    const size_t count[2] = {w.nrows, w.ncols};
    GDALExtendedDataTypeH type = GDALExtendedDataTypeCreate(GDT_Float64);
    bool ok = true;
    for (auto [array, values] : {std::pair{lat_, &lat}, std::pair{lon_, &lon}}) {
      ok = ok && GDALMDArrayWrite(array, start, count, nullptr, nullptr, type, values->data(),
                                  values->data(), sizeof(double) * values->size()) != 0;
    }
    GDALExtendedDataTypeRelease(type);
    if (!ok) ++errors.failures;
    check_gdal(before, "cannot write " + quote(target_) + " (-o)");
  }
  void close() override {
    const int before = errors.failures;
    release_centres();
    for (GDALMDArrayH a : arrays_) GDALMDArrayRelease(a);
    arrays_.clear();
    GDALDatasetH ds = ds_;
    ds_ = nullptr;
    GDALClose(ds);
    check_gdal(before, "cannot write " + quote(target_) + " (-o)");
  }

 private:
  static void string_attribute(GDALGroupH g, const std::string& name, const std::string& value) {
    GDALExtendedDataTypeH s = GDALExtendedDataTypeCreateString(0);
    GDALAttributeH a = GDALGroupCreateAttribute(g, name.c_str(), 0, nullptr, s, nullptr);
    if (a) {
      GDALAttributeWriteString(a, value.c_str());
      GDALAttributeRelease(a);
    }
    GDALExtendedDataTypeRelease(s);
  }
  static void string_attribute_on(GDALMDArrayH arr, const std::string& name,
                                  const std::string& value) {
    GDALExtendedDataTypeH s = GDALExtendedDataTypeCreateString(0);
    GDALAttributeH a = GDALMDArrayCreateAttribute(arr, name.c_str(), 0, nullptr, s, nullptr);
    if (a) {
      GDALAttributeWriteString(a, value.c_str());
      GDALAttributeRelease(a);
    }
    GDALExtendedDataTypeRelease(s);
  }
  GDALMDArrayH coordinate(GDALGroupH root, GDALDimensionH dim, GDALExtendedDataTypeH type,
                          const char* name, const std::vector<double>& values, const char* units,
                          const char* standard_name) {
    GDALMDArrayH a = GDALGroupCreateMDArray(root, name, 1, &dim, type, nullptr);
    if (!a) throw failure("cannot write " + quote(target_) + " (-o): " + errors.last);
    const GUInt64 start[1] = {0};
    const size_t count[1] = {values.size()};
    GDALMDArrayWrite(a, start, count, nullptr, nullptr, type, values.data(), values.data(),
                     sizeof(double) * values.size());
    string_attribute_on(a, "units", units);
    if (standard_name) string_attribute_on(a, "standard_name", standard_name);
    return a;
  }

  void release_centres() {
    for (GDALMDArrayH* a : {&lat_, &lon_}) {
      if (*a) GDALMDArrayRelease(*a);
      *a = nullptr;
    }
  }

  std::string target_;
  GDALDatasetH ds_ = nullptr;
  std::vector<GDALMDArrayH> arrays_;
  GDALMDArrayH lat_ = nullptr, lon_ = nullptr;  // a projected grid's pixel centres
};

}  // namespace

std::unique_ptr<raster_writer> create_raster(const std::string& target,
                                             const std::string& temporary, const grid_geometry& g,
                                             const raster_layout& l) {
  start_gdal();
  if (lower_extension(target) == "nc") {
    return std::make_unique<netcdf_writer>(temporary, target, g, l);
  }
  return std::make_unique<geotiff_writer>(temporary, target, g, l);
}

}  // namespace orvadel::cli
