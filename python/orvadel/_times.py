"""Instants of any kind -> the engine's (day number, seconds of day) on a time scale.

ISO 8601 strings are read by the engine (orvadel_parse_instant), dates and datetimes
take their day numbers from its calendar (orvadel_mjd_of_date), and the scales are its
own (orvadel_scale_name): nothing here restates them.

datetime64 values are split by the engine, by integer arithmetic on their count: whole
days, then the ticks of the day, divided once by the ticks of a second (units down to the
nanosecond, where a day's ticks stay below 2**53) or as whole seconds plus a fraction
(finer units), so no value is ever held as a float count of seconds since an epoch.  NaT
becomes a NaN second, which the engine turns into NaN in that element only.

The other forms of many instants become datetime64 first, by array operations, wherever
that gives the same instants, so that they take the same roads at nearly the same speed:
a timezone-aware pandas index or Series (its UTC instants, on the UTC scale), arrays of
datetime.datetime (naive, or all aware on the UTC scale) or of datetime.date, and ISO
strings of the plain forms YYYY-MM-DD[Thh:mm[:ss[.f...]]] (a space for the T, a comma for
the point, up to nine decimals, hours 00-23, seconds 00-59, years 1972-2099), whose
reading as datetime64[ns] is exactly the engine's (the same day and the same seconds,
rounded once).  Every other string (a zone, 24:00, 23:59:60, spaces around it, text that
is no instant) goes to the engine's reader, one at a time, as does any array that mixes
kinds.
"""

from __future__ import annotations

import ctypes
import datetime as _dt
import itertools
import operator
from typing import Any, Optional, Tuple

import numpy as np

__all__ = ["ElementError", "ElementTypeError", "ElementValueError", "as_datetime64", "convert",
           "describe_index", "scale_code", "scale_names"]

_MJD_OF_1970 = 40587
_UTC = 1  # orvadel_scale of UTC
_EPOCH = _dt.datetime(1970, 1, 1)
_EPOCH_UTC = _EPOCH.replace(tzinfo=_dt.timezone.utc)
_EPOCH_DAY = _dt.date(1970, 1, 1)
_MICROSECOND = _dt.timedelta(microseconds=1)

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


class ElementError(Exception):
    """An error about one element of an argument: ``argument``, the element's flat index
    ``flat`` in an array of shape ``shape`` as the function received it, and the rest of
    the message, ``detail``.  The message is "lat[2, 0]: ...".  Code that passes a
    function a part of a larger array (a dask chunk) re-describes it at the element's
    place in the whole (orvadel._xarray)."""

    def __init__(self, argument: str, shape: Tuple[int, ...], flat: int, detail: str) -> None:
        self.argument = argument
        self.shape = tuple(int(n) for n in shape)
        self.flat = int(flat)
        self.detail = detail
        super().__init__(f"{argument}{describe_index(self.shape, self.flat)}{detail}")

    def __reduce__(self) -> Any:
        # Pickled by value (a dask worker process sends it to the client).
        return type(self), (self.argument, self.shape, self.flat, self.detail)


class ElementValueError(ElementError, ValueError):
    """A value outside the domain, at one element."""


class ElementTypeError(ElementError, TypeError):
    """An element of the wrong kind."""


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
        raise ElementValueError(name, shape, bad, f" = {values[bad]} lies outside the years "
                                "the engine supports")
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


def _zone_refused(name: str, shape: Tuple[int, ...], flat: int, value: Any) -> ValueError:
    return ElementValueError(name, shape, flat, f" = {value.isoformat()} has a time zone; a "
                             "zone gives a UTC instant, so pass scale='utc' or a naive "
                             "datetime")


def _aware_pandas(time: Any, scale: int, name: str) -> Optional[np.ndarray]:
    """The UTC instants of a timezone-aware pandas index, Series or array as
    datetime64 (NaT kept); None for anything else."""
    dtype = getattr(time, "dtype", None)
    if getattr(dtype, "tz", None) is None or getattr(dtype, "kind", None) != "M":
        return None
    values = getattr(time, "array", time)  # positional: a Series' index plays no part
    ticks = np.asarray(values.asi8, dtype=np.int64)
    if scale != _UTC:
        named = np.flatnonzero(ticks != _NOT_A_TIME)
        if named.size:
            raise _zone_refused(name, ticks.shape, int(named[0]), values[int(named[0])])
    return ticks.view(f"datetime64[{getattr(dtype, 'unit', 'ns')}]")


def _datetimes(values: np.ndarray, scale: int) -> Optional[np.ndarray]:
    """datetime64[us] of an object array of datetime.datetime alone (naive, or all with
    a zone on the UTC scale: their UTC instants), datetime64[D] of one of datetime.date
    alone; None for any other content, which is read one element at a time."""
    flat = values.reshape(-1).tolist()
    kinds = set(map(type, flat))
    if kinds == {_dt.date}:
        days = np.fromiter(map(operator.sub, flat, itertools.repeat(_EPOCH_DAY)),
                           dtype=object, count=len(flat))
        return np.array([d.days for d in days], dtype=np.int64).view(
            "datetime64[D]").reshape(values.shape)
    if kinds != {_dt.datetime}:
        return None
    zones = set(map(operator.attrgetter("tzinfo"), flat))
    if zones == {None}:
        epoch = _EPOCH
    elif None in zones or scale != _UTC:
        return None  # the elements' own reading names the one at fault
    else:
        epoch = _EPOCH_UTC
    try:
        micro = np.fromiter(
            map(operator.floordiv, map(operator.sub, flat, itertools.repeat(epoch)),
                itertools.repeat(_MICROSECOND)), dtype=np.int64, count=len(flat))
    except (TypeError, ValueError, OverflowError):
        return None  # a zone without an offset, a value out of range
    return micro.view("datetime64[us]").reshape(values.shape)


# The plain ISO forms by their length: YYYY-MM-DD (10), ...Thh:mm (16), ...:ss (19), then
# one to nine decimals (21 to 29).  Each character's class: 1 a digit, 2 '-', 3 ':', 4 the
# T or a space, 5 the point or a comma, 0 anything else.
_PLAIN_LENGTHS = (10, 16, 19) + tuple(range(21, 30))
_PLAIN_FORM = [1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 4, 1, 1, 3, 1, 1, 3, 1, 1, 5] + [1] * 9
_CLASS = np.zeros(129, dtype=np.int8)
_CLASS[48:58] = 1
_CLASS[ord("-")] = 2
_CLASS[ord(":")] = 3
_CLASS[[ord("T"), ord(" ")]] = 4
_CLASS[[ord("."), ord(",")]] = 5
_PLAIN_BLOCK = 1 << 14
_MONTH_DAYS = np.array([0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31])


def _plain_iso(values: np.ndarray) -> Tuple[np.ndarray, np.ndarray]:
    """(which elements, their nanoseconds from 1970) of a flat 'U' or 'S' array whose
    elements are plain ISO forms (see the module's notes), read by array operations:
    the characters' classes against the form's, then the fields from their digits."""
    n = values.size
    taken = np.zeros(n, dtype=bool)
    ticks = np.zeros(n, dtype=np.int64)
    width = values.dtype.itemsize // (4 if values.dtype.kind == "U" else 1)
    if width < 10 or n == 0:
        return taken, ticks
    codes_of = values.view(np.uint32 if values.dtype.kind == "U" else np.uint8).reshape(n, width)
    for a in range(0, n, _PLAIN_BLOCK):
        block = codes_of[a:a + _PLAIN_BLOCK]
        # The characters up to the last that is not NUL; a NUL within them fails the form.
        length = np.count_nonzero(block, axis=1)
        for size in _PLAIN_LENGTHS:
            if size > width:
                break
            rows = np.flatnonzero(length == size)
            if rows.size == 0:
                continue
            # Codes beyond ASCII become 128, of no class.
            chars = np.minimum((block[rows] if rows.size < block.shape[0] else block)[:, :size],
                               128).astype(np.uint8)
            form = np.take(_CLASS, chars) == np.array(_PLAIN_FORM[:size], dtype=np.int8)
            ok = form.all(axis=1)
            digit = [chars[:, k].astype(np.int64) - 48 for k in range(size)]

            def number(first: int, last: int) -> np.ndarray:
                value = digit[first]
                for k in range(first + 1, last):
                    value = value * 10 + digit[k]
                return value

            year, month, day = number(0, 4), number(5, 7), number(8, 10)
            seconds = np.zeros(rows.size, dtype=np.int64)
            if size >= 16:
                hour, minute = number(11, 13), number(14, 16)
                ok &= (hour <= 23) & (minute <= 59)
                seconds = hour * 3600 + minute * 60
            if size >= 19:
                second = number(17, 19)
                ok &= second <= 59
                seconds += second
            leap = (year % 4 == 0) & ((year % 100 != 0) | (year % 400 == 0))
            ok &= (year >= 1972) & (year <= 2099) & (month >= 1) & (month <= 12)
            last = _MONTH_DAYS[np.clip(month, 0, 12)] + (leap & (month == 2))
            ok &= (day >= 1) & (day <= last)
            # Days from 1970-01-01 of the Gregorian date (its days from 0000-03-01, less
            # those of 1970-01-01).
            y = year - (month <= 2)
            shifted = np.where(month > 2, month - 3, month + 9)
            days = (365 * y + y // 4 - y // 100 + y // 400 + (153 * shifted + 2) // 5 + day - 1
                    - 719468)
            value = (days * 86400 + seconds) * 10**9
            if size >= 21:
                value += number(20, size) * 10 ** (29 - size)
            taken[a + rows[ok]] = True
            ticks[a + rows[ok]] = value[ok]
    return taken, ticks


def _strings(values: np.ndarray) -> Optional[np.ndarray]:
    """datetime64[ns] of an array of plain ISO strings ('U', 'S' or objects all str);
    None when any element is of another form."""
    if values.dtype.kind == "O":
        flat = values.reshape(-1).tolist()
        if set(map(type, flat)) != {str}:
            return None
        values = np.array(flat, dtype=str).reshape(values.shape)
    taken, ticks = _plain_iso(values.reshape(-1))
    if not taken.all():
        return None
    return ticks.view("datetime64[ns]").reshape(values.shape)


def as_datetime64(time: Any, scale: int, name: str = "time") -> Any:
    """Instants of the forms the module's notes name as datetime64 of the same instants;
    anything else as it is."""
    aware = _aware_pandas(time, scale, name)
    if aware is not None:
        return aware
    if not isinstance(time, (np.ndarray, list, tuple)) or isinstance(time, np.datetime64):
        return time
    values = np.asarray(time) if not isinstance(time, np.ndarray) else time
    if values.ndim == 0 or values.size == 0:
        return time
    if values.dtype.kind in "US":
        converted = _strings(values)
    elif values.dtype.kind == "O":
        first = values.reshape(-1)[0]
        converted = _strings(values) if isinstance(first, str) else _datetimes(values, scale)
    else:
        return time
    return time if converted is None else converted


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
    time = as_datetime64(time, scale, name)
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
            raise ElementValueError(name, values.shape, bad,
                                    " lies outside the years the engine supports")
        return mjd.astype(np.int32), seconds
    raise TypeError(
        f"{name} must be datetime.datetime, datetime.date, numpy.datetime64, an ISO string "
        f"or an array of them, got {type(time).__name__} of dtype {values.dtype}"
    )
