// Turns the fuzzer's bytes into the library's argument values, with a bias toward the
// values where the arithmetic changes character: NaN, infinities, signed zeros,
// denormals, the ends of the double and 32-bit ranges, the limits of the calendar and
// of the leap-second table.
//
// Every draw is made with FuzzedDataProvider's integral reads, so an input is a fixed
// stream of small integers; seed_encoder below writes such streams, which is how the
// seed corpus is made (make_seeds.cpp).
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace fuzz {

using vec = std::array<double, 3>;

inline std::uint64_t bits_of(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
inline double double_of(std::uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

inline constexpr std::int32_t special_ints[] = {0,
                                                1,
                                                -1,
                                                std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max(),
                                                std::numeric_limits<std::int32_t>::min() + 1,
                                                std::numeric_limits<std::int32_t>::max() - 1,
                                                1899,
                                                1900,
                                                1901,
                                                1980,
                                                2000,
                                                2015,
                                                2016,
                                                2017,
                                                2099,
                                                2100,
                                                2101,
                                                3000,
                                                100000,
                                                5000000,
                                                2,
                                                3,
                                                12,
                                                13,
                                                14,
                                                15,
                                                -9,
                                                -10,
                                                -12,
                                                28,
                                                29,
                                                30,
                                                31,
                                                32,
                                                366,
                                                24,
                                                23,
                                                59,
                                                60,
                                                61,
                                                3600,
                                                44243,
                                                44244,
                                                44245,
                                                51544,
                                                57203,
                                                57204,
                                                57568,
                                                57569,
                                                57570,
                                                14988,
                                                15019,
                                                15078,
                                                88128,
                                                -2400001,
                                                -2401538,
                                                2145083646,
                                                -678576,
                                                1 << 30,
                                                -(1 << 30),
                                                65536,
                                                -65536};

inline const double special_reals[] = {
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    0.0,
    -0.0,
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::min(),
    std::numeric_limits<double>::min() - std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(),
    1e308,
    -1e308,
    1e300,
    -1e300,
    1e-300,
    -1e-300,
    1e-170,
    1.0,
    -1.0,
    0.5,
    0.75,
    1.0 - 0x1p-53,
    1.0 + 0x1p-52,
    2.0,
    -0.5,
    -1e-9,
    1.0 / 1440.0,
    0.999999,
    86400.0,
    -86400.0,
    86399.999,
    86400.0 - 0x1p-36,
    43200.0,
    315576000.0,
    9007199254740992.0,
    9.2e18,
    1e15,
    1.85e14,
    6378137.0,
    6356752.31414,
    -6356752.31414,
    1.5e11,
    3.8e8,
    1e10,
    3.141592653589793,
    1.5707963267948966,
    -1.5707963267948966,
    6.283185307179586,
    90.0,
    -90.0,
    180.0,
    359.5,
    360.0,
    -360.0,
    720.0,
    -75.0,
    -400.0,
    59.999999999,
    60.0,
    24.0,
    -24.0,
    1e6,
};

inline constexpr std::size_t n_special_ints = sizeof special_ints / sizeof special_ints[0];
inline constexpr std::size_t n_special_reals = sizeof special_reals / sizeof special_reals[0];

// Selector bands of one draw: a special value, raw bits, or a value of moderate size.
inline constexpr std::uint8_t special_band_end = 64;
inline constexpr std::uint8_t raw_band_end = 160;
inline constexpr std::uint8_t raw_selector = 100;  // what the seed encoder writes

// Modes of a vector draw.
enum vec_mode : std::uint8_t {
  vec_zero,        // (+0, +0, +0): the geocentre
  vec_polar,       // (0, 0, z): on the polar axis
  vec_raw,         // three independent draws
  vec_scaled,      // moderate components times a length scale of the problem
  vec_neg_zero,    // (-0, -0, -0)
  vec_polar_neg,   // (-0, +0, z)
  vec_near_axis,   // two tiny draws and one ordinary z
  vec_equatorial,  // (x, y, 0)
  vec_modes
};

inline constexpr double vec_scales[] = {6378137.0, 1.496e11, 3.844e8, 1.0,
                                        1e-300,    1e300,    5e-324,  1e150};

class source {
 public:
  source(const std::uint8_t* data, std::size_t size) : fdp_(data, size) {}

  bool more() { return fdp_.remaining_bytes() > 0; }

  // A value in [0, n), n <= 256: one byte.
  std::uint32_t below(std::uint32_t n) {
    return fdp_.ConsumeIntegralInRange<std::uint32_t>(0, n - 1);
  }

  std::int32_t int32() {
    const std::uint8_t sel = fdp_.ConsumeIntegral<std::uint8_t>();
    if (sel < special_band_end) return special_ints[sel % n_special_ints];
    if (sel < raw_band_end) return static_cast<std::int32_t>(fdp_.ConsumeIntegral<std::uint32_t>());
    return static_cast<std::int16_t>(fdp_.ConsumeIntegral<std::uint16_t>());
  }

  double real() {
    const std::uint8_t sel = fdp_.ConsumeIntegral<std::uint8_t>();
    if (sel < special_band_end) return special_reals[sel % n_special_reals];
    if (sel < raw_band_end) return double_of(fdp_.ConsumeIntegral<std::uint64_t>());
    const double mantissa =
        static_cast<double>(static_cast<std::int32_t>(fdp_.ConsumeIntegral<std::uint32_t>())) /
        2147483648.0;
    const int exponent = static_cast<int>(fdp_.ConsumeIntegral<std::uint8_t>() % 100) - 40;
    return std::ldexp(mantissa, exponent);
  }

  vec vector() {
    switch (below(vec_modes)) {
      case vec_zero:
        return {0.0, 0.0, 0.0};
      case vec_polar:
        return {0.0, 0.0, real()};
      case vec_raw: {
        const double x = real(), y = real(), z = real();
        return {x, y, z};
      }
      case vec_scaled: {
        const double scale = vec_scales[below(sizeof vec_scales / sizeof vec_scales[0])];
        const double x = moderate(), y = moderate(), z = moderate();
        return {x * scale, y * scale, z * scale};
      }
      case vec_neg_zero:
        return {-0.0, -0.0, -0.0};
      case vec_polar_neg:
        return {-0.0, 0.0, real()};
      case vec_near_axis: {
        const double x = tiny(), y = tiny(), z = real();
        return {x, y, z};
      }
      default: {
        const double x = real(), y = real();
        return {x, y, 0.0};
      }
    }
  }

  // The reference day: half the time a day of the leap-second table.
  std::int32_t reference_day() {
    if (fdp_.ConsumeIntegral<std::uint8_t>() < 128)
      return 44244 + static_cast<std::int32_t>(fdp_.ConsumeIntegral<std::uint16_t>() % 13326);
    return int32();
  }

 private:
  // In [-1, 1): a direction component.
  double moderate() {
    return static_cast<double>(static_cast<std::int16_t>(fdp_.ConsumeIntegral<std::uint16_t>())) /
           32768.0;
  }
  // Values near zero: denormals, the squares of which underflow, or zero.
  double tiny() {
    const std::uint8_t k = fdp_.ConsumeIntegral<std::uint8_t>();
    const double sign = (k & 1) ? -1.0 : 1.0;
    return sign * std::ldexp(1.0, -1074 + (k >> 1) * 4);  // 2^-1074 .. 2^-566
  }

  FuzzedDataProvider fdp_;
};

// Writes byte streams that source reads back as chosen values.  FuzzedDataProvider
// takes integral values from the end of the data, most significant byte first, so the
// draws are stored in reverse order, each little-endian.
class seed_encoder {
 public:
  void below(std::uint32_t v) { put(v, 1); }
  void int32(std::int32_t v) {
    put(raw_selector, 1);
    put(static_cast<std::uint32_t>(v), 4);
  }
  void real(double v) {
    put(raw_selector, 1);
    put(bits_of(v), 8);
  }
  void vector(const vec& v) {
    below(vec_raw);
    for (double c : v) real(c);
  }
  void reference_day(std::int32_t v) {
    put(200, 1);  // not the table band: the day is given exactly
    int32(v);
  }

  bool write(const std::string& path) const {
    std::vector<std::uint8_t> out;
    for (auto c = chunks_.rbegin(); c != chunks_.rend(); ++c)
      out.insert(out.end(), c->begin(), c->end());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
  }

 private:
  void put(std::uint64_t v, int n) {
    std::vector<std::uint8_t> c;
    for (int i = 0; i < n; ++i) c.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    chunks_.push_back(c);
  }
  std::vector<std::vector<std::uint8_t>> chunks_;
};

}  // namespace fuzz
