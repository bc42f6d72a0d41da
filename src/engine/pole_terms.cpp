/*
 * Adds or writes the pole tide in two steps: one vector-lane call fills the caller's six rows with
 * the points' vectors, then scalar loops scale them by the wobbles. Both entries overwrite the
 * rows from index 0, so calls running at once need rows of their own.
 */
#include "engine/pole_terms.hpp"

namespace orvadel::engine {

namespace {

// Element e (3 doubles component apart) of the station in rows at i, for wobble w.
inline void put(double* e, std::ptrdiff_t component, const pole_rows& r, std::size_t i,
                const pole::wobble& w, bool write) noexcept {
  for (int k = 0; k < 3; ++k) {
    const double d = w.m1_as * r.row[k][i] + w.m2_as * r.row[3 + k][i];
    double& o = e[k * component];
    // A write does not read the old element, so the output may start uninitialised; an add needs
    // it already filled.
    o = write ? d : o + d;
  }
}

}  // namespace

void pole_outer(batch::isa lanes, const batch::points_view& p, std::size_t n, const pole::wobble* w,
                std::size_t count, bool xyz_frame, bool write, const batch::out_layout& out,
                const pole_rows& rows) noexcept {
  batch::pole_stations(lanes, p, n, xyz_frame, rows.row);
  for (std::size_t i = 0; i < n; ++i) {
    // Elements of one point lie out.instant doubles apart, so the point's address is formed once.
    double* row = out.at(i, 0);
    for (std::size_t j = 0; j < count; ++j)
      put(row + static_cast<std::ptrdiff_t>(j) * out.instant, out.component, rows, i, w[j], write);
  }
}

void pole_pairwise(batch::isa lanes, const batch::points_view& p, const pole::wobble* w,
                   std::size_t n, bool xyz_frame, bool write, const batch::out_layout& out,
                   const pole_rows& rows) noexcept {
  batch::pole_stations(lanes, p, n, xyz_frame, rows.row);
  for (std::size_t i = 0; i < n; ++i) put(out.at(i, 0), out.component, rows, i, w[i], write);
}

}  // namespace orvadel::engine
