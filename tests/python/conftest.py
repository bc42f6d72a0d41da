"""Shared fixtures: the library under test loaded by plain ctypes, independently of the
package, so that raw calls give the reference results."""

from __future__ import annotations

import ctypes
import datetime as dt
import math
import os
import sys
from pathlib import Path
from typing import Optional, Tuple

import numpy as np
import pytest

SOURCE_DIR = Path(__file__).resolve().parents[2]
# The displacement contract, the C++ tests' number (tests/support/tolerance.py).
sys.path.insert(0, str(SOURCE_DIR / "tests" / "support"))
from tolerance import DISPLACEMENT_TOLERANCE_M  # noqa: E402,F401
# The package as the build stages it, with its _version.py (ctest names it).
PACKAGE_SOURCE = Path(os.environ.get("ORVADEL_PYTHON_PACKAGE", SOURCE_DIR / "build" / "python"))
HEADER = SOURCE_DIR / "include" / "orvadel.h"

I32 = ctypes.c_int32
F64 = ctypes.c_double


def same_bits(a, b) -> bool:
    """Bit-identical float arrays (any two NaNs match)."""
    a = np.ascontiguousarray(a, dtype=np.float64)
    b = np.ascontiguousarray(b, dtype=np.float64)
    if a.shape != b.shape:
        return False
    both_nan = np.isnan(a) & np.isnan(b)
    return bool(np.all(both_nan | (a.view(np.uint64) == b.view(np.uint64))))


class Raw:
    """Direct calls of the library's routines, the way a C host makes them."""

    def __init__(self, path: str) -> None:
        self.lib = ctypes.CDLL(path)
        for name in ("gpsleap_",):
            getattr(self.lib, name).restype = F64

    def calctide(self, year: int, month: int, day: int, lat: float, lon: float) -> np.ndarray:
        """The 5764 doubles of one calctide_ call, viewed as 1441 rows by 4 columns."""
        buf = (F64 * 5764)(*([-7.0] * 5764))  # sentinel: every element must be written
        self.lib.calctide_(
            ctypes.byref(I32(year)), ctypes.byref(I32(month)), ctypes.byref(I32(day)),
            ctypes.byref(F64(lat)), ctypes.byref(F64(lon)), ctypes.byref(I32(1)), buf,
        )
        return np.frombuffer(buf, dtype=np.float64).copy().reshape(1441, 4, order="F")

    def time_pair(self, t: dt.datetime) -> Tuple[int, float]:
        mjd, frac = I32(-1), F64(-1.0)
        self.lib.civmjd_(
            ctypes.byref(I32(t.year)), ctypes.byref(I32(t.month)), ctypes.byref(I32(t.day)),
            ctypes.byref(I32(t.hour)), ctypes.byref(I32(t.minute)),
            ctypes.byref(F64(t.second + t.microsecond / 1e6)),
            ctypes.byref(mjd), ctypes.byref(frac),
        )
        return mjd.value, frac.value

    def setjd0(self, d: dt.date) -> None:
        self.lib.setjd0_(ctypes.byref(I32(d.year)), ctypes.byref(I32(d.month)),
                         ctypes.byref(I32(d.day)))

    def reference_day(self) -> int:
        return I32.in_dll(self.lib, "mjdoff_").value

    # The routines below take their leap seconds through the reference day, which they
    # set to the instant's own day unless given another.
    def _vector(self, name: str, t: dt.datetime, day: Optional[dt.date]) -> np.ndarray:
        mjd, frac = self.time_pair(t)
        out = (F64 * 3)(-7.0, -7.0, -7.0)
        self.setjd0(day or t.date())
        getattr(self.lib, name)(ctypes.byref(I32(mjd)), ctypes.byref(F64(frac)), out)
        return np.array(out)

    def sun(self, t: dt.datetime, day: Optional[dt.date] = None) -> np.ndarray:
        return self._vector("sunxyz_", t, day)

    def moon(self, t: dt.datetime, day: Optional[dt.date] = None) -> np.ndarray:
        return self._vector("moonxyz_", t, day)

    def sidereal(self, t: dt.datetime, day: Optional[dt.date] = None) -> float:
        mjd, frac = self.time_pair(t)
        out = F64(-7.0)
        self.setjd0(day or t.date())
        self.lib.getghar_(ctypes.byref(I32(mjd)), ctypes.byref(F64(frac)), ctypes.byref(out))
        return out.value

    def displacement(self, t: dt.datetime, lat: float, lon: float, height: float):
        """geoxyz_, sunxyz_, moonxyz_, detide_ and rge_ for one instant: (xyz, neu)."""
        deg = 180.0 / math.pi
        lon = lon + 360.0 if lon < 0.0 else lon
        lat_rad, lon_rad = F64(lat / deg), F64(lon / deg)
        x, y, z = F64(), F64(), F64()
        self.lib.geoxyz_(ctypes.byref(lat_rad), ctypes.byref(lon_rad), ctypes.byref(F64(height)),
                         ctypes.byref(x), ctypes.byref(y), ctypes.byref(z))
        station = (F64 * 3)(x.value, y.value, z.value)
        sun = (F64 * 3)(*self.sun(t))
        moon = (F64 * 3)(*self.moon(t))
        mjd, frac = self.time_pair(t)
        xyz = (F64 * 3)(-7.0, -7.0, -7.0)
        self.lib.detide_(station, ctypes.byref(I32(mjd)), ctypes.byref(F64(frac)), sun, moon, xyz)
        n, e, u = F64(-7.0), F64(-7.0), F64(-7.0)
        self.lib.rge_(ctypes.byref(lat_rad), ctypes.byref(lon_rad), ctypes.byref(n),
                      ctypes.byref(e), ctypes.byref(u), ctypes.byref(F64(xyz[0])),
                      ctypes.byref(F64(xyz[1])), ctypes.byref(F64(xyz[2])))
        return np.array(xyz), np.array([n.value, e.value, u.value])


@pytest.fixture(scope="session")
def library_path() -> str:
    path = os.environ.get("ORVADEL_LIBRARY")
    if not path:
        pytest.skip("ORVADEL_LIBRARY is not set (ctest sets it to the built library)")
    return path


@pytest.fixture(scope="session")
def raw(library_path: str) -> Raw:
    return Raw(library_path)


@pytest.fixture(scope="session")
def engine_path() -> str:
    path = os.environ.get("ORVADEL_ENGINE_LIBRARY")
    if not path:
        pytest.skip("ORVADEL_ENGINE_LIBRARY is not set (ctest sets it once the build has "
                    "the engine library)")
    return path


@pytest.fixture()
def engine(engine_path: str):
    """The package's engine, for tests that compute through it."""
    import orvadel
    return orvadel.engine()
