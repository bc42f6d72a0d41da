// Writes the seed corpus of every harness: one file per call taken from the documented
// cases of each routine (the worked dates, the limits of the calendar and of the
// leap-second table, non-finite and extreme values, the geocentre and the polar axis).
// Usage: make_seeds DIR  (creates DIR/<harness>/seed-NNN)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "catalogue.hpp"
#include "engine_call.hpp"
#include "fuzz_input.hpp"
#include "harness_lists.hpp"

namespace {

using fuzz::seed_encoder;

// Seeds carry this value through seed_encoder::real, which stores the 64 bits, so the reader gets
// the same NaN back.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// The ends of the int32 range, kept as doubles so they fit in the same lists as real arguments. A
// double holds both exactly, so the cast back to int32 loses nothing.
constexpr double imin = -2147483648.0, imax = 2147483647.0;
constexpr double pi = 3.141592653589793;

// The arguments of one call, in signature order: int32 and double inputs (and in-outs)
// take one value each, a 3-vector takes three; outputs take none.
void encode_args(seed_encoder& e, const char* signature, std::initializer_list<double> values) {
  // Walks the signature and the values in step. Letters without a branch here, such as those of
  // outputs, take no value, so a list holds inputs and in-outs alone. Nothing counts the values: a
  // list shorter than the signature needs would be read past its end.
  auto v = values.begin();
  for (const char* k = signature; *k; ++k) {
    if (*k == 'i' || *k == 'J') {
      // The value must lie in the int32 range and not be NaN, since the conversion is undefined
      // otherwise. That is why extreme integers are given as imin and imax, and 1e308 appears just
      // where a double is read.
      e.int32(static_cast<std::int32_t>(*v++));
    } else if (*k == 'd' || *k == 'E') {
      // Stored as raw bits, so -0.0, denormals, infinities and NaN reach the routine unchanged.
      e.real(*v++);
    } else if (*k == 'v') {
      // The three reads are separate initialisers, which C++ evaluates from left to right, so x,
      // y, z follow list order. The vector goes out in vec_raw mode even for (0, 0, 0), which
      // keeps the sign of each zero.
      const double x = *v++, y = *v++, z = *v++;
      e.vector({x, y, z});
    }
  }
}

// Numbers and writes the seeds of one harness directory. The directory must exist before the first
// save, and ok stays false once a write has failed.
struct writer {
  std::string dir;
  int count = 0;
  bool ok = true;

  void save(const seed_encoder& e) {
    // Room for "/seed-", the digits and the terminator. The width in %03d is a minimum, so number
    // 1000 would give seed-1000 and not be cut.
    char name[32];
    std::snprintf(name, sizeof name, "/seed-%03d", count++);
    // The write stands first in the condition: with ok in front, one failure would short-circuit
    // the later writes and leave their files out.
    ok = e.write(dir + name) && ok;
  }
};

// One call of a topic harness: its index in the list, the blocks, the arguments.
template <std::size_t N>
void topic_call(writer& w, const char* const (&list)[N], const char* name, double reference_day,
                std::initializer_list<double> values) {
  // The order of the writes below is the file format: list index, reference day, one real for the
  // constants, arguments. The day and the real come in the order draw_blocks reads them, and a
  // changed order would make the reader take bytes for the wrong draw.
  seed_encoder e;
  // Linear search with no end test, so the name must be in the list. In the time list "gps2utc_"
  // gives 6.
  std::size_t index = 0;
  while (std::string(list[index]) != name) ++index;
  // A list of one, such as series, gets no index byte: FuzzedDataProvider consumes nothing for a
  // range with a single value, so an extra byte here would shift the draws after it.
  if (N > 1) e.below(static_cast<std::uint32_t>(index));
  // Taken as a double so that callers can pass imin and imax. It becomes six bytes: the band
  // selector 200, the raw selector and four bytes of the day.
  e.reference_day(static_cast<std::int32_t>(reference_day));
  // draw_blocks copies this one value into all five constants. Zero is none of the published
  // values, so a routine that stores them leaves a visible change.
  e.real(0.0);  // what the host left in stuff_ and comgrs_
  encode_args(e, fuzz::find_routine(name).signature, values);
  w.save(e);
}

// Position in the whole catalogue, which sequence writes, as opposed to the position in a topic
// list that topic_call writes. The search has no end test, so the name must exist.
std::size_t catalogue_index(const char* name) {
  std::size_t i = 0;
  while (std::string(fuzz::catalogue[i].name) != name) ++i;
  return i;
}

// The initializer_list does not own its numbers: they live in a temporary array that lasts until
// the call to sequence returns, so a sequence_call must not be stored for later.
struct sequence_call {
  const char* name;
  std::initializer_list<double> values;
};

// Writes several calls into one seed. The reference day and the starting constants appear once at
// the front, so what one call leaves in the blocks can meet the next call; each call then adds its
// catalogue index, a real and its arguments.
void sequence(writer& w, double reference_day, std::initializer_list<sequence_call> calls) {
  seed_encoder e;
  e.reference_day(static_cast<std::int32_t>(reference_day));
  // NaN works as a starting value because same_constants compares with memcmp, where equal bits
  // match; with == a NaN would differ from itself.
  e.real(not_a_number);
  for (const auto& c : calls) {
    // The index is stored in one byte, so it has to stay below 256.
    e.below(static_cast<std::uint32_t>(catalogue_index(c.name)));
    e.real(-1.0);
    encode_args(e, fuzz::find_routine(c.name).signature, c.values);
  }
  w.save(e);
}

}  // namespace

// Builds the harness directories one after another, each in its own scope with a fresh writer, so
// numbering restarts at seed-000. Returns 2 for wrong usage, 1 if any file could not be written
// and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const std::string base = argv[1];
  namespace L = fuzz::lists;
  bool ok = true;
  const auto open = [&](const char* harness) {
    // An existing directory is accepted, so a second run overwrites files of the same number;
    // seeds left from a longer earlier run stay. A directory that cannot be created raises an
    // exception and does not go through ok.
    fs::create_directories(base + "/" + harness);
    return writer{base + "/" + harness};
  };

  {
    writer w = open("time");
    const auto t = [&](const char* n, double ref, std::initializer_list<double> v) {
      topic_call(w, L::time, n, ref, v);
    };
    // The first element names its type because the bare braces after it give the loop nothing to
    // deduce from. The dates include out-of-range months and days, such as 2000-01-32. In {1899,
    // 13, 1} the month count runs on into 1900, yet refuses_year expects a refusal because it
    // looks at the year argument.
    for (auto date : {std::initializer_list<double>{2000, 1, 1, 12, 0, 0.0},
                      {2015, 6, 30, 23, 59, 59.0},
                      {2000, 1, 1, 24, 0, 0.0},
                      {1899, 12, 31, 0, 0, 0.0},
                      {1899, 13, 1, 0, 0, 0.0},
                      {1900, 1, 1, 0, 0, 0.0},
                      {2100, 3, 1, 0, 0, 0.0},
                      {2000, 1, 32, 0, 0, 0.0},
                      {2000, 3, 0, 0, 0, 0.0},
                      {2000, 13, 1, 0, 0, 0.0},
                      {2000, 0, 1, 0, 0, 0.0},
                      {2000, 15, 1, 0, 0, 0.0},
                      {imax, imax, imax, imax, imax, 1e308},
                      {1900, imin, imin, imin, imin, -infinity},
                      {2000, 1, 1, 0, 0, not_a_number}}) {
      // Each date goes to both routines, so the 15 dates fill seed-000 to seed-029.
      t("civmjd_", 51544, date);
      t("civjts_", 51544, date);
    }
    // The smallest reference day with the largest date fields puts the two as far apart as the
    // argument types allow.
    t("civjts_", imin, {imax, imax, imax, imax, imax, 0.0});
    // Day and fraction pairs. Besides 0.75 and 0.0 there are fractions outside [0, 1): 1.0, 1.5
    // and -0.25, which reach into a neighbouring day.
    for (auto pair : {std::initializer_list<double>{51544, 0.75},
                      {44244, 0.0},
                      {51544, 1.0},
                      {51544, 1.5},
                      {51544, -0.25},
                      {51544, not_a_number},
                      {51544, infinity},
                      {51544, -infinity},
                      {imax, 0.0},
                      {imin, 0.0},
                      {51544, 1e308},
                      {51544, 1e-300}})
      t("mjdciv_", 0, pair);
    // {1900, 0, 1} passes the year test in refuses_year although month 0 points back into 1899;
    // for setjd0_ that function looks at the year argument alone.
    for (auto date :
         {std::initializer_list<double>{1899, 12, 31}, {2000, 1, 1}, {imax, 1, 1}, {1900, 0, 1}})
      t("setjd0_", 51544, date);
    // 86400 * 2^31 seconds is 2^31 days, one more than the largest int32.
    for (double off : {0.0, -1e-300, infinity, -infinity, not_a_number, 1e308, -1e308,
                       86400.0 * 2147483648.0, 43200.0})
      t("jtsciv_", 51544, {off});
    // One whole day after the last int32 day; the next seed lies one second before the first.
    t("jtsciv_", imax, {86400.0});
    t("jtsciv_", imin, {-1.0});
    t("gps2tt_", 0, {0.0});
    t("gps2tt_", 0, {not_a_number});
    // Both members are double because braces reject a double to int conversion, and the cases use
    // imax and imin as days.
    struct leap_case {
      double ref, offset;
    };
    // Days 44244 and 57569 are the ends of the table band in source::reference_day (44244 + 13325
    // = 57569), tried just inside and just outside. Day 57203 is 2015-06-30: 86416 GPS seconds
    // into it, UTC, then 16 s behind, reads the leap second 23:59:60.
    for (auto c : {leap_case{57204, 0.0},
                   {57204, -1.0},
                   {44244, 0.0},
                   {44244, -1.0},
                   {57569, 86399.999},
                   {57569, 86400.0},
                   {0, 0.0},
                   {51544, 43200.0},
                   {57203, 86416.0},
                   {51544, 315576000.0},
                   {51544, not_a_number},
                   {51544, infinity},
                   {51544, 1e308},
                   {imax, 86400.0},
                   {imin, -86400.0}}) {
      t("gpsleap_", c.ref, {c.offset});
      t("gps2utc_", c.ref, {c.offset});
    }
    // The writer ends with its scope, so its result is folded into the overall one here.
    ok = w.ok && ok;
  }

  {
    writer w = open("geodesy");
    const auto g = [&](const char* n, std::initializer_list<double> v) {
      topic_call(w, L::geodesy, n, 0, v);
    };
    // With no inputs the seed is just the 16-byte prefix: 1 for the index, 6 for the day, 9 for
    // the real.
    g("initialize_", {});
    // No double equals pi / 2 exactly: the cosine of this one is about 6e-17, so these cases come
    // close to a zero cosine without reaching it.
    for (auto p : {std::initializer_list<double>{0, 0, 0},
                   {0, pi / 2, 0},
                   {pi / 2, 0, 0},
                   {-pi / 2, 0, 0},
                   {pi / 4, pi / 4, 100.0},
                   {not_a_number, 0, 0},
                   {infinity, 0, 0},
                   {1e308, 1e308, 1e308},
                   {0, 0, -infinity}})
      g("geoxyz_", p);
    for (auto p : {std::initializer_list<double>{0, 0, 1, 2, 3},
                   {pi / 2, 0, 1, 2, 3},
                   {0.7, -2.1, 1e308, -1e308, 1e308},
                   {not_a_number, 0, 1, 1, 1},
                   {0, 0, 5e-324, 0, 0}})
      g("rge_", p);
    // {-1, 0, 0} and {-1, -0.0, 0} differ in the sign of a zero, which in atan2 separates +pi from
    // -pi.
    for (auto p : {std::initializer_list<double>{1, 0, 0},
                   {0, 1, 0},
                   {0, -1, 0},
                   {-1, 0, 0},
                   {0, 0, -2},
                   {0, 0, 0},
                   {-1, -0.0, 0},
                   {-0.0, -0.0, -0.0},
                   {infinity, infinity, infinity},
                   {not_a_number, 1, 1},
                   {1e308, 1e308, 1e308}})
      g("lhsaaz_", p);
    g("sprod_", {1, 2, 3, 4, 5, 6});
    // A zero times infinity is NaN, so finite zeros do not hide the infinite component.
    g("sprod_", {0, 0, 0, infinity, 0, 0});
    g("sprod_", {1e308, 1e308, 1e308, -1e308, 5e-324, not_a_number});
    // {3, 4, 12} has the exact length 13. Squaring 1e308 overflows to infinity and squaring 5e-324
    // underflows to zero, although both lengths fit in a double.
    for (auto v : {std::initializer_list<double>{3, 4, 12},
                   {1e308, 1e308, 1e308},
                   {infinity, not_a_number, 0},
                   {5e-324, 5e-324, 5e-324}})
      g("enorm8_", v);
    g("zero_vec8_", {});
    for (const char* r : {"rot1_", "rot3_"})
      for (auto p : {std::initializer_list<double>{pi / 2, 1, 0, 0},
                     {pi / 2, 0, 1, 0},
                     {0.5, 1, 2, 3},
                     {-0.5, 1, 2, 3},
                     {1e308, 1, 2, 3},
                     {infinity, 1, 2, 3},
                     {0.1, 1e308, 1e308, 1e308}})
        g(r, p);
    ok = w.ok && ok;
  }

  {
    writer w = open("ephemeris");
    struct eph_case {
      double ref, mjd, fraction;
    };
    // The first three cases ask for the same instant under reference days 51544, 57000 and 0, so
    // they differ in the block alone. Three routines with 15 cases each give 45 seeds.
    for (const char* r : {"getghar_", "sunxyz_", "moonxyz_"})
      for (auto c : {eph_case{51544, 51544, 0.5},
                     {57000, 51544, 0.5},
                     {0, 51544, 0.5},
                     {57569, 57569, 0.999999},
                     {57569, 57569, 1.0},
                     {44244, 44244, 0.0},
                     {44244, 44244, -1e-9},
                     {51544, 40000, 0.5},
                     {55000, 55000, 0.5},
                     {51544, 51544, not_a_number},
                     {51544, 51544, infinity},
                     {51544, imax, 0.0},
                     {51544, imin, 0.0},
                     {51544, 51544, 1e308},
                     {51544, 51544, 5e-324}})
        topic_call(w, L::ephemeris, r, c.ref, {c.mjd, c.fraction});
    ok = w.ok && ok;
  }

  {
    writer w = open("tide");
    struct vec3 {
      double x, y, z;
    };
    // near_axis has a nonzero x whose square, 1e-400, underflows to zero, so it can pass a test of
    // x itself and still give a zero distance from the axis. polar has exact zeros there.
    const vec3 station{4075578.385, 931852.890, 4801570.154}, polar{0, 0, 6356752.31414},
        near_axis{1e-200, 0, 6356752.31414}, equator{6378137.0, 0, 0}, centre{0, 0, 0};
    // Metres: about 1.52e11 to the Sun and 3.77e8 to the Moon, so both are at realistic distances.
    const vec3 sun{1.3948341867e11, 7.910711788e8, 6.039806390e10},
        moon{1.698337247e8, -3.204815122e8, 1.030177289e8};
    const double f2_sun = 0.1641, f2_moon = 0.3577;  // metres: the size of the two tides
    // Each of the five stations yields 14 seeds: 3 * 2 + 2 * 3 + 2, or 70 in all.
    for (const vec3& s : {station, polar, near_axis, equator, centre}) {
      for (const char* r : {"st1idiu_", "st1isem_", "st1l1_"}) {
        topic_call(w, L::tide, r, 0,
                   {s.x, s.y, s.z, sun.x, sun.y, sun.z, moon.x, moon.y, moon.z, f2_sun, f2_moon});
        // The Sun at the origin has no direction, so dividing by its distance would be a division
        // by zero.
        topic_call(w, L::tide, r, 0, {s.x, s.y, s.z, 0, 0, 0, moon.x, moon.y, moon.z, 0.0, 0.0});
      }
      for (const char* r : {"step2diu_", "step2lon_"}) {
        topic_call(w, L::tide, r, 0, {s.x, s.y, s.z, 0.0, 0.0});
        topic_call(w, L::tide, r, 0, {s.x, s.y, s.z, 12.0142178, -1.0});
        topic_call(w, L::tide, r, 0, {s.x, s.y, s.z, 1e308, 1e308});
      }
      topic_call(w, L::tide, "detide_", 0,
                 {s.x, s.y, s.z, 51544, 0.5, sun.x, sun.y, sun.z, moon.x, moon.y, moon.z});
      topic_call(w, L::tide, "detide_", 0,
                 {s.x, s.y, s.z, imax, infinity, sun.x, sun.y, sun.z, moon.x, moon.y, moon.z});
    }
    ok = w.ok && ok;
  }

  {
    writer w = open("series");
    // The last value is the store flag, and check_common requires the 'S' outputs to stay
    // untouched when it is 0; -7, 2, imin and imax count as set. {1900, 0, 1} and {1899, 12, 31}
    // both lie before 1900, the first by its normal form. The longitudes 360, 720 and -400 lie
    // outside one turn.
    for (auto c : {std::initializer_list<double>{2009, 4, 13, 48.2, 16.37, 1},
                   {2016, 1, 32, 10.0, -75.0, 0},
                   {2003, 3, 3, 60.0, 25.0, -7},
                   {2010, 10, 10, 45.0, 360.0, 1},
                   {2010, 10, 10, 45.0, 720.0, 2},
                   {2010, 10, 10, 45.0, -400.0, 1},
                   {2010, 10, 10, 45.0, 359.5, 1},
                   {2016, 6, 30, 52.0, 4.0, 1},
                   {1980, 1, 5, 52.0, 4.0, 1},
                   {2016, 11, 1, 52.0, 4.0, 1},
                   {1900, 0, 1, 30.0, 30.0, 1},
                   {1899, 12, 31, 10.0, -75.0, 1},
                   {imax, imax, imax, not_a_number, infinity, imin},
                   {1900, imin, imin, -infinity, not_a_number, imax},
                   {2000, 1, 1, 90.0, -0.0, imax},
                   {2000, 1, 1, 1e308, -1e308, 1}})
      topic_call(w, L::series, "calctide_", 51544, c);
    ok = w.ok && ok;
  }

  {
    writer w = open("blocks");
    sequence(w, 0,
             {{"setjd0_", {2000, 1, 1}}, {"getghar_", {51544, 0.5}}, {"gpsleap_", {43200.0}}});
    sequence(w, 12345,
             {{"calctide_", {2016, 1, 32, 10.0, -75.0, 0}},
              {"gps2utc_", {0.0}},
              {"jtsciv_", {-1e-300}}});
    sequence(w, 51544,
             {{"initialize_", {}},
              {"geoxyz_", {0.8, 0.3, 0.0}},
              {"civjts_", {2000, 1, 2, 3, 4, 5.5}},
              {"sunxyz_", {51544, 0.5}},
              {"moonxyz_", {51544, 0.5}}});
    // All three dates have a year before 1900, so each call must leave the blocks as they were,
    // including the reference day at the int32 minimum.
    sequence(w, imin,
             {{"calctide_", {1899, 12, 31, 0.0, 0.0, 1}},
              {"setjd0_", {1899, 1, 1}},
              {"civmjd_", {1899, 1, 1, 0, 0, 0.0}}});
    ok = w.ok && ok;
  }

  {
    // The engine: each script lists the values draw_call reads, in its order
    // (engine_call.hpp).  Options: entry, wrong size, scale, frame, tide system,
    // ephemeris, point kind, threads, table, dut1; then the points, the instants, the
    // outputs.
    writer w = open("engine");
    // The script is a list of doubles so that small selectors, day numbers, fractions and NaN can
    // share it. Its length and order depend on earlier entries: a count of points or instants
    // decides how many values follow.
    const auto engine = [&](std::initializer_list<double> script) {
      seed_encoder e;
      fuzz::scripted d(e, script);
      (void)fuzz::draw_call(d);
      // Has to come after draw_call, since e is empty until the draws have passed through d.
      w.save(e);
    };
    // A plausible geodetic point is: 1, latitude + 90, its fraction * 256, longitude / 3
    // + 128, its fraction * 256, (height + 15000) / 500; an Earth-fixed one adds the
    // distance, (r - 6.0e6) / 2500.  A plausible day: 1, then (mjd - 41300) as 185 a + b:
    // a, b.  Seconds: 7 and 0, 1, 2 for 86400, 86400.5, 86401; or 1 to 6 and then
    // thousands, fours, and a fraction 0, 1/2, 1/4 or 1 - 2^-40.
    //
    // Outer, UTC, two points, 23:59:60.5 and the 86401 s end of 2016-12-31, 2017-01-01 0h.
    engine({0,
            0,
            1,
            0,
            0,
            0,
            0,
            2,
            1,
            0,
            /* points */ 2,
            0,
            0,
            1,
            138,
            51,
            133,
            95,
            30,
            1,
            56,
            0,
            134,
            102,
            31,
            /* instants */ 3,
            1,
            0,
            0,
            1,
            88,
            173,
            7,
            1,
            1,
            88,
            173,
            7,
            2,
            1,
            88,
            174,
            1,
            0,
            0,
            0,
            /* outputs */ 0,
            0,
            0});
    // Pairwise on three threads, Earth-fixed points (one on the polar axis), mean tide in
    // x, y, z, on the TT scale, a default table handle, a hostile second.
    engine({1,
            0,
            3,
            1,
            1,
            0,
            1,
            3,
            2,
            1,
            /* points */ 3,
            0,
            0,
            1,
            100,
            0,
            200,
            0,
            0,
            128,
            1,
            0,
            0,
            128,
            0,
            0,
            150,
            1,
            180,
            255,
            10,
            50,
            0,
            140,
            /* pairs */ 0,
            1,
            0,
            0,
            1,
            100,
            100,
            2,
            43,
            0,
            1,
            1,
            100,
            101,
            2,
            80,
            255,
            3,
            1,
            100,
            102,
            0,
            12345.678,
            /* outputs */ 0,
            0,
            0});
    // The Sun and the Moon at eight evenly spaced instants from 2017-08.
    engine({2,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            /* points */ 0,
            0,
            0,
            /* instants */ 8,
            0,
            0,
            0,
            1,
            90,
            0,
            1,
            100,
            1,
            200,
            /* outputs */ 0,
            0,
            0});
    // GPS - UTC on the UTC scale: NaN seconds, the last of 2099, 23:59:60.5, 1972-01-01.
    engine({3,
            0,
            1,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            /* points */ 0,
            0,
            0,
            /* instants */ 4,
            1,
            0,
            0,
            0,
            41316,
            0,
            not_a_number,
            0,
            88068,
            0,
            86399.5,
            1,
            88,
            173,
            7,
            1,
            1,
            0,
            17,
            1,
            0,
            0,
            0,
            /* outputs */ 0,
            0,
            0});
    // A latitude past the pole.
    engine({0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            /* points */ 1,
            0,
            0,
            0,
            90.5,
            0.0,
            0.0,
            /* instants */ 1,
            1,
            0,
            0,
            1,
            50,
            50,
            1,
            1,
            1,
            0,
            /* outputs */ 0,
            0,
            0});
    ok = w.ok && ok;
  }

  // Reached after all harnesses have been tried, so one failed file does not keep the others from
  // being written.
  if (!ok) {
    std::fprintf(stderr, "make_seeds: could not write under %s\n", base.c_str());
    return 1;
  }
  return 0;
}
