// An SVG line plot of the three components of the tide (north, east, up or x, y, z)
// over time.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace orvadel::cli {

struct plot_point {
  double hours;   // since the start of the plot
  double metres;  // plotted in millimetres
};

// The points of one curve.  A long run is thinned: of every `bucket` consecutive
// samples the lowest and the highest are kept, in time order, so that the curve keeps
// its extremes with few points.  A bucket of 1 or 2 keeps every sample.
class plot_curve {
 public:
  explicit plot_curve(std::size_t bucket = 1) : bucket_(bucket < 2 ? 1 : bucket) {}
  void add(double hours, double metres);
  void finish();  // flushes a partly filled bucket; call once after the last add
  const std::vector<plot_point>& points() const { return points_; }

 private:
  std::size_t bucket_;
  std::size_t pending_ = 0;
  plot_point low_{}, high_{};
  std::vector<plot_point> points_;
};

struct plot_data {
  std::string title;
  std::string x_label;      // e.g. "time of day (h, GPS)"
  double x_unit_hours = 1;  // hours per x unit: 1 for hours, 24 for days
  double x_end_hours = 24;  // right end of the x axis
  plot_curve north, east, up;
  // The names of the three curves, in the legend and as their class.
  const char* names[3] = {"north", "east", "up"};
};

// A self-contained SVG document: title, framed axes with ticks, tick labels and axis
// labels with units, a zero line, the three curves and a legend.
void write_svg_plot(std::ostream& out, const plot_data& data);

}  // namespace orvadel::cli
