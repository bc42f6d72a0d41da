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
# Each set's options, and the argument that passes them.
_options: Dict[Tuple[Any, ...], Tuple[E.Options, Any]] = {}
# The day numbers of the days of naive datetimes (by proleptic ordinal), as many.
_MOST_DAYS = 4096
_days: Dict[int, int] = {}
# Each thread's room for its calls.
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


class _Room:
    """A thread's block and the arguments of its calls, made once: the addresses as
    ctypes values (passed as they are, with nothing converted per call), the output and
    the tick of a datetime64 as numpy views of the block, the report's warnings as a
    ctypes value over it."""

    __slots__ = ("block", "height", "points", "instants", "ticks", "out", "three", "report",
                 "result", "warnings", "tick_dtype", "tick_view", "tick_views")

    def __init__(self) -> None:
        block = self.block = _Block()
        base = ctypes.addressof(block)
        block.count = 1
        block.a = base + _OFFSETS["lat"]
        block.b = base + _OFFSETS["lon"]
        block.t_count = 1
        block.t_mjd = base + _OFFSETS["mjd"]
        block.t_seconds = base + _OFFSETS["seconds"]
        block.k_count = 1
        block.k_counts = base + _OFFSETS["tick"]
        self.height = base + _OFFSETS["height"]
        self.points = ctypes.c_void_p(base)
        self.instants = ctypes.c_void_p(base + _OFFSETS["t_count"])
        self.ticks = ctypes.c_void_p(base + _OFFSETS["k_count"])
        self.out = ctypes.c_void_p(base + _OFFSETS["out"])
        self.three = ctypes.c_size_t(3)
        self.report = ctypes.c_void_p(base + _OFFSETS["report"])
        self.result = np.frombuffer(block, dtype=np.float64, count=3, offset=_OFFSETS["out"])
        self.warnings = ctypes.c_uint.from_address(
            base + _OFFSETS["report"] + E.Report.warnings.offset)
        # The datetime64 unit the tick was last given in (none yet: a dtype no datetime64
        # has), and a view of the tick in it.
        self.tick_dtype: Any = np.dtype(np.bool_)
        self.tick_view: Any = None
        self.tick_views: Dict[Any, Tuple[Any, Any]] = {}

    def tick_in(self, dtype: Any) -> bool:
        """Makes the tick a view in dtype, a datetime64 unit, and sets the unit's tick
        length; False for a unit the engine cannot take as counts (calendar units)."""
        kept = self.tick_views.get(dtype)
        if kept is None:
            unit = tick_unit(np.empty(0, dtype=dtype))
            view = None if unit is None else np.frombuffer(self.block, dtype=dtype, count=1,
                                                           offset=_OFFSETS["tick"])
            kept = self.tick_views[dtype] = (view, unit)
        if kept[0] is None:
            return False
        self.tick_dtype, self.tick_view = dtype, kept[0]
        self.block.k_numerator, self.block.k_denominator = kept[1]
        return True


# orvadel_tide_outer and orvadel_tide_pairwise_ticks without argument types (every
# argument comes made, as ctypes values): function objects of their own (not the general
# road's), made once for each loaded engine.
_routines: Optional[Tuple[Any, Any, Any]] = None


def _routines_of(engine: Any) -> Tuple[Any, Any]:
    global _routines
    made = []
    for name in ("orvadel_tide_outer", "orvadel_tide_pairwise_ticks"):
        routine = engine.cdll[name]
        routine.restype = ctypes.c_int
        routine.argtypes = None
        made.append(routine)
    _routines = (engine, made[0], made[1])
    return made[0], made[1]


def _number(value: Any) -> Optional[float]:
    """A float or int (not a bool, which is not an int here) as a double, exactly."""
    kind = type(value)
    if kind is float:
        return value
    if kind is int and -(2**53) <= value <= 2**53:
        return float(value)
    return None


def _options_of(key: Tuple[Any, ...]) -> Tuple[E.Options, Any]:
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
    made = _options[key] = (options, ctypes.byref(options))
    return made


def tide(time: Any, lat: Any, lon: Any, height: Any, scale: Any, frame: Any, system: Any,
         ephemeris: Any, dut1: Any, leap_seconds: Any, threads: Any) -> Optional[np.ndarray]:
    """The (3,) result of orvadel.tide for one point at one instant given as Python
    numbers and a time read one at a time, with the default leap-second table; None
    when the general path must serve the call."""
    if leap_seconds is not None or not isinstance(time, _TIMES):
        return None
    a = lat if type(lat) is float else _number(lat)
    b = lon if type(lon) is float else _number(lon)
    c = height if type(height) is float else _number(height)
    if a is None or b is None or c is None or (type(dut1) is not float and _number(dut1) is None):
        return None
    if not (threads is None or type(threads) is int):
        return None
    key = (scale, frame, system, ephemeris, dut1, threads)
    try:
        made = _options.get(key)
    except TypeError:  # an unhashable option: the general path names it
        return None
    if made is None:
        made = _options_of(key)
    engine = E._loaded
    if _routines is None or engine is None or _routines[0] is not engine:
        engine = E.engine()
        outer, ticks = _routines_of(engine)
    else:
        outer, ticks = _routines[1], _routines[2]
    room = getattr(_local, "room", None)
    if room is None:
        room = _local.room = _Room()
    block = room.block
    # Height 0: no heights at all, as the general path passes it.
    block.c = None if c == 0.0 else room.height
    block.lat, block.lon, block.height = a, b, c
    if type(time) is np.datetime64 and (
            time.dtype == room.tick_dtype or room.tick_in(time.dtype)):
        # A datetime64 of a fixed tick: its count to the engine, which splits it as the
        # general road has it split (the same bits in a pair as in an outer call).
        room.tick_view[0] = time
        status = ticks(made[1], room.points, room.ticks, room.out, room.three, room.report)
    else:
        mjd, seconds = _instant_of(time, made[0])
        if not -(2**31) <= mjd < 2**31:
            return None
        block.mjd, block.seconds = mjd, seconds
        status = outer(made[1], room.points, room.instants, room.out, room.three, room.report)
    warned = room.warnings.value
    if status != E.OK or warned & ~E.WARNING_LEAP_TABLE_EXPIRED:
        return None
    if warned and "default" not in engine._warned:
        # Past the default table's expiry: the general path's one warning for the table,
        # pointed at the caller (tide, then this function, then warn_expired).
        engine.warn_expired(block.report, "default", stacklevel=3)
    return room.result.copy()


def _instant_of(time: Any, options: E.Options) -> Tuple[int, float]:
    """(day number, seconds) of a time, as the general path reads it; a naive datetime's
    day number is kept for the next calls on the same day."""
    if type(time) is _dt.datetime and time.tzinfo is None:
        ordinal = time.toordinal()
        mjd = _days.get(ordinal)
        if mjd is None:
            mjd = _instant(time.date(), options, "time")[0]
            if len(_days) >= _MOST_DAYS:
                _days.clear()
            _days[ordinal] = mjd
        # The seconds as _times reads a datetime's.
        micro = (time.hour * 3600 + time.minute * 60 + time.second) * 10**6 + time.microsecond
        return mjd, micro / 1e6
    return _instant(time, options, "time")
