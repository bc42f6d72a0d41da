// A progress bar on standard error, for long work: drawn only when standard error is a
// terminal and the work is large (at least `threshold` units, about a few seconds),
// redrawn in place at most ten times a second, and erased when the work is done or
// abandoned.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace orvadel::cli {

// The work from which a bar is shown: tide evaluations (a point at an instant).  On 8
// cores computing and writing one takes about 0.3 microseconds, so five million take a
// second or two, longer on a smaller machine.
inline constexpr double progress_threshold = 5e6;

class progress {
 public:
  // total: the units of work; unit: their name in the bar ("rows", "stations").
  // weight: tide evaluations per unit, compared with the threshold.
  progress(double total, std::string unit, double weight);
  progress(const progress&) = delete;
  progress& operator=(const progress&) = delete;
  ~progress();  // erases the bar

  void advance(double units);
  bool shown() const { return enabled_; }

 private:
  void draw(bool force);

  double total_, done_ = 0;
  std::string unit_;
  bool enabled_ = false, drawn_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace orvadel::cli
