"""daily_series and series against raw calctide_ calls."""

import datetime as dt

import numpy as np
import pytest

import orvadel
from conftest import same_bits

pytestmark = pytest.mark.usefixtures("engine")

# (date, lat, lon, why)
STATIONS = [
    (dt.date(2009, 4, 13), 48.2, 16.37, "mid-latitude station, east longitude"),
    (dt.date(1985, 1, 1), -33.9, -75.0, "southern station, negative longitude"),
    (dt.date(2015, 7, 1), 90.0, 0.0, "the pole, first day of the last leap second"),
    (dt.date(1980, 1, 6), 0.0, 359.5, "first day of the leap-second table, on the equator"),
    (dt.date(2016, 6, 29), 52.0, -360.0, "last day whose 24:00 row is finite; lon -360 is 0"),
]


@pytest.mark.parametrize("day, lat, lon, why", STATIONS, ids=[s[3] for s in STATIONS])
def test_daily_series_lies_within_1e_12_m_of_the_calctide_table(raw, day, lat, lon, why):
    got = orvadel.daily_series(day, lat, lon)
    table = raw.calctide(day.year, day.month, day.day, lat, lon)
    assert np.isfinite(table).all(), why
    assert same_bits(got["seconds"], table[:, 0]), why
    # 0h GPS of 1 July 2015 came before the leap second's UTC instant, which calctide_
    # takes at 0h GPS (test_classic_roads.py): that row alone lies further apart.
    rows = slice(1, None) if day == dt.date(2015, 7, 1) else slice(None)
    for column, name in enumerate(("north", "east", "up"), start=1):
        deviation = np.abs(got[name][rows] - table[rows, column]).max()
        assert deviation <= 1e-12, f"{why}: column {name}, {deviation:.3g} m"


def test_layout_fields_and_time_column():
    got = orvadel.daily_series(dt.date(2009, 4, 13), 48.2, 16.37)
    assert got.shape == (1441,)  # 0h through 24h, both ends: 1441 rows, not 1440
    assert got.dtype.names == ("seconds", "north", "east", "up")
    assert all(got.dtype[name] == np.float64 for name in got.dtype.names)
    # One sample a minute: the time column is exactly 60 k seconds.
    assert same_bits(got["seconds"], 60.0 * np.arange(1441))
    # A solid Earth tide stays within half a metre in each direction.
    for name in ("north", "east", "up"):
        assert np.abs(got[name]).max() < 0.5


def test_series_over_three_days_across_a_leap_second():
    # 30 June .. 2 July 2015: the leap second of 1 July 2015 changes the reference
    # day's GPS - UTC from 16 to 17 s inside the run.
    start, lat, lon = dt.date(2015, 6, 30), 35.0, 139.0
    got = orvadel.series(start, "2015-07-02", lat, lon)
    assert got.shape == (3 * 1441,)
    assert got.dtype.names == ("date", "seconds", "north", "east", "up")
    assert got.dtype["date"] == np.dtype("datetime64[D]")
    for n in range(3):
        day = start + dt.timedelta(days=n)
        rows = got[n * 1441 : (n + 1) * 1441]
        assert (rows["date"] == np.datetime64(day)).all()
        alone = orvadel.daily_series(day, lat, lon)
        for name in alone.dtype.names:
            assert same_bits(rows[name], alone[name]), f"{day} {name}"


def test_series_of_one_day_is_the_daily_series():
    got = orvadel.series("2009-04-13", "2009-04-13", 48.2, 16.37)
    alone = orvadel.daily_series("2009-04-13", 48.2, 16.37)
    assert got.shape == (1441,)
    assert same_bits(got["up"], alone["up"])
