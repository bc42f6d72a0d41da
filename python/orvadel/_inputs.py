"""Conversion and checking of the arguments of the public functions.

Every refusal is a ValueError (a value of the right kind but out of range) or a
TypeError (a value of the wrong kind) whose message names the argument and the reason.
"""

from __future__ import annotations

import datetime as _dt
import math
import operator
from typing import Union

import numpy as np

DateLike = Union[_dt.date, np.datetime64, str]
"""A calendar day: datetime.date, datetime.datetime (its date), numpy.datetime64 or an
ISO 8601 string such as "2009-04-13"."""

InstantLike = Union[_dt.datetime, _dt.date, np.datetime64, str]
"""A GPS instant: a naive datetime.datetime (read as GPS time), a datetime.date
(0h GPS), numpy.datetime64 or an ISO 8601 string such as "2009-04-13T06:30:00"."""

Real = Union[float, int, np.floating, np.integer]

FIRST_YEAR = 1900
#: First and last GPS day of liborvadel's built-in leap-second table.  Outside it
#: liborvadel's sidereal angle, Sun, Moon and tide are NaN; the package's come from the
#: engine on every day.
TABLE_FIRST_DAY = _dt.date(1980, 1, 6)
TABLE_LAST_DAY = _dt.date(2016, 6, 30)

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1


def real(value: Real, name: str) -> float:
    """A finite or non-finite float from a Python or numpy real scalar."""
    if isinstance(value, (bool, np.bool_, str, bytes)) or not np.ndim(value) == 0:
        raise TypeError(f"{name} must be a real number, got {value!r}")
    try:
        return float(value)
    except (TypeError, ValueError):
        raise TypeError(f"{name} must be a real number, got {value!r}") from None


def finite(value: Real, name: str) -> float:
    result = real(value, name)
    if not math.isfinite(result):
        raise ValueError(f"{name} must be finite, got {result!r}")
    return result


def latitude(value: Real) -> float:
    """Geodetic latitude in degrees, -90..90."""
    result = finite(value, "latitude")
    if not -90.0 <= result <= 90.0:
        raise ValueError(f"latitude {result!r} degrees is out of range: it must lie in -90..90")
    return result


def longitude(value: Real) -> float:
    """Longitude in degrees, east positive, -360..360."""
    result = finite(value, "longitude")
    if not -360.0 <= result <= 360.0:
        raise ValueError(
            f"longitude {result!r} degrees is out of range: it must lie in -360..360"
        )
    return result


def int32(value: int, name: str) -> int:
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be an integer, got {value!r}")
    try:
        result = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, got {value!r}") from None
    if not INT32_MIN <= result <= INT32_MAX:
        raise ValueError(f"{name} {result} does not fit a 32-bit signed integer")
    return result


def _naive(value: _dt.datetime, name: str) -> _dt.datetime:
    if value.tzinfo is not None and value.utcoffset() is not None:
        raise ValueError(
            f"{name} {value.isoformat()} has a time zone; pass a naive datetime on the "
            "GPS time scale"
        )
    return value.replace(tzinfo=None)


def _from_datetime64(value: np.datetime64, name: str, unit: str) -> object:
    if np.isnat(value):
        raise ValueError(f"{name} is NaT (not a time)")
    converted = value.astype(f"datetime64[{unit}]").item()
    if not isinstance(converted, _dt.date):  # numpy hands back an int out of range
        raise ValueError(f"{name} {value} lies outside the years 1..9999")
    return converted


def day(value: DateLike, name: str = "date") -> _dt.date:
    """A calendar day, year 1900 or later."""
    if isinstance(value, _dt.datetime):
        result = _naive(value, name).date()
    elif isinstance(value, _dt.date):
        result = value
    elif isinstance(value, np.datetime64):
        result = _from_datetime64(value, name, "D")  # type: ignore[assignment]
    elif isinstance(value, str):
        try:
            result = _dt.date.fromisoformat(value)
        except ValueError:
            raise ValueError(f"{name} {value!r} is not an ISO date (YYYY-MM-DD)") from None
    else:
        raise TypeError(
            f"{name} must be a datetime.date, datetime.datetime, numpy.datetime64 or "
            f"ISO string, got {type(value).__name__}"
        )
    _check_year(result, name)
    return result


def instant(value: InstantLike, name: str = "instant") -> _dt.datetime:
    """A naive datetime on the GPS scale, year 1900 or later."""
    if isinstance(value, _dt.datetime):
        result = _naive(value, name)
    elif isinstance(value, _dt.date):
        result = _dt.datetime.combine(value, _dt.time())
    elif isinstance(value, np.datetime64):
        converted = _from_datetime64(value, name, "us")
        result = (
            converted
            if isinstance(converted, _dt.datetime)
            else _dt.datetime.combine(converted, _dt.time())  # type: ignore[arg-type]
        )
    elif isinstance(value, str):
        try:
            parsed = _dt.datetime.fromisoformat(value)
        except ValueError:
            raise ValueError(f"{name} {value!r} is not an ISO date and time") from None
        result = _naive(parsed, name)
    else:
        raise TypeError(
            f"{name} must be a datetime.datetime, datetime.date, numpy.datetime64 or "
            f"ISO string, got {type(value).__name__}"
        )
    _check_year(result, name)
    return result


def _check_year(value: _dt.date, name: str) -> None:
    if value.year < FIRST_YEAR:
        raise ValueError(
            f"{name} {value.isoformat()} is before 1900: the library refuses years before "
            "1900"
        )
