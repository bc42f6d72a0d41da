#include "tide.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "errors.hpp"
#include "sink.hpp"
#include "text.hpp"
#include "times.hpp"

namespace orvadel::cli {

namespace {

// The engine reads lists of at most 64 KiB from regular files.  Checked here first, so
// that a device (/dev/zero) or a FIFO is refused by name and never opened: opening a
// FIFO would wait for a writer.
void check_leap_file(const std::string& path, const std::string& what) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    throw input_error("cannot read " + what + " " + quote(path) + ": " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) {
    throw input_error(what + " " + quote(path) + " is not a regular file");
  }
  if (st.st_size > 65536) {
    throw input_error(what + " " + quote(path) + " is larger than 64 KiB: not a leap-second list");
  }
}

std::string date_text(std::int32_t mjd) { return format_date(date_of_mjd(mjd)); }

}  // namespace

std::string leap_seconds_path(const tide_settings& settings) {
  if (!settings.leap_seconds.empty()) return settings.leap_seconds;
  const char* env = std::getenv("ORVADEL_LEAP_SECONDS");
  return env ? env : "";
}

tide_engine::tide_engine(const tide_settings& settings) : settings_(settings) {
  orvadel_report report{};
  const std::string path = leap_seconds_path(settings);
  orvadel_status status;
  if (!path.empty()) {
    const bool from_environment = settings.leap_seconds.empty();
    const std::string what =
        from_environment ? "the leap-second list of ORVADEL_LEAP_SECONDS" : "the leap-second list";
    check_leap_file(path, what);
    status = orvadel_leap_table_load(path.c_str(), &table_, &report);
    if (status != ORVADEL_OK) {
      // The engine's message names the file and the line.
      throw input_error(std::string(from_environment ? "ORVADEL_LEAP_SECONDS" : "--leap-seconds") +
                        ": " + report.message);
    }
  } else {
    status = orvadel_leap_table_default(&table_, &report);
    if (status != ORVADEL_OK) {
      throw failure(std::string("no leap-second table: ") + report.message);
    }
  }
}

tide_engine::~tide_engine() { orvadel_leap_table_free(table_); }

orvadel_options tide_engine::options_in(orvadel_frame frame) const {
  orvadel_options o;
  orvadel_options_init(&o);
  o.scale = settings_.scale;
  o.frame = frame;
  o.tide_system = settings_.system;
  o.ephemeris = settings_.ephemeris;
  o.dut1 = settings_.dut1;
  o.leap_table = table_;
  return o;
}

void tide_engine::check(orvadel_status status, const orvadel_report& report, const double* out,
                        std::size_t out_count, const orvadel_instants& instants,
                        const describe& what) {
  if (status == ORVADEL_ERROR_DOMAIN || status == ORVADEL_ERROR_ARGUMENT) {
    // The engine's message names the element by its index in the call ("instant 24:
    // ..."); an instant is named by its time here as well.
    std::string m = report.message;
    const std::size_t i = static_cast<std::size_t>(report.index);
    if (report.index >= 0 && m.rfind("instant ", 0) == 0 && instants.mjd && i < instants.count) {
      const std::size_t colon = m.find(": ");  // "instant 24: " off the engine's reason
      m = refusal_of({instants.mjd[i], instants.seconds[i]}, settings_.scale,
                     colon == std::string::npos ? m : m.substr(colon + 2));
    }
    throw input_error(m);
  }
  if (status == ORVADEL_ERROR_RESOURCES) throw failure(std::string("engine: ") + report.message);
  if (status != ORVADEL_OK) throw failure(std::string("engine: ") + report.message);
  // Every input the tool passes is finite and within the engine's domain, so every
  // result must be finite too.
  for (std::size_t i = 0; i < out_count; ++i) {
    if (!std::isfinite(out[i])) {
      const std::string element = what ? what(static_cast<std::int64_t>(i / 3)) : "a result";
      throw failure("the tide of " + element + " came out " + shortest(out[i]) +
                    " (not finite): refusing to print it");
    }
  }
  if ((report.warnings & ORVADEL_WARNING_LEAP_TABLE_EXPIRED) && !settings_.quiet && !warned_) {
    warned_ = true;
    std::int32_t expiry = 0;
    const char* source = "";
    orvadel_leap_table_info(table_, &expiry, nullptr, nullptr, &source);
    write_stderr("orvadel: warning: instants past " + date_text(expiry) +
                 ", the expiry of the leap-second table (" + source +
                 "), take its last offset: a leap second announced since would change them "
                 "(--leap-seconds FILE for a newer list, --quiet to silence)\n");
  }
}

void tide_engine::outer(const orvadel_points& points, const orvadel_instants& instants, double* out,
                        std::size_t out_count, const describe& what) {
  const orvadel_options o = options_in(settings_.frame);
  orvadel_report report{};
  const orvadel_status status = orvadel_tide_outer(&o, &points, &instants, out, out_count, &report);
  // The index of a refused outer call names a point or an instant, and the engine's
  // message says which: it is not described further.  A result is named by its pair.
  check(status, report, out, out_count, instants, what);
}

void tide_engine::pairwise(const orvadel_points& points, const orvadel_instants& instants,
                           double* out, std::size_t out_count, const describe& what) {
  const orvadel_options o = options_in(settings_.frame);
  orvadel_report report{};
  const orvadel_status status =
      orvadel_tide_pairwise(&o, &points, &instants, out, out_count, &report);
  check(status, report, out, out_count, instants, what);
}

}  // namespace orvadel::cli
