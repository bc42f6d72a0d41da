"""orvadel.tide of one point at one instant given as Python numbers: the short road
around the general one gives its bits, its errors and its kinds of results, and takes
no part of the general road."""

import datetime as dt

import numpy as np
import pytest

import orvadel
from orvadel import _api
from conftest import same_bits

pytestmark = pytest.mark.usefixtures("engine")

UTC = dt.timezone.utc
# (time, lat, lon, height, options): each through the short road, then through the
# general one (a numpy latitude, which the short road leaves to it).
CASES = [
    (dt.datetime(2026, 3, 1, 12, 0, 0), 45.0, 7.0, 0.0, dict(scale="utc")),
    (dt.datetime(2026, 3, 1, 12, 0, 0, 250000), -33.5, 200.0, 1250.0, dict(scale="gps")),
    (dt.datetime(2016, 12, 31, 23, 59, 59, 500000), 10, -75, 0, dict(scale="utc")),
    (dt.datetime(2017, 1, 1, 1, 0, tzinfo=dt.timezone(dt.timedelta(hours=1))), 60.0, 25.0,
     0.0, dict(scale="utc")),
    (dt.date(1990, 6, 30), 89.5, 0.0, -50.0, dict(scale="tai", frame="xyz")),
    ("2016-12-31T23:59:60.5", 0.0, 0.0, 0.0, dict(scale="utc", system="mean_tide")),
    (np.datetime64("2040-01-01T06:30:00.125"), 47.25, 8.5, 400.0, dict(scale="tt")),
    (np.datetime64("2019-05-05T01:02:03.456789", "us"), -47.25, 8.5, 0.0, dict(scale="utc")),
    (np.datetime64("2016-12-31T23:59:59.999999999", "ns"), 12.0, 8.5, 0.0, dict(scale="gps")),
    (np.datetime64("2020-01", "M"), 30.0, 60.0, 0.0, dict(scale="gps")),
    (dt.datetime(2009, 4, 13, 12, 34, 56), 49.1442, 12.8789, 0.0,
     dict(scale="gps", ephemeris="precise", dut1=0.25, threads=1)),
    (dt.datetime(2009, 4, 13, 12, 34, 56), float("nan"), 12.8789, 0.0, dict(scale="gps")),
    (np.datetime64("NaT"), 49.0, 12.0, 0.0, dict(scale="gps")),
]


@pytest.mark.parametrize("time, lat, lon, height, options", CASES)
def test_one_element_has_the_bits_of_the_general_road(time, lat, lon, height, options):
    short = orvadel.tide(time, lat, lon, height, **options)
    general = orvadel.tide(time, np.float64(lat), lon, height, **options)
    assert short.shape == general.shape == (3,)
    assert short.dtype == general.dtype == np.float64
    assert same_bits(short, general)
    # The same point and instant within an array: the same bits again.
    within = orvadel.tide(np.array([time] * 3), lat, lon, height, **options)
    assert same_bits(within[1], short)


# (why, arguments, options): the error the general road raises, word for word.
REFUSALS = [
    ("a latitude beyond the pole", (dt.datetime(2026, 3, 1), 91.0, 7.0, 0.0), dict(scale="utc")),
    ("a height too deep", (dt.datetime(2026, 3, 1), 45.0, 7.0, -20000), dict(scale="utc")),
    ("before UTC", (dt.datetime(1971, 12, 31), 45.0, 7.0, 0.0), dict(scale="utc")),
    ("a zone on the GPS scale", (dt.datetime(2026, 3, 1, tzinfo=UTC), 45.0, 7.0, 0.0),
     dict(scale="gps")),
    ("an unknown frame", (dt.datetime(2026, 3, 1), 45.0, 7.0, 0.0),
     dict(scale="utc", frame="enu")),
    ("a dut1 out of range", (dt.datetime(2026, 3, 1), 45.0, 7.0, 0.0),
     dict(scale="utc", dut1=1.5)),
    ("no threads", (dt.datetime(2026, 3, 1), 45.0, 7.0, 0.0), dict(scale="utc", threads=0)),
    ("a bad string", ("2026-02-30T00:00", 45.0, 7.0, 0.0), dict(scale="utc")),
]


@pytest.mark.parametrize("why, arguments, options", REFUSALS, ids=[r[0] for r in REFUSALS])
def test_refusals_are_those_of_the_general_road(why, arguments, options):
    time, lat, lon, height = arguments
    with pytest.raises((ValueError, TypeError)) as short:
        orvadel.tide(time, lat, lon, height, **options)
    with pytest.raises((ValueError, TypeError)) as general:
        orvadel.tide(time, np.float64(lat), lon, height, **options)
    assert short.type is general.type
    assert str(short.value) == str(general.value)


def test_one_element_takes_no_part_of_the_general_road(monkeypatch):
    expected = orvadel.tide(dt.datetime(2026, 3, 1, 12), np.float64(45.0), 7.0, scale="utc")

    def refused(*args, **kwargs):
        raise AssertionError("the general road was taken")

    monkeypatch.setattr(_api, "_Call", refused)
    for repeat in range(3):
        got = orvadel.tide(dt.datetime(2026, 3, 1, 12), 45.0, 7.0, scale="utc")
        assert same_bits(got, expected)
    # Arrays and numpy numbers still take the general road.
    with pytest.raises(AssertionError):
        orvadel.tide(dt.datetime(2026, 3, 1, 12), np.float64(45.0), 7.0, scale="utc")


def test_past_the_default_tables_expiry_one_warning_as_on_the_general_road(monkeypatch):
    # An instant past any table's expiry takes the short road too, and warns as the
    # general road does: once per table, pointed at the caller.
    from orvadel import _engine
    when = dt.datetime(2099, 6, 1, 12)
    expected = orvadel.tide(when, np.float64(45.0), 7.0, scale="utc")
    monkeypatch.setattr(_engine.engine(), "_warned", set())

    def refused(*args, **kwargs):
        raise AssertionError("the general road was taken")

    monkeypatch.setattr(_api, "_Call", refused)
    with pytest.warns(orvadel.LeapSecondsExpiredWarning) as caught:
        for repeat in range(3):
            assert same_bits(orvadel.tide(when, 45.0, 7.0, scale="utc"), expected)
    assert len(caught) == 1
    assert caught[0].filename == __file__


def test_datetime64_units_in_turn_each_give_the_general_roads_bits():
    # The short road keeps a view of its tick in the unit of the last datetime64: units
    # taken in turn (pairs whose counts, read in the other's unit, are instants the
    # engine takes too), a calendar unit between them, and back, each with its own
    # instant.
    times = [np.datetime64("2026-03-01T12:00:00", "s"),
             np.datetime64("2026-03-01T12:00:00", "2s"),
             np.datetime64("2026-03-01T12:00:00.250", "ms"),
             np.datetime64("2026-03-01T12:00:00.250000001", "ns"),
             np.datetime64("2026-04", "M"),
             np.datetime64("2026-03-03", "D"),
             np.datetime64("2026-03-01T13", "h"),
             np.datetime64("2026-03-01T12:00:01", "s"),
             np.datetime64("NaT", "ms")]
    expected = [orvadel.tide(t, np.float64(45.0), 7.0, scale="gps") for t in times]
    for repeat in range(2):
        for t, want in zip(times, expected):
            assert same_bits(orvadel.tide(t, 45.0, 7.0, scale="gps"), want), t
