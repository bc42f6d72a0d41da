// What the engine refuses, with which status, at which index and in which words, and
// that a refused call writes nothing: every output is prefilled with a sentinel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine_calls.hpp"
#include "orvadel/engine.h"

namespace {

using namespace engine_test;

constexpr double inf = std::numeric_limits<double>::infinity();

// Chooses the engine function that `run` calls, and with it the number of rows and the doubles per
// row the outputs are sized for.
enum class entry { outer, pairwise, sun_moon, gps_minus_utc };

// One call, built from a good one by a change.
struct call {
  // The fields from here on are the knobs a change turns. Left alone, they describe an outer call
  // that succeeds.
  entry which = entry::outer;
  orvadel_options o = options();
  bool no_options = false;
  points p;
  instants t;
  // When set, `run` passes `even` instead of the view of `t`, so edits to `t` have no effect on
  // that call.
  bool evenly_spaced = false;
  orvadel_instants even{};
  bool no_points = false, no_instants = false, no_out = false;
  // Lowers just the count told to the engine; the vectors keep their full size. For the default
  // outer call 6 * 5 * 3 = 90 doubles are needed, and 1 short gives the 89 the message quotes.
  std::size_t short_by = 0;  // out_count less than needed
  // These null one pointer in the view and leave its count as it was, so the engine sees elements
  // announced without an array.
  bool null_a = false, null_c = false, null_mjd = false;
  // Zero keeps the real count. Otherwise it goes into the view alone, and `run` still sizes its
  // buffers by the real points.
  std::size_t fake_point_count = 0;  // a count with no arrays behind it

  // Six points, latitudes -40 to 35, longitudes -50 to 50, heights 0 to 50 m, and five instants,
  // one on each of the days 57000 to 57004. The counts differ, so a pairwise call needs a sixth
  // instant before anything else in it can be tested.
  call() {
    for (int i = 0; i < 6; ++i) p.add(-40.0 + 15.0 * i, 20.0 * i - 50.0, 10.0 * i);
    for (int k = 0; k < 5; ++k) t.add(57000 + k, 4000.0 * k);
  }

  // What a call gave back. `untouched` holds when both output vectors, spare doubles included,
  // still carry the sentinel's bytes.
  struct outcome {
    orvadel_status status;
    orvadel_report report;
    bool untouched;
  };

  // Builds the views, sizes and prefills the outputs, makes the one call chosen by `which`, then
  // compares the outputs with the sentinel. It is const: the pointers and counts are spoiled in
  // local views, and the points and instants of the call stay as the change left them.
  outcome run() const {
    // The views are taken here, after the change has run, because adding to the vectors may move
    // their storage.
    orvadel_points pv = p.view();
    if (null_a) pv.a = nullptr;
    if (null_c) pv.c = nullptr;
    if (fake_point_count != 0) pv.count = fake_point_count;
    orvadel_instants tv = evenly_spaced ? even : t.view();
    if (null_mjd) tv.mjd = nullptr;
    // Uses the real number of points, not `pv.count`: a faked count near SIZE_MAX / 4 would
    // otherwise ask for an impossible allocation.
    const std::size_t rows = which == entry::outer      ? p.size() * tv.count
                             : which == entry::pairwise ? p.size()
                                                        : tv.count;
    // GPS - UTC is one double per instant; the others give three per row. For the Sun and the Moon
    // that is three in each of the two outputs.
    const std::size_t per_row = which == entry::gps_minus_utc ? 1 : 3;
    // The 8 spare doubles lie beyond the count the engine is told, so a refused call that writes
    // just past the end is caught as well.
    std::vector<double> out(rows * per_row + 8, sentinel), moon(rows * per_row + 8, sentinel);
    // Unsigned arithmetic: `short_by` must not exceed the doubles needed, or the count wraps round
    // to a huge one.
    const std::size_t count = rows * per_row - short_by;
    // `no_out` takes away the first output, which is the Sun's in a Sun and Moon call; the Moon's
    // vector is passed in any case.
    double* o_ptr = no_out ? nullptr : out.data();
    const orvadel_options* op = no_options ? nullptr : &o;
    const orvadel_points* pp = no_points ? nullptr : &pv;
    const orvadel_instants* tp = no_instants ? nullptr : &tv;
    outcome r{};
    // Fills the report with junk, so that a field the engine leaves unwritten does not pass for an
    // index of -1, zero warnings or an empty message.
    std::memset(&r.report, 0x5a, sizeof r.report);
    switch (which) {
      case entry::outer:
        r.status = orvadel_tide_outer(op, pp, tp, o_ptr, count, &r.report);
        break;
      case entry::pairwise:
        r.status = orvadel_tide_pairwise(op, pp, tp, o_ptr, count, &r.report);
        break;
      case entry::sun_moon:
        r.status = orvadel_sun_moon(op, tp, o_ptr, moon.data(), count, &r.report);
        break;
      case entry::gps_minus_utc:
        r.status = orvadel_gps_minus_utc(op, tp, o_ptr, count, &r.report);
        break;
    }
    // Compares bytes rather than values, so any change of bits counts. `moon` goes to the engine
    // in the Sun and Moon call alone and keeps its sentinels in the others.
    r.untouched = true;
    for (const auto* v : {&out, &moon})
      for (double x : *v) r.untouched = r.untouched && std::memcmp(&x, &sentinel, sizeof x) == 0;
    return r;
  }
};

// One row of the table: the change that spoils a good call and what must come back. `index` is -1
// for a bad argument, and the number of the refused point, instant or pair for a domain error.
struct refusal {
  const char* why;
  std::function<void(call&)> change;
  orvadel_status status;
  std::int64_t index;
  const char* says;  // a part of the message
};

// Each change starts from a fresh call, so a row sets up all it needs. Rows that do not set
// `which` go through the outer call.
const refusal refusals[] = {
    // ---- arguments ----
    {"a struct of another size", [](call& c) { c.o.size -= 8; }, ORVADEL_ERROR_ARGUMENT, -1,
     "options.size"},
    {"a scale out of the set", [](call& c) { c.o.scale = 4; }, ORVADEL_ERROR_ARGUMENT, -1,
     "options.scale 4"},
    {"a frame out of the set", [](call& c) { c.o.frame = -1; }, ORVADEL_ERROR_ARGUMENT, -1,
     "options.frame -1"},
    {"a tide system out of the set", [](call& c) { c.o.tide_system = 2; }, ORVADEL_ERROR_ARGUMENT,
     -1, "options.tide_system 2"},
    {"an ephemeris out of the set", [](call& c) { c.o.ephemeris = 9; }, ORVADEL_ERROR_ARGUMENT, -1,
     "options.ephemeris 9"},
    {"a point kind out of the set", [](call& c) { c.o.points = 2; }, ORVADEL_ERROR_ARGUMENT, -1,
     "options.points 2"},
    {"negative threads", [](call& c) { c.o.threads = -3; }, ORVADEL_ERROR_ARGUMENT, -1,
     "options.threads is -3"},
    {"a NaN dut1", [](call& c) { c.o.dut1 = not_a_number; }, ORVADEL_ERROR_ARGUMENT, -1,
     "options.dut1 is nan"},
    {"a dut1 beyond a second", [](call& c) { c.o.dut1 = 1.5; }, ORVADEL_ERROR_ARGUMENT, -1,
     "options.dut1 is 1.5 s"},
    {"a dut1 of -0.9 s, the open range's end", [](call& c) { c.o.dut1 = -0.9; },
     ORVADEL_ERROR_ARGUMENT, -1, "options.dut1 is -0.9 s"},
    {"no points", [](call& c) { c.no_points = true; }, ORVADEL_ERROR_ARGUMENT, -1,
     "points is NULL"},
    {"no instants", [](call& c) { c.no_instants = true; }, ORVADEL_ERROR_ARGUMENT, -1,
     "instants is NULL"},
    {"no latitudes", [](call& c) { c.null_a = true; }, ORVADEL_ERROR_ARGUMENT, -1,
     "points.a is NULL"},
    {"Earth-fixed points without z",
     [](call& c) {
       // The third array is the height for geodetic points but z for Earth-fixed ones, where it
       // cannot be left out.
       c.o.points = ORVADEL_POINTS_XYZ;
       c.null_c = true;
     },
     ORVADEL_ERROR_ARGUMENT, -1, "only geodetic points"},
    {"seconds without days", [](call& c) { c.null_mjd = true; }, ORVADEL_ERROR_ARGUMENT, -1,
     "instants.mjd is NULL"},
    {"an infinite step",
     [](call& c) {
       c.evenly_spaced = true;
       // The arguments are count, first day, start seconds and step seconds. An infinite step or
       // start is an argument error with index -1, not a domain error at some instant.
       c.even = evenly(4, 57000, 0.0, inf);
     },
     ORVADEL_ERROR_ARGUMENT, -1, "instants.step_seconds is inf"},
    {"an infinite start",
     [](call& c) {
       c.evenly_spaced = true;
       c.even = evenly(4, 57000, -inf, 60.0);
     },
     ORVADEL_ERROR_ARGUMENT, -1, "instants.start_seconds is -inf"},
    {"no output", [](call& c) { c.no_out = true; }, ORVADEL_ERROR_ARGUMENT, -1, "out is NULL"},
    {"an output one double short", [](call& c) { c.short_by = 1; }, ORVADEL_ERROR_ARGUMENT, -1,
     "holds 89 doubles"},
    {"counts whose product overflows", [](call& c) { c.fake_point_count = SIZE_MAX / 4; },
     ORVADEL_ERROR_ARGUMENT, -1, "overflows"},
    {"pairs of unequal counts", [](call& c) { c.which = entry::pairwise; }, ORVADEL_ERROR_ARGUMENT,
     -1, "points.count 6 and instants.count 5 differ"},
    // ---- the domain ----
    {"a latitude just past the pole", [](call& c) { c.p.a[2] = 90.000000001; },
     ORVADEL_ERROR_DOMAIN, 2, "point 2: latitude 90.000000001 outside [-90, 90]"},
    {"an infinite latitude", [](call& c) { c.p.a[0] = -inf; }, ORVADEL_ERROR_DOMAIN, 0,
     "latitude -inf"},
    {"a height above 100 km", [](call& c) { c.p.c[4] = 100000.5; }, ORVADEL_ERROR_DOMAIN, 4,
     "point 4: height 100000.5 outside [-12000, 100000] m"},
    {"a height below -12 km", [](call& c) { c.p.c[1] = -12000.25; }, ORVADEL_ERROR_DOMAIN, 1,
     "height -12000.25"},
    {"a height out of range beside a NaN latitude",
     [](call& c) {
       // The NaN latitude beside it does not shield the height: the refusal names the height.
       c.p.a[3] = not_a_number;
       c.p.c[3] = 2e5;
     },
     ORVADEL_ERROR_DOMAIN, 3, "height 200000"},
    {"an infinite longitude", [](call& c) { c.p.b[3] = inf; }, ORVADEL_ERROR_DOMAIN, 3,
     "point 3: longitude inf is not finite"},
    {"an Earth-fixed point inside the Earth",
     [](call& c) {
       c.o.points = ORVADEL_POINTS_XYZ;
       // The default coordinates, read as metres, lie next to the geocentre, so point 0 would be
       // refused first. Moving all points to 6378137 m on the x axis leaves point 1 as the one at
       // fault.
       for (std::size_t i = 0; i < c.p.size(); ++i) {
         c.p.a[i] = 6378137.0;
         c.p.b[i] = c.p.c[i] = 0.0;
       }
       c.p.a[1] = 5.9e6;
     },
     ORVADEL_ERROR_DOMAIN, 1, "point 1: Earth-fixed point 5900000 m from the geocentre"},
    {"the geocentre",
     [](call& c) {
       c.o.points = ORVADEL_POINTS_XYZ;
       // All six points are at fault here; the lowest index, 0, is the one reported.
       for (std::size_t i = 0; i < c.p.size(); ++i) c.p.a[i] = c.p.b[i] = c.p.c[i] = 0.0;
     },
     ORVADEL_ERROR_DOMAIN, 0, "point 0: Earth-fixed point 0 m"},
    {"an Earth-fixed point at infinity",
     [](call& c) {
       c.o.points = ORVADEL_POINTS_XYZ;
       // sqrt(4e6^2 + 4e6^2 + 2e6^2) = 6e6. Points 0 to 4 pass at that distance, while 5.9e6 m is
       // refused in the row further up, so the lower bound lies between the two.
       for (std::size_t i = 0; i < c.p.size(); ++i) {
         c.p.a[i] = c.p.b[i] = 4e6;
         c.p.c[i] = 2e6;  // 6e6 m from the geocentre
       }
       c.p.c[5] = inf;
     },
     ORVADEL_ERROR_DOMAIN, 5, "point 5: Earth-fixed point inf m"},
    {"negative seconds", [](call& c) { c.t.seconds[3] = -0.25; }, ORVADEL_ERROR_DOMAIN, 3,
     "instant 3: -0.25 s outside day 57003"},
    {"23:59:60 of a GPS day", [](call& c) { c.t.seconds[1] = 86400.5; }, ORVADEL_ERROR_DOMAIN, 1,
     "instant 1: 86400.5 s outside day 57001 (0 to 86400 s, GPS)"},
    {"infinite seconds", [](call& c) { c.t.seconds[4] = inf; }, ORVADEL_ERROR_DOMAIN, 4, "inf s"},
    {"1899", [](call& c) { c.t.mjd[2] = 15019; }, ORVADEL_ERROR_DOMAIN, 2,
     "instant 2: day 15019 (MJD) outside 1900-2099"},
    {"2100 after its 0h",
     [](call& c) {
       // Day 88069 is 2100-01-01. Half a second into it is too late, though its 0h is still
       // accepted, as the evenly spaced row below shows.
       c.t.mjd[0] = 88069;
       c.t.seconds[0] = 0.5;
     },
     ORVADEL_ERROR_DOMAIN, 0, "day 88069"},
    {"the smallest day number", [](call& c) { c.t.mjd[0] = INT32_MIN; }, ORVADEL_ERROR_DOMAIN, 0,
     "day -2147483648"},
    {"a NaN second on a day out of range",
     [](call& c) {
       // The day is checked even though the seconds are NaN.
       c.t.mjd[4] = 10;
       c.t.seconds[4] = not_a_number;
     },
     ORVADEL_ERROR_DOMAIN, 4, "day 10 (MJD)"},
    {"1971 on the UTC scale",
     [](call& c) {
       // Day 41316 is 1971-12-31, the day before the UTC scale starts here.
       c.o.scale = ORVADEL_SCALE_UTC;
       c.t.mjd[1] = 41316;
     },
     ORVADEL_ERROR_DOMAIN, 1, "before 1972-01-01 0h UTC"},
    {"evenly spaced instants that run into 2100",
     [](call& c) {
       c.evenly_spaced = true;
       // Hourly from 0h of day 88068: instant 24 falls on 0h of day 88069 and passes, instant 25
       // is an hour later and is refused.
       c.even = evenly(30, 88068, 0.0, 3600.0);
     },
     ORVADEL_ERROR_DOMAIN, 25, "instant 25: day 88069"},
    {"evenly spaced instants beyond any day number",
     [](call& c) {
       c.evenly_spaced = true;
       // Instant 0 is still day 57000 at 0 s and is good. Instant 1 lies 1e300 s later, far beyond
       // what a 32-bit day number holds, and must be refused without being converted to one.
       c.even = evenly(3, 57000, 0.0, 1e300);
     },
     ORVADEL_ERROR_DOMAIN, 1, "instant 1: day"},
    {"the points before the instants",
     [](call& c) {
       // Instant 0 and point 4 are both bad. In an outer call the points are checked first, so the
       // point is reported although its index is higher.
       c.t.seconds[0] = -1.0;
       c.p.a[4] = 91.0;
     },
     ORVADEL_ERROR_DOMAIN, 4, "point 4"},
    {"a pair refused for its instant",
     [](call& c) {
       c.which = entry::pairwise;
       // The sixth instant makes the counts equal; without it the call would be refused for its
       // counts with index -1.
       c.t.add(57009, 0.0);
       c.t.seconds[3] = 90000.0;
     },
     ORVADEL_ERROR_DOMAIN, 3, "pair 3: 90000 s"},
    {"the first pair refused, for its point or its instant",
     [](call& c) {
       c.which = entry::pairwise;
       c.t.add(57009, 0.0);
       // Pair 1 has a bad instant and pair 2 a bad point. Unlike the outer call, pairs are judged
       // in order of index, so the instant of pair 1 is reported.
       c.t.seconds[1] = -5.0;
       c.p.c[2] = 1e6;
     },
     ORVADEL_ERROR_DOMAIN, 1, "pair 1: -5 s"},
    {"the Sun and the Moon without instants",
     [](call& c) {
       c.which = entry::sun_moon;
       c.no_instants = true;
     },
     ORVADEL_ERROR_ARGUMENT, -1, "instants is NULL"},
    {"the Sun and the Moon into too little room",
     [](call& c) {
       c.which = entry::sun_moon;
       // Five instants need 15 doubles in each output, so 3 fewer gives the 12 in the message.
       c.short_by = 3;
     },
     ORVADEL_ERROR_ARGUMENT, -1, "sun holds 12 doubles"},
    {"the Sun and the Moon before 1900",
     [](call& c) {
       c.which = entry::sun_moon;
       c.t.mjd[3] = 0;
     },
     ORVADEL_ERROR_DOMAIN, 3, "instant 3: day 0"},
    {"GPS - UTC without an output",
     [](call& c) {
       c.which = entry::gps_minus_utc;
       c.no_out = true;
     },
     ORVADEL_ERROR_ARGUMENT, -1, "out is NULL"},
    {"GPS - UTC of a TT instant before 1972",
     [](call& c) {
       c.which = entry::gps_minus_utc;
       c.o.scale = ORVADEL_SCALE_TT;
       // TT - UTC was 42.184 s at 1972-01-01 0h UTC (day 41317), so 42.0 s TT on that day is still
       // 0.184 s before it, although the day number itself looks good.
       c.t.mjd[2] = 41317;
       c.t.seconds[2] = 42.0;
     },
     ORVADEL_ERROR_DOMAIN, 2, "(TT) lies before 1972"},
};

// Runs the whole table, with a new call for each row so that no change carries over into the next.
TEST(EngineRefusals, EachRefusalWithItsStatusIndexAndMessage) {
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.why);
    call c;
    r.change(c);
    const call::outcome o = c.run();
    EXPECT_EQ(o.status, r.status);
    // The status is given twice, as the return value and in the report, and both must agree.
    EXPECT_EQ(o.report.status, r.status);
    EXPECT_EQ(o.report.index, r.index);
    EXPECT_EQ(o.report.warnings, 0u);
    EXPECT_NE(std::strstr(o.report.message, r.says), nullptr) << o.report.message;
    // The terminating zero must lie inside the message field, also for the longer messages.
    EXPECT_LT(std::strlen(o.report.message), sizeof o.report.message);
    EXPECT_TRUE(o.untouched) << "an output was written";
  }
}

// The control for the table above: unspoiled calls to all four functions succeed, so a refusal
// there comes from the row's change.
TEST(EngineRefusals, TheUnchangedCallsSucceed) {
  for (entry which : {entry::outer, entry::pairwise, entry::sun_moon, entry::gps_minus_utc}) {
    call c;
    c.which = which;
    if (which == entry::pairwise) c.t.add(57009, 0.0);
    const call::outcome o = c.run();
    EXPECT_EQ(o.status, ORVADEL_OK) << o.report.message;
    EXPECT_EQ(o.report.index, -1);
    EXPECT_STREQ(o.report.message, "");
    // Also shows that `untouched` does turn false when an output is written.
    EXPECT_FALSE(o.untouched);
  }
  call defaults;
  defaults.no_options = true;  // NULL options: the defaults
  EXPECT_EQ(defaults.run().status, ORVADEL_OK);
}

TEST(EngineRefusals, ARefusedCallHasNoWarningsAndNeedsNoReport) {
  // Expired instants before the refused one: their warning goes with the refusal.
  call c;
  // The days 70000 to 70004 are within the accepted years, so the one refusal is for the 1e9 s of
  // instant 3.
  c.o.scale = ORVADEL_SCALE_UTC;
  c.t.mjd = {70000, 70001, 70002, 70003, 70004};
  c.t.seconds[3] = 1e9;
  EXPECT_EQ(c.run().report.warnings, 0u);
  points p;
  p.add(95.0, 0.0, 0.0);
  instants t;
  t.add(57000, 0.0);
  std::vector<double> out(3, sentinel);
  const orvadel_options o = options();
  const orvadel_points pv = p.view();
  const orvadel_instants tv = t.view();
  // A null report is allowed: the status is still returned and the output still left alone.
  EXPECT_EQ(orvadel_tide_outer(&o, &pv, &tv, out.data(), out.size(), nullptr),
            ORVADEL_ERROR_DOMAIN);
  EXPECT_EQ(out[0], sentinel);
}

// `path` is a std::string because some of the paths are put together at run time; `says` is again
// a part of the expected message.
struct list_refusal {
  std::string path;
  orvadel_status status;
  const char* says;
  const char* why;
};

// A list that cannot be loaded must give the leap table status, a null table and a message that
// quotes the path in printable form.
TEST(EngineRefusals, LeapSecondListsThatCannotBeUsed) {
  const std::string malformed = ORVADEL_TEST_DATA_DIR "/leap_malformed.list";
  const list_refusal cases[] = {
      {"/nonexistent/leap-seconds.list", ORVADEL_ERROR_LEAP_TABLE,
       "'/nonexistent/leap-seconds.list'", "a file that is not there"},
      {malformed, ORVADEL_ERROR_LEAP_TABLE, ", line 5: ", "an entry with three numbers"},
      {"/", ORVADEL_ERROR_LEAP_TABLE, "Is a directory", "a directory"},
      {"/dev/null", ORVADEL_ERROR_LEAP_TABLE, "'/dev/null'", "a device"},
      {"/nonexistent/\x1b[31mred\tlist", ORVADEL_ERROR_LEAP_TABLE,
       "'/nonexistent/\\x1b[31mred\\tlist'", "control characters are escaped"},
      {"/nonexistent/" + std::string(300, 'x'), ORVADEL_ERROR_LEAP_TABLE, "xxx...'",
       "a long path is cut"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Starts as a non-null pointer, its own address, which is never followed. The null expected
    // below therefore has to come from the failed load.
    orvadel_leap_table* table = reinterpret_cast<orvadel_leap_table*>(&table);
    orvadel_report report;
    EXPECT_EQ(orvadel_leap_table_load(c.path.c_str(), &table, &report), c.status);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(report.index, -1);
    EXPECT_NE(std::strstr(report.message, c.says), nullptr) << report.message;
    // The message may hold printable ASCII only, 0x20 to 0x7e. Bytes of 0x80 and up fail as well,
    // whether char is signed or not.
    for (const char* m = report.message; *m; ++m) {
      EXPECT_TRUE(*m >= 0x20 && *m < 0x7f) << "an unescaped byte in " << report.message;
    }
  }
  orvadel_leap_table* table = nullptr;
  orvadel_report report;
  // Null pointers are argument errors, kept apart from the leap table error of a list that cannot
  // be read. With a null place for the result, the bad file behind `malformed` does not matter:
  // the argument error wins.
  EXPECT_EQ(orvadel_leap_table_load(nullptr, &table, &report), ORVADEL_ERROR_ARGUMENT);
  EXPECT_EQ(orvadel_leap_table_load(malformed.c_str(), nullptr, &report), ORVADEL_ERROR_ARGUMENT);
  EXPECT_EQ(orvadel_leap_table_builtin(nullptr, &report), ORVADEL_ERROR_ARGUMENT);
  EXPECT_EQ(orvadel_leap_table_default(nullptr, &report), ORVADEL_ERROR_ARGUMENT);
}

TEST(EngineRefusals, OptionsInitWritesTheDefaults) {
  orvadel_options o;
  // Filled with junk first, so a default that is not written shows up, even one that is zero or
  // null.
  std::memset(&o, 0x77, sizeof o);
  orvadel_options_init(&o);
  EXPECT_EQ(o.size, sizeof(orvadel_options));
  EXPECT_EQ(o.scale, ORVADEL_SCALE_GPS);
  EXPECT_EQ(o.frame, ORVADEL_FRAME_NEU);
  EXPECT_EQ(o.tide_system, ORVADEL_TIDE_FREE);
  EXPECT_EQ(o.ephemeris, ORVADEL_EPHEMERIS_SERIES);
  EXPECT_EQ(o.points, ORVADEL_POINTS_GEODETIC);
  EXPECT_EQ(o.threads, 0);
  EXPECT_EQ(o.leap_table, nullptr);
  EXPECT_EQ(o.dut1, 0.0);
  orvadel_options_init(nullptr);  // allowed, does nothing
  EXPECT_STREQ(orvadel_engine_version(), ORVADEL_PROJECT_VERSION);
}

// The second layout: its defaults give the first layout's bits, and what it adds is
// checked before anything is written.
TEST(EngineRefusals, TheSecondOptionsLayout) {
  orvadel_options_v2 v2;
  std::memset(&v2, 0x77, sizeof v2);
  orvadel_options_v2_init(&v2);
  // The size in the base is that of the whole second layout, although callers pass a pointer to
  // the base alone. It must match the struct really behind that pointer.
  EXPECT_EQ(v2.base.size, sizeof(orvadel_options_v2));
  EXPECT_EQ(v2.components, ORVADEL_COMPONENT_SOLID);
  EXPECT_EQ(v2.eop, nullptr);
  EXPECT_EQ(v2.ocean_loading, nullptr);
  orvadel_options_v2_init(nullptr);  // allowed, does nothing

  call c;
  const orvadel_points pv = c.p.view();
  const orvadel_instants tv = c.t.view();
  const std::size_t n = pv.count * tv.count * 3;
  std::vector<double> first(n), second(n);
  ASSERT_EQ(orvadel_tide_outer(&c.o, &pv, &tv, first.data(), n, nullptr), ORVADEL_OK);
  ASSERT_EQ(orvadel_tide_outer(&v2.base, &pv, &tv, second.data(), n, nullptr), ORVADEL_OK);
  // Compared as bytes: equal to within rounding is not enough.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), n * sizeof(double)), 0);

  struct bad_components {
    int components;
    const char* says;
  };
  // No component at all, a bit outside the set, an unknown bit beside a good one, and two
  // components whose data pointer is still null from the init. The last two name the missing
  // pointer, not the components.
  for (const bad_components& r :
       {bad_components{0, "options.components is 0"}, bad_components{8, "options.components is 8"},
        bad_components{ORVADEL_COMPONENT_SOLID | 16, "options.components"},
        bad_components{ORVADEL_COMPONENT_POLE, "options.eop"},
        bad_components{ORVADEL_COMPONENT_SOLID | ORVADEL_COMPONENT_OCEAN,
                       "options.ocean_loading"}}) {
    orvadel_options_v2 o;
    orvadel_options_v2_init(&o);
    o.components = r.components;
    std::vector<double> out(n, sentinel);
    orvadel_report report{};
    EXPECT_EQ(orvadel_tide_outer(&o.base, &pv, &tv, out.data(), n, &report), ORVADEL_ERROR_ARGUMENT)
        << r.says;
    EXPECT_NE(std::strstr(report.message, r.says), nullptr) << report.message;
    // The whole output must still be the sentinel, so the components and their data are checked
    // before the first write.
    EXPECT_EQ(std::memcmp(out.data(), std::vector<double>(n, sentinel).data(), n * sizeof(double)),
              0);
  }
}

}  // namespace
