// C entry of the daily series.
#include "blocks.hpp"
#include "series/daily_series.hpp"
#include "time/leap_second_table.hpp"

extern "C" ORVADEL_API void calctide_(int32_t* year, int32_t* month, int32_t* day,
                                      const double* lat_deg, double* lon_deg,
                                      const int32_t* store_flag, double* series) ORVADEL_NOEXCEPT {
  // A year before 1900, or a date whose normal form lies before 1900, returns at once:
  // every argument, series, mjdoff_ and the constant blocks stay as they were.
  const auto fx = orvadel::series::daily_series({*year, *month, *day}, *lat_deg, *lon_deg,
                                                *store_flag != 0 ? series : nullptr,
                                                orvadel::time::builtin_leap_seconds);
  if (!fx) return;
  orvadel::abi::store_constant_blocks();
  if (fx->lon_changed) *lon_deg = fx->lon_deg;
  *year = fx->date.year;
  *month = fx->date.month;
  *day = fx->date.day;
  mjdoff_.reference_day = fx->reference_day;
}
