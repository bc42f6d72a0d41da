"""Calendar helpers: time pairs, GPS - UTC and the reference day."""

from __future__ import annotations

import ctypes
import datetime as _dt
from typing import Tuple

from . import _gps, _inputs
from ._inputs import InstantLike
from ._library import library, lock

__all__ = ["from_mjd", "gps_minus_utc", "reference_day", "to_mjd"]


def _seconds(value: _dt.datetime) -> float:
    return value.second + value.microsecond / 1e6


def time_pair(value: _dt.datetime) -> Tuple[int, float]:
    """civmjd_ of a checked instant (no block is touched)."""
    mjd_day = ctypes.c_int32(0)
    day_fraction = ctypes.c_double(0.0)
    library().cdll.civmjd_(
        ctypes.byref(ctypes.c_int32(value.year)),
        ctypes.byref(ctypes.c_int32(value.month)),
        ctypes.byref(ctypes.c_int32(value.day)),
        ctypes.byref(ctypes.c_int32(value.hour)),
        ctypes.byref(ctypes.c_int32(value.minute)),
        ctypes.byref(ctypes.c_double(_seconds(value))),
        ctypes.byref(mjd_day),
        ctypes.byref(day_fraction),
    )
    return mjd_day.value, day_fraction.value


def set_reference_day(value: _dt.date) -> None:
    """setjd0_ of a checked day.  The caller holds the lock."""
    library().cdll.setjd0_(
        ctypes.byref(ctypes.c_int32(value.year)),
        ctypes.byref(ctypes.c_int32(value.month)),
        ctypes.byref(ctypes.c_int32(value.day)),
    )


def to_mjd(instant: InstantLike) -> Tuple[int, float]:
    """The time pair of an instant: (Modified Julian Date, elapsed fraction of the day).

    The library's calendar counts every fourth year as a leap year, so its day numbers
    agree with the Gregorian calendar from 1900-03-01 through 2100-02-28 and are one
    lower outside that span (1900-01-01 is MJD 15019).

    Args:
        instant: datetime.datetime (naive), datetime.date (0h), numpy.datetime64 or
            ISO string; year 1900 or later.

    Returns:
        ``(mjd_day, day_fraction)``; ``to_mjd(datetime(2000, 1, 1, 12))`` is
        ``(51544, 0.5)``.

    Raises:
        ValueError: a year before 1900, or an aware datetime.

    Thread-safe: touches no block, takes no lock.
    """
    return time_pair(_inputs.instant(instant))


def from_mjd(mjd_day: int, day_fraction: float = 0.0) -> _dt.datetime:
    """The date and time of a time pair, rounded to the microsecond.

    The date is that of ``mjd_day`` and the whole ``day_fraction`` is read as the time
    of day, so a fraction of 1.0 gives 0h of the next day and a negative fraction a time
    on the day before.

    Args:
        mjd_day: Modified Julian Date (int or numpy integer, 32-bit range).
        day_fraction: elapsed part of the day (finite).

    Raises:
        ValueError: a non-finite fraction, a date outside datetime's years 1..9999, or
            29 February 1900 or 2100, days of the library's four-year calendar that
            the Gregorian datetime cannot hold.

    Thread-safe: touches no block, takes no lock.
    """
    day_number = _inputs.int32(mjd_day, "mjd_day")
    fraction = _inputs.finite(day_fraction, "day_fraction")
    fields = [ctypes.c_int32(0) for _ in range(5)]
    second = ctypes.c_double(0.0)
    library().cdll.mjdciv_(
        ctypes.byref(ctypes.c_int32(day_number)),
        ctypes.byref(ctypes.c_double(fraction)),
        *(ctypes.byref(field) for field in fields),
        ctypes.byref(second),
    )
    year, month, day, hour, minute = (field.value for field in fields)
    try:
        midnight = _dt.datetime(year, month, day)
    except ValueError:
        raise ValueError(
            f"MJD {day_number} is {year:04d}-{month:02d}-{day:02d} in the library's "
            "calendar, which datetime cannot represent"
        ) from None
    # timedelta rounds the seconds to the microsecond, which also mends a whole minute
    # that the truncating conversion returns as the minute before plus 59.99999... s.
    try:
        return midnight + _dt.timedelta(hours=hour, minutes=minute, seconds=second.value)
    except OverflowError:
        raise ValueError(
            f"time pair ({day_number}, {fraction!r}) lies outside datetime's years 1..9999"
        ) from None


def gps_minus_utc(instant: InstantLike, *, allow_nan: bool = False) -> float:
    """GPS - UTC in seconds at a GPS instant.

    On the GPS days 1980-01-06..2016-06-30 this is liborvadel's gpsleap_ from its
    built-in table, bit for bit: the value of the GPS day in which the instant falls
    (each leap second takes effect at 0h GPS of its first day), and the reference day
    is left set to that day.  On other days it is the engine's orvadel_gps_minus_utc
    through its default leap-second table, each step at its own instant.

    Raises:
        ValueError: a year before 1900, or (unless ``allow_nan``) an instant outside
            the engine's years.

    Thread-safe: the liborvadel road holds the package lock while it sets the reference
    day and reads it; the engine needs no lock.
    """
    value = _inputs.instant(instant)
    if not _gps.in_table(value.date()):
        return _gps.gps_minus_utc(_gps.mjd_of(value.date()), _gps.seconds_of(value),
                                  f"instant {value.isoformat()}", allow_nan)
    offset = ctypes.c_double(value.hour * 3600 + value.minute * 60 + _seconds(value))
    lib = library()
    with lock:
        set_reference_day(value.date())
        return float(lib.cdll.gpsleap_(ctypes.byref(offset)))


def reference_day() -> int:
    """The reference day (MJD) now held in the library's block mjdoff_.

    daily_series, series, displacement, the ephemerides and gps_minus_utc each set it to
    the day they work on.  Thread-safe (read under the package lock).
    """
    lib = library()
    with lock:
        return int(lib.mjdoff.reference_day)

