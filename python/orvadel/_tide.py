"""The tide: the one-day series of a station, runs of days, and one instant."""

from __future__ import annotations

import ctypes
import datetime as _dt
from typing import NamedTuple, Tuple

import numpy as np

from . import _inputs
from ._calendar import set_reference_day, time_pair
from ._inputs import DateLike, InstantLike, Real
from ._library import library, lock

__all__ = [
    "SAMPLES_PER_DAY",
    "SERIES_DTYPE",
    "SERIES_RUN_DTYPE",
    "Displacement",
    "daily_series",
    "displacement",
    "series",
]

#: Rows of a day: one a minute from 0h through 24h, both ends included.
SAMPLES_PER_DAY = 1441
_COLUMNS = ("seconds", "north", "east", "up")

#: Rows of :func:`daily_series`: seconds since 0h (exactly 60*k), then the displacement
#: in the station's local north, east and up directions, metres.
SERIES_DTYPE = np.dtype([(name, np.float64) for name in _COLUMNS])

#: Rows of :func:`series`: the GPS day of the row, then the fields of SERIES_DTYPE.
SERIES_RUN_DTYPE = np.dtype([("date", "datetime64[D]")] + [(n, np.float64) for n in _COLUMNS])

_DEG_PER_RAD = 57.29577951308232  # 180/pi, the double the library divides by


def _station(lat: Real, lon: Real) -> Tuple[float, float]:
    return _inputs.latitude(lat), _inputs.longitude(lon)


def _calctide(day: _dt.date, lat_deg: float, lon_deg: float) -> np.ndarray:
    """One calctide_ call: the 1441 x 4 table, column by column as the library fills it."""
    raw = np.empty(4 * SAMPLES_PER_DAY, dtype=np.float64)
    year, month, mday = (ctypes.c_int32(v) for v in (day.year, day.month, day.day))
    lib = library()
    with lock:  # calctide_ sets the reference day, then reads it at every sample
        lib.cdll.calctide_(
            ctypes.byref(year),
            ctypes.byref(month),
            ctypes.byref(mday),
            ctypes.byref(ctypes.c_double(lat_deg)),
            ctypes.byref(ctypes.c_double(lon_deg)),
            ctypes.byref(ctypes.c_int32(1)),
            raw.ctypes.data_as(ctypes.POINTER(ctypes.c_double)),
        )
    return raw.reshape(SAMPLES_PER_DAY, 4, order="F")


def daily_series(
    date: DateLike, lat: Real, lon: Real, *, allow_nan: bool = False
) -> np.ndarray:
    """The tide at a station on the ellipsoid, once a minute over one GPS day.

    Args:
        date: the GPS day (datetime.date, a datetime's date, numpy.datetime64 or ISO
            string), 1980-01-06..2016-06-29, the days the built-in leap-second table
            covers for all 1441 rows.
        lat: geodetic latitude, degrees, -90..90.
        lon: longitude, degrees east, -360..360 (taken as the library takes it: one
            step of 360 toward 0..360).
        allow_nan: accept any day from 1900 on and return the library's NaN rows where
            the leap-second lookup fails (all rows after 2016-06-30 or before
            1980-01-05, the last row of 2016-06-30, rows 0..1439 of 1980-01-05).

    Returns:
        structured array of 1441 rows, fields ``seconds`` (0, 60, ..., 86400),
        ``north``, ``east``, ``up`` (metres), all float64.

    Raises:
        ValueError: latitude or longitude out of range or not finite, a date before
            1900, or (unless ``allow_nan``) a day whose series would hold NaN rows.

    Leaves the library's reference day set to ``date``.  Thread-safe: the library call
    runs under the package lock.
    """
    day = _inputs.day(date)
    lat_deg, lon_deg = _station(lat, lon)
    _inputs.series_day(day, allow_nan)
    table = _calctide(day, lat_deg, lon_deg)
    out = np.empty(SAMPLES_PER_DAY, dtype=SERIES_DTYPE)
    for column, name in enumerate(_COLUMNS):
        out[name] = table[:, column]
    return out


def series(
    start: DateLike, end: DateLike, lat: Real, lon: Real, *, allow_nan: bool = False
) -> np.ndarray:
    """:func:`daily_series` for every day from ``start`` through ``end``, concatenated.

    Each day keeps all 1441 rows, so the 24:00 row of one day and the 0h row of the
    next stand for the same instant (computed with each day's own reference day).

    Returns:
        structured array of 1441 rows per day, fields ``date`` (datetime64[D], the day
        of the row), ``seconds``, ``north``, ``east``, ``up``.

    Raises:
        ValueError: ``end`` before ``start``, or any refusal of :func:`daily_series`
            for one of the days (checked for all days before any is computed).

    Thread-safe as :func:`daily_series`.
    """
    first = _inputs.day(start, "start")
    last = _inputs.day(end, "end")
    if last < first:
        raise ValueError(f"end {last.isoformat()} is before start {first.isoformat()}")
    lat_deg, lon_deg = _station(lat, lon)
    days = [first + _dt.timedelta(days=n) for n in range((last - first).days + 1)]
    for day in days:
        _inputs.series_day(day, allow_nan)
    out = np.empty(len(days) * SAMPLES_PER_DAY, dtype=SERIES_RUN_DTYPE)
    for n, day in enumerate(days):
        rows = out[n * SAMPLES_PER_DAY : (n + 1) * SAMPLES_PER_DAY]
        rows["date"] = np.datetime64(day, "D")
        table = _calctide(day, lat_deg, lon_deg)
        for column, name in enumerate(_COLUMNS):
            rows[name] = table[:, column]
    return out


class Displacement(NamedTuple):
    """Tide displacement of a station at one instant, metres.

    ``x``, ``y``, ``z`` are Earth-fixed (z toward the north pole, x toward longitude 0);
    ``north``, ``east``, ``up`` are the same vector in the station's local frame.
    """

    x: float
    y: float
    z: float
    north: float
    east: float
    up: float

    @property
    def earth_fixed(self) -> np.ndarray:
        """(x, y, z) as an array."""
        return np.array([self.x, self.y, self.z])

    @property
    def local(self) -> np.ndarray:
        """(north, east, up) as an array."""
        return np.array([self.north, self.east, self.up])


def _vec3() -> "ctypes.Array[ctypes.c_double]":
    return (ctypes.c_double * 3)()


def displacement(
    instant: InstantLike,
    lat: Real,
    lon: Real,
    height: Real = 0.0,
    *,
    allow_nan: bool = False,
) -> Displacement:
    """The tide displacement of a station at one GPS instant.

    The station, Sun, Moon and rotation are formed as :func:`daily_series` forms them,
    so at height 0 and on a whole minute of the day the result equals that row of the
    day's series.

    Args:
        instant: GPS instant (naive datetime, date, numpy.datetime64 or ISO string).
        lat: geodetic latitude, degrees, -90..90.
        lon: longitude, degrees east, -360..360.
        height: ellipsoidal height, metres (finite).
        allow_nan: return NaN components for a day outside the leap-second table
            instead of raising.

    Raises:
        ValueError: latitude, longitude or height out of range or not finite, a year
            before 1900, or (unless ``allow_nan``) a day outside the leap-second table,
            1980-01-06..2016-06-30.

    Leaves the reference day set to the instant's day.  Thread-safe: runs under the
    package lock.
    """
    value = _inputs.instant(instant)
    lat_deg, lon_deg = _station(lat, lon)
    h = _inputs.finite(height, "height")
    _inputs.leap_second_day(value.date(), "instant", allow_nan)
    # One step of 360 each way toward 0..360, then degrees to radians by division:
    # the station and its frame come out as in the daily series.
    if lon_deg < 0.0:
        lon_deg += 360.0
    if lon_deg >= 360.0:
        lon_deg -= 360.0
    lat_rad = ctypes.c_double(lat_deg / _DEG_PER_RAD)
    lon_rad = ctypes.c_double(lon_deg / _DEG_PER_RAD)
    mjd, fraction = time_pair(value)
    mjd_day = ctypes.c_int32(mjd)
    day_fraction = ctypes.c_double(fraction)
    x, y, z = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
    sun, moon, earth_fixed = _vec3(), _vec3(), _vec3()
    north, east, up = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
    cdll = library().cdll
    with lock:
        cdll.geoxyz_(
            ctypes.byref(lat_rad),
            ctypes.byref(lon_rad),
            ctypes.byref(ctypes.c_double(h)),
            ctypes.byref(x),
            ctypes.byref(y),
            ctypes.byref(z),
        )
        set_reference_day(value.date())
        cdll.sunxyz_(ctypes.byref(mjd_day), ctypes.byref(day_fraction), sun)
        cdll.moonxyz_(ctypes.byref(mjd_day), ctypes.byref(day_fraction), moon)
    station = (ctypes.c_double * 3)(x.value, y.value, z.value)
    # detide_ and rge_ use only their arguments: no lock needed.
    cdll.detide_(station, ctypes.byref(mjd_day), ctypes.byref(day_fraction), sun, moon, earth_fixed)
    dx, dy, dz = (ctypes.c_double(v) for v in earth_fixed)
    cdll.rge_(
        ctypes.byref(lat_rad),
        ctypes.byref(lon_rad),
        ctypes.byref(north),
        ctypes.byref(east),
        ctypes.byref(up),
        ctypes.byref(dx),
        ctypes.byref(dy),
        ctypes.byref(dz),
    )
    return Displacement(dx.value, dy.value, dz.value, north.value, east.value, up.value)
