"""Refused input, allow_nan, and the kinds of value accepted (numpy scalars, strings)."""

import datetime as dt
import math

import numpy as np
import pytest

import orvadel
from conftest import same_bits

D = dt.date(2009, 4, 13)
T = dt.datetime(2009, 4, 13, 6, 30)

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
    (lambda: orvadel.series("2009-04-13", "2009-04-12", 0.0, 0.0), ValueError,
     "end 2009-04-12 is before start 2009-04-13", "empty run"),
    (lambda: orvadel.series("2009-04-13", "2009-04-13", 0.0, 0.0, step=0.0), ValueError,
     r"step 0.0 s is out of range: it must lie in \[0.001, 86400\] s", "zero step"),
    (lambda: orvadel.series("2009-04-13", "2009-04-13", 0.0, 0.0, step=5e-324), ValueError,
     r"^step 5e-324 s is out of range: it must lie in \[0.001, 86400\] s$",
     "the least double: more samples than any count"),
    (lambda: orvadel.series("2009-04-13", "2009-04-13", 0.0, 0.0, step=1e-300), ValueError,
     r"^step 1e-300 s is out of range", "more samples than an array holds"),
    (lambda: orvadel.series("2009-04-13", "2009-04-13", 0.0, 0.0, step=86400.5), ValueError,
     r"^step 86400.5 s is out of range", "longer than a day"),
    (lambda: orvadel.series("2009-04-13", "2009-04-13", 0.0, 0.0, step=math.nan), ValueError,
     "step must be finite", "NaN step"),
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


def test_the_edges_of_the_library_s_table_are_finite():
    for day in (dt.date(1980, 1, 6), dt.date(2016, 6, 29)):
        rows = orvadel.daily_series(day, 45.0, 7.0)
        assert all(np.isfinite(rows[n]).all() for n in rows.dtype.names), day
    last = dt.datetime(2016, 6, 30, 23, 59, 59, 999999)
    assert np.isfinite(orvadel.displacement(last, 45.0, 7.0)).all()
    assert np.isfinite(orvadel.sun_position(dt.datetime(1980, 1, 6))).all()


# (call, why): outside liborvadel's table the engine computes, so no refusal and no NaN.
BEYOND_THE_TABLE = [
    (lambda: orvadel.daily_series(dt.date(2016, 6, 30), 0.0, 0.0)["up"],
     "the table's last day, whose 24:00 row needs the next day"),
    (lambda: orvadel.daily_series(dt.date(2026, 7, 1), 0.0, 0.0)["north"], "a day in 2026"),
    (lambda: orvadel.daily_series(dt.date(1980, 1, 5), 0.0, 0.0)["east"], "before the table"),
    (lambda: orvadel.series("2016-06-28", "2016-07-02", 10.0, 20.0)["up"],
     "a run across the table's end"),
    (lambda: orvadel.displacement(dt.datetime(2030, 1, 1), 10.0, 20.0), "displacement 2030"),
    (lambda: orvadel.sun_position(dt.datetime(1980, 1, 5, 23, 59)), "Sun before the table"),
    (lambda: orvadel.moon_position("2020-01-01T00:00"), "Moon after the table"),
    (lambda: orvadel.sidereal_angle(np.datetime64("1979-12-31")), "sidereal angle"),
    (lambda: orvadel.gps_minus_utc(dt.datetime(2016, 7, 1)), "GPS - UTC after the table"),
]


@pytest.mark.parametrize("call, why", BEYOND_THE_TABLE, ids=[c[1] for c in BEYOND_THE_TABLE])
def test_days_beyond_the_library_s_table_are_computed(engine, call, why):
    assert np.isfinite(np.asarray(call(), dtype=float)).all(), why


def test_allow_nan_turns_the_engine_s_refusal_into_nan(engine):
    # The engine's years end with 2099.
    with pytest.raises(ValueError, match="2100-01-01"):
        orvadel.daily_series(dt.date(2100, 1, 1), 45.0, 7.0)
    rows = orvadel.daily_series(dt.date(2100, 1, 1), 45.0, 7.0, allow_nan=True)
    assert np.isnan(rows["up"]).all() and rows["seconds"][-1] == 86400.0
    t = dt.datetime(2100, 1, 1, 12)
    assert np.isnan(orvadel.sun_position(t, allow_nan=True)).all()
    assert np.isnan(orvadel.moon_position(t, allow_nan=True)).all()
    assert np.isnan(orvadel.sidereal_angle(t, allow_nan=True))
    assert np.isnan(orvadel.gps_minus_utc(t, allow_nan=True))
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
