"""orvadel.tide of one point at one instant, with as little work around the engine's call
as it can have: the options of the call made once for each set of arguments and kept,
the point, the instant, the output and the report in one block of memory, one call of
orvadel_tide_outer.  The same bits as the general path, which serves every other case:
arrays, other kinds of values, a leap-second list given by path, and any call that the
engine refuses or warns about otherwise than by the expiry of the default table (so that
its errors and warnings are the general path's).
"""

from __future__ import annotations

import ctypes
import datetime as _dt
import threading
from typing import Any, Dict, Optional, Tuple

import numpy as np

from . import _engine as E
from ._times import _scalar as _instant
from ._times import scale_code, tick_unit

# The kinds of times read one at a time (a datetime.datetime is a datetime.date).
_TIMES = (_dt.date, str, np.datetime64)
# The most sets of options kept; past it the cache starts again.
_MOST_OPTIONS = 64
_options: Dict[Tuple[Any, ...], E.Options] = {}
# The day numbers of the days of naive datetimes, as many.
_MOST_DAYS = 4096
_days: Dict[_dt.date, int] = {}
# Each thread's block for its calls.
_local = threading.local()


class _Block(ctypes.Structure):
    """Everything a call reads and writes, in one block: the points and instants structs
    point into it."""

    _fields_ = [
        ("count", ctypes.c_size_t),  # orvadel_points
        ("a", ctypes.c_void_p),
        ("b", ctypes.c_void_p),
        ("c", ctypes.c_void_p),
        ("t_count", ctypes.c_size_t),  # orvadel_instants
        ("t_mjd", ctypes.c_void_p),
        ("t_seconds", ctypes.c_void_p),
        ("t_start_mjd", ctypes.c_int32),
        ("t_start_seconds", ctypes.c_double),
        ("t_step_seconds", ctypes.c_double),
        ("lat", ctypes.c_double),
        ("lon", ctypes.c_double),
        ("height", ctypes.c_double),
        ("seconds", ctypes.c_double),
        ("mjd", ctypes.c_int32),
        ("k_count", ctypes.c_size_t),  # orvadel_tick_instants
        ("k_counts", ctypes.c_void_p),
        ("k_numerator", ctypes.c_int64),
        ("k_denominator", ctypes.c_int64),
        ("tick", ctypes.c_int64),
        ("out", ctypes.c_double * 3),
        ("report", E.Report),
    ]


_OFFSETS = {name: getattr(_Block, name).offset for name in
            ("lat", "lon", "height", "seconds", "mjd", "out", "report", "t_count", "k_count",
             "tick")}


# orvadel_tide_outer and orvadel_tide_pairwise_ticks with every pointer but the
# options' taken as an address: function objects of their own (not the general road's),
# made once for each loaded engine.
_routines: Optional[Tuple[Any, Any, Any]] = None


def _routines_of() -> Tuple[Any, Any]:
    global _routines
    engine = E.engine()
    if _routines is None or _routines[0] is not engine:
        made = []
        for name in ("orvadel_tide_outer", "orvadel_tide_pairwise_ticks"):
            routine = engine.cdll[name]
            routine.restype = ctypes.c_int
            routine.argtypes = [ctypes.POINTER(E.Options), ctypes.c_void_p, ctypes.c_void_p,
                                ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p]
            made.append(routine)
        _routines = (engine, made[0], made[1])
    return _routines[1], _routines[2]


def _number(value: Any) -> Optional[float]:
    """A float or int (not a bool, which is not an int here) as a double, exactly."""
    kind = type(value)
    if kind is float:
        return value
    if kind is int and -(2**53) <= value <= 2**53:
        return float(value)
    return None


def _options_of(key: Tuple[Any, ...]) -> E.Options:
    """The options of a call, checked as the general path checks them (its errors)."""
    from . import _api

    scale, frame, system, ephemeris, dut1, threads = key
    options = E.engine().options(
        scale=scale_code(scale), frame=_api._choice(frame, "frame", E.FRAMES),
        system=_api._choice(system, "system", E.SYSTEMS), ephemeris=_api._ephemeris(ephemeris),
        points=E.POINTS_GEODETIC, threads=_api._threads(threads), leap_table=None,
        dut1=_api._dut1(dut1))
    if len(_options) >= _MOST_OPTIONS:
        _options.clear()
    _options[key] = options
    return options


def tide(time: Any, lat: Any, lon: Any, height: Any, scale: Any, frame: Any, system: Any,
         ephemeris: Any, dut1: Any, leap_seconds: Any, threads: Any) -> Optional[np.ndarray]:
    """The (3,) result of orvadel.tide for one point at one instant given as Python
    numbers and a time read one at a time, with the default leap-second table; None
    when the general path must serve the call."""
    if leap_seconds is not None or not isinstance(time, _TIMES):
        return None
    a, b, c = _number(lat), _number(lon), _number(height)
    if a is None or b is None or c is None or _number(dut1) is None:
        return None
    if not (threads is None or type(threads) is int):
        return None
    key = (scale, frame, system, ephemeris, dut1, threads)
    try:
        options = _options.get(key)
    except TypeError:  # an unhashable option: the general path names it
        return None
    if options is None:
        options = _options_of(key)
    outer, ticks = _routines_of()
    block, base = _block()
    # Height 0: no heights at all, as the general path passes it.
    block.c = None if c == 0.0 else base + _OFFSETS["height"]
    block.lat, block.lon, block.height = a, b, c
    unit = tick_unit(np.asarray(time)) if isinstance(time, np.datetime64) else None
    if unit is not None:
        # A datetime64 of a fixed tick: its count to the engine, which splits it as the
        # general road has it split (the same bits in a pair as in an outer call).
        block.tick = int(time.astype(np.int64))
        block.k_numerator, block.k_denominator = unit
        status = ticks(ctypes.byref(options), base, base + _OFFSETS["k_count"],
                       base + _OFFSETS["out"], 3, base + _OFFSETS["report"])
    else:
        mjd, seconds = _instant_of(time, options)
        if not -(2**31) <= mjd < 2**31:
            return None
        block.mjd, block.seconds = mjd, seconds
        status = outer(ctypes.byref(options), base, base + _OFFSETS["t_count"],
                       base + _OFFSETS["out"], 3, base + _OFFSETS["report"])
    if status != E.OK or block.report.warnings & ~E.WARNING_LEAP_TABLE_EXPIRED:
        return None
    # Past the default table's expiry: the general path's one warning for the table,
    # pointed at the caller (tide, then this function, then warn_expired).
    E.engine().warn_expired(block.report, "default", stacklevel=3)
    return np.array(block.out, dtype=np.float64)


def _block() -> Tuple[_Block, int]:
    """The calling thread's block (a call copies its result out before it returns) and
    its address."""
    kept = getattr(_local, "block", None)
    if kept is None:
        block = _Block()
        base = ctypes.addressof(block)
        block.count = 1
        block.a = base + _OFFSETS["lat"]
        block.b = base + _OFFSETS["lon"]
        block.t_count = 1
        block.t_mjd = base + _OFFSETS["mjd"]
        block.t_seconds = base + _OFFSETS["seconds"]
        block.k_count = 1
        block.k_counts = base + _OFFSETS["tick"]
        kept = _local.block = (block, base)
    return kept


def _instant_of(time: Any, options: E.Options) -> Tuple[int, float]:
    """(day number, seconds) of a time, as the general path reads it; a naive datetime's
    day number is kept for the next calls on the same day."""
    if type(time) is _dt.datetime and time.tzinfo is None:
        day = time.date()
        mjd = _days.get(day)
        if mjd is None:
            mjd = _instant(day, options, "time")[0]
            if len(_days) >= _MOST_DAYS:
                _days.clear()
            _days[day] = mjd
        # The seconds as _times reads a datetime's.
        micro = (time.hour * 3600 + time.minute * 60 + time.second) * 10**6 + time.microsecond
        return mjd, micro / 1e6
    return _instant(time, options, "time")
