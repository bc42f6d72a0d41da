// The engine held to the plain evaluation of the model (orvadel_reference) from 1972
// through 2099: every driver form (a grid at an instant, a stack of points by instants,
// a long series at one point, a track, a track of tick counts), instants on every scale,
// explicit and evenly spaced, both frames and both tide systems, stations at the poles,
// on the equator, on both sides of the antimeridian, at the lowest and highest heights.
// The instants take in every year, a dense stretch of 2077, the neighbourhood of every
// leap second of the list and of the list's end.  The reference takes its leap seconds
// from the list the engine reads, parsed here.  liborvadel's detide_ is held to the
// reference's detide over the same years.  Every component lies within
// displacement_tolerance_m; the largest deviation and where it lies go to the log.
//
// ORVADEL_SWEEP_DENSITY (a whole number n, default 1) multiplies the number of scattered
// instants and the density of the evenly spaced ones by n and adds 2 (n - 1) scattered
// stations, for a one-off denser run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel.h"
#include "orvadel/engine.h"
#include "reference.hpp"
#include "tolerance.hpp"

namespace {

using namespace engine_test;
namespace ref = orvadel::reference;
using orvadel::testing::displacement_tolerance_m;

constexpr double deg_per_rad = 57.29577951308232;
constexpr double day_s = 86400.0;
constexpr std::int32_t ntp_epoch_mjd = 15020;   // 1900-01-01, where NTP seconds count from
constexpr std::int32_t unix_epoch_mjd = 40587;  // 1970-01-01
// The last GPS day an instant of 2099 reaches (24:00 UTC of 31 December is 88069 at 18 s).
constexpr std::int32_t last_gps_day = 88069;

int density() {
  const char* v = std::getenv("ORVADEL_SWEEP_DENSITY");
  const int n = v != nullptr ? std::atoi(v) : 1;
  return std::max(1, n);
}

// ---- the leap-second list ------------------------------------------------------------

// The entries and the expiry of an IETF leap-seconds list: "NTP seconds, TAI - UTC" lines
// and the "#@ NTP seconds" line; every other line starts with '#'.  The list's checks
// (hash, steps) are the engine's business; here the days must be whole.
struct leap_list {
  std::vector<ref::utc_leap_entry> entries;
  std::int32_t expiry_mjd = 0;
};

std::int32_t day_of_ntp(long long ntp) {
  EXPECT_EQ(ntp % 86400, 0) << "NTP stamp " << ntp << " is not a whole day";
  return ntp_epoch_mjd + static_cast<std::int32_t>(ntp / 86400);
}

leap_list read_list(const std::string& path) {
  leap_list l;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("#@", 0) == 0) {
      std::istringstream f(line.substr(2));
      long long ntp = 0;
      f >> ntp;
      l.expiry_mjd = day_of_ntp(ntp);
    } else if (!line.empty() && line[0] != '#') {
      std::istringstream f(line);
      long long ntp = 0;
      double offset = 0.0;
      f >> ntp >> offset;
      EXPECT_FALSE(f.fail()) << line;
      l.entries.push_back({day_of_ntp(ntp), offset});
    }
  }
  return l;
}

// ---- instants ------------------------------------------------------------------------

const char* scale_name(int scale) {
  switch (scale) {
    case ORVADEL_SCALE_UTC:
      return "UTC";
    case ORVADEL_SCALE_TAI:
      return "TAI";
    case ORVADEL_SCALE_TT:
      return "TT";
    default:
      return "GPS";
  }
}

// Seconds brought into [0, 86400) of whole days of 86400 s, the day carried.
void carry(std::int32_t& day, double& s) {
  if (s < 0.0) {
    --day;
    s += day_s;
    if (s >= day_s) {
      ++day;
      s = 0.0;
    }
  } else if (s >= day_s) {
    ++day;
    s -= day_s;
  }
}

// An instant: its label on a scale, the GPS time the model takes, GPS - UTC there, whether
// it lies past the list's expiry, and the reference's Sun and Moon.
struct instant {
  int scale;
  std::int32_t mjd;
  double seconds;
  std::int32_t gps_day;
  double gps_seconds;
  double gps_minus_utc;
  bool expired;
  ref::vec3 sun, moon;
};

// What the sweep keeps of the list: its entries, its expiry and the reference's table.
struct leap_context {
  leap_list list;
  ref::leap_table table;
  int fraction_cases = 0;  // instants whose day fraction reads back across a step
};

// The entry in force during UTC day mjd, or nullptr before the first.
const ref::utc_leap_entry* entry_on(const leap_list& l, std::int32_t mjd) {
  const ref::utc_leap_entry* found = nullptr;
  for (const auto& e : l.entries)
    if (e.utc_day <= mjd) found = &e;
  return found;
}

instant make_instant(leap_context& c, int scale, std::int32_t mjd, double seconds) {
  instant t{scale, mjd, seconds, mjd, seconds, 0.0, false, {}, {}};
  const leap_list& l = c.list;
  std::int32_t utc_day = mjd;
  double utc_s = seconds;
  if (scale == ORVADEL_SCALE_UTC) {
    // The readings of a UTC day: [0, 86400 + leap), then its end, the next day's 0h.
    const ref::utc_leap_entry* e = entry_on(l, mjd);
    double leap = 0.0;
    if (e != nullptr && e + 1 != l.entries.data() + l.entries.size() && e[1].utc_day == mjd + 1) {
      leap = e[1].tai_minus_utc_s - e->tai_minus_utc_s;
    }
    const double end = leap >= 0.0 ? day_s + leap : day_s;
    if (seconds == end) {
      utc_day = mjd + 1;
      utc_s = 0.0;
      e = entry_on(l, utc_day);
    }
    EXPECT_NE(e, nullptr) << "UTC label before the list: day " << mjd << ", " << seconds << " s";
    if (e == nullptr) return t;
    t.gps_minus_utc = e->tai_minus_utc_s - 19.0;
    t.gps_day = utc_day;
    t.gps_seconds = utc_s + t.gps_minus_utc;
    carry(t.gps_day, t.gps_seconds);
  } else {
    if (scale == ORVADEL_SCALE_TAI) t.gps_seconds = seconds - 19.0;
    if (scale == ORVADEL_SCALE_TT) t.gps_seconds = seconds - 51.184;
    carry(t.gps_day, t.gps_seconds);
    t.gps_minus_utc = ref::gpsleap(t.gps_day, t.gps_seconds, c.table);
    utc_s = t.gps_seconds - t.gps_minus_utc;
    utc_day = t.gps_day;
    carry(utc_day, utc_s);
  }
  t.expired = utc_day > l.expiry_mjd || (utc_day == l.expiry_mjd && utc_s > 0.0);

  // The reference reads GPS - UTC at 86400 times the day fraction, the engine at the
  // seconds themselves.  Where the two readings lie on either side of a step (0h UTC of
  // 1996-01-01 is 11 s GPS, and 86400 * (11 / 86400) is 11 less an ulp), the reference
  // takes a table of the instant's day with the offset the seconds read.
  const double f = t.gps_seconds / day_s;
  const ref::leap_table* table = &c.table;
  ref::leap_table own;
  if (ref::gpsleap(t.gps_day, day_s * f, c.table) != t.gps_minus_utc) {
    own.steps = {{t.gps_day, 0.0, t.gps_minus_utc}};
    own.last_day = t.gps_day;
    table = &own;
    ++c.fraction_cases;
  }
  t.sun = ref::sunxyz(t.gps_day, t.gps_day, f, *table);
  t.moon = ref::moonxyz(t.gps_day, t.gps_day, f, *table);
  return t;
}

std::string describe(const instant& t) {
  const ref::civil_time c = ref::mjdciv(t.mjd, 0.0);
  const double s = t.seconds;
  const int hour = s >= day_s ? 23 : static_cast<int>(s / 3600.0);
  const int minute = s >= day_s ? 59 : static_cast<int>((s - 3600.0 * hour) / 60.0);
  const double second = s - 3600.0 * hour - 60.0 * minute;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%012.9f %s (MJD %d, %.17g s)",
                static_cast<int>(c.year), static_cast<int>(c.month), static_cast<int>(c.day), hour,
                minute, second, scale_name(t.scale), static_cast<int>(t.mjd), s);
  return buf;
}

// Instants as the engine takes them: explicit labels, evenly spaced or tick counts.
struct instant_set {
  enum class form { labels, evenly, ticks };
  form kind = form::labels;
  int scale = ORVADEL_SCALE_GPS;
  std::vector<std::int32_t> mjd;
  std::vector<double> seconds;
  orvadel_instants evenly_spaced{};
  std::vector<std::int64_t> counts;  // milliseconds from 1970-01-01 0h of the scale
  std::vector<instant> t;

  orvadel_instants view() const {
    if (kind == form::evenly) return evenly_spaced;
    orvadel_instants v{};
    v.count = mjd.size();
    v.mjd = mjd.data();
    v.seconds = seconds.data();
    return v;
  }
  bool expired() const {
    return std::any_of(t.begin(), t.end(), [](const instant& x) { return x.expired; });
  }
};

instant_set labelled(leap_context& c, int scale,
                     const std::vector<std::pair<std::int32_t, double>>& labels) {
  instant_set s;
  s.scale = scale;
  for (const auto& [day, sec] : labels) {
    s.mjd.push_back(day);
    s.seconds.push_back(sec);
    s.t.push_back(make_instant(c, scale, day, sec));
  }
  return s;
}

// Instant k at start_seconds + k * step_seconds from 0h of start_mjd, carried by whole
// days of 86400 s, as the engine forms evenly spaced instants.
instant_set evenly_spaced(leap_context& c, int scale, std::size_t count, std::int32_t start_mjd,
                          double start_seconds, double step_seconds) {
  instant_set s;
  s.kind = instant_set::form::evenly;
  s.scale = scale;
  s.evenly_spaced = evenly(count, start_mjd, start_seconds, step_seconds);
  for (std::size_t k = 0; k < count; ++k) {
    const double x = start_seconds + static_cast<double>(k) * step_seconds;
    double whole = std::floor(x / day_s);
    if (whole * day_s > x) {
      whole -= 1.0;
    } else if ((whole + 1.0) * day_s <= x) {
      whole += 1.0;
    }
    s.t.push_back(
        make_instant(c, scale, start_mjd + static_cast<std::int32_t>(whole), x - whole * day_s));
  }
  return s;
}

// Whole milliseconds from 1970-01-01 0h of the scale, split into the day and its seconds.
instant_set ticked(leap_context& c, int scale, const std::vector<std::int64_t>& counts) {
  instant_set s;
  s.kind = instant_set::form::ticks;
  s.scale = scale;
  s.counts = counts;
  for (const std::int64_t n : counts) {
    const std::int64_t days = n / 86400000;
    const std::int64_t rest = n - days * 86400000;
    s.t.push_back(make_instant(c, scale, unix_epoch_mjd + static_cast<std::int32_t>(days),
                               static_cast<double>(rest) / 1000.0));
  }
  return s;
}

// A pseudo-random sequence (splitmix64): the same instants on every platform.
struct sequence {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }  // [0, 1)
  std::int32_t below(std::int32_t n) {
    return static_cast<std::int32_t>(next() % std::uint64_t(n));
  }
};

std::int32_t first_day_of(int year) { return *ref::civil_day_number(year, 1, 1); }

// per_year labels in each year 1972-2099, each at a day and a second of its year
// scattered; in order of the years or shuffled.  Labels of 1972-01-01 keep 100 s from
// 0h, so that on every scale they lie after 1972-01-01 0h UTC.
std::vector<std::pair<std::int32_t, double>> every_year(sequence& r, int per_year, bool shuffled) {
  std::vector<std::pair<std::int32_t, double>> v;
  for (int year = 1972; year <= 2099; ++year) {
    const std::int32_t first = first_day_of(year), days = first_day_of(year + 1) - first;
    for (int k = 0; k < per_year; ++k) {
      const std::int32_t day = first + r.below(days);
      double s = day_s * r.unit();
      if (day == first_day_of(1972)) s = std::max(s, 100.0);
      v.emplace_back(day, s);
    }
  }
  if (shuffled) {
    for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[r.next() % i]);
  }
  return v;
}

// ---- stations ------------------------------------------------------------------------

struct station_case {
  double lat, lon, height;
  const char* name;
};

constexpr station_case station_cases[] = {
    {90.0, 0.0, 0.0, "north pole"},
    {-90.0, 123.4, 0.0, "south pole"},
    {89.9999, -45.0, 2500.0, "beside the north pole"},
    {0.0, 0.0, 0.0, "equator at Greenwich"},
    {0.0, 90.0, -12000.0, "equator, lowest height"},
    {0.0, 179.9999, 100000.0, "equator at 179.9999 E, highest"},
    {0.0, -179.9999, 0.0, "equator at 179.9999 W"},
    {-17.5, 180.0, 35.0, "antimeridian as 180"},
    {17.5, -180.0, 4000.0, "antimeridian as -180"},
    {64.1, 539.9, -50.0, "longitude 539.9"},
    {-33.9, 18.4, 120.0, "southern mid-latitude"},
    {35.7, 139.7, 40.0, "northern mid-latitude"},
    {-77.85, 166.67, 8848.0, "Antarctic, high"},
};

// A station as the reference takes it: Earth-fixed, with its frame's latitude and
// longitude and its permanent deformation.
struct station {
  double lat, lon, height;
  std::string name;
  double lat_rad, lon_rad;
  ref::vec3 xyz, permanent;
};

station make_station(double lat, double lon, double height, std::string name) {
  station s{
      lat, lon, height, std::move(name), lat / deg_per_rad, std::fmod(lon, 360.0) / deg_per_rad,
      {},  {}};
  s.xyz = ref::geoxyz(s.lat_rad, s.lon_rad, height);
  s.permanent = ref::permanent_deformation(s.xyz);
  return s;
}

// The stations above, and for a denser run extra ones scattered over the globe (uniform
// in area) and over heights from -500 m to 5000 m.
std::vector<station> listed_stations(int extra) {
  std::vector<station> v;
  for (const auto& c : station_cases) v.push_back(make_station(c.lat, c.lon, c.height, c.name));
  sequence r{90};
  for (int k = 0; k < extra; ++k) {
    const double lat = std::asin(2.0 * r.unit() - 1.0) * deg_per_rad;
    const double lon = 360.0 * r.unit() - 180.0;
    v.push_back(make_station(lat, lon, 5500.0 * r.unit() - 500.0, "scattered"));
  }
  return v;
}

// Points as the engine takes them: geodetic (latitude, longitude, height) or Earth-fixed.
struct point_set {
  std::vector<station> st;
  bool earth_fixed = false;
  std::vector<double> a, b, c;

  point_set(std::vector<station> stations, bool xyz) : st(std::move(stations)), earth_fixed(xyz) {
    for (const station& s : st) {
      a.push_back(xyz ? s.xyz[0] : s.lat);
      b.push_back(xyz ? s.xyz[1] : s.lon);
      c.push_back(xyz ? s.xyz[2] : s.height);
    }
  }
  orvadel_points view() const { return {a.size(), a.data(), b.data(), c.data()}; }
};

// ---- comparison ----------------------------------------------------------------------

struct setting {
  int frame, system;
};
constexpr setting settings[] = {{ORVADEL_FRAME_NEU, ORVADEL_TIDE_FREE},
                                {ORVADEL_FRAME_XYZ, ORVADEL_TIDE_FREE},
                                {ORVADEL_FRAME_NEU, ORVADEL_MEAN_TIDE},
                                {ORVADEL_FRAME_XYZ, ORVADEL_MEAN_TIDE}};

std::string setting_name(const setting& s) {
  return std::string(s.frame == ORVADEL_FRAME_NEU ? "NEU" : "XYZ") + ", " +
         (s.system == ORVADEL_TIDE_FREE ? "tide-free" : "mean tide");
}

// The largest deviation seen, where, and how many components were compared.
struct ledger {
  double worst = 0.0;
  std::string where;
  std::size_t components = 0;
  int failures = 0;

  template <class Where>
  void check(double got, double want, Where where_text) {
    const double d = std::fabs(got - want);
    ++components;
    if (!(d <= displacement_tolerance_m)) {
      if (failures++ < 12) {
        ADD_FAILURE() << where_text() << ": " << orvadel_test::describe(got) << " against "
                      << orvadel_test::describe(want) << ", deviation " << d << " m";
      }
    }
    if (d > worst) {
      worst = d;
      where = where_text();
    }
  }
  void merge(const ledger& o) {
    if (o.worst > worst) {
      worst = o.worst;
      where = o.where;
    }
    components += o.components;
    failures += o.failures;
  }
};

enum class pairing { outer, pairwise };

// The engine's output for every setting through call(options, out) against the
// reference: element e of point i at instant j (outer: row i * count + j; pairwise: row
// i, instant i).  The call's warnings must say whether an instant lies past the
// list's expiry, and its GPS - UTC must be the one read from the list here.
template <class Call>
void compare(ledger& book, const char* path, const orvadel_leap_table* table,
             const std::vector<station>& st, const instant_set& ts, pairing p, int threads,
             Call call) {
  const std::size_t nt = ts.t.size();
  const std::size_t rows = p == pairing::outer ? st.size() * nt : nt;
  ASSERT_TRUE(p == pairing::outer || st.size() == nt);

  if (ts.kind != instant_set::form::ticks) {
    orvadel_options o = options(1, ts.scale);
    o.leap_table = table;
    std::vector<double> leap(nt, sentinel);
    const orvadel_instants v = ts.view();
    orvadel_report r;
    ASSERT_EQ(orvadel_gps_minus_utc(&o, &v, leap.data(), leap.size(), &r), ORVADEL_OK) << r.message;
    for (std::size_t j = 0; j < nt; ++j) {
      ASSERT_EQ(leap[j], ts.t[j].gps_minus_utc) << path << ": " << describe(ts.t[j]);
    }
  }

  // The reference's tide-free Earth-fixed displacement of each element.
  std::vector<ref::vec3> base(rows);
  for (std::size_t e = 0; e < rows; ++e) {
    const station& s = st[p == pairing::outer ? e / nt : e];
    const instant& t = ts.t[p == pairing::outer ? e % nt : e];
    base[e] = ref::detide(s.xyz, t.gps_day, t.gps_seconds / day_s, t.sun, t.moon);
  }

  for (const setting& set : settings) {
    orvadel_options o = options(threads, ts.scale, set.frame);
    o.tide_system = set.system;
    o.leap_table = table;
    result r;
    r.out.assign(3 * rows, sentinel);
    r.status = call(o, r);
    ASSERT_TRUE(succeeded(r)) << path;
    EXPECT_EQ(r.report.warnings, ts.expired() ? unsigned{ORVADEL_WARNING_LEAP_TABLE_EXPIRED} : 0u)
        << path << ", " << scale_name(ts.scale) << ", from " << describe(ts.t.front());
    for (std::size_t e = 0; e < rows; ++e) {
      const std::size_t i = p == pairing::outer ? e / nt : e;
      const std::size_t j = p == pairing::outer ? e % nt : e;
      const station& s = st[i];
      ref::vec3 want = base[e];
      if (set.system == ORVADEL_MEAN_TIDE) {
        for (int k = 0; k < 3; ++k) want[static_cast<std::size_t>(k)] -= s.permanent[k];
      }
      if (set.frame == ORVADEL_FRAME_NEU) want = ref::rge(s.lat_rad, s.lon_rad, want);
      for (int k = 0; k < 3; ++k) {
        book.check(r.at(e, k), want[static_cast<std::size_t>(k)], [&] {
          char buf[96];
          std::snprintf(buf, sizeof buf, "(%.10g, %.10g, %.6g m)", s.lat, s.lon, s.height);
          return std::string(path) + ", " + setting_name(set) + ", component " + std::to_string(k) +
                 ", " + s.name + " " + buf + ", " + describe(ts.t[j]);
        });
      }
    }
  }
}

// ---- the paths -----------------------------------------------------------------------

struct sweep {
  leap_context c;
  orvadel_leap_table* handle = nullptr;
  std::vector<station> stations = listed_stations(2 * (density() - 1));
  ledger total;
  std::vector<std::pair<std::string, ledger>> by_path;

  explicit sweep(const std::string& list_path) {
    c.list = read_list(list_path);
    // Past the list's expiry the engine keeps the last offset and says so in its warning;
    // the reference's table keeps it through 2099.
    c.table = ref::leap_table_at_utc_instants(c.list.entries, last_gps_day);
    orvadel_report r;
    EXPECT_EQ(orvadel_leap_table_load(list_path.c_str(), &handle, &r), ORVADEL_OK) << r.message;
    std::int32_t expiry = 0;
    orvadel_leap_table_info(handle, &expiry, nullptr, nullptr, nullptr);
    EXPECT_EQ(expiry, c.list.expiry_mjd) << "the list's expiry as read here and by the engine";
  }
  ~sweep() { orvadel_leap_table_free(handle); }
  sweep(const sweep&) = delete;
  sweep& operator=(const sweep&) = delete;

  ledger& book(const std::string& path) {
    for (auto& [name, l] : by_path)
      if (name == path) return l;
    by_path.emplace_back(path, ledger{});
    return by_path.back().second;
  }

  // Points by instants (a grid when there is one instant, a series when one point).
  void outer(const char* path, const point_set& p, const instant_set& ts, int threads = 1) {
    const orvadel_points pv = p.view();
    const orvadel_instants tv = ts.view();
    compare(book(path), path, handle, p.st, ts, pairing::outer, threads,
            [&](const orvadel_options& o, result& r) {
              orvadel_options x = o;
              x.points = p.earth_fixed ? ORVADEL_POINTS_XYZ : ORVADEL_POINTS_GEODETIC;
              return orvadel_tide_outer(&x, &pv, &tv, r.out.data(), r.out.size(), &r.report);
            });
  }

  // Point k at instant k.
  void track(const char* path, const point_set& p, const instant_set& ts) {
    const orvadel_points pv = p.view();
    const orvadel_instants tv = ts.view();
    const orvadel_tick_instants ticks{ts.counts.size(), ts.counts.data(), 1, 1000};
    compare(book(path), path, handle, p.st, ts, pairing::pairwise, 1,
            [&](const orvadel_options& o, result& r) {
              orvadel_options x = o;
              x.points = p.earth_fixed ? ORVADEL_POINTS_XYZ : ORVADEL_POINTS_GEODETIC;
              if (ts.kind == instant_set::form::ticks) {
                return orvadel_tide_pairwise_ticks(&x, &pv, &ticks, r.out.data(), r.out.size(),
                                                   &r.report);
              }
              return orvadel_tide_pairwise(&x, &pv, &tv, r.out.data(), r.out.size(), &r.report);
            });
  }

  // A grid of latitudes by longitudes at one height, as an array with zero strides.
  void grid(const char* path, const instant_set& ts) {
    static const double lats[] = {-90.0, -60.5, -0.0001, 0.0, 33.3, 89.9999, 90.0};
    static const double lons[] = {-180.0, -179.9999, -90.0, 0.0, 45.5, 179.9999, 180.0, 359.5};
    static const double height = 123.0;
    std::vector<station> st;
    for (const double lat : lats)
      for (const double lon : lons) st.push_back(make_station(lat, lon, height, "grid"));
    orvadel_point_array a{};
    a.ndim = 2;
    a.shape[0] = std::size(lats);
    a.shape[1] = std::size(lons);
    a.a = lats;
    a.b = lons;
    a.c = &height;
    a.a_strides[0] = sizeof(double);
    a.b_strides[1] = sizeof(double);
    const orvadel_instants tv = ts.view();
    compare(book(path), path, handle, st, ts, pairing::outer, 1,
            [&](const orvadel_options& o, result& r) {
              return orvadel_tide_outer_array(&o, &a, &tv, r.out.data(), r.out.size(), &r.report);
            });
  }

  void report(const char* title) {
    for (const auto& [name, l] : by_path) {
      std::printf("  %-28s largest deviation %.3g m over %zu components, at %s\n", name.c_str(),
                  l.worst, l.components, l.where.c_str());
      total.merge(l);
    }
    std::printf("%s: largest deviation %.3g m (%.1f %% of %.0e m) over %zu components, at %s\n",
                title, total.worst, 100.0 * total.worst / displacement_tolerance_m,
                displacement_tolerance_m, total.components, total.where.c_str());
    std::printf("%d instants whose day fraction reads back across a leap second\n",
                c.fraction_cases);
    ::testing::Test::RecordProperty("largest_deviation_m", std::to_string(total.worst));
  }
};

constexpr int scales[] = {ORVADEL_SCALE_UTC, ORVADEL_SCALE_GPS, ORVADEL_SCALE_TAI,
                          ORVADEL_SCALE_TT};

// Labels on a scale around each step of the list (its first entry: from the first
// instant on) and around its expiry.
std::vector<std::pair<std::int32_t, double>> step_labels(const leap_context& c, int scale) {
  std::vector<std::pair<std::int32_t, double>> v;
  const auto& entries = c.list.entries;
  std::vector<std::pair<std::int32_t, double>> utc_steps;  // day, TAI - UTC from its 0h
  for (const auto& e : entries) utc_steps.emplace_back(e.utc_day, e.tai_minus_utc_s);
  utc_steps.emplace_back(c.list.expiry_mjd, entries.back().tai_minus_utc_s);
  for (std::size_t i = 0; i < utc_steps.size(); ++i) {
    const auto [day, offset] = utc_steps[i];
    const bool first = i == 0;
    if (scale == ORVADEL_SCALE_UTC) {
      const double before = i == 0 || i + 1 == utc_steps.size() ? offset : utc_steps[i - 1].second;
      const double leap = offset - before;
      // The last readings of the day before: its last half second, and 23:59:60, 23:59:60.5
      // and the leap second's last microsecond after a positive step; its end (24:00) in
      // every case.
      if (!first) {
        v.emplace_back(day - 1, day_s + std::min(leap, 0.0) - 0.5);
        if (leap > 0.0) {
          v.emplace_back(day - 1, day_s);
          v.emplace_back(day - 1, day_s + 0.5);
          v.emplace_back(day - 1, day_s + leap - 1e-6);
        }
      }
      v.emplace_back(day - 1, leap > 0.0 ? day_s + leap : day_s);
      for (const double s : {0.0, 1e-6, 0.5, 1.0}) v.emplace_back(day, s);
    } else {
      // The step's GPS instant, as a label of the scale, and around it.
      std::int32_t d = day;
      double s = offset - 19.0;
      if (scale == ORVADEL_SCALE_TAI) s += 19.0;
      if (scale == ORVADEL_SCALE_TT) s += 51.184;
      for (const double delta : {-1.0, -1e-6, 0.0, 1e-6, 1.0}) {
        if (first && delta < 0.0) continue;
        std::int32_t dd = d;
        double ss = s + delta;
        carry(dd, ss);
        v.emplace_back(dd, ss);
      }
    }
  }
  return v;
}

TEST(EngineSweep, EveryPathWithinTheToleranceOfTheReference1972To2099) {
  const int n = density();
  sweep w(std::string(ORVADEL_ENGINE_TEST_DATA_DIR) + "/leap_2030.list");
  ASSERT_EQ(w.c.list.entries.size(), 29u);
  ASSERT_EQ(w.c.list.expiry_mjd, 62867);  // 2031-01-01
  sequence r{2077};
  const point_set geodetic(w.stations, false), earth_fixed(w.stations, true);

  // Stacks of every station at instants scattered over every year, on every scale, with
  // the points geodetic and Earth-fixed; then the same instants as tracks and as
  // millisecond counts.
  for (const int scale : scales) {
    for (const bool xyz : {false, true}) {
      const instant_set ts = labelled(w.c, scale, every_year(r, 3 * n, true));
      w.outer("stack, scattered", xyz ? earth_fixed : geodetic, ts, 3);
      std::vector<station> st;
      for (std::size_t k = 0; k < ts.t.size(); ++k) st.push_back(w.stations[k % w.stations.size()]);
      w.track("track", point_set(st, xyz), ts);
    }
    // The counts of whole milliseconds of the same kind of instants.
    const auto labels = every_year(r, 2 * n, false);
    std::vector<std::int64_t> counts;
    std::vector<station> st;
    for (const auto& [day, s] : labels) {
      counts.push_back(std::int64_t{day - unix_epoch_mjd} * 86400000 +
                       static_cast<std::int64_t>(std::floor(s * 1000.0)));
      st.push_back(w.stations[counts.size() % w.stations.size()]);
    }
    w.track("track, tick counts", point_set(st, false), ticked(w.c, scale, counts));
  }

  // A grid at 1 January 0h of every year and at one scattered instant of it, on each
  // scale in turn; each call's warning is that of its one instant.
  for (int year = 1972; year <= 2099; ++year) {
    const int scale = scales[year % 4];
    const std::int32_t first = first_day_of(year);
    const double s = year == 1972 && scale != ORVADEL_SCALE_UTC ? 100.0 : 0.0;
    w.grid("grid", labelled(w.c, scale, {{first, s}}));
    w.grid("grid", labelled(w.c, scale, {{first + r.below(365), day_s * r.unit()}}));
  }

  // Around every step of the list and its expiry: every station at each instant, as a
  // grid (one instant a call: its own warning) and all together as a stack.
  for (const int scale : scales) {
    const auto labels = step_labels(w.c, scale);
    for (const auto& label : labels)
      w.outer("grid, around steps", geodetic, labelled(w.c, scale, {label}));
    w.outer("stack, around steps", earth_fixed, labelled(w.c, scale, labels), 2);
  }

  // Evenly spaced over 1972-2099: every station at some 700 instants, within one block of
  // the instants' terms; and one station at a time at some 12 600, a long series.
  for (const int scale : scales) {
    const std::int32_t start = first_day_of(1972) + 1;
    w.outer("stack, evenly spaced", geodetic,
            evenly_spaced(w.c, scale, 700 * static_cast<std::size_t>(n), start,
                          1234.5 + 17.0 * scale, 5731000.25 / n),
            3);
  }
  {
    const std::size_t count = 12600 * static_cast<std::size_t>(n);
    const instant_set ts =
        evenly_spaced(w.c, ORVADEL_SCALE_UTC, count, first_day_of(1972) + 3, 7.5, 318470.5 / n);
    for (std::size_t i = 0; i < w.stations.size(); i += 3) {
      w.outer("series, 1972-2099", point_set({w.stations[i]}, i % 2 == 1), ts, 2);
    }
  }

  // 2077 densely: a series every 997.25 s through the year on each scale, and a day at
  // every 3.5 s as a stack of three stations.
  for (const int scale : scales) {
    const instant_set ts = evenly_spaced(w.c, scale, 31650 * static_cast<std::size_t>(n),
                                         first_day_of(2077), 0.125 * scale, 997.25 / n);
    w.outer("series, 2077", point_set({w.stations[static_cast<std::size_t>(3 * scale + 1)]}, false),
            ts, 2);
  }
  w.outer("stack, a day of 2077", point_set({w.stations[0], w.stations[5], w.stations[11]}, false),
          evenly_spaced(w.c, ORVADEL_SCALE_GPS, 24686 * static_cast<std::size_t>(n),
                        first_day_of(2077) + 190, 0.0, 3.5 / n),
          2);

  w.report("the engine against the reference, 1972-2099");
  EXPECT_EQ(w.total.failures, 0);
}

// liborvadel's detide_ (a GPS time pair, the Sun and the Moon given) against the
// reference's detide at every station, on instants scattered over every year.
TEST(EngineSweep, DetideWithinTheToleranceOfTheReference1972To2099) {
  const int n = density();
  sweep w(std::string(ORVADEL_ENGINE_TEST_DATA_DIR) + "/leap_2030.list");
  sequence r{1972};
  const instant_set ts = labelled(w.c, ORVADEL_SCALE_GPS, every_year(r, 8 * n, false));
  ledger& book = w.book("detide_");
  for (const station& s : w.stations) {
    for (const instant& t : ts.t) {
      const double f = t.gps_seconds / day_s;
      double got[3];
      detide_(s.xyz.data(), &t.gps_day, &f, t.sun.data(), t.moon.data(), got);
      const ref::vec3 want = ref::detide(s.xyz, t.gps_day, f, t.sun, t.moon);
      for (int k = 0; k < 3; ++k) {
        book.check(got[k], want[static_cast<std::size_t>(k)], [&] {
          return "detide_, component " + std::to_string(k) + ", " + s.name + ", " + describe(t);
        });
      }
    }
  }
  w.report("detide_ against the reference, 1972-2099");
  EXPECT_EQ(w.total.failures, 0);
}

}  // namespace
