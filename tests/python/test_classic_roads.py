"""The classic functions on their two roads: liborvadel inside its table, the engine
outside it, and the two agreeing where both apply."""

import datetime as dt

import numpy as np
import pytest

import orvadel
from orvadel import _gps
from conftest import DISPLACEMENT_TOLERANCE_M, same_bits


def _gps_times(day, step=60):
    start = np.datetime64(day, "s")
    return start + np.arange(0, 86401, step).astype("timedelta64[s]")


# (day, lat, lon): days inside liborvadel's table, each with its own GPS - UTC.
INSIDE = [(dt.date(1985, 1, 1), -33.9, -75.0), (dt.date(2009, 4, 13), 48.2, 16.37),
          (dt.date(2016, 1, 1), 89.5, 200.0)]


@pytest.mark.parametrize("day, lat, lon", INSIDE, ids=[str(c[0]) for c in INSIDE])
def test_inside_the_table_liborvadel_and_the_engine_agree(engine, raw, day, lat, lon):
    rows = orvadel.daily_series(day, lat, lon)
    table = raw.calctide(day.year, day.month, day.day, lat, lon)
    assert same_bits(rows["up"], table[:, 3])  # this road is liborvadel's
    # 0h..23:59 of the day: the engine's GPS - UTC is the day's (no step inside it).
    via_engine = orvadel.tide(_gps_times(day)[:-1], lat, lon, scale="gps")
    for k, name in enumerate(("north", "east", "up")):
        worst = np.max(np.abs(via_engine[:, k] - rows[name][:-1]))
        assert worst <= DISPLACEMENT_TOLERANCE_M, (day, name)
    t = dt.datetime.combine(day, dt.time(7, 30))
    got = orvadel.displacement(t, lat, lon, 350.0)
    neu = orvadel.tide(t, lat, lon, 350.0, scale="gps")
    assert np.max(np.abs(np.array(got.local) - neu)) <= DISPLACEMENT_TOLERANCE_M


@pytest.mark.parametrize("day", [dt.date(2016, 6, 30), dt.date(2026, 2, 28)])
def test_outside_the_table_the_series_is_the_engine_s_tide(engine, day):
    rows = orvadel.daily_series(day, -41.3, 174.8)
    expected = orvadel.tide(_gps_times(day), -41.3, 174.8, scale="gps")
    assert same_bits(rows["seconds"], 60.0 * np.arange(1441))
    for k, name in enumerate(("north", "east", "up")):
        assert same_bits(rows[name][:-1], expected[:-1, k]), name
        # 24:00 of the day and 0h of the next: one instant under two labels.
        assert abs(rows[name][-1] - expected[-1, k]) <= DISPLACEMENT_TOLERANCE_M, name
    t = dt.datetime.combine(day, dt.time(5, 6, 7, 890000))
    got = orvadel.displacement(t, -41.3, 174.8, 20.0)
    neu = orvadel.tide(t, -41.3, 174.8, 20.0, scale="gps")
    xyz = orvadel.tide(t, -41.3, 174.8, 20.0, scale="gps", frame="xyz")
    if day > dt.date(2016, 6, 30):
        assert same_bits(got.local, neu)
        assert same_bits(got.earth_fixed, xyz)
    else:
        # The table's last day takes liborvadel's road, whose station comes from the C
        # library's sines and cosines, the engine's from the library's kernel.
        assert np.max(np.abs(np.array(got.local) - neu)) <= DISPLACEMENT_TOLERANCE_M
        assert np.max(np.abs(np.array(got.earth_fixed) - xyz)) <= DISPLACEMENT_TOLERANCE_M


def test_series_with_a_step(engine):
    run = orvadel.series("2026-01-01", "2026-01-03", 10.0, 20.0, step=30)
    assert run.shape == (3 * 2881,)
    day2 = run[2881:2 * 2881]
    assert (day2["date"] == np.datetime64("2026-01-02")).all()
    assert same_bits(day2["seconds"], 30.0 * np.arange(2881))
    expected = orvadel.tide(_gps_times("2026-01-02", 30), 10.0, 20.0, scale="gps")
    assert same_bits(day2["up"], expected[:, 2])
    # A step that does not divide the day stops before 24:00; inside the table too.
    odd = orvadel.series("2009-04-13", "2009-04-13", 10.0, 20.0, step=7000)
    assert same_bits(odd["seconds"], 7000.0 * np.arange(13))
    # The default step inside the table is calctide_'s series.
    assert same_bits(orvadel.series("2009-04-13", "2009-04-13", 10.0, 20.0)["up"],
                     orvadel.daily_series("2009-04-13", 10.0, 20.0)["up"])


def test_the_engine_road_of_the_sidereal_angle_is_getghar_bit_for_bit(engine, raw):
    # The road outside the table takes the engine's orvadel_sidereal_angle; at instants
    # where the two leap-second tables agree it must give getghar_'s bits.
    for t in (dt.datetime(2000, 1, 1, 12), dt.datetime(1980, 1, 6, 0, 0, 0, 1),
              dt.datetime(2015, 7, 1, 0, 0, 17), dt.datetime(2016, 6, 30, 23, 59, 59, 999999),
              dt.datetime(1999, 3, 4, 5, 6, 7, 800000)):
        mjd, seconds = _gps.mjd_of(t.date()), _gps.seconds_of(t)
        assert same_bits(_gps.sidereal_angle(mjd, seconds, str(t), False), raw.sidereal(t)), t


def test_after_the_table_the_leap_seconds_go_on(engine):
    # (GPS instant, GPS - UTC): 2016-12-31 23:59:60 UTC was 2017-01-01 00:00:17 GPS, and
    # 0h UTC of 2017 00:00:18 GPS.
    for t, leap in ((dt.datetime(2016, 7, 1), 17.0), (dt.datetime(2017, 1, 1, 0, 0, 16), 17.0),
                    (dt.datetime(2017, 1, 1, 0, 0, 18), 18.0), (dt.datetime(2026, 6, 1), 18.0)):
        assert orvadel.gps_minus_utc(t) == leap, t
    sun = orvadel.sun_position(dt.datetime(2026, 6, 21, 12))
    assert 1.5e11 < np.linalg.norm(sun) < 1.53e11
    moon = orvadel.moon_position(dt.datetime(2026, 6, 21, 12))
    assert 3.5e8 < np.linalg.norm(moon) < 4.1e8
    assert 0.0 <= orvadel.sidereal_angle("2026-06-21T12:00") <= 2 * np.pi
