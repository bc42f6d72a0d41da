"""Earth orientation data (IERS EOP files) and the solid Earth pole tide, over the engine.

The pole tide of IERS Conventions (2010), 7.1.4, with the secular pole of its 2018
update: the deformation by the centrifugal potential of the wobble, the rotation pole's
departure (x_p, y_p of an EOP file) from the secular pole; up to about 25 mm radially and
7 mm horizontally.
"""

from __future__ import annotations

import ctypes
import os
from typing import Any, NamedTuple, Optional

import numpy as np

from . import _engine as E

__all__ = ["EopTable", "read_eop", "pole_tide"]

FORMATS = ("finals2000A", "EOP 14 C04", "EOP 20 C04")


class EopTable:
    """Daily Earth orientation parameters of an IERS file, read and checked by the
    engine (:func:`read_eop`): immutable, shareable between threads.

    Attributes:
        format: "finals2000A", "EOP 14 C04" or "EOP 20 C04".
        first_mjd, last_mjd: its first and last UTC days (MJD); instants from 0h UTC of
            the first through 0h UTC of the last lie within it.
        first_predicted_mjd: its first predicted day (last_mjd + 1 when none is).
        source: the path it was read from.
    """

    def __init__(self, handle: int) -> None:
        self._handle = handle
        eng = E.engine()
        first, last, predicted = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int32()
        kind, source = ctypes.c_int(), ctypes.c_char_p()
        eng.cdll.orvadel_eop_table_info(handle, ctypes.byref(first), ctypes.byref(last),
                                        ctypes.byref(predicted), ctypes.byref(kind),
                                        ctypes.byref(source))
        self.first_mjd, self.last_mjd = first.value, last.value
        self.first_predicted_mjd = predicted.value
        self.format = FORMATS[kind.value]
        self.source = os.fsdecode(source.value)
        self._free = eng.cdll.orvadel_eop_table_free

    @property
    def handle(self) -> int:
        return self._handle

    def __del__(self) -> None:
        handle, self._handle = getattr(self, "_handle", None), None
        if handle:
            self._free(handle)

    def __repr__(self) -> str:
        return (f"<orvadel.EopTable {self.format} MJD {self.first_mjd}-{self.last_mjd} "
                f"from {self.source!r}>")


def read_eop(path: "os.PathLike[str] | str", leap_seconds: Any = None) -> EopTable:
    """An IERS Earth orientation file: finals2000A (.all, .data, .daily: Bulletin A with
    its I/P flags, Bulletin B where a line has it) or the C04 series (EOP 14 C04 and
    EOP 20 C04 layouts), its format told from the content.

    Args:
        path: the file (a regular file of at most 32 MiB).
        leap_seconds: the leap-second table that turns UT1 - UTC into UT1 - TAI, as
            :func:`orvadel.tide` takes it (None: the engine's default).

    Raises:
        ValueError: a file that cannot be read or is not valid (the message names the
            line and column at fault), days missing or out of order.
    """
    eng = E.engine()
    table, _ = eng.leap_table(leap_seconds)
    raw = ctypes.c_void_p()
    report = E.Report()
    status = eng.cdll.orvadel_eop_table_load(os.fsencode(path), table, ctypes.byref(raw),
                                             ctypes.byref(report))
    if status != E.OK or not raw.value:
        if status == E.ERROR_RESOURCES:
            raise E.EngineError(report.text)
        raise ValueError(report.text)
    return EopTable(raw.value)


def as_table(eop: Any, leap_seconds: Any = None) -> Optional[EopTable]:
    """An EopTable from a table, a path or None."""
    if eop is None or isinstance(eop, EopTable):
        return eop
    if isinstance(eop, (str, os.PathLike)):
        return read_eop(eop, leap_seconds)
    raise TypeError(f"eop must be None, a path or an EopTable, got {type(eop).__name__}")


def pole_tide(time: Any, lat: Any, lon: Any, height: Any = 0.0, *, scale: str, eop: Any,
              frame: str = "neu", leap_seconds: Any = None, threads: Optional[int] = None,
              out: Any = None) -> Any:
    """The solid Earth pole tide displacement of points on the ellipsoid, metres.

    IERS Conventions (2010), 7.1.4 (7.26) with the secular pole of the 2018 update
    (x_s = 55.0 + 1.677 (t - 2000) mas, y_s = 320.5 + 3.460 (t - 2000) mas), the wobble
    m1 = x_p - x_s, m2 = -(y_p - y_s) from x_p, y_p of ``eop`` interpolated at each
    instant (four-point Lagrange), at the geocentric colatitude of each point.

    Args:
        time, lat, lon, height, scale, frame, leap_seconds, threads, out: as
            :func:`orvadel.tide` takes them, shaped and broadcast the same way (xarray
            and dask included).
        eop: an :class:`EopTable` of :func:`read_eop`, or a path to an EOP file.

    Raises:
        ValueError: as :func:`orvadel.tide`, and an instant outside the table's span.
    """
    from ._api import _tide_of
    return _tide_of(E.COMPONENT_POLE, time, lat, lon, height, scale=scale, frame=frame,
                    leap_seconds=leap_seconds, threads=threads, out=out, eop=eop, stacklevel=3)
