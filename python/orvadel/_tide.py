"""The tide: the one-day series of a station, runs of days, and one instant.

Each computes through the engine alone, one call of orvadel_tide_outer for a day or an
instant, on every date: the same bits as :func:`orvadel.tide` of the same point at the
same GPS instants.  Against liborvadel (calctide_, and the chain geoxyz_, sunxyz_,
moonxyz_, detide_, rge_) on the days of its leap-second table the results are not the
same bits but lie within 1e-12 m: the engine forms what changes only over days from its
series over quarters of a day and the station's sines and cosines with its own kernel
(measured: 1.9e-13 m at most over every day 1980-01-06..2016-06-29 at five stations,
1.4e-13 m at 20000 instants).  The one exception is the first seconds of the GPS day
after each leap second: liborvadel takes the new GPS - UTC from 0h GPS on (its table is
indexed by GPS day), the engine the old one up to the leap second's UTC instant, 16 or
17 s later; the sidereal angle then differs by one second of the Earth's rotation and
the tide by up to 4e-5 m (row 0 of that day's series and row 1440 of the day before).
"""

from __future__ import annotations

import datetime as _dt
from typing import NamedTuple, Tuple

import numpy as np

from . import _engine as E
from . import _gps, _inputs
from ._inputs import DateLike, InstantLike, Real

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


def _station(lat: Real, lon: Real) -> Tuple[float, float]:
    return _inputs.latitude(lat), _inputs.longitude(lon)


def _day_rows(day: _dt.date, lat_deg: float, lon_deg: float, step: float,
              allow_nan: bool) -> Tuple[np.ndarray, np.ndarray]:
    """(seconds, (n, 3) north/east/up) of a GPS day: one engine call over its samples."""
    seconds, instants = _gps.day_samples(day, step)
    neu = _gps.tide(instants, seconds.size, lat_deg, lon_deg, 0.0, E.FRAMES["neu"],
                    f"date {day.isoformat()}", allow_nan)
    return seconds, neu


# The least step, the tool's least --step: 86.4 million samples a day.  Below it a day's
# count of samples would run past what an array can hold (and 86400 / 5e-324 past any
# integer).
_MIN_STEP_S = 1e-3


def _step(value: Real) -> float:
    step = _inputs.finite(value, "step")
    if not _MIN_STEP_S <= step <= 86400.0:
        raise ValueError(f"step {step!r} s is out of range: it must lie in "
                         f"[{_MIN_STEP_S:g}, 86400] s")
    return step


def daily_series(
    date: DateLike, lat: Real, lon: Real, *, allow_nan: bool = False
) -> np.ndarray:
    """The tide at a station on the ellipsoid, once a minute over one GPS day.

    One call of the engine for every day it supports (1972-2099), with its default
    leap-second table: the same bits as ``tide(times, lat, lon, scale="gps")`` of the
    day's instants 0h, 0h01, ..., 24:00, within 1e-12 m of the model.  On the days of
    liborvadel's table this is within 1e-12 m of calctide_, not its bits, except at 0h
    GPS after a leap second (see the module's notes).

    Args:
        date: the GPS day (datetime.date, a datetime's date, numpy.datetime64 or ISO
            string), 1900 or later.
        lat: geodetic latitude, degrees, -90..90.
        lon: longitude, degrees east, -360..360 (reduced by the engine, exactly, modulo
            360).
        allow_nan: return NaN rows for a day the engine refuses instead of raising.

    Returns:
        structured array of 1441 rows, fields ``seconds`` (0, 60, ..., 86400),
        ``north``, ``east``, ``up`` (metres), all float64; its dtype's metadata holds
        ``lat``, ``lon`` and ``date``, which :func:`plot_series` puts in its title.

    Raises:
        ValueError: latitude or longitude out of range or not finite, a date before
            1900, or (unless ``allow_nan``) a day outside the engine's years,
            1972-2099.

    Thread-safe and takes no lock: liborvadel's reference day is neither read nor set.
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
    for the same instant.  Each day is one call of the engine, the same bits as
    :func:`tide` of its instants on the GPS scale; with the default step of 60 s, the
    rows of :func:`daily_series`.

    Args:
        start, end: the first and last GPS day.
        lat, lon: as for :func:`daily_series`.
        allow_nan: NaN rows for a day the engine refuses instead of raising.
        step: seconds between samples, from 0.001 (a millisecond, as the tool's
            ``--step``) through 86400.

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


def displacement(
    instant: InstantLike,
    lat: Real,
    lon: Real,
    height: Real = 0.0,
    *,
    allow_nan: bool = False,
) -> Displacement:
    """The tide displacement of a station at one GPS instant.

    Two calls of the engine at the instant, one in each frame, on every date it supports
    (1972-2099): the same bits as ``tide(instant, lat, lon, height, scale="gps")`` with
    ``frame="xyz"`` and with ``frame="neu"``, within 1e-12 m of the model; so at height 0
    on a whole minute it equals that row of :func:`daily_series`.  On the days of
    liborvadel's table this is within 1e-12 m of its chain geoxyz_, sunxyz_, moonxyz_,
    detide_, rge_, not its bits, except in the first seconds of the GPS day after a leap
    second (see the module's notes).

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

    Thread-safe and takes no lock: liborvadel's reference day is neither read nor set.
    """
    value = _inputs.instant(instant)
    lat_deg, lon_deg = _station(lat, lon)
    h = _inputs.finite(height, "height")
    mjd = np.array([_gps.mjd_of(value.date())], dtype=np.int32)
    seconds = np.array([_gps.seconds_of(value)], dtype=np.float64)
    instants = E.instants_explicit(mjd, seconds)
    what = f"instant {value.isoformat()}"
    xyz, neu = (_gps.tide(instants, 1, lat_deg, lon_deg, h, E.FRAMES[frame], what, allow_nan)[0]
                for frame in ("xyz", "neu"))
    return Displacement(*(float(v) for v in xyz), *(float(v) for v in neu))
