"""The Greenwich sidereal angle and the Earth-fixed Sun and Moon at a GPS instant."""

from __future__ import annotations

import ctypes

import numpy as np

from . import _api, _engine, _gps, _inputs
from ._calendar import set_reference_day, time_pair
from ._inputs import InstantLike
from ._library import library, lock

__all__ = ["moon_position", "sidereal_angle", "sun_position"]


def _vector_routine(name: str, instant: InstantLike, allow_nan: bool, ephemeris: str,
                    dut1: float) -> np.ndarray:
    code = _api._ephemeris(ephemeris)
    dut1_s = _api._dut1(dut1)
    value = _inputs.instant(instant)
    if code == _engine.EPHEMERIS_PRECISE or not _gps.in_table(value.date()):
        sun, moon = _gps.sun_moon(_gps.mjd_of(value.date()), _gps.seconds_of(value),
                                  f"instant {value.isoformat()}", allow_nan, code, dut1_s)
        return sun if name == "sunxyz_" else moon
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


def sun_position(instant: InstantLike, *, allow_nan: bool = False, ephemeris: str = "series",
                 dut1: float = 0.0) -> np.ndarray:
    """Geocentric position of the Sun, Earth-fixed, in metres.

    With the default ephemeris="series", the low-precision series: on the GPS days
    1980-01-06..2016-06-30 of liborvadel's leap-second table liborvadel's sunxyz_, bit
    for bit; on every other day the engine supports, the engine's orvadel_sun_moon (the
    same series, through the engine's leap-second table).  With ephemeris="precise", on
    every day, the engine's ERFA Sun and Moon, as :func:`tide` takes them.

    Args:
        instant: GPS instant (naive datetime, date, numpy.datetime64 or ISO string).
        allow_nan: return NaN for an instant the engine refuses instead of raising.
        ephemeris: "series" or "precise", as for :func:`tide`.
        dut1: UT1 - UTC in seconds, within (-0.9, 0.9), for the precise ephemeris;
            ignored by the series, as for :func:`tide`.

    Returns:
        array of shape (3,): x, y, z; z toward the north pole, x toward longitude 0.

    Raises:
        ValueError: a year before 1900, (unless ``allow_nan``) an instant outside the
            engine's years, an unknown ephemeris, a dut1 not finite or not within
            (-0.9, 0.9) s.

    Thread-safe: the liborvadel road holds the package lock while it sets the reference
    day to the instant's day and calls the library; the engine needs no lock.
    """
    return _vector_routine("sunxyz_", instant, allow_nan, ephemeris, dut1)


def moon_position(instant: InstantLike, *, allow_nan: bool = False, ephemeris: str = "series",
                  dut1: float = 0.0) -> np.ndarray:
    """Geocentric position of the Moon, Earth-fixed, in metres.

    Arguments, result, errors and thread safety as for :func:`sun_position`.
    """
    return _vector_routine("moonxyz_", instant, allow_nan, ephemeris, dut1)


def sidereal_angle(instant: InstantLike, *, allow_nan: bool = False) -> float:
    """Greenwich sidereal angle at a GPS instant, radians in [0, 2*pi].

    Linear mean sidereal time with UTC (GPS minus the leap seconds) standing in for UT1.
    On the GPS days 1980-01-06..2016-06-30 this is liborvadel's getghar_, bit for bit;
    on other days the engine's orvadel_sidereal_angle, the same angle with GPS - UTC
    from the engine's leap-second table (see :func:`gps_minus_utc`).

    Raises:
        ValueError: a year before 1900, or (unless ``allow_nan``, which returns NaN) an
            instant outside the engine's years.

    Thread-safe: the liborvadel road holds the package lock while it sets the reference
    day to the instant's day and calls the library; the engine needs no lock.
    """
    value = _inputs.instant(instant)
    if not _gps.in_table(value.date()):
        mjd, seconds = _gps.mjd_of(value.date()), _gps.seconds_of(value)
        return _gps.sidereal_angle(mjd, seconds, f"instant {value.isoformat()}", allow_nan)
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
