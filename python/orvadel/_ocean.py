"""Ocean tide loading from BLQ coefficients, over the engine.

The conventional method of the IERS Conventions (2010), 7.1.2: the admittances at the 11
BLQ constituents interpolated across frequency to 342 constituent tides, summed with
their Doodson arguments.  Within 0.5 micrometre of the published case of Onsala
(2009-06-25, printed to 1 micrometre).
"""

from __future__ import annotations

import ctypes
import math
import os
from typing import Any, Iterator, Mapping, NamedTuple, Optional, Tuple

import numpy as np

from . import _engine as E
from ._times import convert, scale_code

__all__ = ["BlqStation", "BlqTable", "read_blq", "ocean_loading"]

COLUMNS = ("M2", "S2", "N2", "K2", "K1", "O1", "P1", "Q1", "Mf", "Mm", "Ssa")
ROWS = ("up amplitude", "west amplitude", "south amplitude", "up phase", "west phase",
        "south phase")


class BlqStation(NamedTuple):
    """A station of a BLQ file.

    coefficients: a read-only (6, 11) float64 array, rows :data:`ROWS` (amplitudes in
    metres, phases in degrees of Greenwich phase lag), columns :data:`COLUMNS`.
    position: (longitude, latitude, height) of the block's "lon/lat:" comment (degrees,
    degrees, metres), or None where the block has none."""

    name: str
    coefficients: np.ndarray
    position: Optional[Tuple[float, float, float]]


class BlqTable(Mapping[str, BlqStation]):
    """The stations of a BLQ file by name, in the file's order; a name is looked up
    trimmed and without regard to ASCII case (``table["onsala"]``, ``"Onsala " in
    table``)."""

    def __init__(self, stations: "list[BlqStation]") -> None:
        self._stations = {s.name: s for s in stations}
        self._folded = {s.name.strip().upper(): s for s in stations}

    def __getitem__(self, name: str) -> BlqStation:
        if not isinstance(name, str):
            raise KeyError(name)
        station = self._folded.get(name.strip().upper())
        if station is None:
            raise KeyError(f"station {name!r} is not in the BLQ file")
        return station

    def __contains__(self, name: object) -> bool:
        return isinstance(name, str) and name.strip().upper() in self._folded

    def __iter__(self) -> Iterator[str]:
        return iter(self._stations)

    def __len__(self) -> int:
        return len(self._stations)

    def __repr__(self) -> str:
        return f"<orvadel.BlqTable of {len(self)} stations>"


def read_blq(path: "os.PathLike[str] | str") -> BlqTable:
    """The stations of a BLQ file of ocean-loading coefficients (as the loading services
    write them: ``$$`` comments, per station a name line and six rows of eleven numbers,
    ``$$ END TABLE``), read and checked by the engine.

    Raises:
        ValueError: a file that cannot be read or is not a valid BLQ file (a duplicate
            name, a short row, a number out of range, a block cut short...): the message
            names the line.
    """
    eng = E.engine()
    raw = ctypes.c_void_p()
    report = E.Report()
    status = eng.cdll.orvadel_blq_load(os.fsencode(path), ctypes.byref(raw),
                                       ctypes.byref(report))
    if status != E.OK:
        if status == E.ERROR_RESOURCES:
            raise E.EngineError(report.text)
        raise ValueError(report.text)
    try:
        stations = []
        name = ctypes.c_char_p()
        for k in range(eng.cdll.orvadel_blq_count(raw)):
            c = np.empty(66, dtype=np.float64)
            position = (ctypes.c_double * 3)()
            eng.cdll.orvadel_blq_station(raw, k, ctypes.byref(name),
                                         c.ctypes.data_as(ctypes.POINTER(ctypes.c_double)),
                                         position, ctypes.byref(report))
            c = c.reshape(6, 11)
            c.flags.writeable = False
            where = tuple(position)
            stations.append(BlqStation(name.value.decode("ascii"), c,
                                       None if math.isnan(where[0]) else where))
    finally:
        eng.cdll.orvadel_blq_free(raw)
    return BlqTable(stations)


def _coefficients(value: Any) -> np.ndarray:
    """Stations' coefficients as float64 of shape S + (66,)."""
    if isinstance(value, BlqStation):
        value = value.coefficients
    elif isinstance(value, (list, tuple)) and value and isinstance(value[0], BlqStation):
        value = [v.coefficients if isinstance(v, BlqStation) else v for v in value]
    a = np.asarray(value)
    if a.dtype.kind not in "fiu":
        raise TypeError(f"coefficients must be real numbers, got {a.dtype}")
    a = a.astype(np.float64, copy=False)
    if a.shape[-2:] == (6, 11):
        return a.reshape(a.shape[:-2] + (66,))
    if a.shape[-1:] == (66,):
        return a
    raise ValueError(f"coefficients of shape {a.shape}: a station's are (6, 11) or (66,)")


def _axes(shape: Tuple[int, ...], ndim: int) -> set:
    """The axes of an ndim broadcast along which an array of this shape varies."""
    return {ndim - len(shape) + i for i, n in enumerate(shape) if n > 1}


def ocean_loading(time: Any, coefficients: Any, *, scale: str, lat: Any = None, lon: Any = None,
                  frame: str = "neu", threads: Optional[int] = None,
                  leap_seconds: Any = None) -> np.ndarray:
    """Ocean tide loading displacement of stations from their BLQ coefficients, metres.

    Args:
        time: the instants, as :func:`orvadel.tide` takes them.
        coefficients: a station's BLQ block (a :class:`BlqStation` of :func:`read_blq`, or
            an array of shape (6, 11) or (66,)), or stations' blocks: a list of them or an
            array of shape S + (6, 11) or S + (66,).
        scale: the time scale of ``time``: "utc", "gps", "tai" or "tt".
        lat, lon: the stations' geodetic latitude and longitude (degrees), broadcast to
            S; needed only for ``frame="xyz"``.
        frame: "neu" (north, east, up: the BLQ's south and west negated) or "xyz"
            (Earth-fixed, turned at the station's latitude and longitude).
        threads: None for all cores, or the number of threads the engine may use.
        leap_seconds: as :func:`orvadel.tide` takes it.

    Returns:
        ``time`` and the stations' shape S broadcast together, with a last axis of 3.
        The same station at the same instant has the same bits as in :func:`orvadel.tide`
        with ``components`` holding "ocean", in any shape.
    """
    from ._api import _choice, _threads

    eng = E.engine()
    code = scale_code(scale)
    table, table_key = eng.leap_table(leap_seconds)
    options = eng.options(scale=code, frame=_choice(frame, "frame", E.FRAMES),
                          threads=_threads(threads), leap_table=table)
    c = _coefficients(coefficients)
    stations = c.shape[:-1]
    if options.frame == E.FRAMES["xyz"] and (lat is None or lon is None):
        raise ValueError('frame="xyz" needs the stations\' lat and lon')
    lat = np.zeros(stations) if lat is None else np.asarray(lat, dtype=np.float64)
    lon = np.zeros(stations) if lon is None else np.asarray(lon, dtype=np.float64)
    try:
        lat = np.broadcast_to(lat, stations)
        lon = np.broadcast_to(lon, stations)
    except ValueError:
        raise ValueError(f"lat {lat.shape} and lon {lon.shape} do not broadcast to the "
                         f"stations' shape {stations}") from None
    mjd, seconds = convert(time, code, threads=options.threads, leap_table=table)
    try:
        shape = np.broadcast_shapes(mjd.shape, stations)
    except ValueError:
        raise ValueError(f"the shapes do not broadcast together: time {mjd.shape}, "
                         f"stations {stations}") from None
    full = shape + (3,)
    if 0 in shape:
        return np.empty(full)
    ndim = len(shape)
    report = E.Report()
    if _axes(mjd.shape, ndim) & _axes(stations, ndim):
        # Station and instant vary together: pair by pair.
        cp = np.ascontiguousarray(np.broadcast_to(c, shape + (66,)))
        la = np.ascontiguousarray(np.broadcast_to(lat, shape), dtype=np.float64)
        lo = np.ascontiguousarray(np.broadcast_to(lon, shape), dtype=np.float64)
        m = np.ascontiguousarray(np.broadcast_to(mjd, shape), dtype=np.int32)
        s = np.ascontiguousarray(np.broadcast_to(seconds, shape), dtype=np.float64)
        result = np.empty(full)
        flat = result.reshape(-1, 3)
        status = eng.cdll.orvadel_ocean_loading_pairwise_into(
            ctypes.byref(options), ctypes.byref(E.points_of(la, lo, None)), cp.ctypes.data,
            ctypes.byref(E.instants_explicit(m, s)),
            ctypes.byref(E.output_of(flat, 8, 0, 24)), ctypes.byref(report))
    else:
        # Every station at every instant, then spread to the broadcast shape.
        cp = np.ascontiguousarray(c.reshape(-1, 66))
        la = np.ascontiguousarray(lat.reshape(-1))
        lo = np.ascontiguousarray(lon.reshape(-1))
        m = np.ascontiguousarray(mjd.reshape(-1), dtype=np.int32)
        s = np.ascontiguousarray(seconds.reshape(-1), dtype=np.float64)
        grid = np.empty((la.size, m.size, 3))
        status = eng.cdll.orvadel_ocean_loading_outer_into(
            ctypes.byref(options), ctypes.byref(E.points_of(la, lo, None)), cp.ctypes.data,
            ctypes.byref(E.instants_explicit(m, s)),
            ctypes.byref(E.output_of(grid, 8, 24, 24 * m.size)), ctypes.byref(report))
        if status == E.OK:
            si = np.broadcast_to(np.arange(la.size).reshape(stations), shape)
            ti = np.broadcast_to(np.arange(m.size).reshape(mjd.shape), shape)
            result = grid[si, ti]
    if status in (E.ERROR_ARGUMENT, E.ERROR_DOMAIN):
        where = f" at element {report.index}" if report.index >= 0 else ""
        raise ValueError(f"the engine refused the input{where}: {report.text}")
    if status != E.OK:
        raise E.EngineError(report.text)
    eng.warn_expired(report, table_key, 2)
    return result


_COMPONENTS = ("solid", "pole", "ocean")


def parse_components(value: Any) -> Tuple[str, ...]:
    """The components named by "solid,ocean" or ("solid", "ocean"), in the order of the
    sum (solid, pole, ocean)."""
    names = value.split(",") if isinstance(value, str) else list(value)
    chosen = set()
    for n in names:
        if not isinstance(n, str) or n.strip().lower() not in _COMPONENTS:
            raise ValueError(f"component {n!r} is not one of {', '.join(_COMPONENTS)}")
        chosen.add(n.strip().lower())
    if not chosen:
        raise ValueError("components names none of solid, pole, ocean")
    return tuple(c for c in _COMPONENTS if c in chosen)


def tide_with_components(tide, time: Any, lat: Any, lon: Any, height: Any, components: Any,
                         blq: Any, kwargs: dict) -> np.ndarray:
    """orvadel.tide(..., components=, blq=, eop=): the components asked for, summed in
    the order solid + pole + ocean; tide is the call of the engine's components (solid,
    pole) by their mask."""
    chosen = parse_components(("solid",) if components is None else components)
    if "ocean" in chosen and blq is None:
        raise ValueError('components holds "ocean": blq= must give the stations\' coefficients')
    out = kwargs.pop("out", None)
    result = None
    # The solid tide and the pole tide in one engine call, which sums them.
    mask = (E.COMPONENT_SOLID if "solid" in chosen else 0) | (
        E.COMPONENT_POLE if "pole" in chosen else 0)
    eop = kwargs.pop("eop", None)
    if mask:
        result = tide(mask, time, lat, lon, height, eop=eop, stacklevel=4, **kwargs)
    if "ocean" in chosen:
        lat_a, lon_a = np.asarray(lat, dtype=np.float64), np.asarray(lon, dtype=np.float64)
        c = _coefficients(blq)
        stations = np.broadcast_shapes(c.shape[:-1], lat_a.shape, lon_a.shape,
                                       np.shape(height))
        c = np.broadcast_to(c, stations + (66,))
        ocean = ocean_loading(time, c, scale=kwargs["scale"],
                              lat=np.broadcast_to(lat_a, stations),
                              lon=np.broadcast_to(lon_a, stations),
                              frame=kwargs.get("frame", "neu"), threads=kwargs.get("threads"),
                              leap_seconds=kwargs.get("leap_seconds"))
        result = ocean if result is None else result + ocean
    if out is not None:
        out[...] = result
        return out
    return result
