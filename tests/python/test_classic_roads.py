"""The classic functions on their one road, the engine, on every date: the bits of
orvadel.tide for the same point and instants; liborvadel's routines within 1e-12 m of
them and still callable as they are."""

import ctypes
import datetime as dt

import numpy as np
import pytest

import orvadel
from conftest import DISPLACEMENT_TOLERANCE_M, F64, I32, same_bits

pytestmark = pytest.mark.usefixtures("engine")


def _gps_times(day, step=60):
    start = np.datetime64(day, "s")
    return start + np.arange(0, 86401, step).astype("timedelta64[s]")


# (day, lat, lon, why): inside liborvadel's table and outside it, on both sides.
DAYS = [
    (dt.date(1975, 3, 1), 12.5, 100.0, "before liborvadel's table"),
    (dt.date(1985, 1, 1), -33.9, -75.0, "inside the table, negative longitude"),
    (dt.date(2009, 4, 13), 48.2, 16.37, "inside the table"),
    (dt.date(2015, 7, 1), 35.0, 139.0, "inside the table, the day after a leap second"),
    (dt.date(2016, 6, 30), 89.5, 200.0, "the table's last day, its 24:00 beyond it"),
    (dt.date(2026, 2, 28), -41.3, 174.8, "after the table"),
]


@pytest.mark.parametrize("day, lat, lon, why", DAYS, ids=[c[3] for c in DAYS])
def test_the_classic_functions_are_the_engine_s_tide(day, lat, lon, why):
    rows = orvadel.daily_series(day, lat, lon)
    expected = orvadel.tide(_gps_times(day), lat, lon, scale="gps")
    assert same_bits(rows["seconds"], 60.0 * np.arange(1441)), why
    for k, name in enumerate(("north", "east", "up")):
        assert same_bits(rows[name], expected[:, k]), (why, name)
    run = orvadel.series(day, day + dt.timedelta(days=1), lat, lon, step=45)
    expected = orvadel.tide(_gps_times(day + dt.timedelta(days=1), 45), lat, lon, scale="gps")
    assert same_bits(run["up"][1921:], expected[:, 2]), why
    t = dt.datetime.combine(day, dt.time(5, 6, 7, 890000))
    got = orvadel.displacement(t, lat, lon, 20.0)
    assert same_bits(got.local, orvadel.tide(t, lat, lon, 20.0, scale="gps")), why
    assert same_bits(got.earth_fixed,
                     orvadel.tide(t, lat, lon, 20.0, scale="gps", frame="xyz")), why


def _max_deviation(a, b):
    return float(np.max(np.abs(np.asarray(a) - np.asarray(b))))


@pytest.mark.parametrize("day, lat, lon, why", DAYS[1:3], ids=[c[3] for c in DAYS[1:3]])
def test_liborvadel_s_routines_lie_within_the_contract(raw, day, lat, lon, why):
    rows = orvadel.daily_series(day, lat, lon)
    table = raw.calctide(day.year, day.month, day.day, lat, lon)
    assert same_bits(rows["seconds"], table[:, 0])
    for k, name in enumerate(("north", "east", "up")):
        assert _max_deviation(rows[name], table[:, k + 1]) <= DISPLACEMENT_TOLERANCE_M, (why, name)
    t = dt.datetime.combine(day, dt.time(7, 30, 0, 125000))
    got = orvadel.displacement(t, lat, lon, 350.0)
    xyz, neu = raw.displacement(t, lat, lon, 350.0)
    assert _max_deviation(got.earth_fixed, xyz) <= DISPLACEMENT_TOLERANCE_M, why
    assert _max_deviation(got.local, neu) <= DISPLACEMENT_TOLERANCE_M, why


def test_after_a_leap_second_the_engine_keeps_the_old_offset_up_to_its_utc_instant(raw):
    # liborvadel indexes GPS - UTC by GPS day: from 0h GPS of 1 July 2015 it takes 17 s,
    # though the leap second came 16 s later (2015-06-30 23:59:60 UTC was 00:00:16 GPS).
    # The engine takes 16 s up to that instant: the sidereal angle, the Sun and the Moon
    # of liborvadel with the reference day before (16 s), and 17 s from then on.
    day_before = dt.date(2015, 6, 30)
    for t, liborvadel_day in ((dt.datetime(2015, 7, 1), day_before),
                              (dt.datetime(2015, 7, 1, 0, 0, 16), day_before),
                              (dt.datetime(2015, 7, 1, 0, 0, 17), dt.date(2015, 7, 1))):
        assert same_bits(orvadel.sidereal_angle(t), raw.sidereal(t, liborvadel_day)), t
        assert same_bits(orvadel.sun_position(t), raw.sun(t, liborvadel_day)), t
        assert same_bits(orvadel.moon_position(t), raw.moon(t, liborvadel_day)), t
    # So the tide of 0h differs from calctide_'s by some 1e-5 m, a second of rotation;
    # the next minute is back within the contract.
    rows = orvadel.daily_series("2015-07-01", 35.0, 139.0)
    table = raw.calctide(2015, 7, 1, 35.0, 139.0)
    assert 1e-7 < _max_deviation([rows["up"][0]], [table[0, 3]]) < 5e-5
    assert _max_deviation(rows["up"][1:], table[1:, 3]) <= DISPLACEMENT_TOLERANCE_M


def test_the_classic_functions_leave_liborvadel_s_reference_day_alone(raw):
    raw.setjd0(dt.date(2001, 2, 3))
    orvadel.daily_series("2015-07-01", 10.0, 20.0)
    orvadel.series("2009-04-13", "2009-04-14", 10.0, 20.0)
    orvadel.displacement("2012-07-01T06:00", 10.0, 20.0)
    orvadel.sun_position("2012-07-01T06:00")
    orvadel.moon_position("2012-07-01T06:00")
    orvadel.sidereal_angle("2012-07-01T06:00")
    assert raw.reference_day() == orvadel.to_mjd(dt.date(2001, 2, 3))[0]


def test_liborvadel_s_routines_stay_callable_through_the_package(raw):
    # The package's handle on the library: each routine as a C host calls it.
    cdll = orvadel.library().cdll
    out = (F64 * 5764)()
    with orvadel.lock:
        cdll.calctide_(ctypes.byref(I32(2009)), ctypes.byref(I32(4)), ctypes.byref(I32(13)),
                       ctypes.byref(F64(48.2)), ctypes.byref(F64(16.37)), ctypes.byref(I32(1)),
                       out)
        assert orvadel.reference_day() == 54934  # calctide_ sets it to its day
        angle = F64()
        cdll.getghar_(ctypes.byref(I32(54934)), ctypes.byref(F64(0.25)), ctypes.byref(angle))
    # The constant blocks hold the library's values after a call that re-stores them.
    stuff, comgrs = orvadel.library().stuff, orvadel.library().comgrs
    assert (stuff.deg_per_rad, stuff.pi, stuff.two_pi) == (
        57.29577951308232, 3.141592653589793, 6.283185307179586)
    assert (comgrs.semi_major_axis, comgrs.ecc_squared) == (6378137.0, 0.006694380022903416)
    table = np.frombuffer(out, dtype=np.float64).reshape(1441, 4, order="F")
    assert same_bits(table, raw.calctide(2009, 4, 13, 48.2, 16.37))
    assert same_bits(angle.value, raw.sidereal(dt.datetime(2009, 4, 13, 6)))
