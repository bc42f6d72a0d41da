// The conversion of a run of instants (instant_reader::times, which takes a quiet day's
// labels by a fixed offset) against the conversion of each alone (instant_reader::time):
// the same bits on every scale, around every table entry, its first day and its expiry.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/inputs.hpp"
#include "same_double.hpp"
#include "time/utc_leap_seconds_table.hpp"

namespace {

using namespace orvadel;

// Collects the days from four before to four after each entry, the expiry and two fixed days, so
// an expiry of 58000 gives 57996 to 58004. Overlapping windows leave repeated days in the list,
// which only repeats a comparison.
std::vector<std::int32_t> days_near(const time::utc_leap_table& table) {
  std::vector<std::int32_t> days;
  std::vector<std::int32_t> marks = {table.expiry_mjd, 60000, 70000};
  for (std::size_t i = 0; i < table.count; ++i) marks.push_back(table.entries[i].mjd);
  for (const std::int32_t m : marks)
    for (int d = -4; d <= 4; ++d) days.push_back(m + d);
  return days;
}

TEST(QuietDays, RunsConvertAsSingleInstantsDo) {
  // A copy, so that moving the expiry leaves the built-in table as it was for the other pass.
  time::utc_leap_table expiring = time::builtin_utc_leap_seconds;
  expiring.expiry_mjd = 58000;  // an expiry between two entries
  const double seconds[] = {0.0,      0.25,    8.5,     9.0,       18.999,  19.0,
                            51.183,   51.184,  51.185,  3600.5,    43200.0, 86381.0,
                            86382.75, 86390.9, 86399.0, 86399.999, 86400.0, 86400.5};
  const time::utc_leap_table* tables[] = {&time::builtin_utc_leap_seconds, &expiring};
  for (const time::utc_leap_table* table : tables) {
    for (const time::time_scale scale : {time::time_scale::utc, time::time_scale::gps,
                                         time::time_scale::tai, time::time_scale::tt}) {
      std::vector<std::int32_t> mjd;
      std::vector<double> secs;
      // All 18 seconds of a day follow one another, so consecutive calls of times stay on one day
      // before moving to the next.
      for (const std::int32_t d : days_near(*table))
        for (const double s : seconds) {
          mjd.push_back(d);
          secs.push_back(s);
        }
      orvadel_instants in{};
      in.count = mjd.size();
      in.mjd = mjd.data();
      in.seconds = secs.data();
      engine::settings s{};
      s.scale = scale;
      s.threads = 1;
      s.table = table;
      const engine::instant_reader r(in, s);
      // One q serves the whole loop: what times keeps in it at one instant is still there at the
      // next. Declared inside the loop, it would start afresh each time.
      engine::quiet_day q;
      std::size_t compared = 0;
      for (std::size_t k = 0; k < r.count(); ++k) {
        engine::outcome o;
        // A label that the scale does not have on that day is skipped, so time and times see only
        // instants that check accepts.
        if (!r.check(k, static_cast<std::int64_t>(k), "instant", o)) continue;
        const engine::gps_time one = r.time(k);
        r.times(k, k + 1, q, [&](std::size_t, std::int32_t day, double fraction, double leap) {
          EXPECT_EQ(day, one.mjd_day) << k;
          EXPECT_TRUE(orvadel_test::same_double(fraction, one.day_fraction)) << k;
          EXPECT_TRUE(orvadel_test::same_double(leap, one.gps_minus_utc_s)) << k;
          return true;
        });
        ++compared;
      }
      // Without this bound, a check that refused everything would let the test pass with nothing
      // compared.
      EXPECT_GT(compared, mjd.size() / 2);
    }
  }
}

}  // namespace
