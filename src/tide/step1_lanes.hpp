// The step-1 corrections over a lane type (phasor_wide.hpp): the out-of-phase response
// of the diurnal and of the semidiurnal band and the contributions of l(1) in both
// bands, in the station's frame (IERS Conventions 2003, section 7.1.2).
#pragma once

#include "phasor_wide.hpp"
#include "tide/degree23_lanes.hpp"
#include "tide/station_lanes.hpp"

namespace orvadel::tide::lanes {

// What the step-1 corrections share: the sums over the Sun and the Moon of
// F Z (X sin(lon) - Y cos(lon)) / r^2 and F Z (X cos(lon) + Y sin(lon)) / r^2 (diurnal),
// and of F ((X^2 - Y^2) sin 2lon - 2 X Y cos 2lon) / r^2 and
// F ((X^2 - Y^2) cos 2lon + 2 X Y sin 2lon) / r^2 (semidiurnal).
template <class V>
struct step1_sum_lanes {
  V diu_s, diu_c, sem_s, sem_c;
};

template <class V>
ORVADEL_LANES_INLINE step1_sum_lanes<V> step1_sums(const station_lanes<V>& s,
                                                   const body_lanes<V>& sun,
                                                   const body_lanes<V>& moon) noexcept {
  const V sl = s.sin_lon, cl = s.cos_lon;
  const V ds_s = sun.f_z * (sun.x * sl - sun.y * cl);
  const V ds_c = sun.f_z * (sun.x * cl + sun.y * sl);
  const V dm_s = moon.f_z * (moon.x * sl - moon.y * cl);
  const V dm_c = moon.f_z * (moon.x * cl + moon.y * sl);
  const V ss_s = sun.f_over_r2 * (sun.xx_yy * s.sin_2lon - sun.xy2 * s.cos_2lon);
  const V ss_c = sun.f_over_r2 * (sun.xx_yy * s.cos_2lon + sun.xy2 * s.sin_2lon);
  const V sm_s = moon.f_over_r2 * (moon.xx_yy * s.sin_2lon - moon.xy2 * s.cos_2lon);
  const V sm_c = moon.f_over_r2 * (moon.xx_yy * s.cos_2lon + moon.xy2 * s.sin_2lon);
  return {ds_s + dm_s, ds_c + dm_c, ss_s + sm_s, ss_c + sm_c};
}

// The step-1 corrections in the station's frame (IERS Conventions 2003, 7.1.2): the
// out-of-phase response of the diurnal and of the semidiurnal band, and the
// contributions of l(1) in both bands.
template <class V>
ORVADEL_LANES_INLINE local_lanes<V> out_of_phase_diurnal(const station_lanes<V>& s,
                                                         const step1_sum_lanes<V>& q) noexcept {
  return {s.k_dr_diu * q.diu_s, s.k_dn_diu * q.diu_s, s.k_de_diu * q.diu_c};
}

template <class V>
ORVADEL_LANES_INLINE local_lanes<V> out_of_phase_semidiurnal(const station_lanes<V>& s,
                                                             const step1_sum_lanes<V>& q) noexcept {
  return {s.k_dr_sem * q.sem_s, s.k_dn_sem * q.sem_s, s.k_de_sem * q.sem_c};
}

template <class V>
ORVADEL_LANES_INLINE local_lanes<V> latitude_dependence_l1(const station_lanes<V>& s,
                                                           const step1_sum_lanes<V>& q) noexcept {
  using A = V;
  return {A::all(0.0), A::all(3.0) * (s.k_dn1 * q.diu_c) + A::all(3.0) * (s.k_dn2 * q.sem_c),
          A::all(3.0) * (s.k_de1 * q.diu_s) + A::all(3.0) * (s.k_de2 * q.sem_s)};
}

// The step-2 corrections in the station's frame, mm: the diurnal band from its sums

}  // namespace orvadel::tide::lanes
