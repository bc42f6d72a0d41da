"""to_mjd, from_mjd and gps_minus_utc."""

import datetime as dt

import numpy as np
import pytest

import orvadel

# (instant, mjd_day, day_fraction, why); day numbers are MJDs (51544 is 2000-01-01).
TO_MJD = [
    (dt.datetime(2000, 1, 1, 12), 51544, 0.5, "noon, 1 January 2000"),
    (dt.date(1980, 1, 6), 44244, 0.0, "a date is its 0h: the first day of GPS time"),
    (dt.datetime(2015, 6, 30, 23, 59, 59), 57203, 86399 / 86400, "last second of a day"),
    (dt.date(1900, 1, 1), 15019, 0.0, "four-year rule: one below the Gregorian 15020"),
    (dt.date(2100, 3, 1), 88129, 0.0, "four-year rule: one above the Gregorian 88128"),
    (np.datetime64("2016-06-30T18:00"), 57569, 0.75, "numpy datetime64 instant"),
]


@pytest.mark.parametrize("t, mjd, fraction, why", TO_MJD, ids=[c[3] for c in TO_MJD])
def test_to_mjd(t, mjd, fraction, why):
    got = orvadel.to_mjd(t)
    assert got == (mjd, fraction), why
    assert type(got[0]) is int and type(got[1]) is float


# (mjd_day, day_fraction, datetime, why)
FROM_MJD = [
    (51544, 0.75, dt.datetime(2000, 1, 1, 18), "18:00"),
    (51544, 1.0, dt.datetime(2000, 1, 2), "a fraction of 1 is 24:00, that is 0h next day"),
    (51544, -0.25, dt.datetime(1999, 12, 31, 18), "a negative fraction lies on the day before"),
    (51544, 70920 / 86400, dt.datetime(2000, 1, 1, 19, 42),
     "19:42:00, which the truncating conversion gives as 19:41 and 59.99999999999744 s"),
    (15019, 0.0, dt.datetime(1900, 1, 1), "first day of 1900 in the four-year calendar"),
    (88129, 0.0, dt.datetime(2100, 3, 1), "after 28 February 2100"),
]


@pytest.mark.parametrize("mjd, fraction, expected, why", FROM_MJD, ids=[c[3] for c in FROM_MJD])
def test_from_mjd(mjd, fraction, expected, why):
    assert orvadel.from_mjd(mjd, fraction) == expected, why


def test_from_mjd_inverts_to_mjd_to_the_microsecond():
    for t in (dt.datetime(2009, 4, 13, 6, 30, 0, 1), dt.datetime(1900, 3, 1, 23, 59, 59, 999999),
              dt.datetime(2016, 2, 29, 12, 0, 0, 500000), dt.datetime(2099, 12, 31)):
        assert orvadel.from_mjd(*orvadel.to_mjd(t)) == t


def test_from_mjd_refuses_days_datetime_cannot_hold():
    # The four-year calendar has a 29 February 1900 (MJD 15078) and 2100 (MJD 88128).
    for mjd, day in ((15078, "1900-02-29"), (88128, "2100-02-29")):
        with pytest.raises(ValueError, match=day):
            orvadel.from_mjd(mjd)


# (GPS instant, GPS - UTC in s, why): steps of the table take effect at 0h GPS.
GPS_MINUS_UTC = [
    (dt.datetime(1980, 1, 6), 0.0, "first day of the table"),
    (dt.datetime(2000, 1, 1, 12), 13.0, "between the 1999 and 2006 steps"),
    (dt.datetime(2009, 12, 31, 12), 15.0, "after the 2009 step"),
    (dt.datetime(2015, 6, 30, 23, 59, 59), 16.0, "last second before the 2015 step"),
    (dt.datetime(2015, 7, 1), 17.0, "0h GPS of 1 July 2015"),
    (dt.datetime(2016, 6, 30, 23, 59, 59, 999000), 17.0, "last millisecond of the table"),
]


@pytest.mark.parametrize("t, leap, why", GPS_MINUS_UTC, ids=[c[2] for c in GPS_MINUS_UTC])
def test_gps_minus_utc(t, leap, why):
    assert orvadel.gps_minus_utc(t) == leap, why
    # The value is looked up through the reference day, which is left at the instant's day.
    assert orvadel.reference_day() == orvadel.to_mjd(t.date())[0]
