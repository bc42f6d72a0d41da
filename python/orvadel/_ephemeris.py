"""The Greenwich sidereal angle and the Earth-fixed Sun and Moon at a GPS instant."""

from __future__ import annotations

import numpy as np

from . import _api, _gps, _inputs
from ._inputs import InstantLike

__all__ = ["moon_position", "sidereal_angle", "sun_position"]


def _body(which: int, instant: InstantLike, allow_nan: bool, ephemeris: str,
          dut1: float) -> np.ndarray:
    """The Sun (0) or the Moon (1) at a GPS instant: one call of orvadel_sun_moon."""
    code = _api._ephemeris(ephemeris)
    dut1_s = _api._dut1(dut1)
    value = _inputs.instant(instant)
    bodies = _gps.sun_moon(_gps.mjd_of(value.date()), _gps.seconds_of(value),
                           f"instant {value.isoformat()}", allow_nan, code, dut1_s)
    return bodies[which]


def sun_position(instant: InstantLike, *, allow_nan: bool = False, ephemeris: str = "series",
                 dut1: float = 0.0) -> np.ndarray:
    """Geocentric position of the Sun, Earth-fixed, in metres.

    The engine's orvadel_sun_moon on every day it supports (1972-2099).  With the default ephemeris="series", the low-precision series
    through the engine's leap-second table: on the days of liborvadel's table the bits
    of its sunxyz_ for the instant's own day, except in the first seconds of the GPS day
    after a leap second, up to its UTC instant, where the engine still takes the GPS -
    UTC of the day before (liborvadel the new one from 0h GPS on): x and y are then
    turned by one second of the Earth's rotation.  With ephemeris="precise", the
    engine's ERFA Sun and Moon.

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

    Thread-safe and takes no lock: liborvadel's reference day is neither read nor set.
    """
    return _body(0, instant, allow_nan, ephemeris, dut1)


def moon_position(instant: InstantLike, *, allow_nan: bool = False, ephemeris: str = "series",
                  dut1: float = 0.0) -> np.ndarray:
    """Geocentric position of the Moon, Earth-fixed, in metres.

    Arguments, result, errors and thread safety as for :func:`sun_position`.
    """
    return _body(1, instant, allow_nan, ephemeris, dut1)


def sidereal_angle(instant: InstantLike, *, allow_nan: bool = False) -> float:
    """Greenwich sidereal angle at a GPS instant, radians in [0, 2*pi].

    Linear mean sidereal time with UTC (GPS minus the leap seconds) standing in for UT1:
    the engine's orvadel_sidereal_angle on every day it supports (1972-2099), with GPS -
    UTC from the engine's leap-second table (see :func:`gps_minus_utc`).  On the days of
    liborvadel's table this is its getghar_ for the instant's own day, bit for bit,
    except in the first seconds of the GPS day after a leap second, up to its UTC
    instant, where the engine still takes the GPS - UTC of the day before: the angles
    then differ by one second of the Earth's rotation, 7.3e-5 rad.

    Raises:
        ValueError: a year before 1900, or (unless ``allow_nan``, which returns NaN) an
            instant outside the engine's years.

    Thread-safe and takes no lock: liborvadel's reference day is neither read nor set.
    """
    value = _inputs.instant(instant)
    mjd, seconds = _gps.mjd_of(value.date()), _gps.seconds_of(value)
    return _gps.sidereal_angle(mjd, seconds, f"instant {value.isoformat()}", allow_nan)
