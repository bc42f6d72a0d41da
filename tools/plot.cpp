/*
 * Draws three curves over time as one SVG document. Samples enter through plot_curve::add, which
 * may thin them bucket by bucket, and finish() flushes the rest; write_svg_plot then reads the
 * stored points. It first fixes the axis ranges and tick steps from the data, then maps values to
 * pixels with two small functions, and writes grid, frame, curves and legend in that order, so
 * that later parts lie on top.
 */
#include "plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace orvadel::cli {

namespace {

constexpr double width = 960, height = 560;
// The wide right margin holds the legend, which is drawn outside the frame.
constexpr double left = 90, right = 150, top = 60, bottom = 70;  // margins around the frame
// 720 by 430 pixels.
constexpr double plot_w = width - left - right, plot_h = height - top - bottom;

// Borrows its names and points from plot_data, which must outlive it.
struct curve {
  const char* name;
  const char* colour;
  const plot_curve* points;
};

// Works one character at a time, so the '&' of an inserted entity is not escaped again.
std::string escape(const std::string& text) {
  std::string s;
  for (char c : text) {
    switch (c) {
      case '&':
        s += "&amp;";
        break;
      case '<':
        s += "&lt;";
        break;
      case '>':
        s += "&gt;";
        break;
      case '"':
        s += "&quot;";
        break;
      default:
        s += c;
    }
  }
  return s;
}

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // Text made only of these characters is a zero: -0.004 with two decimals prints as "-0.00" and
  // becomes "0".
  if (s.find_first_not_of("-0.") == std::string::npos) s = "0";  // never "-0" or "0.00"
  return s;
}

// A step of 1, 2 or 5 times a power of ten giving about `count` intervals over span.
double nice_step(double span, double count) {
  // Span and count must be positive for the logarithm. A span of 221 with count 8 gives raw 27.6,
  // power 10 and f 2.76, hence a step of 20.
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / power;
  return (f < 1.5 ? 1.0 : f < 3.5 ? 2.0 : f < 7.5 ? 5.0 : 10.0) * power;
}

// Decimals that show every multiple of a step of 1, 2 or 5 times a power of ten.
int decimals_of(double step) {
  // 0.05 gives 1.3 and so 2 decimals. The small subtraction keeps rounding error in log10 from
  // turning an exact 2 into 3.
  return step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

// Hours between ticks: a divisor or multiple of a day giving at most 12 intervals.
double hour_step(double span_hours) {
  // Finest step first, so the first that fits wins: 24 hours take steps of 2, 72 hours steps of 6.
  // Spans over 288 hours fall through to nice_step.
  for (double step : {1.0, 2.0, 3.0, 6.0, 12.0, 24.0}) {
    if (span_hours / step <= 12.0) return step;
  }
  return nice_step(span_hours, 8);
}

}  // namespace

void plot_curve::add(double hours, double metres) {
  const plot_point p{hours, metres};
  if (bucket_ == 1) {
    points_.push_back(p);
    return;
  }
  // pending_ at 0 marks a new bucket, whose first sample replaces the old extremes. The strict
  // comparisons keep the earliest of equal samples.
  if (pending_ == 0 || metres < low_.metres) low_ = p;
  if (pending_ == 0 || metres > high_.metres) high_ = p;
  if (++pending_ == bucket_) finish();
}

void plot_curve::finish() {
  // Nothing waits after a full bucket or with a bucket of 1, so the call adds no point then.
  if (pending_ == 0) return;
  // Samples 3, 9, 1, 5 in a bucket of 4 leave 9 and then 1, in the order they occurred.
  const bool low_first = low_.hours <= high_.hours;
  points_.push_back(low_first ? low_ : high_);
  // With a single sample, low_ and high_ are the same point, which goes in once.
  if (pending_ > 1) points_.push_back(low_first ? high_ : low_);
  pending_ = 0;
}

void write_svg_plot(std::ostream& out, const plot_data& data) {
  const curve curves[] = {{data.names[0], "#1f77b4", &data.north},
                          {data.names[1], "#2ca02c", &data.east},
                          {data.names[2], "#d62728", &data.up}};

  // x: hours or days from 0 to the end of the axis.
  const double x_max = data.x_end_hours > 0 ? data.x_end_hours / data.x_unit_hours : 1.0;
  // Hour axes get steps that suit a day; other units get decimal steps.
  const double x_step = data.x_unit_hours == 1.0 ? hour_step(x_max) : nice_step(x_max, 8);

  // y: millimetres, a nice range around every value, 0 included.
  double lo = 0.0, hi = 0.0;
  for (const curve& c : curves) {
    for (const plot_point& p : c.points->points()) {
      lo = std::min(lo, 1000.0 * p.metres);
      hi = std::max(hi, 1000.0 * p.metres);
    }
  }
  // Flat curves would give nice_step a span of 0, whose logarithm is not finite, so the range is
  // opened by 1 mm each way.
  if (hi - lo < 1e-3) {
    lo -= 1.0;
    hi += 1.0;
  }
  const double y_step = nice_step(hi - lo, 8);
  // Rounds outwards to whole steps: values from -87 to 134 with step 20 give an axis from -100 to
  // 140.
  const double y_lo = std::floor(lo / y_step) * y_step;
  const double y_hi = std::ceil(hi / y_step) * y_step;

  const auto px = [&](double x) { return left + plot_w * x / x_max; };
  // SVG y grows downwards, so y_hi maps to the top of the frame and y_lo to its bottom.
  const auto py = [&](double mm) { return top + plot_h * (y_hi - mm) / (y_hi - y_lo); };

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height
      << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text class=\"title\" x=\"" << width / 2 << "\" y=\"32\" text-anchor=\"middle\" "
      << "font-size=\"17\">" << escape(data.title) << "</text>\n";

  // Grid, ticks and tick labels.
  out << "<g class=\"x-axis\" stroke=\"#000\">\n";
  const int x_dec = decimals_of(x_step);
  // Each tick is computed from i, so rounding errors do not add up; the 1e-9 keeps a last tick
  // that lands a hair past x_max.
  for (int i = 0; i * x_step <= x_max + 1e-9; ++i) {
    const double x = px(i * x_step);
    // A pale line across the frame, a 6-pixel tick below it and the label. The label turns off the
    // group's stroke, which would otherwise outline its letters.
    out << "<line x1=\"" << fixed(x, 2) << "\" y1=\"" << top << "\" x2=\"" << fixed(x, 2)
        << "\" y2=\"" << top + plot_h << "\" stroke=\"#ddd\"/>"
        << "<line x1=\"" << fixed(x, 2) << "\" y1=\"" << top + plot_h << "\" x2=\"" << fixed(x, 2)
        << "\" y2=\"" << top + plot_h + 6 << "\"/>"
        << "<text x=\"" << fixed(x, 2) << "\" y=\"" << top + plot_h + 22
        << "\" text-anchor=\"middle\" stroke=\"none\">" << fixed(i * x_step, x_dec) << "</text>\n";
  }
  out << "</g>\n<g class=\"y-axis\" stroke=\"#000\">\n";
  const int y_dec = decimals_of(y_step);
  // The range is a whole number of steps, and lround removes the rounding error of the division:
  // 240 / 20 gives 12 intervals and 13 lines.
  const int y_ticks = static_cast<int>(std::lround((y_hi - y_lo) / y_step));
  for (int i = 0; i <= y_ticks; ++i) {
    const double v = y_lo + i * y_step;
    const double y = py(v);
    out << "<line x1=\"" << left << "\" y1=\"" << fixed(y, 2) << "\" x2=\"" << left + plot_w
        << "\" y2=\"" << fixed(y, 2) << "\" stroke=\"#ddd\"/>"
        << "<line x1=\"" << left - 6 << "\" y1=\"" << fixed(y, 2) << "\" x2=\"" << left
        << "\" y2=\"" << fixed(y, 2) << "\"/>"
        << "<text x=\"" << left - 10 << "\" y=\"" << fixed(y + 4, 2)
        << "\" text-anchor=\"end\" stroke=\"none\">" << fixed(v, y_dec) << "</text>\n";
  }
  out << "</g>\n";

  // Frame, zero line and axis labels.
  out << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << plot_w << "\" height=\""
      << plot_h << "\" fill=\"none\" stroke=\"#000\"/>\n"
      << "<line x1=\"" << left << "\" y1=\"" << fixed(py(0.0), 2) << "\" x2=\"" << left + plot_w
      << "\" y2=\"" << fixed(py(0.0), 2) << "\" stroke=\"#888\" stroke-dasharray=\"4 3\"/>\n"
      << "<text x=\"" << left + plot_w / 2 << "\" y=\"" << height - 20
      << "\" text-anchor=\"middle\">" << escape(data.x_label) << "</text>\n"
      << "<text x=\"24\" y=\"" << top + plot_h / 2
      << "\" text-anchor=\"middle\" transform=\"rotate(-90 24 " << top + plot_h / 2
      << ")\">displacement (mm)</text>\n";

  // The curves, up first: the larger curve lies beneath the smaller ones.
  for (int i = 2; i >= 0; --i) {
    const curve& c = curves[i];
    // The name goes in unescaped, here and in the legend, so it must be a plain word.
    out << "<polyline class=\"" << c.name << "\" fill=\"none\" stroke=\"" << c.colour
        << "\" stroke-width=\"1.5\" points=\"";
    const char* sep = "";
    for (const plot_point& p : c.points->points()) {
      // Hours become axis units first: 36 hours on an axis of days is 1.5.
      out << sep << fixed(px(p.hours / data.x_unit_hours), 2) << ','
          << fixed(py(1000.0 * p.metres), 2);
      sep = " ";
    }
    out << "\"/>\n";
  }

  // Legend, right of the frame.
  out << "<g class=\"legend\">\n";
  for (int i = 0; i < 3; ++i) {
    // Entries sit 24 pixels apart, in north, east, up order, though the curves are drawn in
    // reverse.
    const double y = top + 20 + 24 * i;
    out << "<line x1=\"" << left + plot_w + 16 << "\" y1=\"" << y << "\" x2=\""
        << left + plot_w + 46 << "\" y2=\"" << y << "\" stroke=\"" << curves[i].colour
        << "\" stroke-width=\"3\"/>"
        << "<text x=\"" << left + plot_w + 54 << "\" y=\"" << y + 4 << "\">" << curves[i].name
        << "</text>\n";
  }
  out << "</g>\n</svg>\n";
}

}  // namespace orvadel::cli
