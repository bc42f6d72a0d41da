"""Instants of any kind -> the engine's (day number, seconds of day) on a time scale.

ISO 8601 strings are read by the engine (orvadel_parse_instant), dates and datetimes
take their day numbers from its calendar (orvadel_mjd_of_date), and the scales are its
own (orvadel_scale_name): nothing here restates them.

datetime64 values are split by the engine, by integer arithmetic on their count: whole
days, then the ticks of the day, divided once by the ticks of a second (units down to the
nanosecond, where a day's ticks stay below 2**53) or as whole seconds plus a fraction
(finer units), so no value is ever held as a float count of seconds since an epoch.  NaT
becomes a NaN second, which the engine turns into NaN in that element only.
"""

from __future__ import annotations

import ctypes
import datetime as _dt
from typing import Any, Optional, Tuple

import numpy as np

__all__ = ["convert", "describe_index", "scale_code", "scale_names"]

_MJD_OF_1970 = 40587

# Ticks per second of the datetime64 units finer than a second, and seconds per tick
# of the coarser linear ones.
_SUBSECOND = {"ms": 10**3, "us": 10**6, "ns": 10**9, "ps": 10**12, "fs": 10**15, "as": 10**18}
_SECONDS_PER_UNIT = {"s": 1, "m": 60, "h": 3600, "D": 86400, "W": 7 * 86400}


def scale_names() -> Tuple[str, ...]:
    """The engine's time scales in lower case, by their codes."""
    from . import _engine as E

    return E.engine().scales


def scale_code(scale: Any) -> int:
    from . import _engine as E

    if not isinstance(scale, str):
        raise TypeError(f"scale must be one of {', '.join(map(repr, scale_names()))}, got "
                        f"{type(scale).__name__}")
    return E.engine().scale_code(scale)


def describe_index(shape: Tuple[int, ...], flat: int) -> str:
    """'' for a scalar, '[i, j]' for an element of an array of that shape."""
    if not shape:
        return ""
    return "[" + ", ".join(str(int(i)) for i in np.unravel_index(flat, shape)) + "]"


def _from_datetime64(values: np.ndarray, name: str,
                     threads: int = 0) -> Tuple[np.ndarray, np.ndarray]:
    """Split by the engine (orvadel_instants_from_counts) on ``threads`` threads (0: all
    cores), which releases the GIL while it works."""
    from . import _engine as E

    shape = values.shape
    values = values.reshape(-1)
    unit, count = np.datetime_data(values.dtype)
    if unit in ("Y", "M", "generic"):
        values = values.astype("datetime64[D]")  # calendar units: exact as whole days
        unit, count = "D", 1
    if unit in _SUBSECOND:
        numerator, denominator = count, _SUBSECOND[unit]
    else:
        numerator, denominator = count * _SECONDS_PER_UNIT[unit], 1
    if numerator >= 2**63:
        raise ValueError(f"{name}: a tick of {values.dtype} is too long for the engine")
    ticks = np.ascontiguousarray(values.view(np.int64))
    mjd = np.empty(ticks.size, dtype=np.int32)
    seconds = np.empty(ticks.size, dtype=np.float64)
    eng = E.engine()
    options = eng.options(scale=0, threads=threads)
    report = E.Report()
    status = eng.cdll.orvadel_instants_from_counts(
        ctypes.byref(options), ticks.ctypes.data, ticks.size, numerator, denominator,
        mjd.ctypes.data, seconds.ctypes.data, ticks.size, ctypes.byref(report))
    if status == E.ERROR_DOMAIN:
        bad = int(report.index)
        raise ValueError(f"{name}{describe_index(shape, bad)} = {values[bad]} lies outside "
                         "the years the engine supports")
    if status != E.OK:
        raise E.EngineError(report.text)
    return mjd.reshape(shape), seconds.reshape(shape)


_NOT_A_TIME = np.iinfo(np.int64).min
_EXACT_SECONDS = 2**53


def tick_unit(time: Any) -> Optional[Tuple[int, int]]:
    """(numerator, denominator) of the tick of a datetime64 array the engine can take as
    counts (none for calendar units, whose counts are not of a fixed length)."""
    if not isinstance(time, np.ndarray) or time.dtype.kind != "M":
        return None
    unit, count = np.datetime_data(time.dtype)
    if unit in _SUBSECOND:
        numerator, denominator = count, _SUBSECOND[unit]
    elif unit in _SECONDS_PER_UNIT:
        numerator, denominator = count * _SECONDS_PER_UNIT[unit], 1
    else:
        return None
    if numerator >= 2**63:
        return None
    return numerator, denominator


def evenly_spaced(time: Any) -> Optional[Tuple[int, float, float, int]]:
    """(start MJD, start seconds, step seconds, count) of a datetime64 array whose values,
    in C order, run from a whole second by a whole number of seconds, without NaT: the
    engine's evenly spaced form gives those instants exactly as their split does.  None
    for anything else."""
    if not isinstance(time, np.ndarray) or time.dtype.kind != "M" or time.size < 3:
        return None
    unit = tick_unit(time)
    if unit is None or not time.flags.c_contiguous:
        return None
    numerator, denominator = unit
    ticks = time.reshape(-1).view(np.int64)
    n = ticks.size
    first, last = int(ticks[0]), int(ticks[-1])
    if first == _NOT_A_TIME or last == _NOT_A_TIME:
        return None
    d = int(ticks[1]) - first
    if (first * numerator) % denominator or (d * numerator) % denominator:
        return None
    step = d * numerator // denominator
    start = first * numerator // denominator
    if abs(step) * n >= _EXACT_SECONDS or abs(start) >= _EXACT_SECONDS:
        return None
    if last != first + (n - 1) * d:
        return None
    # Every difference, a block at a time (no temporary of the array's size).
    block = 1 << 15
    diff = np.empty(min(block, n - 1), dtype=np.int64)
    for a in range(1, n, block):
        b = min(n, a + block)
        out = diff[: b - a]
        np.subtract(ticks[a:b], ticks[a - 1:b - 1], out=out)
        if not (out == d).all():
            return None
    days, seconds = divmod(start, 86400)
    mjd = days + _MJD_OF_1970
    if not -(2**31) <= mjd < 2**31:
        return None
    return mjd, float(seconds), float(step), n


def _parse_string(text: str, options: Any, name: str) -> Tuple[int, float]:
    """The engine's reading of ISO 8601 text; spaces around it are let go."""
    from . import _engine as E

    try:
        return E.engine().parse_instant(text.strip(), options)
    except ValueError as error:
        raise ValueError(f"{name} = {error}") from None


def _mjd_of(value: _dt.date, name: str) -> int:
    from . import _engine as E

    try:
        return E.engine().mjd_of_date(value.year, value.month, value.day)
    except ValueError as error:
        raise ValueError(f"{name} = {value.isoformat()}: {error}") from None


def _from_datetime(value: _dt.datetime, scale: int, name: str) -> Tuple[int, float]:
    if value.tzinfo is not None and value.utcoffset() is not None:
        if scale != 1:
            raise ValueError(f"{name} = {value.isoformat()} has a time zone; a zone gives a "
                             "UTC instant, so pass scale='utc' or a naive datetime")
        value = value.astimezone(_dt.timezone.utc).replace(tzinfo=None)
    mjd = _mjd_of(value.date(), name)
    micro = (value.hour * 3600 + value.minute * 60 + value.second) * 10**6 + value.microsecond
    return mjd, micro / 1e6


def _scalar(value: Any, options: Any, name: str) -> Tuple[int, float]:
    # A missing value (None, or pandas' NaT, a datetime unequal to itself that a
    # tz-aware Series holds for a missing time) gives a NaN second, as NaT does in a
    # datetime64 array.
    if value is None or (isinstance(value, _dt.date) and value != value):
        return 51544, float("nan")
    if isinstance(value, _dt.datetime):
        return _from_datetime(value, options.scale, name)
    if isinstance(value, _dt.date):
        return _mjd_of(value, name), 0.0
    if isinstance(value, str):
        return _parse_string(value, options, name)
    if isinstance(value, np.datetime64):
        mjd, seconds = _from_datetime64(np.asarray(value), name)
        return int(mjd), float(seconds)
    raise TypeError(f"{name} must hold datetime.datetime, datetime.date, numpy.datetime64 "
                    f"or ISO strings, got {type(value).__name__}")


def convert(time: Any, scale: int, name: str = "time", threads: int = 0,
            leap_table: Optional[int] = None) -> Tuple[np.ndarray, np.ndarray]:
    """(mjd int32, seconds float64), both of the shape of ``time``.

    A string's 23:59:60 is checked against the leap-second table (None: the engine's
    default): its UTC day must end with a leap second."""
    from . import _engine as E

    options = E.engine().options(scale=scale, threads=threads, leap_table=leap_table)
    if isinstance(time, (str, _dt.date, np.datetime64)):
        mjd, seconds = _scalar(time, options, name)
        return np.array(mjd, dtype=np.int32), np.array(seconds, dtype=np.float64)
    values = np.asarray(time)
    if values.dtype.kind == "M":
        return _from_datetime64(values, name, threads)
    if values.dtype.kind in "OUS":
        mjd = np.empty(values.shape, dtype=np.int64)
        seconds = np.empty(values.shape, dtype=np.float64)
        for flat, item in enumerate(values.flat):
            if isinstance(item, bytes):
                item = item.decode("ascii", "replace")
            where = f"{name}{describe_index(values.shape, flat)}"
            mjd.flat[flat], seconds.flat[flat] = _scalar(item, options, where)
        if mjd.size and (mjd.min() < -(2**31) or mjd.max() >= 2**31):
            bad = int(np.flatnonzero((mjd < -(2**31)) | (mjd >= 2**31))[0])
            raise ValueError(f"{name}{describe_index(values.shape, bad)} lies outside the "
                             "years the engine supports")
        return mjd.astype(np.int32), seconds
    raise TypeError(
        f"{name} must be datetime.datetime, datetime.date, numpy.datetime64, an ISO string "
        f"or an array of them, got {type(time).__name__} of dtype {values.dtype}"
    )
