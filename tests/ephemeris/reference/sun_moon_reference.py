#!/usr/bin/env python3
"""Independent evaluation of the sidereal angle, the Sun and the Moon.

A plain re-evaluation, step by step and in double precision, of the low-precision
series of the library: the linear Greenwich mean sidereal time of IAU 1982 (UTC for
UT1), the Sun's mean anomaly / equation of centre / distance series, and the lunar
series of 14 longitude, 8 latitude and 8 distance terms, turned to the equator with the
mean obliquity of J2000.0 (23.43929111 deg) and to the Earth-fixed frame by the
sidereal angle.  It shares no code with the library.

The values it prints are pasted into tests/ephemeris/*_test.cpp; run it again with
    /usr/bin/python3 tests/ephemeris/reference/sun_moon_reference.py
to reproduce them.  Each case is (mjd_day, day_fraction, reference day); the leap
seconds come from the GPS day 86400*day_fraction seconds after 0h of the reference day.
"""

import math

DEG_PER_RAD = 57.29577951308232
TWO_PI = 6.283185307179586
COS_EPS = 0.9174820620768958
SIN_EPS = 0.3977771559141214

# GPS - UTC: (last day of the previous value, new value); span 44244 .. 57569.
LEAPS = [(44785, 1), (45150, 2), (45515, 3), (46246, 4), (47160, 5), (47891, 6),
         (48256, 7), (48803, 8), (49168, 9), (49533, 10), (50082, 11), (50629, 12),
         (51178, 13), (53735, 14), (54831, 15), (56108, 16), (57203, 17)]


def leap_seconds(reference_day, offset):
    day = reference_day
    c = offset
    while c >= 86400.0:
        c -= 86400.0
        day += 1
    while c < 0.0:
        c += 86400.0
        day -= 1
    if day < 44244 or day > 57569:
        return math.nan
    for after, value in reversed(LEAPS):
        if day > after:
            return float(value)
    return 0.0


def sind(a):
    return math.sin(a / DEG_PER_RAD)


def cosd(a):
    return math.cos(a / DEG_PER_RAD)


def centuries(mjd, frac):
    s = 86400.0 * frac
    return (mjd + (s + 51.184) / 86400.0 + 2400000.5 - 2451545.0) / 36525.0


def sidereal(mjd, frac, ref):
    s = 86400.0 * frac
    L = leap_seconds(ref, s)
    d = (mjd - 51544) + ((s - L) / 86400.0 - 0.5)
    theta = 280.46061837504 + 360.9856473662862 * d
    if math.isnan(theta):
        return math.nan
    n = int(theta / 360.0)  # truncation toward zero
    x = (theta - 360.0 * n) / DEG_PER_RAD
    while x > TWO_PI:
        x -= TWO_PI
    while x < 0.0:
        x += TWO_PI
    return x


def to_earth_fixed(xe, ye, ze, theta):
    c = math.cos(theta)
    s = math.sin(theta)
    return (xe * c + ye * s, ye * c - xe * s, ze)


def sun(mjd, frac, ref):
    T = centuries(mjd, frac)
    M = 357.5256 + 35999.049 * T
    lam = M + 282.94
    lam = lam + (6892.0 * sind(M) + 72.0 * sind(2.0 * M)) / 3600.0
    lam = lam + 1.3972 * T
    r = ((149.619 - 2.499 * cosd(M)) - 0.021 * cosd(2.0 * M)) * 1000000000.0
    xe = r * cosd(lam)
    ye = (r * sind(lam)) * COS_EPS
    ze = (r * sind(lam)) * SIN_EPS
    return to_earth_fixed(xe, ye, ze, sidereal(mjd, frac, ref))


K_SINGLE = 11720563.0 / 2.0 ** 23  # 1.3972 rounded to single precision

LON_TERMS = [  # (arc-seconds, multipliers of l, l', F, D)
    (22640, 1, 0, 0, 0), (769, 2, 0, 0, 0), (-4586, 1, 0, 0, -2), (2370, 0, 0, 0, 2),
    (-668, 0, 1, 0, 0), (-412, 0, 0, 2, 0), (-212, 2, 0, 0, -2), (-206, 1, 1, 0, -2),
    (192, 1, 0, 0, 2), (-165, 0, 1, 0, -2), (148, 1, -1, 0, 0), (-125, 0, 0, 0, 1),
    (-110, 1, 1, 0, 0), (-55, 0, 0, 2, -2)]
LAT_TERMS = [  # after the main term in S
    (-526, 0, 0, 1, -2), (44, 1, 0, 1, -2), (-31, -1, 0, 1, -2), (-25, -2, 0, 1, 0),
    (-23, 0, 1, 1, -2), (21, -1, 0, 1, 0), (11, 0, -1, 1, -2)]
DIST_TERMS = [  # metres, cosine of the argument
    (-20905000, 1, 0, 0, 0), (-3699000, -1, 0, 0, 2), (-2956000, 0, 0, 0, 2),
    (-570000, 2, 0, 0, 0), (246000, 2, 0, 0, -2), (-205000, 0, 1, 0, -2),
    (-171000, 1, 0, 0, 2), (-152000, 1, 1, 0, -2)]


def argument(m, l, lp, F, D):
    # Built up term by term in the order the argument is written (l, l', F, D).
    parts = [(m[0], l), (m[1], lp), (m[2], F), (m[3], D)]
    acc = None
    for k, v in parts:
        if k == 0:
            continue
        term = v if abs(k) == 1 else abs(k) * v
        if acc is None:
            acc = term if k > 0 else -term
        else:
            acc = acc + term if k > 0 else acc - term
    return acc


def moon(mjd, frac, ref, k=K_SINGLE):
    T = centuries(mjd, frac)
    L0 = 218.31617 + 481267.88088 * T - k * T
    l = 134.96292 + 477198.86753 * T
    lp = 357.52543 + 35999.04944 * T
    F = 93.27283 + 483202.01873 * T
    D = 297.85027 + 445267.11135 * T
    sum_lon = 0.0
    for i, (c, *m) in enumerate(LON_TERMS):
        term = (c / 3600.0) * sind(argument(m, l, lp, F, D))
        sum_lon = term if i == 0 else sum_lon + term
    lam = L0 + sum_lon
    S = F + sum_lon + (412.0 / 3600.0) * sind(2.0 * F) + (541.0 / 3600.0) * sind(lp)
    beta = (18520.0 / 3600.0) * sind(S)
    for c, *m in LAT_TERMS:
        beta = beta + (c / 3600.0) * sind(argument(m, l, lp, F, D))
    r = 385000000.0
    for c, *m in DIST_TERMS:
        r = r + c * cosd(argument(m, l, lp, F, D))
    lam_out = lam + 1.3972 * T
    x = r * cosd(beta) * cosd(lam_out)
    y = r * cosd(beta) * sind(lam_out)
    z = r * sind(beta)
    xe = x
    ye = y * COS_EPS - z * SIN_EPS
    ze = y * SIN_EPS + z * COS_EPS
    return to_earth_fixed(xe, ye, ze, sidereal(mjd, frac, ref))


SIDEREAL_CASES = [
    (51544, 0.5, 51544), (51544, 0.5, 57000), (57569, 0.999999, 57569),
    (44244, 0.0, 44244), (40000, 0.3, 44244), (40000, 0.75, 51544), (30000, 0.1, 51544),
    (55000, 0.5, 55000)]
BODY_CASES = [
    (55000, 0.5, 55000), (51544, 0.5, 51544), (44300, 0.25, 44300), (48000, 0.8125, 48000),
    (57500, 0.96875, 57500), (53000, 1.0, 53000)]
# About 100 centuries ahead, where the single-precision 1.3972 in the mean longitude
# moves z by metres; z does not depend on the sidereal angle.
FAR_MOON_CASES = [(3704044, 0.5, 51544)]

if __name__ == "__main__":
    print("sidereal angle: mjd_day, day_fraction, reference day, angle (rad)")
    for mjd, frac, ref in SIDEREAL_CASES:
        print("{%d, %r, %d, %.17g}," % (mjd, frac, ref, sidereal(mjd, frac, ref)))
    for name, f in (("sun", sun), ("moon", moon)):
        print(name + ": mjd_day, day_fraction, reference day, x, y, z (m)")
        for mjd, frac, ref in BODY_CASES:
            v = f(mjd, frac, ref)
            print("{%d, %r, %d, %.17g, %.17g, %.17g}," % ((mjd, frac, ref) + v))
    print("moon far ahead: mjd_day, day_fraction, reference day, z (m), z with a double 1.3972")
    for mjd, frac, ref in FAR_MOON_CASES:
        print("{%d, %r, %d, %.17g, %.17g}," % (mjd, frac, ref, moon(mjd, frac, ref)[2],
                                              moon(mjd, frac, ref, k=1.3972)[2]))
