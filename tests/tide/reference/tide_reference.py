#!/usr/bin/env python3
"""Independent evaluation of the solid Earth tide displacement of a station.

A plain re-evaluation, step by step and in double precision, of the model of chapter 7
of the IERS Conventions (2003) as the library applies it: the degree-2 and degree-3
tides of the Sun and the Moon with latitude-dependent h2 and l2, the step-1
out-of-phase and l(1) corrections, and the step-2 frequency-dependence corrections of
Tables 7.5a and 7.5b (amplitudes at single precision).  A station on the polar axis is
given longitude 0.  It shares no code with the library.

The values it prints are pasted into tests/tide/*_test.cpp; run it again with
    /usr/bin/python3 tests/tide/reference/tide_reference.py
to reproduce them.
"""

import math
import struct
from fractions import Fraction

K = 0.017453292519943295  # pi / 180


def single(x):
    """The double equal to the single-precision number nearest x."""
    return struct.unpack("f", struct.pack("f", x))[0]


# Table 7.5a: multipliers of s', h, p, N', ps; radial in-phase (sin), radial
# out-of-phase (cos), transverse in-phase, transverse out-of-phase, in mm.
DIURNAL = [
    (-3, 0, 2, 0, 0, -0.01, -0.01, 0, 0),
    (-3, 2, 0, 0, 0, -0.01, -0.01, 0, 0),
    (-2, 0, 1, -1, 0, -0.02, -0.01, 0, 0),
    (-2, 0, 1, 0, 0, -0.08, 0, 0.01, 0.01),
    (-2, 2, -1, 0, 0, -0.02, -0.01, 0, 0),
    (-1, 0, 0, -1, 0, -0.1, 0, 0, 0),
    (-1, 0, 0, 0, 0, -0.51, 0, -0.02, 0.03),
    (-1, 2, 0, 0, 0, 0.01, 0, 0, 0),
    (0, -2, 1, 0, 0, 0.01, 0, 0, 0),
    (0, 0, -1, 0, 0, 0.02, 0.01, 0, 0),
    (0, 0, 1, 0, 0, 0.06, 0, 0, 0),
    (0, 0, 1, 1, 0, 0.01, 0, 0, 0),
    (0, 2, -1, 0, 0, 0.01, 0, 0, 0),
    (1, -3, 0, 0, 1, -0.06, 0, 0, 0),
    (1, -2, 0, 1, 0, 0.01, 0, 0, 0),
    (1, -2, 0, 0, 0, -1.23, -0.07, 0.06, 0.01),
    (1, -1, 0, 0, -1, 0.02, 0, 0, 0),
    (1, -1, 0, 0, 1, 0.04, 0, 0, 0),
    (1, 0, 0, -1, 0, -0.22, 0.01, 0.01, 0),
    (1, 0, 0, 0, 0, 12, -0.78, -0.67, -0.03),
    (1, 0, 0, 1, 0, 1.73, -0.12, -0.1, 0),
    (1, 0, 0, 2, 0, -0.04, 0, 0, 0),
    (1, 1, 0, 0, -1, -0.5, -0.01, 0.03, 0),
    (1, 1, 0, 0, 1, 0.01, 0, 0, 0),
    (1, 1, 0, 1, -1, -0.01, 0, 0, 0),
    (1, 2, -2, 0, 0, -0.01, 0, 0, 0),
    (1, 2, 0, 0, 0, -0.11, 0.01, 0.01, 0),
    (2, -2, 1, 0, 0, -0.01, 0, 0, 0),
    (2, 0, -1, 0, 0, -0.02, 0.02, 0, 0.01),
    (3, 0, 0, 0, 0, 0, 0.01, 0, 0.01),
    (3, 0, 0, 1, 0, 0, 0.01, 0, 0),
]

# Table 7.5b: multipliers; radial in-phase (cos), transverse in-phase (cos), radial
# out-of-phase (sin), transverse out-of-phase (sin), in mm.
LONG_PERIOD = [
    (0, 0, 0, 1, 0, 0.47, 0.23, 0.16, 0.07),
    (0, 2, 0, 0, 0, -0.2, -0.12, -0.11, -0.05),
    (1, 0, -1, 0, 0, -0.11, -0.08, -0.09, -0.04),
    (2, 0, 0, 0, 0, -0.13, -0.11, -0.15, -0.07),
    (2, 0, 0, 1, 0, -0.05, -0.05, -0.06, -0.03),
]

R_EARTH = 6378136.55
MASS_SUN = 332945.943062
MASS_MOON = 0.012300034

# ---------------------------------------------------------------- time arguments


def tide_time(mjd_day, day_fraction):
    d = mjd_day + (day_fraction * 86400.0 + 51.184) / 86400.0
    centuries = (d - 51544.0) / 36525.0
    hour = (d - math.trunc(d)) * 24.0
    return d, centuries, hour


def arguments(hour, t, single_width=True):
    """Reduced s', tau, h, p, N', ps in degrees."""
    w = single if single_width else (lambda v: v)
    t2 = t * t
    t3 = t2 * t
    t4 = t3 * t
    s = 218.31664563 + 481267.88194 * t - 0.0014663889 * t2 + 1.85139e-6 * t3
    tau = (15.0 * hour + 280.4606184 + 36000.7700536 * t + 0.00038793 * t2
           - 2.58e-8 * t3 - s)
    pr = w(1.3969712) * t + w(0.000308889) * t2 + w(2.1e-8) * t3 + w(7e-9) * t4
    h = (280.46645 + 36000.7697489 * t + 0.00030322222 * t2 + w(2e-8) * t3
         - w(6.54e-9) * t4)
    p = (83.35324312 + 4069.01363525 * t - 0.01032172222 * t2 - 1.24991e-5 * t3
         + 5.263e-8 * t4)
    n = (234.95544499 + 1934.13626197 * t - 0.00207561111 * t2 - 2.13944e-6 * t3
         + 1.65e-8 * t4)
    ps = (282.93734098 + 1.71945766667 * t + 0.00045688889 * t2 - 1.778e-8 * t3
          - 3.34e-9 * t4)
    return tuple(math.fmod(a, 360.0) for a in (s + pr, tau, h, p, n, ps))


def exact_angle(t, which, single_width):
    """s' or h at t in exact rational arithmetic (coefficients as the doubles or singles
    in use), reduced like fmod: the sign of the angle is kept."""
    w = single if single_width else (lambda v: v)
    T = Fraction(t)
    if which == "s_prime":
        c = [218.31664563, 481267.88194, -0.0014663889, 1.85139e-6]
        a = sum(Fraction(v) * T ** i for i, v in enumerate(c))
        a += sum(Fraction(w(v)) * T ** (i + 1)
                 for i, v in enumerate([1.3969712, 0.000308889, 2.1e-8, 7e-9]))
    else:
        c = [280.46645, 36000.7697489, 0.00030322222]
        a = sum(Fraction(v) * T ** i for i, v in enumerate(c))
        a += Fraction(w(2e-8)) * T ** 3 - Fraction(w(6.54e-9)) * T ** 4
    q = math.trunc(a / 360)
    return float(a - 360 * q)


# ---------------------------------------------------------------- station geometry


def geometry(st):
    x, y, z = st
    r = math.sqrt((x * x + y * y) + z * z)
    sphi = z / r
    cphi = math.sqrt(x * x + y * y) / r
    if x == 0.0 and y == 0.0:
        return r, sphi, cphi, 0.0, 1.0, 0.0
    return r, sphi, cphi, y / cphi / r, x / cphi / r, math.atan2(y, x)


def rotate(g, dr, dn, de):
    _, sphi, cphi, slon, clon, _ = g
    return (dr * cphi * clon - dn * sphi * clon - de * slon,
            dr * cphi * slon - dn * sphi * slon + de * clon,
            dr * sphi + dn * cphi)


def sq(b):
    return b[0] * b[0] + b[1] * b[1] + b[2] * b[2]


def diurnal_sums(g, b, f):
    slon, clon = g[3], g[4]
    return (f * b[2] * (b[0] * slon - b[1] * clon) / sq(b),
            f * b[2] * (b[0] * clon + b[1] * slon) / sq(b))


def semidiurnal_sums(g, b, f):
    slon, clon = g[3], g[4]
    c2 = clon * clon - slon * slon
    s2 = 2.0 * slon * clon
    return (f * ((b[0] * b[0] - b[1] * b[1]) * s2 - 2.0 * b[0] * b[1] * c2) / sq(b),
            f * ((b[0] * b[0] - b[1] * b[1]) * c2 + 2.0 * b[0] * b[1] * s2) / sq(b))


# ---------------------------------------------------------------- step 1


def st1idiu(st, sun, moon, fs, fm):
    g = geometry(st)
    sphi, cphi = g[1], g[2]
    a, b = diurnal_sums(g, sun, fs), diurnal_sums(g, moon, fm)
    s, c = a[0] + b[0], a[1] + b[1]
    return rotate(g, 0.0075 * sphi * cphi * s, 0.0021 * (cphi * cphi - sphi * sphi) * s,
                  0.0021 * sphi * c)


def st1isem(st, sun, moon, fs, fm):
    g = geometry(st)
    sphi, cphi = g[1], g[2]
    a, b = semidiurnal_sums(g, sun, fs), semidiurnal_sums(g, moon, fm)
    s, c = a[0] + b[0], a[1] + b[1]
    return rotate(g, 0.00165 * (cphi * cphi) * s, -0.00105 * sphi * cphi * s,
                  0.00105 * cphi * c)


def st1l1(st, sun, moon, fs, fm):
    g = geometry(st)
    sphi, cphi = g[1], g[2]
    a, b = diurnal_sums(g, sun, fs), diurnal_sums(g, moon, fm)
    dn1 = -0.0012 * (sphi * sphi) * (a[1] + b[1])
    de1 = 0.0012 * sphi * (cphi * cphi - sphi * sphi) * (a[0] + b[0])
    a, b = semidiurnal_sums(g, sun, fs), semidiurnal_sums(g, moon, fm)
    dn2 = -0.0012 * sphi * cphi * (a[1] + b[1])
    de2 = -0.0012 * (sphi * sphi) * cphi * (a[0] + b[0])
    return rotate(g, 0.0, 3.0 * dn1 + 3.0 * dn2, 3.0 * de1 + 3.0 * de2)


# ---------------------------------------------------------------- step 2


def step2diu(st, hour, t):
    sp, tau, h, p, n, ps = arguments(hour, t)
    g = geometry(st)
    sphi, cphi, lon = g[1], g[2], g[5]
    X = Y = Z = 0.0
    for ms, mh, mp, mn, mps, a6, a7, a8, a9 in DIURNAL:
        a6, a7, a8, a9 = (single(v) for v in (a6, a7, a8, a9))
        th = (ms * sp + tau + mh * h + mp * p + mn * n + mps * ps) * K + lon
        dr = 2.0 * a6 * sphi * cphi * math.sin(th) + 2.0 * a7 * sphi * cphi * math.cos(th)
        dn = (cphi * cphi - sphi * sphi) * (a8 * math.sin(th) + a9 * math.cos(th))
        de = sphi * (a8 * math.cos(th) - a9 * math.sin(th))
        v = rotate(g, dr, dn, de)
        X, Y, Z = X + v[0], Y + v[1], Z + v[2]
    return X / 1000.0, Y / 1000.0, Z / 1000.0


def step2lon(st, t):
    sp, _, h, p, n, ps = arguments(0.0, t)
    g = geometry(st)
    sphi, cphi = g[1], g[2]
    X = Y = Z = 0.0
    for ms, mh, mp, mn, mps, a6, a7, a8, a9 in LONG_PERIOD:
        a6, a7, a8, a9 = (single(v) for v in (a6, a7, a8, a9))
        th = (ms * sp + mh * h + mp * p + mn * n + mps * ps) * K
        dr = ((3.0 * (sphi * sphi) - 1.0) / 2.0) * (a6 * math.cos(th) + a8 * math.sin(th))
        dn = 2.0 * sphi * cphi * (a7 * math.cos(th) + a9 * math.sin(th))
        v = rotate(g, dr, dn, 0.0)
        X, Y, Z = X + v[0], Y + v[1], Z + v[2]
    return X / 1000.0, Y / 1000.0, Z / 1000.0


# ---------------------------------------------------------------- the displacement


def norm(v):
    return math.sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2])


def factor(mass, b):
    q = R_EARTH / norm(b)
    return (mass * R_EARTH) * (q * q * q)


def degree23(st, sun, moon):
    r = norm(st)
    cphi = math.sqrt(st[0] * st[0] + st[1] * st[1]) / r
    p2 = 1.0 - 1.5 * (cphi * cphi)
    h2 = 0.6078 - 0.0006 * p2
    l2 = 0.0847 + 0.0002 * p2
    out = [0.0, 0.0, 0.0]
    for b, mass in ((sun, MASS_SUN), (moon, MASS_MOON)):
        rb = norm(b)
        sc = (st[0] * b[0] + st[1] * b[1] + st[2] * b[2]) / r / rb
        p2j = 3.0 * (h2 / 2.0 - l2) * sc * sc - h2 / 2.0
        x2j = 3.0 * l2 * sc
        p3j = 0.6174999999999999 * sc * sc * sc - 0.4155 * sc
        x3j = 0.0225 * (5.0 * sc * sc - 1.0)
        f2 = factor(mass, b)
        f3 = f2 * (R_EARTH / rb)
        for i in range(3):
            u, v = st[i] / r, b[i] / rb
            out[i] += f2 * (x2j * v + p2j * u) + f3 * (x3j * v + p3j * u)
    return out


def detide(st, mjd_day, day_fraction, sun, moon):
    _, t, hour = tide_time(mjd_day, day_fraction)
    fs, fm = factor(MASS_SUN, sun), factor(MASS_MOON, moon)
    parts = [degree23(st, sun, moon), st1idiu(st, sun, moon, fs, fm),
             st1isem(st, sun, moon, fs, fm), st1l1(st, sun, moon, fs, fm),
             step2diu(st, hour, t), step2lon(st, t)]
    total = [0.0, 0.0, 0.0]
    for part in parts:
        total = [a + b for a, b in zip(total, part)]
    return total, parts, (fs, fm, hour, t)


# ---------------------------------------------------------------- cases

CASES = [
    ("mid-latitude station, 2009-04-16 0h GPS",
     (4075578.385, 931852.890, 4801570.154), 54934, 0.0,
     (137859926952.015, 54228127881.4350, 23509422341.6960),
     (-179996231.920342, -312468450.131567, -169288918.592160)),
    ("southern station, Moon north of the equator, 2014-12-09 18h GPS",
     (5041000.0, 1685000.0, -3530000.0), 57000, 0.75,
     (-31000000000.0, -129000000000.0, -55000000000.0),
     (250000000.0, -220000000.0, 130000000.0)),
    ("before the epoch of the step-2 arguments, 1968-05-24 7h12m GPS",
     (-2300000.0, -4800000.0, 3600000.0), 40000, 0.3,
     (90000000000.0, -100000000000.0, 40000000000.0),
     (-370000000.0, 40000000.0, -150000000.0)),
]


def show(name, v):
    print(f"  {name:10s} {{{v[0]:.17g}, {v[1]:.17g}, {v[2]:.17g}}}")


def main():
    for why, st, mjd, frac, sun, moon in CASES:
        total, parts, (fs, fm, hour, t) = detide(st, mjd, frac, sun, moon)
        print(why)
        print(f"  F2 sun {fs:.17g}  F2 moon {fm:.17g}  hour_tt {hour:.17g}  "
              f"tide_centuries {t:.17g}")
        for name, v in zip(["degree23", "st1idiu", "st1isem", "st1l1", "step2diu",
                            "step2lon"], parts):
            show(name, v)
        show("detide", total)

    print("reduced angles at tide_centuries 0, hour_tt 0:")
    print("  " + ", ".join(f"{a:.17g}" for a in arguments(0.0, 0.0)))
    print("s' and h with the single-precision coefficients (exact evaluation, degrees):")
    for t in (1.0, 30000.0, -30000.0):
        print(f"  T={t:g}: s' {exact_angle(t, 's_prime', True):.17g}"
              f"  h {exact_angle(t, 'h', True):.17g}")
    print("change made by one coefficient taken at double width instead (degrees):")
    for t in (1.0, 30000.0):
        T = Fraction(t)
        for k, coeff in enumerate([1.3969712, 0.000308889, 2.1e-8, 7e-9]):
            d = (Fraction(coeff) - Fraction(single(coeff))) * T ** (k + 1)
            print(f"  T={t:g} precession T^{k + 1} coefficient {coeff:g}: {float(d):.3g}")
        for k, coeff, sign in ((3, 2e-8, 1), (4, 6.54e-9, -1)):
            d = sign * (Fraction(coeff) - Fraction(single(coeff))) * T ** k
            print(f"  T={t:g} h T^{k} coefficient {coeff:g}: {float(d):.3g}")


if __name__ == "__main__":
    main()
