"""The tide: the one-day series of a station, runs of days, and one instant."""

from __future__ import annotations

import ctypes
import datetime as _dt
from typing import NamedTuple, Tuple

import numpy as np

from . import _gps, _inputs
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


def _engine_rows(day: _dt.date, lat_deg: float, lon_deg: float, step: float,
                 allow_nan: bool) -> Tuple[np.ndarray, np.ndarray]:
    """(seconds, (n, 3) north/east/up) of a GPS day from the engine."""
    mjd, seconds = _gps.day_table(day, step)
    neu = _gps.tide(mjd, seconds, lat_deg, lon_deg, 0.0, 0, f"date {day.isoformat()}",
                    allow_nan)
    return seconds, neu


def _day_rows(day: _dt.date, lat_deg: float, lon_deg: float, step: float,
              allow_nan: bool) -> Tuple[np.ndarray, np.ndarray]:
    """calctide_ where the day and step are its own, the engine elsewhere."""
    if step == 60.0 and _gps.in_table(day) and day != _inputs.TABLE_LAST_DAY:
        table = _calctide(day, lat_deg, lon_deg)
        return table[:, 0], table[:, 1:]
    return _engine_rows(day, lat_deg, lon_deg, step, allow_nan)


def _step(value: Real) -> float:
    step = _inputs.finite(value, "step")
    if not 0.0 < step <= 86400.0:
        raise ValueError(f"step {step!r} s is out of range: it must lie in (0, 86400]")
    return step


def daily_series(
    date: DateLike, lat: Real, lon: Real, *, allow_nan: bool = False
) -> np.ndarray:
    """The tide at a station on the ellipsoid, once a minute over one GPS day.

    For the days 1980-01-06..2016-06-29, whose 1441 rows liborvadel's leap-second table
    covers, this is liborvadel's calctide_, bit for bit.  Every other day the engine
    supports (1972-2099) comes from the engine, within 1e-12 m of the model, with its
    own leap-second table (the default one).

    Args:
        date: the GPS day (datetime.date, a datetime's date, numpy.datetime64 or ISO
            string), 1900 or later.
        lat: geodetic latitude, degrees, -90..90.
        lon: longitude, degrees east, -360..360 (taken as the library takes it: one
            step of 360 toward 0..360).
        allow_nan: return NaN rows for a day the engine refuses instead of raising.

    Returns:
        structured array of 1441 rows, fields ``seconds`` (0, 60, ..., 86400),
        ``north``, ``east``, ``up`` (metres), all float64; its dtype's metadata holds
        ``lat``, ``lon`` and ``date``, which :func:`plot_series` puts in its title.

    Raises:
        ValueError: latitude or longitude out of range or not finite, a date before
            1900, or (unless ``allow_nan``) a day outside the engine's years,
            1972-2099.

    Thread-safe: the liborvadel call runs under the package lock and leaves its
    reference day set to ``date``; the engine needs no lock.
    """
    day = _inputs.day(date)
    lat_deg, lon_deg = _station(lat, lon)
    seconds, neu = _day_rows(day, lat_deg, lon_deg, 60.0, allow_nan)
    # The station and the day ride along in the dtype's metadata, for plot_series.
    described = np.dtype(SERIES_DTYPE, metadata={"lat": lat_deg, "lon": lon_deg,
                                                 "date": day.isoformat()})
    out = np.empty(seconds.size, dtype=described)
    out["seconds"] = seconds
    for column, name in enumerate(_COLUMNS[1:]):
        out[name] = neu[:, column]
    return out


def series(
    start: DateLike,
    end: DateLike,
    lat: Real,
    lon: Real,
    *,
    allow_nan: bool = False,
    step: Real = 60.0,
) -> np.ndarray:
    """The tide of every GPS day from ``start`` through ``end``, day after day.

    Each day holds the samples 0, step, 2 step, ... up to 24:00 (both ends when the
    step divides the day), so the 24:00 row of one day and the 0h row of the next stand
    for the same instant.  With the default step of 60 s each day is that of
    :func:`daily_series`: liborvadel's calctide_ bit for bit on the days its table
    covers, the engine (within 1e-12 m of the model) on the others; any other step comes
    from the engine for every day.

    Args:
        start, end: the first and last GPS day.
        lat, lon: as for :func:`daily_series`.
        allow_nan: NaN rows for a day the engine refuses instead of raising.
        step: seconds between samples, in (0, 86400].

    Returns:
        structured array of 86400 // step + 1 rows per day, fields ``date``
        (datetime64[D], the day of the row), ``seconds``, ``north``, ``east``, ``up``.

    Raises:
        ValueError: ``end`` before ``start``, a bad step, or any refusal of
            :func:`daily_series` for one of the days.

    Thread-safe as :func:`daily_series`.
    """
    first = _inputs.day(start, "start")
    last = _inputs.day(end, "end")
    if last < first:
        raise ValueError(f"end {last.isoformat()} is before start {first.isoformat()}")
    lat_deg, lon_deg = _station(lat, lon)
    step_s = _step(step)
    rows_per_day = int(86400.0 // step_s) + 1
    days = [first + _dt.timedelta(days=n) for n in range((last - first).days + 1)]
    described = np.dtype(SERIES_RUN_DTYPE, metadata={"lat": lat_deg, "lon": lon_deg})
    out = np.empty(len(days) * rows_per_day, dtype=described)
    for n, day in enumerate(days):
        rows = out[n * rows_per_day : (n + 1) * rows_per_day]
        rows["date"] = np.datetime64(day, "D")
        seconds, neu = _day_rows(day, lat_deg, lon_deg, step_s, allow_nan)
        rows["seconds"] = seconds
        for column, name in enumerate(_COLUMNS[1:]):
            rows[name] = neu[:, column]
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

    On the GPS days 1980-01-06..2016-06-30 of liborvadel's leap-second table this is
    liborvadel's geoxyz_, sunxyz_, moonxyz_, detide_ and rge_, bit for bit, formed as
    :func:`daily_series` forms them (so at height 0 on a whole minute it equals that row
    of the day's series).  Every other instant the engine supports comes from the
    engine, within 1e-12 m of the model.

    Args:
        instant: GPS instant (naive datetime, date, numpy.datetime64 or ISO string).
        lat: geodetic latitude, degrees, -90..90.
        lon: longitude, degrees east, -360..360.
        height: ellipsoidal height, metres (finite).
        allow_nan: return NaN components for an instant the engine refuses instead of
            raising.

    Raises:
        ValueError: latitude, longitude or height out of range or not finite, a year
            before 1900, or (unless ``allow_nan``) an instant outside the engine's
            years.

    Thread-safe: the liborvadel road runs under the package lock and leaves the
    reference day set to the instant's day; the engine needs no lock.
    """
    value = _inputs.instant(instant)
    lat_deg, lon_deg = _station(lat, lon)
    h = _inputs.finite(height, "height")
    if not _gps.in_table(value.date()):
        mjd_e = np.array([_gps.mjd_of(value.date())], dtype=np.int32)
        sec_e = np.array([_gps.seconds_of(value)])
        what = f"instant {value.isoformat()}"
        xyz = _gps.tide(mjd_e, sec_e, lat_deg, lon_deg, h, 1, what, allow_nan)[0]
        neu = _gps.tide(mjd_e, sec_e, lat_deg, lon_deg, h, 0, what, allow_nan)[0]
        return Displacement(*(float(v) for v in xyz), *(float(v) for v in neu))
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
