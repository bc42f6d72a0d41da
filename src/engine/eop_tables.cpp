/*
 * Turns Earth orientation data, from a file or from text in memory, into a table on the heap, and
 * reads polar motion and UT1 from it at GPS instants. Both constructors parse first and then share
 * one step that builds the table or turns a parse or build failure into an outcome and a null
 * pointer. Lookups come in two halves: a check that reports instants outside the table's span, and
 * a read that has no error path and yields NaN instead. Callers that want an error rather than NaN
 * must run the check first.
 */
#include "engine/eop_tables.hpp"

#include <limits>
#include <memory>

namespace orvadel::engine {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Returns null for a status without fixed words, and table_of then leaves out both the words and
// their colon.
const char* status_words(eop::eop_read_status s) noexcept {
  switch (s) {
    case eop::eop_read_status::days_out_of_order:
      return "days out of order";
    case eop::eop_read_status::unknown_format:
      return "not an EOP file";
    default:
      return nullptr;
  }
}

// On success the caller owns the returned table, which comes from a plain new; on failure the
// result is null and o holds the reason.
orvadel_eop_table* table_of(const eop::eop_read_result& r, const char* name,
                            const time::utc_leap_table& leaps, outcome& o) {
  // Room for 48 characters at up to four output characters each, plus the terminator: 193 bytes.
  char quoted[4 * 48 + 1];
  escaped(name, 48, quoted);
  if (r.status != eop::eop_read_status::ok) {
    const char* words = status_words(r.status);
    if (r.line != 0 && r.column != 0) {
      o = failure(ORVADEL_ERROR_EOP_TABLE, -1, "EOP file '%s', line %zu, column %zu: %s", quoted,
                  r.line, r.column, r.message);
    } else if (r.line != 0) {
      o = failure(ORVADEL_ERROR_EOP_TABLE, -1, "EOP file '%s', line %zu: %s", quoted, r.line,
                  r.message);
    } else {
      o = failure(ORVADEL_ERROR_EOP_TABLE, -1, "EOP file '%s': %s%s%s", quoted,
                  words != nullptr ? words : "", words != nullptr ? ": " : "", r.message);
    }
    return nullptr;
  }
  eop::table_result t = eop::make_table(r.days, r.format, leaps);
  if (t.status == eop::table_status::too_few_days) {
    o = failure(ORVADEL_ERROR_EOP_TABLE, -1,
                "EOP file '%s': fewer than four days from 1972-01-01 on, which four-point "
                "interpolation needs",
                quoted);
    return nullptr;
  }
  if (t.status == eop::table_status::unknown_leap) {
    o = failure(ORVADEL_ERROR_EOP_TABLE, -1,
                "EOP file '%s': UT1 - UTC steps by about a second into MJD %d, where the "
                "leap-second table has no leap second (a newer leap-second list is needed)",
                quoted, t.mjd);
    return nullptr;
  }
  return new orvadel_eop_table{std::move(t.table), name};
}

}  // namespace

orvadel_eop_table* new_eop_table_from_file(const char* path, const time::utc_leap_table& leaps,
                                           outcome& o) {
  if (path == nullptr) {
    o = failure(ORVADEL_ERROR_ARGUMENT, -1, "no path of an EOP file (NULL)");
    return nullptr;
  }
  const auto r = std::make_unique<eop::eop_read_result>(eop::read_eop_file(path));
  return table_of(*r, path, leaps, o);
}

orvadel_eop_table* new_eop_table_from_text(std::string_view text, const char* name,
                                           const time::utc_leap_table& leaps, outcome& o) {
  const auto r = std::make_unique<eop::eop_read_result>(eop::parse_eop_text(text));
  return table_of(*r, name != nullptr ? name : "memory", leaps, o);
}

// A NaN instant passes, since it is answered with NaN values rather than an error. A failure
// replaces the whole of o, including warnings gathered from earlier instants.
bool check_eop_instant(const orvadel_eop_table& t, const gps_time& g, std::int64_t index,
                       const char* noun, outcome& o) noexcept {
  if (g.nan) return true;
  eop::eop_values v;
  // The lookup takes seconds of the day, so a day fraction of 0.25 goes in as 21600 s.
  const eop::lookup l = eop::values_at(t.table, g.mjd_day, g.day_fraction * 86400.0, v);
  if (l == eop::lookup::ok) {
    if (v.predicted) o.warnings |= ORVADEL_WARNING_EOP_PREDICTED;
    return true;
  }
  if (l == eop::lookup::not_a_number) return true;
  char seconds[32];
  o = failure(
      ORVADEL_ERROR_DOMAIN, index,
      "%s %lld: MJD %d + %s s GPS lies %s the Earth orientation table's span, 0h UTC "
      "of MJD %d through 0h UTC of MJD %d",
      noun, static_cast<long long>(index), g.mjd_day, shortest(g.day_fraction * 86400.0, seconds),
      l == eop::lookup::before_span ? "before" : "after", t.table.first_mjd, t.table.last_mjd());
  return false;
}

eop::eop_values eop_at(const orvadel_eop_table& t, const gps_time& g) noexcept {
  eop::eop_values v{nan, nan, nan, false};
  if (g.nan || eop::values_at(t.table, g.mjd_day, g.day_fraction * 86400.0, v) != eop::lookup::ok)
    return {nan, nan, nan, false};
  return v;
}

pole::wobble wobble_at(const orvadel_eop_table& t, const gps_time& g) noexcept {
  const eop::eop_values v = eop_at(t, g);
  return pole::wobble_of(v.x_as, v.y_as, pole::years_since_2000(g.mjd_day, g.day_fraction));
}

outcome eop_values(const orvadel_eop_table& t, const instant_reader& r, double* x_p, double* y_p,
                   double* ut1_minus_utc) noexcept {
  const std::size_t n = r.count();
  outcome o;
  // Every instant is checked before any output is written, so a failure leaves the caller's arrays
  // untouched.
  for (std::size_t k = 0; k < n; ++k) {
    const auto index = static_cast<std::int64_t>(k);
    if (!r.check(k, index, "instant", o) || !check_eop_instant(t, r.time(k), index, "instant", o))
      return o;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const gps_time g = r.time(k);
    // The table holds UT1 - TAI, so the leap seconds are added back below: -36.9 s with GPS - UTC
    // at 18 s gives -36.9 + 37 = 0.1 s. A null output array is skipped.
    const eop::eop_values v = eop_at(t, g);
    if (x_p != nullptr) x_p[k] = v.x_as;
    if (y_p != nullptr) y_p[k] = v.y_as;
    // TAI - UTC of the instant: GPS - UTC plus 19 s, whole seconds, added exactly.
    if (ut1_minus_utc != nullptr)
      ut1_minus_utc[k] =
          v.ut1_minus_tai_s + (g.gps_minus_utc_s + static_cast<double>(time::tai_minus_gps_s));
  }
  return o;
}

}  // namespace orvadel::engine
