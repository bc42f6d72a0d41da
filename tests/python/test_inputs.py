"""Refused input, allow_nan, and the kinds of value accepted (numpy scalars, strings)."""

import datetime as dt
import math

import numpy as np
import pytest

import orvadel
from conftest import same_bits

D = dt.date(2009, 4, 13)
T = dt.datetime(2009, 4, 13, 6, 30)
TABLE = r"1980-01-06\.\.2016-06-30"

# (call, exception, message pattern, why)
REFUSED = [
    (lambda: orvadel.daily_series(D, 90.5, 0.0), ValueError, "latitude 90.5 .*-90..90",
     "latitude above 90"),
    (lambda: orvadel.daily_series(D, -91.0, 0.0), ValueError, "latitude", "latitude below -90"),
    (lambda: orvadel.displacement(T, math.nan, 0.0), ValueError, "latitude must be finite",
     "NaN latitude"),
    (lambda: orvadel.daily_series(D, 0.0, 360.5), ValueError, "longitude 360.5 .*-360..360",
     "longitude beyond one turn"),
    (lambda: orvadel.series(D, D, 0.0, -math.inf), ValueError, "longitude must be finite",
     "infinite longitude"),
    (lambda: orvadel.displacement(T, 0.0, 0.0, math.nan), ValueError, "height must be finite",
     "NaN height"),
    (lambda: orvadel.daily_series(dt.date(1899, 12, 31), 0.0, 0.0, allow_nan=True), ValueError,
     "1899-12-31 is before 1900", "years before 1900, even with allow_nan"),
    (lambda: orvadel.to_mjd(dt.datetime(1899, 12, 31, 23)), ValueError, "before 1900",
     "to_mjd of a year before 1900"),
    (lambda: orvadel.daily_series(dt.date(2016, 7, 1), 0.0, 0.0), ValueError,
     f"2016-07-01 lies outside the built-in leap-second table \\({TABLE}\\).*allow_nan",
     "day after the table"),
    (lambda: orvadel.daily_series(dt.date(1980, 1, 5), 0.0, 0.0), ValueError, TABLE,
     "day before the table"),
    (lambda: orvadel.daily_series(dt.date(2016, 6, 30), 0.0, 0.0), ValueError,
     f"24:00 sample of 2016-06-30 .* from 2016-07-01, outside .*\\({TABLE}\\).*last row "
     "would be NaN", "last day of the table: its 24:00 row needs the next day"),
    (lambda: orvadel.series("2016-06-28", "2016-07-02", 0.0, 0.0), ValueError, "2016-06-30",
     "a run reaching past the table names the first bad day"),
    (lambda: orvadel.series("2009-04-13", "2009-04-12", 0.0, 0.0), ValueError,
     "end 2009-04-12 is before start 2009-04-13", "empty run"),
    (lambda: orvadel.displacement(dt.datetime(2016, 7, 1), 0.0, 0.0), ValueError, TABLE,
     "displacement after the table"),
    (lambda: orvadel.sun_position(dt.datetime(1980, 1, 5, 23, 59)), ValueError, TABLE,
     "Sun before the table"),
    (lambda: orvadel.moon_position("2020-01-01T00:00"), ValueError, TABLE, "Moon after the table"),
    (lambda: orvadel.sidereal_angle(np.datetime64("1979-12-31")), ValueError, TABLE,
     "sidereal angle before the table"),
    (lambda: orvadel.gps_minus_utc(dt.datetime(2016, 7, 1)), ValueError, TABLE,
     "GPS - UTC after the table"),
    (lambda: orvadel.displacement(T.replace(tzinfo=dt.timezone.utc), 0.0, 0.0), ValueError,
     "time zone.*naive datetime on the GPS time scale", "aware datetime"),
    (lambda: orvadel.sidereal_angle(np.datetime64("NaT")), ValueError, "NaT", "NaT"),
    (lambda: orvadel.daily_series("13/04/2009", 0.0, 0.0), ValueError, "not an ISO date",
     "unparsable date string"),
    (lambda: orvadel.from_mjd(51544, math.nan), ValueError, "day_fraction must be finite",
     "NaN fraction"),
    (lambda: orvadel.from_mjd(2**31), ValueError, "32-bit", "day number beyond 32 bits"),
    (lambda: orvadel.from_mjd(51544.0), TypeError, "integer", "float day number"),
    (lambda: orvadel.daily_series(D, "48.2", 0.0), TypeError, "latitude must be a real number",
     "latitude as a string"),
    (lambda: orvadel.daily_series(20090413, 0.0, 0.0), TypeError, "date must be a datetime.date",
     "date as an int"),
]


@pytest.mark.parametrize("call, error, pattern, why", REFUSED, ids=[c[3] for c in REFUSED])
def test_refused_input_names_the_reason(call, error, pattern, why):
    with pytest.raises(error, match=pattern):
        call()


def test_the_last_accepted_days_are_finite():
    # The edges of what is accepted without allow_nan hold no NaN.
    for day in (dt.date(1980, 1, 6), dt.date(2016, 6, 29)):
        rows = orvadel.daily_series(day, 45.0, 7.0)
        assert all(np.isfinite(rows[n]).all() for n in rows.dtype.names), day
    last = dt.datetime(2016, 6, 30, 23, 59, 59, 999999)
    assert np.isfinite(orvadel.displacement(last, 45.0, 7.0)).all()
    assert np.isfinite(orvadel.sun_position(dt.datetime(1980, 1, 6))).all()


def test_allow_nan_returns_the_library_s_nan_rows(raw):
    # (date, rows expected NaN, why); the 24:00 row looks up the following day.
    cases = [
        (dt.date(2016, 6, 30), slice(1440, 1441), "only the 24:00 row of the table's last day"),
        (dt.date(1980, 1, 5), slice(0, 1440), "all but the 24:00 row of the day before"),
        (dt.date(2016, 11, 1), slice(0, 1441), "every row after the table"),
    ]
    for day, nan_rows, why in cases:
        got = orvadel.daily_series(day, 45.0, 7.0, allow_nan=True)
        table = raw.calctide(day.year, day.month, day.day, 45.0, 7.0)
        expected_nan = np.zeros(1441, dtype=bool)
        expected_nan[nan_rows] = True
        for column, name in enumerate(("north", "east", "up"), start=1):
            assert same_bits(got[name], table[:, column]), why
            assert (np.isnan(got[name]) == expected_nan).all(), why
        assert same_bits(got["seconds"], 60.0 * np.arange(1441)), why  # times stay normal
    run = orvadel.series("2016-06-30", "2016-07-01", 45.0, 7.0, allow_nan=True)
    assert np.isfinite(run["up"][:1440]).all() and np.isnan(run["up"][1440:]).all()


def test_allow_nan_at_one_instant():
    t = dt.datetime(2017, 1, 1, 12)
    sun = orvadel.sun_position(t, allow_nan=True)
    moon = orvadel.moon_position(t, allow_nan=True)
    # The lookup failure turns x and y, which need the sidereal angle, into NaN; z stays.
    assert np.isnan(sun[:2]).all() and np.isfinite(sun[2])
    assert np.isnan(moon[:2]).all() and np.isfinite(moon[2])
    assert math.isnan(orvadel.sidereal_angle(t, allow_nan=True))
    assert math.isnan(orvadel.gps_minus_utc(t, allow_nan=True))
    assert np.isnan(orvadel.displacement(t, 10.0, 20.0, allow_nan=True)).all()


def test_numpy_scalars_and_strings_give_the_results_of_python_values():
    base = orvadel.daily_series(D, 48.25, 16.0)
    for args in [
        (np.datetime64("2009-04-13"), np.float64(48.25), np.int32(16)),
        ("2009-04-13", np.float32(48.25), np.int64(16)),  # 48.25 is exact in float32
        (dt.datetime(2009, 4, 13, 17, 5), 48.25, np.uint8(16)),  # a datetime gives its day
        (np.datetime64("2009-04-13T23:59:59.999"), np.array(48.25), 16),
    ]:
        got = orvadel.daily_series(*args)
        assert same_bits(got["up"], base["up"]) and same_bits(got["north"], base["north"]), args

    t = dt.datetime(2009, 4, 13, 6, 30, 0, 250000)
    expected = orvadel.displacement(t, 48.25, 16.0, 120.0)
    for instant in (np.datetime64("2009-04-13T06:30:00.250"),
                    np.datetime64("2009-04-13T06:30:00.250000000"), "2009-04-13T06:30:00.250"):
        got = orvadel.displacement(instant, np.float64(48.25), np.int16(16), np.float32(120.0))
        assert same_bits(got, expected), instant
    assert orvadel.to_mjd(np.datetime64("2000-01-01T12")) == (51544, 0.5)
    assert orvadel.from_mjd(np.int32(51544), np.float64(0.5)) == dt.datetime(2000, 1, 1, 12)
