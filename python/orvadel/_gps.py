"""The classic functions' calls of the engine: GPS instants given as (day, seconds), the
options of the GPS scale, and a refusal turned into an error or into NaN."""

from __future__ import annotations

import ctypes
import datetime as _dt
import math
from typing import Tuple

import numpy as np

from . import _engine as E
from ._inputs import TABLE_FIRST_DAY, TABLE_LAST_DAY

_ORDINAL_MJD0 = _dt.date(1858, 11, 17).toordinal()
_GPS = 0


def in_table(day: _dt.date) -> bool:
    """Whether liborvadel's leap-second table holds the GPS day."""
    return TABLE_FIRST_DAY <= day <= TABLE_LAST_DAY


def mjd_of(day: _dt.date) -> int:
    return day.toordinal() - _ORDINAL_MJD0


def seconds_of(value: _dt.datetime) -> float:
    micro = (value.hour * 3600 + value.minute * 60 + value.second) * 10**6 + value.microsecond
    return micro / 1e6


def _options(frame: int = 0, ephemeris: int = 0, dut1: float = 0.0) -> E.Options:
    return E.engine().options(scale=_GPS, frame=frame, ephemeris=ephemeris, dut1=dut1)


def _check(status: int, report: E.Report, what: str, allow_nan: bool) -> bool:
    """True when the output holds results; raises unless NaN results are wanted."""
    if status == E.OK:
        E.engine().warn_expired(report, "default", stacklevel=4)
        return True
    if status == E.ERROR_DOMAIN and allow_nan:
        return False
    if status in (E.ERROR_DOMAIN, E.ERROR_ARGUMENT):
        raise ValueError(f"{what}: the engine refused it: {report.text}")
    raise E.EngineError(report.text)


def tide(instants: E.Instants, count: int, lat: float, lon: float, height: float,
         frame: int, what: str, allow_nan: bool) -> np.ndarray:
    """(count, 3) displacement of one geodetic point at count GPS instants: one call of
    orvadel_tide_outer.  The arrays of explicit instants must stay alive meanwhile."""
    coords = [np.array([v], dtype=np.float64) for v in (lat, lon, height)]
    out = np.empty((count, 3), dtype=np.float64)
    report = E.Report()
    status = E.engine().cdll.orvadel_tide_outer(
        ctypes.byref(_options(frame)), ctypes.byref(E.points_of(*coords)),
        ctypes.byref(instants), out.ctypes.data, out.size, ctypes.byref(report))
    if not _check(status, report, what, allow_nan):
        out.fill(np.nan)
    return out


def sun_moon(mjd: int, seconds: float, what: str, allow_nan: bool, ephemeris: int = 0,
             dut1: float = 0.0) -> Tuple[np.ndarray, np.ndarray]:
    day = np.array([mjd], dtype=np.int32)
    second = np.array([seconds], dtype=np.float64)
    sun = np.empty(3, dtype=np.float64)
    moon = np.empty(3, dtype=np.float64)
    report = E.Report()
    status = E.engine().cdll.orvadel_sun_moon(
        ctypes.byref(_options(ephemeris=ephemeris, dut1=dut1)),
        ctypes.byref(E.instants_explicit(day, second)), sun.ctypes.data, moon.ctypes.data, 3,
        ctypes.byref(report))
    if not _check(status, report, what, allow_nan):
        sun.fill(np.nan)
        moon.fill(np.nan)
    return sun, moon


def gps_minus_utc(mjd: int, seconds: float, what: str, allow_nan: bool) -> float:
    day = np.array([mjd], dtype=np.int32)
    second = np.array([seconds], dtype=np.float64)
    out = np.empty(1, dtype=np.float64)
    report = E.Report()
    status = E.engine().cdll.orvadel_gps_minus_utc(
        ctypes.byref(_options()), ctypes.byref(E.instants_explicit(day, second)),
        out.ctypes.data, 1, ctypes.byref(report))
    if not _check(status, report, what, allow_nan):
        return math.nan
    return float(out[0])


def sidereal_angle(mjd: int, seconds: float, what: str, allow_nan: bool) -> float:
    """The engine's orvadel_sidereal_angle at the GPS instant (mjd, seconds): getghar_'s
    linear mean sidereal angle with GPS - UTC from the engine's leap-second table."""
    day = np.array([mjd], dtype=np.int32)
    second = np.array([seconds], dtype=np.float64)
    out = np.empty(1, dtype=np.float64)
    report = E.Report()
    status = E.engine().cdll.orvadel_sidereal_angle(
        ctypes.byref(_options()), ctypes.byref(E.instants_explicit(day, second)),
        out.ctypes.data, 1, ctypes.byref(report))
    if not _check(status, report, what, allow_nan):
        return math.nan
    return float(out[0])


def day_samples(day: _dt.date, step: float) -> Tuple[np.ndarray, E.Instants]:
    """The samples 0, step, 2 step, ... up to 24:00 of a GPS day: their seconds, and the
    same instants in the engine's evenly spaced form, whose instant k lies at 0 + k step
    seconds of the day, the bits of seconds[k]."""
    count = int(86400.0 // step) + 1
    seconds = step * np.arange(count, dtype=np.float64)
    return seconds, E.instants_even(count, mjd_of(day), 0.0, step)
