"""displacement, sun_position, moon_position and sidereal_angle at one GPS instant."""

import datetime as dt
import math

import numpy as np
import pytest

import orvadel
from conftest import same_bits

pytestmark = pytest.mark.usefixtures("engine")

# (instant, lat, lon, height, why)
INSTANTS = [
    (dt.datetime(2009, 4, 13, 6, 30), 48.2, 16.37, 0.0, "on the minute grid, height 0"),
    (dt.datetime(1999, 12, 31, 23, 59, 59, 250000), -12.5, -70.25, 3400.0,
     "fraction of a second, negative longitude, mountain station"),
    (dt.datetime(2016, 6, 30, 23, 59, 59), 0.0, 0.0, -25.0, "last second of the table"),
]


@pytest.mark.parametrize("t, lat, lon, height, why", INSTANTS, ids=[i[4] for i in INSTANTS])
def test_displacement_lies_within_1e_12_m_of_detide_then_rge(raw, t, lat, lon, height, why):
    got = orvadel.displacement(t, lat, lon, height)
    xyz, neu = raw.displacement(t, lat, lon, height)
    for part, expected in ((got.earth_fixed, xyz), (got[:3], xyz), (got.local, neu),
                           (got[3:], neu)):  # the fields in the order x y z n e u
        assert np.abs(np.asarray(part) - expected).max() <= 1e-12, why
    assert np.isfinite(xyz).all(), why


@pytest.mark.parametrize("lon", [16.37, -75.0, 359.5])
def test_displacement_on_a_whole_minute_is_that_row_of_the_daily_series(lon):
    # The engine over the day and at one instant: at height 0 and on the grid they meet
    # exactly.
    day = dt.date(2012, 7, 1)
    rows = orvadel.daily_series(day, -41.3, lon)
    for k in (0, 1, 721, 1439):
        t = dt.datetime.combine(day, dt.time()) + dt.timedelta(minutes=k)
        got = orvadel.displacement(t, -41.3, lon)
        assert (got.north, got.east, got.up) == (
            rows["north"][k], rows["east"][k], rows["up"][k]), f"row {k}"


def test_ephemerides_are_the_library_routines_for_the_instant_s_own_day(raw):
    # Away from the first seconds of a day after a leap second (test_classic_roads.py).
    for t in (dt.datetime(2000, 1, 1, 12), dt.datetime(2015, 7, 1, 0, 0, 17),
              dt.datetime(1980, 1, 6, 3, 4, 5, 600000)):
        assert same_bits(orvadel.sun_position(t), raw.sun(t)), t
        assert same_bits(orvadel.moon_position(t), raw.moon(t)), t
        assert same_bits(orvadel.sidereal_angle(t), raw.sidereal(t)), t
        assert 0.0 <= orvadel.sidereal_angle(t) <= 2.0 * math.pi


def test_ephemerides_against_worked_values():
    # Worked values of the model: 2000-01-01 12:00 GPS (MJD 51544.5, GPS - UTC 13 s),
    # and 2009-06-18 12:00 GPS (MJD 55000.5).
    assert math.isclose(orvadel.sidereal_angle(dt.datetime(2000, 1, 1, 12)),
                        4.894013237762567, abs_tol=1e-12)
    t = dt.datetime(2009, 6, 18, 12)
    sun = orvadel.sun_position(t)
    moon = orvadel.moon_position(t)
    assert sun.shape == (3,) and sun.dtype == np.float64
    np.testing.assert_allclose(sun, [1.3948341867e11, 7.910711788e8, 6.039806390e10], rtol=1e-9)
    np.testing.assert_allclose(np.linalg.norm(sun), 1.520005789e11, rtol=1e-9)
    np.testing.assert_allclose(moon, [1.698337247e8, -3.204815122e8, 1.030177289e8], rtol=1e-9)
    np.testing.assert_allclose(np.linalg.norm(moon), 3.770471406e8, rtol=1e-9)
