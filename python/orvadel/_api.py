"""orvadel.tide and orvadel.tide_xyz: numpy broadcasting onto the engine's outer and
pairwise forms."""

from __future__ import annotations

import ctypes
import functools
import math
import numbers
from typing import Any, List, Optional, Sequence, Tuple

import numpy as np

from . import _engine as E
from . import _single
from ._times import (ElementTypeError, ElementValueError, as_datetime64, convert,
                     evenly_spaced, scale_code, tick_unit)

__all__ = ["tide", "tide_xyz"]

def _choice(value: Any, name: str, table: dict) -> int:
    if not isinstance(value, str):
        raise TypeError(f"{name} must be one of {', '.join(map(repr, table))}, got "
                        f"{type(value).__name__}")
    code = table.get(value.lower())
    if code is None:
        raise ValueError(f"{name} {value!r} is not one of {', '.join(map(repr, table))}")
    return code


def _ephemeris(value: Any) -> int:
    return _choice(value, "ephemeris", E.EPHEMERIDES)


def _dut1(value: Any) -> float:
    """UT1 - UTC in seconds: a finite real number within the engine's limit, |dut1| < 0.9."""
    if isinstance(value, (bool, np.bool_, str, bytes)) or not isinstance(value, numbers.Real):
        raise TypeError(f"dut1 must be a real number of seconds (UT1 - UTC), got "
                        f"{_short(value)}")
    try:
        seconds = float(value)
    except OverflowError:
        seconds = math.inf
    limit = E.engine().limits.max_abs_dut1
    if not math.isfinite(seconds) or not -limit < seconds < limit:
        raise ValueError(f"dut1 = {seconds!r} s is not UT1 - UTC: it must be finite and lie "
                         f"within ({-limit!r}, {limit!r}) s")
    return seconds


def _threads(value: Any) -> int:
    if value is None:
        return 0
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral):
        raise TypeError(f"threads must be None or a positive integer, got {value!r}")
    if value < 1:
        raise ValueError(f"threads must be None (all cores) or at least 1, got {value}")
    return int(min(int(value), 2**31 - 1))


def _real(value: Any, name: str) -> np.ndarray:
    """A float64 array of a real argument; complex, strings, bools and objects refused."""
    if isinstance(value, (str, bytes)):
        raise TypeError(f"{name} must be real numbers, got the string {value[:40]!r}")
    array = np.asarray(value)
    kind = array.dtype.kind
    if kind in "fiu":
        return array.astype(np.float64, copy=False)
    if kind == "O":
        out = np.empty(array.shape, dtype=np.float64)
        for flat, item in enumerate(array.flat):
            if isinstance(item, (bool, np.bool_, complex, np.complexfloating, str, bytes)) \
                    or not isinstance(item, numbers.Real):
                raise ElementTypeError(name, array.shape, flat,
                                       f" = {_short(item)} is not a real number")
            try:
                out.flat[flat] = float(item)
            except OverflowError:
                raise ElementValueError(name, array.shape, flat,
                                        f" = {_short(item)} is too large for a double") from None
        return out
    what = {"c": "complex", "b": "boolean", "U": "string", "S": "bytes",
            "M": "datetime64", "m": "timedelta64"}.get(kind, str(array.dtype))
    raise TypeError(f"{name} must be real numbers, got {what} values (dtype {array.dtype})")


def _short(item: Any) -> str:
    text = repr(item)
    return text if len(text) <= 40 else text[:37] + "..."


def _varying(shape: Tuple[int, ...], ndim: int) -> List[int]:
    padded = (1,) * (ndim - len(shape)) + tuple(shape)
    return [i for i in range(ndim) if padded[i] != 1]


def _stride(array: np.ndarray, axes: Sequence[int]) -> Optional[int]:
    """The stride in bytes of the flat index, in C order, over those axes of array; None
    when they do not flatten to one stride (0 when none has more than one index)."""
    dims = [(array.shape[a], array.strides[a]) for a in axes if array.shape[a] != 1]
    for (_, outer), (n, inner) in zip(dims, dims[1:]):
        if outer != inner * n:
            return None
    return dims[-1][1] if dims else 0


def _checked_out(out: Any, shape: Tuple[int, ...]) -> None:
    """Refuses an ``out`` that is not a writable float64 array of the result's shape."""
    if not isinstance(out, np.ndarray):
        raise TypeError(f"out must be a numpy array of float64, got {type(out).__name__}")
    if out.dtype != np.dtype(np.float64):
        raise TypeError(f"out must be of dtype float64, got {out.dtype}")
    if out.shape != shape:
        raise ValueError(f"out has shape {out.shape}; the result has shape {shape}")
    if not out.flags.writeable:
        raise ValueError("out is read-only")


def _flat(array: np.ndarray, target: Tuple[int, ...]) -> np.ndarray:
    """array broadcast to target (of the same ndim or fewer), contiguous and 1-D."""
    return np.ascontiguousarray(np.broadcast_to(array, target)).reshape(-1)


class _Times:
    """Instants as the engine takes them, with the arrays they point into."""

    def __init__(self, instants: "E.Instants", count: int, arrays: Any,
                 shape: Tuple[int, ...]) -> None:
        self.instants = instants
        self.count = count
        self.arrays = arrays  # kept alive while the engine reads them
        self.shape = shape  # the broadcast shape they were flattened over


class _Call:
    """One tide computation: the arguments converted, the call planned and made."""

    def __init__(self, time: Any, coords: Sequence[Any], names: Sequence[str], kind: int,
                 scale: Any, frame: Any, system: Any, ephemeris: Any, dut1: Any,
                 leap_seconds: Any, threads: Any, components: int = E.COMPONENT_SOLID,
                 eop: Any = None) -> None:
        self.scale = scale_code(scale)
        self.kind = kind
        self.names = tuple(names)
        eng = E.engine()
        table, self.table_key = eng.leap_table(leap_seconds)
        self.engine = eng
        self.options = eng.options(
            scale=self.scale, frame=_choice(frame, "frame", E.FRAMES),
            system=_choice(system, "system", E.SYSTEMS), ephemeris=_ephemeris(ephemeris),
            points=kind, threads=_threads(threads), leap_table=table, dut1=_dut1(dut1))
        if components != E.COMPONENT_SOLID or eop is not None:
            # The second layout of the options, its first part in place of the options:
            # the engine reads the rest after it.
            v2 = E.OptionsV2()
            eng.cdll.orvadel_options_v2_init(ctypes.byref(v2))
            for name, _ in E.Options._fields_:
                if name != "size":
                    setattr(v2.base, name, getattr(self.options, name))
            v2.components = components
            v2.eop = eop.handle if eop is not None else None
            self._v2, self._eop = v2, eop  # kept alive while the engine reads them
            self.options = v2.base
        # Evenly spaced datetime64 (a series from numpy.arange) goes to the engine as its
        # start and step, with the same bits and without a split; other datetime64 arrays
        # are split when a call needs day numbers and seconds (a track takes the counts as
        # they are); anything else is converted here.
        # Timezone-aware pandas instants, arrays of datetimes and of plain ISO strings
        # become datetime64 of the same instants, and take its roads.
        time = as_datetime64(time, self.scale)
        self.time = time
        self.even = evenly_spaced(time)
        self.mjd: Optional[np.ndarray] = None
        self.seconds: Optional[np.ndarray] = None
        if self.even is None and tick_unit(time) is None:
            self.mjd, self.seconds = convert(time, self.scale, threads=self.options.threads,
                                             leap_table=table)
            time_shape = self.mjd.shape
        else:
            time_shape = time.shape
        self.time_shape = time_shape
        self.coords = [_real(value, name) for value, name in zip(coords, names)]
        if kind == E.POINTS_GEODETIC and self.coords[2].ndim == 0 and self.coords[2] == 0.0:
            self.coords[2] = None  # height 0 everywhere: the engine takes NULL
        shapes = [time_shape] + [c.shape for c in self.coords if c is not None]
        try:
            self.shape = np.broadcast_shapes(*shapes)
        except ValueError:
            described = ", ".join(f"{n} {s}" for n, s in zip(("time",) + self.names, shapes))
            raise ValueError(f"the shapes do not broadcast together: {described}") from None

    def _arrays(self) -> None:
        """The day numbers and seconds of the times, where they were not formed."""
        if self.mjd is None:
            self.mjd, self.seconds = convert(self.time, self.scale, threads=self.options.threads,
                                             leap_table=self.options.leap_table)

    def _times(self, target: Tuple[int, ...]) -> "_Times":
        """The times broadcast to target, flattened, as the engine takes them."""
        if self.even is not None and math.prod(target) == self.even[3]:
            mjd, start, step, count = self.even
            return _Times(E.instants_even(count, mjd, start, step), count, None, target)
        self._arrays()
        mjd = _flat(self.mjd, target)
        seconds = _flat(self.seconds, target)
        return _Times(E.instants_explicit(mjd, seconds), mjd.size, (mjd, seconds), target)

    def _ticks(self, target: Tuple[int, ...]) -> Optional["_Times"]:
        """The times as the counts of their datetime64 ticks, where they are those of the
        target already (neither split nor evenly spaced, nor broadcast)."""
        if self.even is not None or self.mjd is not None:
            return None
        unit = tick_unit(self.time)
        if unit is None or not self.time.flags.c_contiguous:
            return None
        if math.prod(target) != self.time.size:
            return None
        counts = self.time.reshape(-1).view(np.int64)
        instants = E.TickInstants(counts.size, counts.ctypes.data, unit[0], unit[1])
        return _Times(instants, counts.size, counts, target)

    def run(self, stacklevel: int, out: Optional[np.ndarray] = None) -> np.ndarray:
        """The result, written by the engine in its final layout: into ``out`` when given
        (checked by _checked_out), else into a new C-ordered array."""
        shape, ndim = self.shape, len(self.shape)
        full = shape + (3,)
        if out is not None:
            _checked_out(out, full)
        if 0 in shape:
            return np.empty(full, dtype=np.float64) if out is None else out
        time_axes = _varying(self.time_shape, ndim)
        point_axes = sorted({i for c in self.coords if c is not None
                             for i in _varying(c.shape, ndim)})
        result = np.empty(full, dtype=np.float64) if out is None else out
        if set(time_axes) & set(point_axes):
            # The times vary along an axis the points vary along too: pair by pair.
            axes = list(range(ndim))
            target = self._target(result, out, axes, axes)
            coords = [None if c is None else _flat(c, shape) for c in self.coords]
            pair = _stride(target, axes)
            layout = E.output_of(target, target.strides[-1], 0, pair)
            ticks = self._ticks(shape)
            if ticks is not None:
                # datetime64 counts straight to the engine, which splits them as it goes.
                self._call(E.engine().cdll.orvadel_tide_pairwise_ticks_into, coords, ticks,
                           layout, stacklevel + 1)
            else:
                times = self._times(shape)
                self._call(E.engine().cdll.orvadel_tide_pairwise_into, coords, times,
                           layout, stacklevel + 1)
            return self._finish(target, result, out)
        # Separable: every point at every instant, with the per-instant and per-point work
        # shared, each element written where it belongs in the result.
        point_shape = tuple(shape[i] if i in point_axes else 1 for i in range(ndim))
        time_shape = tuple(shape[i] if i in time_axes else 1 for i in range(ndim))
        target = self._target(result, out, point_axes, time_axes)
        layout = E.output_of(target, target.strides[-1], _stride(target, time_axes),
                             _stride(target, point_axes))
        times = self._times(time_shape)
        # The points in place, broadcast by strides: a grid's axes are not copied.
        if not self._call_array(point_shape, times, layout, stacklevel + 1):
            coords = [None if c is None else _flat(c, point_shape) for c in self.coords]
            self._call(E.engine().cdll.orvadel_tide_outer_into, coords, times, layout,
                       stacklevel + 1, point_shape)
        return self._finish(target, result, out)

    def _target(self, result: np.ndarray, out: Optional[np.ndarray], first: List[int],
                second: List[int]) -> np.ndarray:
        """Where the engine writes: result itself when each group of axes (the points',
        the instants') flattens to one stride and the engine may write it (aligned, not
        over an input); else an array in the engine's order of those axes, which for a
        new result is returned as it is, a view in the result's order."""
        fits = (_stride(result, first) is not None and _stride(result, second) is not None
                and result.flags.aligned)
        if fits and out is not None:
            inputs = [c for c in self.coords if c is not None]
            inputs += [a for a in (self.time, self.mjd, self.seconds)
                       if isinstance(a, np.ndarray)]
            fits = not any(np.may_share_memory(out, a) for a in inputs)
        if fits:
            return result
        order = list(first) + [i for i in second if i not in first]
        order += [i for i in range(len(self.shape)) if i not in order]
        engine_order = np.empty([self.shape[i] for i in order] + [3], dtype=np.float64)
        perm = [order.index(i) for i in range(len(self.shape))] + [len(order)]
        return engine_order.transpose(perm)

    @staticmethod
    def _finish(target: np.ndarray, result: np.ndarray,
                out: Optional[np.ndarray]) -> np.ndarray:
        """The result: what the engine wrote, or ``out`` filled from the stand-in that it
        wrote in its place."""
        if target is result or out is None:
            return target
        np.copyto(out, target)
        return out

    def _call_array(self, point_shape, times: "_Times", layout: "E.Output",
                    stacklevel) -> bool:
        """The outer call over the points in place; False when they cannot be passed so."""
        points = E.point_array(self.coords, point_shape)
        if points is None:
            return False
        report = E.Report()
        status = self.engine.cdll.orvadel_tide_outer_array_into(
            ctypes.byref(self.options), ctypes.byref(points), ctypes.byref(times.instants),
            ctypes.byref(layout), ctypes.byref(report))
        if status == E.ERROR_DOMAIN:
            self._explain(report, point_shape, times.shape)
        if status != E.OK:
            self._raise(status, report)
        self.engine.warn_expired(report, self.table_key, stacklevel + 1)
        return True

    def _call(self, routine, coords, times: "_Times", layout: "E.Output", stacklevel,
              point_shape: Optional[Tuple[int, ...]] = None) -> None:
        """A call of routine (an _into one); point_shape is the shape the points of an
        outer call were flattened over (None for a pairwise one)."""
        report = E.Report()
        points = E.points_of(*coords)
        status = routine(ctypes.byref(self.options), ctypes.byref(points),
                         ctypes.byref(times.instants), ctypes.byref(layout),
                         ctypes.byref(report))
        if status == E.ERROR_DOMAIN:
            self._explain(report, point_shape, times.shape)
        if status != E.OK:
            self._raise(status, report)
        self.engine.warn_expired(report, self.table_key, stacklevel + 1)

    def _raise(self, status: int, report: "E.Report") -> None:
        text = report.text or f"status {status}"
        if status in (E.ERROR_DOMAIN, E.ERROR_ARGUMENT):
            where = f" at element {report.index}" if report.index >= 0 else ""
            raise ValueError(f"the engine refused the input{where}: {text}")
        if status == E.ERROR_LEAP_TABLE:
            raise ValueError(f"leap_seconds: {text}")
        raise E.EngineError(text)

    def _explain(self, report: "E.Report", point_shape: Optional[Tuple[int, ...]],
                 time_shape: Tuple[int, ...]) -> None:
        """Raises a ValueError that names the argument, the element and the engine's
        reason for a call the engine refused for its domain.  point_shape and time_shape
        are the broadcast shapes the points and the instants were flattened over; a
        point_shape of None is a pairwise call, whose index is the pair's in time_shape.

        The engine's index names a point or an instant (points are checked first, and a
        pair's point before its instant): the point at that index is asked about alone,
        and when the engine takes it, the instant is."""
        index = int(report.index)
        pairwise = point_shape is None
        if pairwise:
            point_shape = time_shape
        n_points = math.prod(point_shape)
        if 0 <= index < n_points:
            at = np.unravel_index(index, point_shape)
            values = [0.0 if c is None else float(np.broadcast_to(c, point_shape)[at])
                      for c in self.coords]
            fault = self.engine.check_point(self.options, *values)
            if fault is not None:
                coordinate, reason = fault
                if coordinate == 3:
                    name = "point (x, y, z)"
                    own = np.broadcast_shapes(*(c.shape for c in self.coords))
                else:
                    name, own = self.names[coordinate], self.coords[coordinate].shape
                raise ElementValueError(name, own, _flat_index(_own(at, own), own), f": {reason}")
        if 0 <= index < math.prod(time_shape):
            self._arrays()
            at = np.unravel_index(index, time_shape)
            own = self.mjd.shape
            k = _own(at, own)
            reason = self.engine.check_instant(self.options, int(self.mjd[k]),
                                               float(self.seconds[k]))
            if reason is not None:
                raise ElementValueError("time", own, _flat_index(k, own), f": {reason}")
        self._raise(report.status, report)


def _flat_index(index: Tuple[int, ...], shape: Tuple[int, ...]) -> int:
    """The flat index in C order of the element at ``index`` of an array of ``shape``."""
    return int(np.ravel_multi_index(index, shape)) if shape else 0


def _own(at: Tuple[int, ...], shape: Tuple[int, ...]) -> Tuple[int, ...]:
    """The index in an argument of ``shape`` of the element broadcast to index ``at``."""
    at = tuple(at)[len(at) - len(shape):] if shape else ()
    return tuple(0 if n == 1 else int(i) for i, n in zip(at, shape))


def _has_xarray(*values: Any) -> bool:
    for value in values:
        module = type(value).__module__
        if module.startswith("xarray"):
            return True
    return False


def tide(time: Any, lat: Any, lon: Any, height: Any = 0.0, *, scale: str,
         frame: str = "neu", system: str = "tide_free", ephemeris: str = "series",
         dut1: float = 0.0, leap_seconds: Any = None,
         threads: Optional[int] = None, out: Any = None, components: Any = None,
         blq: Any = None, eop: Any = None) -> Any:
    """The solid Earth tide displacement of points on the ellipsoid, metres.

    The model of chapter 7 of the IERS Conventions (2003): degree-2 and degree-3 tides
    of the Sun and the Moon, latitude-dependent h2 and l2, the step-1 and step-2
    corrections, computed by the engine library.

    Args:
        time: the instants: datetime.datetime, datetime.date (0h), an ISO 8601 string
            read by the engine ("2026-03-01T12:00:00", "2016-12-31T23:59:60" on the UTC
            scale, "2016-12-31T24:00" the next day's 0h, a zone such as "+01:00" on the
            UTC scale; years 1972 through 2099), numpy.datetime64 of any unit, or an
            array of them, or a pandas DatetimeIndex or Series (one with a time zone on
            the UTC scale: its UTC instants).  NaT gives NaN.  Arrays of datetimes or
            dates, zoned pandas instants and arrays of plain ISO strings (no zone, hours
            00-23, seconds 00-59, up to nine decimals) are read by array operations as
            datetime64 of the same instants, with the same results as one at a time.
        lat, lon: geodetic latitude and longitude, degrees (GRS80).
        height: ellipsoidal height, metres.
        scale: the time scale of ``time``, required: "utc", "gps", "tai" or "tt".  A
            timezone-aware datetime is converted from its zone to UTC and is accepted
            only with scale="utc".
        frame: "neu" (north, east, up at the point) or "xyz" (Earth-fixed).
        system: "tide_free" (what the model gives) or "mean_tide" (the permanent tide
            taken out, IERS Conventions 2003, 7.1.2).
        ephemeris: where the Sun and the Moon come from.  "series" (the default): the
            built-in low-precision series, with UTC standing in for UT1 in the Earth's
            rotation, about 0.13 us an instant.  "precise": ERFA's geocentric Sun and
            Moon (the Earth's orbit of eraEpv00, the Moon of eraMoon98), brought into
            the Earth-fixed frame by the IAU 2006/2000A precession-nutation with UT1 =
            UTC + ``dut1`` and no polar motion, about 75 us an instant.  The two tides
            differ by up to about 1.4 mm (0.7 mm around 2009, more toward 2099): the
            accuracy of the series.
        dut1: UT1 - UTC in seconds for ephemeris="precise" (IERS Bulletin A gives it),
            a finite number within (-0.9, 0.9); default 0.  The series ephemeris ignores
            it (any allowed value gives the same result), so a value set once serves
            either ephemeris.  Each 0.1 s of it moves the precise tide by up to about
            4 micrometres.
        leap_seconds: None for the engine's default table (the newer of its built-in
            table and the system's leap-seconds.list), or a path to a leap-seconds.list.
            An instant past the table's expiry is still computed and issues one
            :class:`LeapSecondsExpiredWarning` per table.
        threads: None for all cores, or the number of threads the engine may use.  Over
            dask chunks None is one thread a chunk: dask runs the chunks in parallel.
        out: None, or a writable float64 array of the result's shape (any strides, a
            view of a larger array, a memory map) that the engine writes in place and
            that is returned; a TypeError for another kind or dtype, a ValueError for
            another shape or a read-only array.  With xarray inputs, an array of the
            Dataset's dimensions, in its order, and a last axis of 3: its variables are
            then views of it (for dask-backed inputs every chunk is computed into it at
            once, on the threaded or synchronous scheduler).

    Returns:
        ``time``, ``lat``, ``lon`` and ``height`` broadcast together by numpy's rules,
        with a last axis of 3 (north, east, up, or x, y, z).  A grid is
        ``tide(t, lat[:, None], lon[None, :])``; a station series ``tide(times, lat,
        lon)``; a stack ``tide(times, lat[..., None], lon[..., None])``; a track four 1-D
        arrays of one length.  When any input is an xarray.DataArray: an
        xarray.Dataset with variables north, east, up (or x, y, z), lazy when the inputs
        are dask-backed.  The engine writes every element in its place in the result:
        a C-ordered array, or, when the points' axes and the times' axes interleave
        (points along axes 0 and 2, times along axis 1), a view of one whose axes are
        in the engine's order (points first).

    NaN in a coordinate or NaT gives NaN in that element only.

    Raises:
        ValueError: a value outside the engine's domain (named with its argument, index
            and value), an unknown option, a dut1 that is not finite or not within
            (-0.9, 0.9) s, shapes that do not broadcast.
        TypeError: complex, boolean or string coordinates or dut1, a time of the wrong
            kind.

    Earth orientation: ``eop`` (an :class:`orvadel.EopTable` of :func:`orvadel.read_eop`
    or a path to an IERS EOP file) gives the precise ephemeris UT1 and the polar motion
    of each instant in place of ``dut1`` and a pole at the origin (the series ignores
    it), and the pole tide its pole; an instant outside the table's span is then refused,
    one interpolated from predicted days issues an :class:`orvadel.EopPredictedWarning`.

    Components: ``components`` ("solid,pole,ocean" or a sequence of "solid", "pole",
    "ocean"; default the solid tide alone) gives the sum of those asked for, in the order
    solid + pole + ocean: the pole tide (:func:`orvadel.pole_tide`) needs ``eop``, ocean
    loading ``blq`` (the stations' BLQ blocks, as :func:`orvadel.ocean_loading` takes
    them, broadcast with lat and lon); each element is the sum of what each gives it.

    Thread-safe, takes no lock, and releases the GIL while the engine computes.
    """
    if components is not None or blq is not None:
        from ._ocean import tide_with_components
        return tide_with_components(
            _tide_of, time, lat, lon, height, components, blq,
            dict(scale=scale, frame=frame, system=system, ephemeris=ephemeris, dut1=dut1,
                 leap_seconds=leap_seconds, threads=threads, out=out, eop=eop))
    if out is None and eop is None:
        one = _single.tide(time, lat, lon, height, scale, frame, system, ephemeris, dut1,
                           leap_seconds, threads)
        if one is not None:
            return one
    return _tide_of(E.COMPONENT_SOLID, time, lat, lon, height, scale=scale, frame=frame,
                    system=system, ephemeris=ephemeris, dut1=dut1, leap_seconds=leap_seconds,
                    threads=threads, out=out, eop=eop, stacklevel=3)


def _named(partial: Any, like: Any) -> Any:
    """A partial with the name and documentation of the function it stands for."""
    return functools.update_wrapper(partial, like)


def _tide_of(mask: int, time: Any, lat: Any, lon: Any, height: Any = 0.0, *, scale: str,
             frame: str = "neu", system: str = "tide_free", ephemeris: str = "series",
             dut1: float = 0.0, leap_seconds: Any = None, threads: Optional[int] = None,
             out: Any = None, eop: Any = None, stacklevel: int = 2) -> Any:
    """:func:`tide` of the engine's components in mask (solid, pole), in one call."""
    from ._eop import as_table
    table = as_table(eop, leap_seconds)
    if mask & E.COMPONENT_POLE and table is None:
        raise ValueError('the pole tide needs Earth orientation: pass eop= a path to an IERS '
                         'EOP file or a table of orvadel.read_eop')
    plain = mask == E.COMPONENT_SOLID and table is None
    if _has_xarray(time, lat, lon, height):
        from ._xarray import dataset
        options = dict(scale=scale, frame=frame, system=system, ephemeris=ephemeris, dut1=dut1,
                       leap_seconds=leap_seconds, threads=threads)
        if plain:
            return dataset(tide, (time, lat, lon, height), ("time", "lat", "lon", "height"),
                           options, out)
        return dataset(_named(functools.partial(_tide_of, mask, eop=table), tide),
                       (time, lat, lon, height),
                       ("time", "lat", "lon", "height"), options, out)
    call = _Call(time, (lat, lon, height), ("lat", "lon", "height"), E.POINTS_GEODETIC,
                 scale, frame, system, ephemeris, dut1, leap_seconds, threads, mask, table)
    return call.run(stacklevel=stacklevel, out=out)


def tide_xyz(time: Any, x: Any, y: Any, z: Any, *, scale: str, frame: str,
             system: str = "tide_free", ephemeris: str = "series", dut1: float = 0.0,
             leap_seconds: Any = None, threads: Optional[int] = None, out: Any = None,
             eop: Any = None) -> Any:
    """:func:`tide` of Earth-fixed points: x, y, z in metres (z toward the north pole,
    x toward longitude 0), each between 6.0e6 and 6.6e6 m from the geocentre.

    ``frame`` is required, with no default: ``"xyz"`` gives the displacement in the
    Earth-fixed frame of the points, ``"neu"`` north, east, up along the ellipsoid normal
    at the point (the two are easily added up wrongly when one is assumed).
    Every other rule (broadcasting, times, options such as ``ephemeris`` and ``dut1``,
    NaN, xarray and dask, ``out``) is that of :func:`tide`.
    """
    from ._eop import as_table
    table = as_table(eop, leap_seconds)
    if _has_xarray(time, x, y, z):
        from ._xarray import dataset
        return dataset(_named(functools.partial(tide_xyz, eop=table), tide_xyz), (time, x, y, z),
                       ("time", "x", "y", "z"),
                       dict(scale=scale, frame=frame, system=system, ephemeris=ephemeris,
                            dut1=dut1, leap_seconds=leap_seconds, threads=threads), out)
    call = _Call(time, (x, y, z), ("x", "y", "z"), E.POINTS_XYZ, scale, frame, system,
                 ephemeris, dut1, leap_seconds, threads, E.COMPONENT_SOLID, table)
    return call.run(stacklevel=2, out=out)
