/*
 * Draws a one-line bar on standard error: the constructor decides once whether a bar is wanted and
 * draws it, each advance adds to the count and asks for a redraw, and the destructor wipes what
 * was drawn.
 */
#include "progress.hpp"

#include <unistd.h>

#include <cstdio>

#include "sink.hpp"

namespace orvadel::cli {

namespace {
constexpr int bar_width = 40;
}

progress::progress(double total, std::string unit, double weight)
    : total_(total), unit_(std::move(unit)) {
  enabled_ = total > 0 && total * weight >= progress_threshold && isatty(STDERR_FILENO) == 1;
  if (enabled_) draw(true);
}

progress::~progress() {
  if (drawn_) write_stderr("\r\033[K");
}

void progress::advance(double units) {
  done_ += units;
  if (enabled_) draw(done_ >= total_);
}

void progress::draw(bool force) {
  const auto now = std::chrono::steady_clock::now();
  // Reaching the total forces a draw past this limit, so the finished bar shows even within 100 ms
  // of the last redraw.
  if (!force && drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  const double fraction = total_ > 0 ? (done_ < total_ ? done_ / total_ : 1.0) : 1.0;
  const int filled = static_cast<int>(fraction * bar_width);
  std::string line = "\r[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(bar_width - filled), '.');
  char tail[96];
  std::snprintf(tail, sizeof tail, "] %3d%% %.0f/%.0f %s", static_cast<int>(100.0 * fraction),
                done_ < total_ ? done_ : total_, total_, unit_.c_str());
  line += tail;
  write_stderr(line);
  drawn_ = true;
}

}  // namespace orvadel::cli
