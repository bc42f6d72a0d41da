"""The Greenwich sidereal angle and the Earth-fixed Sun and Moon at a GPS instant."""

from __future__ import annotations

import ctypes

import numpy as np

from . import _inputs
from ._calendar import set_reference_day, time_pair
from ._inputs import InstantLike
from ._library import library, lock

__all__ = ["moon_position", "sidereal_angle", "sun_position"]


def _vector_routine(name: str, instant: InstantLike, allow_nan: bool) -> np.ndarray:
    value = _inputs.instant(instant)
    _inputs.leap_second_day(value.date(), "instant", allow_nan)
    mjd_day, day_fraction = time_pair(value)
    out = (ctypes.c_double * 3)()
    lib = library()
    # The routine takes its leap seconds through the reference day: set it to the
    # instant's own day and keep any other thread from moving it in between.
    with lock:
        set_reference_day(value.date())
        getattr(lib.cdll, name)(
            ctypes.byref(ctypes.c_int32(mjd_day)), ctypes.byref(ctypes.c_double(day_fraction)), out
        )
    return np.array(out, dtype=np.float64)


def sun_position(instant: InstantLike, *, allow_nan: bool = False) -> np.ndarray:
    """Geocentric position of the Sun, Earth-fixed, in metres (low-precision series).

    Args:
        instant: GPS instant (naive datetime, date, numpy.datetime64 or ISO string).
        allow_nan: return NaN x and y (z stays finite) for a day outside the built-in
            leap-second table instead of raising.

    Returns:
        array of shape (3,): x, y, z; z toward the north pole, x toward longitude 0.

    Raises:
        ValueError: a year before 1900, or (unless ``allow_nan``) a day outside the
            leap-second table, 1980-01-06..2016-06-30.

    Thread-safe: holds the package lock while it sets the reference day to the
    instant's day and calls the library.
    """
    return _vector_routine("sunxyz_", instant, allow_nan)


def moon_position(instant: InstantLike, *, allow_nan: bool = False) -> np.ndarray:
    """Geocentric position of the Moon, Earth-fixed, in metres (low-precision series).

    Arguments, result, errors and thread safety as for :func:`sun_position`.
    """
    return _vector_routine("moonxyz_", instant, allow_nan)


def sidereal_angle(instant: InstantLike, *, allow_nan: bool = False) -> float:
    """Greenwich sidereal angle at a GPS instant, radians in [0, 2*pi].

    Linear mean sidereal time with UTC (GPS minus the table's leap seconds) standing in
    for UT1.

    Raises:
        ValueError: a year before 1900, or (unless ``allow_nan``, which returns NaN) a
            day outside the leap-second table, 1980-01-06..2016-06-30.

    Thread-safe: holds the package lock while it sets the reference day to the
    instant's day and calls the library.
    """
    value = _inputs.instant(instant)
    _inputs.leap_second_day(value.date(), "instant", allow_nan)
    mjd_day, day_fraction = time_pair(value)
    angle = ctypes.c_double(0.0)
    lib = library()
    with lock:
        set_reference_day(value.date())
        lib.cdll.getghar_(
            ctypes.byref(ctypes.c_int32(mjd_day)),
            ctypes.byref(ctypes.c_double(day_fraction)),
            ctypes.byref(angle),
        )
    return angle.value
