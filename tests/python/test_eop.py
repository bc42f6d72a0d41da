"""Earth orientation from IERS files: read_eop, the pole tide shaped like tide, the
components summed on tide, and the precise ephemeris with the table's pole."""

import os
import warnings

import numpy as np
import pytest

import orvadel

DATA = os.path.join(os.path.dirname(__file__), "..", "eop", "data")
C04 = os.path.join(DATA, "eopc04_14_excerpt")
FINALS = os.path.join(DATA, "finals2000A_excerpt")


def test_read_eop_and_its_refusals(tmp_path):
    t = orvadel.read_eop(C04)
    assert (t.format, t.first_mjd, t.last_mjd, t.first_predicted_mjd) == (
        "EOP 14 C04", 57744, 57762, 57763)
    assert orvadel.read_eop(FINALS).first_predicted_mjd == 57507
    bad = tmp_path / "finals.bad"
    bad.write_text("16 420 57498.00 I  0.0186x6 0.000041  0.456788\n")
    with pytest.raises(ValueError, match="line 1, column 20: x_p '0.0186x6'"):
        orvadel.read_eop(bad)


def pole_formula(t_mjd, lat, lon, h, x, y):
    """(7.26) of the IERS Conventions (2010) at the geocentric colatitude, north-east-up."""
    a, e2 = 6378137.0, 0.00669438002290
    phi, lam = np.radians(lat), np.radians(lon)
    n = a / np.sqrt(1 - e2 * np.sin(phi) ** 2)
    gc = np.arctan2((n * (1 - e2) + h) * np.sin(phi), (n + h) * np.cos(phi))
    years = (t_mjd - 51544.5) / 365.25
    m1 = x - (55.0 + 1.677 * years) / 1000
    m2 = -(y - (320.5 + 3.460 * years) / 1000)
    th = np.pi / 2 - gc
    c = m1 * np.cos(lam) + m2 * np.sin(lam)
    radial, south = -33e-3 * np.sin(2 * th) * c, -9e-3 * np.cos(2 * th) * c
    east = 9e-3 * np.cos(th) * (m1 * np.sin(lam) - m2 * np.cos(lam))
    d = phi - gc
    return np.stack([-radial * np.sin(d) - south * np.cos(d), east * np.ones_like(d),
                     radial * np.cos(d) - south * np.sin(d)], axis=-1)


def test_pole_tide_shapes_and_values():
    t = orvadel.read_eop(C04)
    lat = np.array([57.4, -25.9, 0.0])
    lon = np.array([11.9, 27.7, -90.0])
    # 2017-01-01 0h GPS is within a second of a node: x_p, y_p of that day.
    grid = orvadel.pole_tide(np.datetime64("2017-01-01T00:00:00"), lat[:, None], lon[None, :],
                             scale="gps", eop=t)
    assert grid.shape == (3, 3, 3)
    times = np.arange(np.datetime64("2016-12-25"), np.datetime64("2017-01-05"),
                      np.timedelta64(6, "h"))
    series = orvadel.pole_tide(times, lat[0], lon[0], scale="utc", eop=C04)
    assert series.shape == (len(times), 3)
    # The node 2017-01-01 0h UTC: the file's pole, and (7.26) by hand.
    k = list(times).index(np.datetime64("2017-01-01T00:00"))
    want = pole_formula(57754.0 + 18 / 86400, lat[0], lon[0], 0.0, 0.080406, 0.263110)
    np.testing.assert_allclose(series[k], want, rtol=0, atol=2e-12)
    # The components summed on tide: bit for bit the solid tide plus the pole tide.
    solid = orvadel.tide(times, lat[0], lon[0], scale="utc")
    both = orvadel.tide(times, lat[0], lon[0], scale="utc", components="solid,pole", eop=t)
    assert np.array_equal(both, solid + series)
    with pytest.raises(ValueError, match="needs Earth orientation"):
        orvadel.tide(times, lat[0], lon[0], scale="utc", components="pole")
    with pytest.raises(ValueError, match="Earth orientation table's span"):
        orvadel.pole_tide(np.datetime64("2017-02-01"), 0.0, 0.0, scale="utc", eop=t)


def test_predicted_days_warn():
    with pytest.warns(orvadel.EopPredictedWarning):
        orvadel.pole_tide(np.datetime64("2016-05-02T12:00"), 45.0, 7.0, scale="utc", eop=FINALS)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        orvadel.pole_tide(np.datetime64("2016-04-22T12:00"), 45.0, 7.0, scale="utc", eop=FINALS)


def test_precise_ephemeris_takes_the_tables_pole():
    t = orvadel.read_eop(C04)
    times = np.datetime64("2016-12-28T06:00") + np.arange(8) * np.timedelta64(3, "h")
    with_eop = orvadel.tide(times, 57.4, 11.9, scale="utc", ephemeris="precise", eop=t)
    without = orvadel.tide(times, 57.4, 11.9, scale="utc", ephemeris="precise", dut1=-0.40)
    difference = np.abs(with_eop - without).max()
    # UT1 within 10 ms of -0.40 s and a pole 0.3" from the axis: micrometres, not more.
    assert 0 < difference < 2e-5
    # The series ephemeris ignores the table.
    assert np.array_equal(orvadel.tide(times, 57.4, 11.9, scale="utc", eop=t),
                          orvadel.tide(times, 57.4, 11.9, scale="utc"))
    xyz = orvadel.tide_xyz(times, 3370658.0, 711877.0, 5349787.0, scale="utc", frame="xyz",
                           ephemeris="precise", eop=t)
    assert xyz.shape == (8, 3)
