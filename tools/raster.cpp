#include "raster.hpp"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_minixml.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdalwarper.h>
#include <netcdf.h>
#include <ogr_srs_api.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "errors.hpp"
#include "sink.hpp"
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
// One count serves all GDAL work here, and a step is judged by comparing it before and after, so
// one step must not overlap another.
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
  // A changed count means failure even where the caller ignored a GDAL return value, as the
  // writers do for most of their metadata calls.
  if (errors.failures != before) {
    throw failure(what + (errors.last.empty() ? "" : ": " + errors.last));
  }
}

std::string lower_extension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a directory: "out.d/tide" has no extension, while
  // "out.d/tide.TIF" gives "tif".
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

// Returns a handle the caller must destroy, or nullptr when the text is not understood.
OGRSpatialReferenceH srs_of(const std::string& wkt) {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  if (OSRSetFromUserInput(srs, wkt.c_str()) != OGRERR_NONE) {
    OSRDestroySpatialReference(srs);
    return nullptr;
  }
  // Makes x the longitude and y the latitude even for systems that define latitude first.
  // pixel_centres::rows passes its lon array as x and its lat array as y, so without this the two
  // would be swapped.
  OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

}  // namespace

grid_geometry grid_from_bbox(double south, double west, double north, double east, double spacing) {
  if (!(south < north)) throw input_error("--bbox: SOUTH must lie below NORTH");
  // A box of longitudes within [-180, 180] whose west edge lies east of its east edge
  // crosses the antimeridian: its columns run on east of 180 degrees.
  if (west > east && west >= -180 && west <= 180 && east >= -180 && east <= 180) east += 360;
  if (!(west < east)) {
    throw input_error(
        "--bbox: WEST must lie below EAST (or, for a box across the antimeridian, both "
        "within [-180, 180] and WEST above EAST)");
  }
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

band_reader::band_reader(const std::string& path, const grid_geometry& g, const std::string& option,
                         bool warp)
    : path_(path), option_(option) {
  try {
    open(g, warp);
  } catch (...) {
    close();
    throw;
  }
}

void band_reader::open(const grid_geometry& g, bool warp) {
  const std::string& path = path_;
  const std::string& option = option_;
  check_raster_file(path, option);
  start_gdal();
  const int before = errors.failures;
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!ds) {
    throw input_error(option + " " + quote(path) + ": cannot open it as a raster" +
                      (errors.last.empty() ? "" : " (" + errors.last + ")"));
  }
  source_ = ds;
  errors.failures = before;
  const std::size_t cols = static_cast<std::size_t>(GDALGetRasterXSize(ds));
  const std::size_t rows = static_cast<std::size_t>(GDALGetRasterYSize(ds));
  if (GDALGetRasterCount(ds) < 1) throw input_error(option + " " + quote(path) + " has no band");
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  int has_nodata = 0;
  nodata_ = GDALGetRasterNoDataValue(band, &has_nodata);
  has_nodata_ = has_nodata != 0;
  if (!warp) {
    if (cols != g.cols || rows != g.rows) {
      throw input_error(option + " " + quote(path) + " has " + std::to_string(cols) + " x " +
                        std::to_string(rows) + " pixels where the grid has " +
                        std::to_string(g.cols) + " x " + std::to_string(g.rows));
    }
    return;
  }
  // On the grid already: the same size, geotransform and coordinate system.
  std::array<double, 6> t{};
  const bool has_transform = GDALGetGeoTransform(ds, t.data()) == CE_None;
  const char* wkt = GDALGetProjectionRef(ds);
  errors.failures = before;
  bool same = cols == g.cols && rows == g.rows && has_transform && t == g.transform;
  if (same) {
    OGRSpatialReferenceH a = srs_of(wkt ? wkt : ""), b = srs_of(g.wkt);
    same = a && b && OSRIsSame(a, b);
    if (a) OSRDestroySpatialReference(a);
    if (b) OSRDestroySpatialReference(b);
  }
  if (same) return;
  if (!has_transform || !wkt || !*wkt) {
    throw input_error(option + " " + quote(path) + " is not on the grid's pixels and has no " +
                      (has_transform ? "coordinate system" : "geotransform") +
                      " to warp it onto them");
  }
  // A warped view of the raster on the grid's pixels, which GDAL computes block by
  // block as windows are read: bilinear, its no data (NaN too) left out of each pixel's
  // weights, pixels off the raster without data.
  GDALWarpOptions* o = GDALCreateWarpOptions();
  o->hSrcDS = ds;
  o->eResampleAlg = GRA_Bilinear;
  o->eWorkingDataType = GDT_Float64;
  o->nBandCount = 1;
  o->panSrcBands = static_cast<int*>(CPLMalloc(sizeof(int)));
  o->panSrcBands[0] = 1;
  o->panDstBands = static_cast<int*>(CPLMalloc(sizeof(int)));
  o->panDstBands[0] = 1;
  o->padfDstNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double)));
  o->padfDstNoDataReal[0] = std::nan("");
  if (has_nodata_) {
    o->padfSrcNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double)));
    o->padfSrcNoDataReal[0] = nodata_;
  }
  o->papszWarpOptions = CSLSetNameValue(o->papszWarpOptions, "INIT_DEST", "NO_DATA");
  // Each pixel is computed alone: the threads change the speed, not the heights.
  o->papszWarpOptions = CSLSetNameValue(o->papszWarpOptions, "NUM_THREADS", "ALL_CPUS");
  o->pTransformerArg =
      GDALCreateGenImgProjTransformer3(wkt, t.data(), g.wkt.c_str(), g.transform.data());
  if (!o->pTransformerArg) {
    GDALDestroyWarpOptions(o);
    const std::string reason = errors.last;
    errors.failures = before;
    throw input_error(option + " " + quote(path) + ": cannot warp it onto the grid (" + reason +
                      ")");
  }
  o->pfnTransformer = GDALGenImgProjTransform;
  std::array<double, 6> to = g.transform;
  GDALDatasetH warped =
      GDALCreateWarpedVRT(ds, static_cast<int>(g.cols), static_cast<int>(g.rows), to.data(), o);
  if (!warped) {
    GDALDestroyWarpOptions(o);
    const std::string reason = errors.last;
    errors.failures = before;
    throw input_error(option + " " + quote(path) + ": cannot warp it onto the grid (" + reason +
                      ")");
  }
  // The warped dataset owns the options and their transformer now.
  GDALDestroyWarpOptions(o);
  warped_ = warped;
  errors.failures = before;
}

band_reader::~band_reader() { close(); }

void band_reader::close() {
  if (warped_) GDALClose(static_cast<GDALDatasetH>(warped_));
  if (source_) GDALClose(static_cast<GDALDatasetH>(source_));
  warped_ = source_ = nullptr;
}

void band_reader::read(const pixel_window& w, std::vector<double>& values) const {
  const int before = errors.failures;
  GDALDatasetH ds = static_cast<GDALDatasetH>(warped_ ? warped_ : source_);
  values.resize(w.pixels());
  const CPLErr e = GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, static_cast<int>(w.col0),
                                static_cast<int>(w.row0), static_cast<int>(w.ncols),
                                static_cast<int>(w.nrows), values.data(), static_cast<int>(w.ncols),
                                static_cast<int>(w.nrows), GDT_Float64, 0, 0);
  if (e != CE_None || errors.failures != before) {
    const std::string reason = errors.last;
    errors.failures = before;
    throw input_error(option_ + " " + quote(path_) + ": cannot read it (" + reason + ")");
  }
  if (has_nodata_ && !warped_) {
    for (double& x : values) {
      if (x == nodata_) x = std::nan("");
    }
  }
}

namespace {

// A creation option's value in a NAME=VALUE list (GDAL's names are in capitals, which
// CSLFetchNameValue matches in any case); `fallback` when it has none.
std::string option_value(char** list, const char* name, const char* fallback = "") {
  const char* v = CSLFetchNameValue(list, name);
  return v ? v : fallback;
}

// A positive block size from a creation option's text; `what` names it for the error.
std::size_t block_size(const std::string& text, const std::string& what) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < 1 || v > 65536) {
    throw input_error("--co " + what + "=" + quote(text) +
                      ": a block size must be a whole number of pixels within [1, 65536]");
  }
  return static_cast<std::size_t>(v);
}

// A NAME=VALUE list of GDAL's, freed with it.
struct name_values {
  char** list = nullptr;
  name_values() = default;
  name_values(const name_values&) = delete;
  name_values& operator=(const name_values&) = delete;
  ~name_values() { CSLDestroy(list); }
};

// What GDAL says of creation options its driver does not take, or values it takes none
// of (its warnings); empty when it takes them all.
std::string refused_options(GDALDriverH driver, char** options) {
  std::vector<std::string> messages;
  const auto handler = [](CPLErr, CPLErrorNum, const char* message) {
    auto* m = static_cast<std::vector<std::string>*>(CPLGetErrorHandlerUserData());
    m->push_back(message ? message : "");
  };
  CPLPushErrorHandlerEx(handler, &messages);
  const bool valid = GDALValidateCreationOptions(driver, options) != 0;
  CPLPopErrorHandler();
  std::string all;
  for (const std::string& m : messages) all += (all.empty() ? "" : "; ") + m;
  return valid ? "" : (all.empty() ? "not taken" : all);
}

// The same against the option lists of a multidimensional driver (GDAL validates those
// only as it creates): a name of one of the lists, and of a list of values one of them.
std::string refused_by_lists(const std::vector<const char*>& lists, const std::string& name,
                             const std::string& value) {
  std::vector<std::string> names;
  for (const char* xml : lists) {
    CPLXMLNode* root = xml ? CPLParseXMLString(xml) : nullptr;
    for (CPLXMLNode* o = root ? root->psChild : nullptr; o; o = o->psNext) {
      if (o->eType != CXT_Element || !EQUAL(o->pszValue, "Option")) continue;
      const char* n = CPLGetXMLValue(o, "name", "");
      names.push_back(n);
      if (!EQUAL(n, name.c_str())) continue;
      if (!EQUAL(CPLGetXMLValue(o, "type", ""), "string-select")) {
        CPLDestroyXMLNode(root);
        return "";
      }
      std::vector<std::string> choices;
      bool found = false;
      for (CPLXMLNode* v = o->psChild; v; v = v->psNext) {
        if (v->eType != CXT_Element || !EQUAL(v->pszValue, "Value")) continue;
        const char* text = CPLGetXMLValue(v, "", "");
        choices.push_back(text);
        found = found || EQUAL(text, value.c_str());
      }
      CPLDestroyXMLNode(root);
      if (found) return "";
      std::string list;
      for (const std::string& c : choices) list += (list.empty() ? "" : ", ") + c;
      return quote(value) + " is not a value of " + name + ": " + list;
    }
    if (root) CPLDestroyXMLNode(root);
  }
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return "the driver takes no option " + name + " (it takes " + list + ")";
}

}  // namespace

raster_format raster_format_of(const std::string& target, const std::string& driver,
                               const std::string& data_type,
                               const std::vector<std::string>& creation, const grid_geometry& g) {
  raster_format f;
  f.driver = driver;
  if (f.driver.empty()) {
    const std::string e = lower_extension(target);
    if (e == "tif" || e == "tiff") f.driver = "GTiff";
    if (e == "nc") f.driver = "netCDF";
    if (f.driver.empty()) {
      throw input_error("-o " + quote(target) +
                        ": the file name must end in .tif (GeoTIFF) or .nc (netCDF), or --of "
                        "GTiff|COG|netCDF must name the format");
    }
  }
  f.float32 = data_type == "Float32";
  if (f.driver == "netCDF" && (g.transform[2] != 0.0 || g.transform[4] != 0.0)) {
    throw input_error("-o " + quote(target) +
                      ": netCDF output takes a grid without rotation; write this one as "
                      "GeoTIFF (.tif)");
  }
  start_gdal();
  GDALDriverH d = GDALGetDriverByName(f.driver.c_str());
  if (!d) throw failure("GDAL has no " + f.driver + " driver");
  // Each driver's defaults: tiles (chunks) that the windows are written in whole,
  // DEFLATE with the floating-point predictor (for netCDF with its shuffle filter), and
  // compression on several cores (the values do not depend on it).
  std::vector<std::string> defaults;
  if (f.driver == "GTiff") {
    defaults = {"TILED=YES",   "BLOCKXSIZE=256",  "BLOCKYSIZE=256",   "COMPRESS=DEFLATE",
                "PREDICTOR=3", "INTERLEAVE=BAND", "BIGTIFF=IF_SAFER", "NUM_THREADS=ALL_CPUS"};
  } else if (f.driver == "COG") {
    // Four threads: GDAL's memory grows with each (some 40 MB apiece), its speed little
    // past four.  Overviews by averaging, which suits a smooth field (cubic is GDAL's
    // default, twice as slow).
    defaults = {"COMPRESS=DEFLATE", "PREDICTOR=YES", "BIGTIFF=IF_SAFER", "NUM_THREADS=4",
                "RESAMPLING=AVERAGE"};
  } else {
    defaults = {"FORMAT=NC4", "COMPRESS=DEFLATE", "ZLEVEL=1"};
  }
  name_values given;
  for (const std::string& o : creation) {
    const std::size_t eq = o.find('=');
    if (eq == std::string::npos || eq == 0) {
      throw input_error("--co " + quote(o) + " is not NAME=VALUE");
    }
    given.list = CSLSetNameValue(given.list, o.substr(0, eq).c_str(), o.substr(eq + 1).c_str());
  }
  // Names against the driver's own list: for netCDF, those of the file and of each
  // array, less those this tool sets itself.
  std::string refused;
  if (f.driver == "netCDF") {
    const std::vector<const char*> lists = {
        GDALGetMetadataItem(d, GDAL_DMD_MULTIDIM_DATASET_CREATIONOPTIONLIST, ""),
        GDALGetMetadataItem(d, GDAL_DMD_MULTIDIM_ARRAY_CREATIONOPTIONLIST, "")};
    for (char** o = given.list; o && *o && refused.empty(); ++o) {
      char* key = nullptr;
      const char* value = CPLParseNameValue(*o, &key);
      const std::string name = key ? key : "";
      CPLFree(key);
      if (EQUAL(name.c_str(), "FORMAT") && !EQUAL(value, "NC4")) {
        refused =
            "this tool writes netCDF-4 (FORMAT=NC4), whose 64-bit integers hold the "
            "instants";
      } else if (EQUAL(name.c_str(), "NC_TYPE") || EQUAL(name.c_str(), "CONVENTIONS")) {
        refused = "this tool sets " + name + " itself";
      } else {
        refused = refused_by_lists(lists, name, value ? value : "");
      }
      if (!refused.empty()) refused = quote(*o) + ": " + refused;
    }
  } else {
    refused = refused_options(d, given.list);
  }
  if (!refused.empty()) {
    throw input_error("--co for " + f.driver + ": " + escape(refused));
  }
  name_values all;
  for (const std::string& o : defaults) all.list = CSLAddString(all.list, o.c_str());
  // A compression without a predictor (NONE, LERC, JPEG, ...) drops the default one.
  const std::string compress = option_value(given.list, "COMPRESS");
  const bool predicts = compress.empty() || EQUAL(compress.c_str(), "DEFLATE") ||
                        EQUAL(compress.c_str(), "LZW") || EQUAL(compress.c_str(), "ZSTD") ||
                        EQUAL(compress.c_str(), "LZMA");
  if (!predicts && !CSLFetchNameValue(given.list, "PREDICTOR")) {
    all.list = CSLSetNameValue(all.list, "PREDICTOR", nullptr);
  }
  for (char** o = given.list; o && *o; ++o) {
    char* key = nullptr;
    const char* value = CPLParseNameValue(*o, &key);
    all.list = CSLSetNameValue(all.list, key, value);
    CPLFree(key);
  }
  const bool rows_given = CSLFetchNameValue(given.list, "BLOCKYSIZE") != nullptr;
  if (f.driver == "GTiff") {
    const std::string tiled = option_value(all.list, "TILED", "NO");
    if (CPLTestBool(tiled.c_str())) {
      f.block_cols = block_size(option_value(all.list, "BLOCKXSIZE"), "BLOCKXSIZE");
      f.block_rows = block_size(option_value(all.list, "BLOCKYSIZE"), "BLOCKYSIZE");
    } else {
      // Strips of BLOCKYSIZE rows (16 unless given).
      all.list = CSLSetNameValue(all.list, "BLOCKXSIZE", nullptr);
      if (!rows_given) all.list = CSLSetNameValue(all.list, "BLOCKYSIZE", "16");
      f.strips = true;
      f.block_cols = g.cols;
      f.block_rows = block_size(option_value(all.list, "BLOCKYSIZE"), "BLOCKYSIZE");
    }
  } else if (f.driver == "COG") {
    f.block_rows = f.block_cols =
        block_size(option_value(all.list, "BLOCKSIZE", "512"), "BLOCKSIZE");
  } else {
    // BLOCKSIZE: the chunk of (time, lat, lon); one instant by default, and tiles of at
    // most 256 x 256 pixels (a chunk may not exceed the grid).
    std::string blocks = option_value(all.list, "BLOCKSIZE");
    if (blocks.empty()) {
      blocks = "1," + std::to_string(std::min<std::size_t>(256, g.rows)) + "," +
               std::to_string(std::min<std::size_t>(256, g.cols));
      all.list = CSLSetNameValue(all.list, "BLOCKSIZE", blocks.c_str());
    }
    const std::size_t c1 = blocks.find(','), c2 = blocks.find(',', c1 + 1);
    if (c1 == std::string::npos || c2 == std::string::npos ||
        blocks.find(',', c2 + 1) != std::string::npos) {
      throw input_error("--co BLOCKSIZE=" + quote(blocks) +
                        ": three sizes are needed, of time, lat (y) and lon (x): 1,256,256");
    }
    block_size(blocks.substr(0, c1), "BLOCKSIZE");
    f.block_rows = block_size(blocks.substr(c1 + 1, c2 - c1 - 1), "BLOCKSIZE");
    f.block_cols = block_size(blocks.substr(c2 + 1), "BLOCKSIZE");
    if (f.block_rows > g.rows || f.block_cols > g.cols) {
      throw input_error("--co BLOCKSIZE=" + quote(blocks) + ": a chunk larger than the grid (" +
                        std::to_string(g.rows) + " rows, " + std::to_string(g.cols) + " columns)");
    }
  }
  for (char** o = all.list; o && *o; ++o) f.creation.push_back(*o);
  return f;
}

std::string raster_layout::description(std::size_t t, std::size_t v) const {
  return variables[v] + " " + instants[t] + (minus.empty() ? "" : " minus " + minus) + " " + scale;
}

namespace {

// A NAME=VALUE list for GDAL, freed with it.
struct option_list {
  char** list = nullptr;
  explicit option_list(const std::vector<std::string>& options) {
    for (const std::string& o : options) list = CSLAddString(list, o.c_str());
  }
  option_list(const option_list&) = delete;
  option_list& operator=(const option_list&) = delete;
  ~option_list() { CSLDestroy(list); }
};

// ---- GeoTIFF: one band per variable and instant -----------------------------------------

// A GeoTIFF written band by band, in tiles or strips that each window writes whole.  A
// Cloud-Optimized GeoTIFF is first written so (in tiles of its block size, compressed
// fast) to a temporary beside the target; close() then has GDAL's COG driver copy it,
// with its overviews, to the file that is renamed into place.
class geotiff_writer final : public raster_writer {
 public:
  geotiff_writer(const std::string& path, const std::string& target, const grid_geometry& g,
                 const raster_layout& l, const raster_format& f)
      : path_(path), target_(target), variables_(l.variables.size()), format_(f) {
    const int before = errors.failures;
    const std::string what = "cannot write " + quote(target) + " (-o)";
    const bool cog = f.driver == "COG";
    std::vector<std::string> options = f.creation;
    std::string written = path;
    if (cog) {
      source_ = std::make_unique<atomic_file>(target, "-o");
      // GDAL's COG driver writes the overviews to this file beside its output, and
      // removes it: it is removed on an interruption too.
      overviews_ = std::make_unique<scratch_path>(path + ".ovr.tmp");
      written = source_->temporary();
      const std::string block = std::to_string(f.block_rows);
      options = {"TILED=YES",       "BLOCKXSIZE=" + block, "BLOCKYSIZE=" + block,
                 "INTERLEAVE=BAND", "COMPRESS=ZSTD",       "ZSTD_LEVEL=1",
                 "PREDICTOR=3",     "BIGTIFF=IF_SAFER",    "NUM_THREADS=ALL_CPUS"};
    }
    const std::size_t bands = l.variables.size() * l.instants.size();
    // GDAL writes a strip once every band of it was written: its cache is made to hold
    // two strips of every band, within bounds (tiles are written whole, band by band).
    if (f.strips && !CPLGetConfigOption("GDAL_CACHEMAX", nullptr)) {
      const double strip = static_cast<double>(g.cols) * static_cast<double>(f.block_rows) *
                           static_cast<double>(bands) * 8.0;
      GDALSetCacheMax64(static_cast<std::int64_t>(
          std::min(std::max(2.0 * strip, 32.0 * (1 << 20)), 160.0 * (1 << 20))));
    }
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    const option_list list(options);
    ds_ = driver ? GDALCreate(driver, written.c_str(), static_cast<int>(g.cols),
                              static_cast<int>(g.rows), static_cast<int>(bands),
                              f.float32 ? GDT_Float32 : GDT_Float64, list.list)
                 : nullptr;
    if (!ds_) throw failure("cannot create " + quote(target) + " (-o): " + errors.last);
    GDALSetGeoTransform(ds_, const_cast<double*>(g.transform.data()));
    GDALSetProjection(ds_, g.wkt.c_str());
    // What every band is, on the file and on each band (so that a band taken out alone
    // still says it).
    std::vector<std::pair<std::string, std::string>> common = {{"UNITS", "m"},
                                                               {"TIME_SCALE", l.scale},
                                                               {"TIDE_SYSTEM", l.system},
                                                               {"EPHEMERIS", l.ephemeris}};
    if (!l.minus.empty()) common.push_back({"MINUS", l.minus});
    for (const auto& [k, v] : common) GDALSetMetadataItem(ds_, k.c_str(), v.c_str(), nullptr);
    for (const auto& [k, v] : l.attributes) GDALSetMetadataItem(ds_, k.c_str(), v.c_str(), nullptr);
    for (const auto& [k, v] : l.numbers) {
      GDALSetMetadataItem(ds_, k.c_str(), shortest(v).c_str(), nullptr);
    }
    for (std::size_t t = 0; t < l.instants.size(); ++t) {
      for (std::size_t v = 0; v < variables_; ++v) {
        GDALRasterBandH band = GDALGetRasterBand(ds_, static_cast<int>(t * variables_ + v + 1));
        GDALSetDescription(band, l.description(t, v).c_str());
        GDALSetMetadataItem(band, "VARIABLE", l.variables[v].c_str(), nullptr);
        GDALSetMetadataItem(band, "TIME", l.instants[t].c_str(), nullptr);
        for (const auto& [k, value] : common) {
          GDALSetMetadataItem(band, k.c_str(), value.c_str(), nullptr);
        }
        GDALSetRasterUnitType(band, "m");
        GDALSetRasterNoDataValue(band, std::nan(""));
      }
    }
    check_gdal(before, what);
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
    const std::string what = "cannot write " + quote(target_) + " (-o)";
    GDALDatasetH ds = ds_;
    ds_ = nullptr;
    GDALClose(ds);
    check_gdal(before, what);
    if (!source_) return;
    GDALDatasetH source = GDALOpen(source_->temporary().c_str(), GA_ReadOnly);
    check_gdal(before, what);
    const option_list list(format_.creation);
    GDALDatasetH cog = GDALCreateCopy(GDALGetDriverByName("COG"), path_.c_str(), source, FALSE,
                                      list.list, nullptr, nullptr);
    if (!cog) ++errors.failures;
    if (cog) GDALClose(cog);
    GDALClose(source);
    check_gdal(before, what);
  }

 private:
  std::string path_, target_;
  std::size_t variables_;
  raster_format format_;
  GDALDatasetH ds_ = nullptr;
  std::unique_ptr<atomic_file> source_;      // a COG's source, removed when done
  std::unique_ptr<scratch_path> overviews_;  // GDAL's temporary overviews of a COG
};

// ---- netCDF: CF variables over (time, lat, lon) -----------------------------------------

// GDAL names the grid mapping variable of a projected grid after its projection
// ("transverse_mercator"), that of a geographic grid "crs": the one is renamed as the
// other, so that every file has its coordinate system in "crs", and the variables that
// name it follow.
void name_grid_mapping_crs(const std::string& path, const std::string& what) {
  int id = -1;
  const auto check = [&](int status) {
    if (status != NC_NOERR) {
      if (id >= 0) nc_close(id);
      throw failure(what + ": " + nc_strerror(status));
    }
  };
  check(nc_open(path.c_str(), NC_WRITE, &id));
  int variables = 0;
  check(nc_inq_nvars(id, &variables));
  std::vector<int> naming;  // the variables with a grid_mapping
  std::string mapping;
  for (int v = 0; v < variables; ++v) {
    nc_type type = NC_NAT;
    std::size_t length = 0;
    if (nc_inq_att(id, v, "grid_mapping", &type, &length) != NC_NOERR) continue;
    std::string value;
    if (type == NC_CHAR) {
      value.resize(length);
      check(nc_get_att_text(id, v, "grid_mapping", value.data()));
    } else if (type == NC_STRING && length == 1) {
      char* text = nullptr;
      check(nc_get_att_string(id, v, "grid_mapping", &text));
      value = text ? text : "";
      nc_free_string(1, &text);
    }
    naming.push_back(v);
    mapping = value;
  }
  if (!mapping.empty() && mapping != "crs") {
    int m = -1;
    check(nc_inq_varid(id, mapping.c_str(), &m));
    check(nc_redef(id));
    check(nc_rename_var(id, m, "crs"));
    for (int v : naming) {
      check(nc_del_att(id, v, "grid_mapping"));
      check(nc_put_att_text(id, v, "grid_mapping", 3, "crs"));
    }
  }
  const int status = nc_close(id);
  id = -1;
  check(status);
}

class netcdf_writer final : public raster_writer {
 public:
  netcdf_writer(const std::string& path, const std::string& target, const grid_geometry& g,
                const raster_layout& l, const raster_format& f)
      : path_(path), target_(target), float32_(f.float32) {
    const int before = errors.failures;
    const std::string what = "cannot write " + quote(target) + " (-o)";
    GDALDriverH driver = GDALGetDriverByName("netCDF");
    // The file's options, and each array's (compression, chunks): --co gives either.
    std::vector<std::string> file_options, array_options, plane_options;
    for (const std::string& o : f.creation) {
      const std::string name = o.substr(0, o.find('='));
      if (EQUAL(name.c_str(), "FORMAT")) {
        file_options.push_back(o);
      } else {
        array_options.push_back(o);
        // The pixel centres of a projected grid, over (y, x), in chunks of the pixels'.
        plane_options.push_back(EQUAL(name.c_str(), "BLOCKSIZE")
                                    ? "BLOCKSIZE=" + std::to_string(f.block_rows) + "," +
                                          std::to_string(f.block_cols)
                                    : o);
      }
    }
    {
      const option_list list(file_options);
      ds_ = driver ? GDALCreateMultiDimensional(driver, path.c_str(), nullptr, list.list) : nullptr;
    }
    if (!ds_) throw failure(what + ": " + errors.last);
    GDALGroupH root = GDALDatasetGetRootGroup(ds_);
    string_attribute(root, "Conventions", "CF-1.11");
    string_attribute(root, "title", "Solid Earth tide displacement (IERS Conventions 2003, ch. 7)");
    string_attribute(root, "time_scale", l.scale);
    string_attribute(root, "tide_system", l.system);
    string_attribute(root, "ephemeris", l.ephemeris);
    std::string all;
    for (const std::string& t : l.instants) all += (all.empty() ? "" : " ") + t;
    string_attribute(root, "instants", all);
    if (!l.minus.empty()) string_attribute(root, "minus", l.minus);
    for (const auto& [k, v] : l.attributes) string_attribute(root, k, v);
    for (const auto& [k, v] : l.numbers) {
      GDALExtendedDataTypeH d = GDALExtendedDataTypeCreate(GDT_Float64);
      GDALAttributeH a = GDALGroupCreateAttribute(root, k.c_str(), 0, nullptr, d, nullptr);
      if (a) {
        GDALAttributeWriteDouble(a, v);
        GDALAttributeRelease(a);
      }
      GDALExtendedDataTypeRelease(d);
    }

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
      GDALMDArrayRelease(
          coordinate(root, dims[1], type, "lat", y, "degrees_north", "latitude", "latitude"));
      GDALMDArrayRelease(
          coordinate(root, dims[2], type, "lon", x, "degrees_east", "longitude", "longitude"));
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
      GDALMDArrayRelease(coordinate(
          root, dims[1], type, "y", y, unit.c_str(), angular ? nullptr : "projection_y_coordinate",
          angular ? "y coordinate (latitude of its system)" : "y coordinate of the projection"));
      GDALMDArrayRelease(coordinate(
          root, dims[2], type, "x", x, unit.c_str(), angular ? nullptr : "projection_x_coordinate",
          angular ? "x coordinate (longitude of its system)" : "x coordinate of the projection"));
      const option_list plane(plane_options);
      for (const char* name : {"lat", "lon"}) {
        GDALMDArrayH a = GDALGroupCreateMDArray(root, name, 2, dims + 1, type, plane.list);
        if (!a) throw failure(what + ": " + errors.last);
        const bool is_lat = name[1] == 'a';
        GDALMDArraySetUnit(a, is_lat ? "degrees_north" : "degrees_east");
        string_attribute_on(a, "units", is_lat ? "degrees_north" : "degrees_east");
        string_attribute_on(a, "standard_name", is_lat ? "latitude" : "longitude");
        string_attribute_on(a, "long_name", is_lat ? "WGS 84 latitude" : "WGS 84 longitude");
        (is_lat ? lat_ : lon_) = a;
      }
    }
    // The instants as whole multiples of the unit, which readers (xarray, cftime) decode
    // exactly.
    GDALExtendedDataTypeH int64 = GDALExtendedDataTypeCreate(GDT_Int64);
    GDALMDArrayH time = GDALGroupCreateMDArray(root, "time", 1, dims, int64, nullptr);
    if (!time) throw failure(what + ": " + errors.last);
    {
      const GUInt64 start[1] = {0};
      const size_t count[1] = {l.time_values.size()};
      GDALMDArrayWrite(time, start, count, nullptr, nullptr, int64, l.time_values.data(),
                       l.time_values.data(), sizeof(std::int64_t) * l.time_values.size());
    }
    GDALExtendedDataTypeRelease(int64);
    string_attribute_on(time, "units", l.time_units);
    string_attribute_on(time, "standard_name", "time");
    string_attribute_on(time, "long_name", "time (" + l.scale + ")");
    string_attribute_on(time, "calendar", l.time_calendar);
    string_attribute_on(time, "axis", "T");
    // The scale the instants are labelled on, which CF's calendars do not name.
    string_attribute_on(time, "time_scale", l.scale);
    GDALMDArrayRelease(time);

    GDALExtendedDataTypeH values_type =
        GDALExtendedDataTypeCreate(f.float32 ? GDT_Float32 : GDT_Float64);
    const option_list arrays(array_options);
    for (const std::string& name : l.variables) {
      GDALMDArrayH a =
          GDALGroupCreateMDArray(root, name.c_str(), 3, dims, values_type, arrays.list);
      if (!a) throw failure(what + ": " + errors.last);
      GDALMDArraySetUnit(a, "m");
      GDALMDArraySetNoDataValueAsDouble(a, std::nan(""));
      std::string long_name =
          name == "los"  ? "tide displacement along the line of sight, toward the satellite"
          : name == "up" ? "upward component of the tide displacement"
                         : name + "ward component of the tide displacement";
      if (!l.minus.empty()) long_name += ", less that at " + l.minus + " " + l.scale;
      string_attribute_on(a, "long_name", long_name);
      string_attribute_on(a, "units", "m");
      string_attribute_on(a, "tide_system", l.system);
      if (!geographic) string_attribute_on(a, "coordinates", "lat lon");
      if (srs) GDALMDArraySetSpatialRef(a, srs);
      arrays_.push_back(a);
    }
    GDALExtendedDataTypeRelease(values_type);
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
    // Floats are rounded here (to the nearest, as GDAL would), since GDAL's netCDF
    // arrays convert a buffer of another type element by element.
    const void* buffer = values;
    std::size_t bytes = sizeof(double) * w.pixels();
    if (float32_) {
      floats_.resize(w.pixels());
      for (std::size_t i = 0; i < floats_.size(); ++i) floats_[i] = static_cast<float>(values[i]);
      buffer = floats_.data();
      bytes = sizeof(float) * floats_.size();
    }
    GDALExtendedDataTypeH type = GDALExtendedDataTypeCreate(float32_ ? GDT_Float32 : GDT_Float64);
    const bool ok = GDALMDArrayWrite(arrays_[v], start, count, nullptr, nullptr, type, buffer,
                                     buffer, bytes) != 0;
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
    const std::string what = "cannot write " + quote(target_) + " (-o)";
    check_gdal(before, what);
    name_grid_mapping_crs(path_, what);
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
                          const char* standard_name, const char* long_name) {
    GDALMDArrayH a = GDALGroupCreateMDArray(root, name, 1, &dim, type, nullptr);
    if (!a) throw failure("cannot write " + quote(target_) + " (-o): " + errors.last);
    const GUInt64 start[1] = {0};
    const size_t count[1] = {values.size()};
    GDALMDArrayWrite(a, start, count, nullptr, nullptr, type, values.data(), values.data(),
                     sizeof(double) * values.size());
    string_attribute_on(a, "units", units);
    if (standard_name) string_attribute_on(a, "standard_name", standard_name);
    string_attribute_on(a, "long_name", long_name);
    return a;
  }

  void release_centres() {
    // Both handles are reset to null after release, so the destructor may call this again after
    // close().
    for (GDALMDArrayH* a : {&lat_, &lon_}) {
      if (*a) GDALMDArrayRelease(*a);
      *a = nullptr;
    }
  }

  std::string path_, target_;
  bool float32_;
  std::vector<float> floats_;  // a window's values as floats
  GDALDatasetH ds_ = nullptr;
  // One handle for each variable, in the order of the layout, so that write() can index it with v.
  std::vector<GDALMDArrayH> arrays_;
  GDALMDArrayH lat_ = nullptr, lon_ = nullptr;  // a projected grid's pixel centres
};

}  // namespace

std::unique_ptr<raster_writer> create_raster(const std::string& target,
                                             const std::string& temporary, const grid_geometry& g,
                                             const raster_layout& l, const raster_format& f) {
  start_gdal();
  if (f.driver == "netCDF") return std::make_unique<netcdf_writer>(temporary, target, g, l, f);
  return std::make_unique<geotiff_writer>(temporary, target, g, l, f);
}

}  // namespace orvadel::cli
