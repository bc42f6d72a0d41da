"""Solid Earth tide displacement (IERS Conventions 2003, chapter 7), for numpy, xarray
and dask.

The model: degree-2 and degree-3 tides of the Sun and the Moon with latitude-dependent
Love and Shida numbers and the step-1 and step-2 corrections.  Lengths are metres and
angles degrees, except :func:`sidereal_angle`, which returns radians.

>>> import numpy as np, orvadel
>>> lat, lon = np.linspace(-60, 60, 5), np.linspace(0, 350, 36)
>>> orvadel.tide("2026-03-01T12:00", lat[:, None], lon[None, :], scale="utc").shape
(5, 36, 3)

Over the engine library (liborvadel-engine; any instant from 1972 through 2099, any time scale, arrays,
no lock):

* :func:`tide` -- geodetic points, broadcast against instants by numpy's rules; xarray
  and dask inputs give an xarray.Dataset;
* :func:`tide_xyz` -- the same for Earth-fixed points;
* :func:`line_of_sight` -- a north/east/up displacement along a radar line of sight.

The Sun and the Moon of :func:`tide` and :func:`tide_xyz` come from the built-in
low-precision series, or with ``ephemeris="precise"`` from ERFA (UT1 - UTC given as
``dut1=`` seconds); the two differ by up to about 1.4 mm.

The classic functions, over the engine too, one call for a day or an instant, on every
day from 1972 through 2099 (on the days of liborvadel's leap-second table within 1e-12 m
of its calctide_ and detide_, not their bits, but for the first seconds of a day after a
leap second: see :mod:`orvadel._tide`):

* :func:`daily_series` -- 1441 one-minute samples (0h..24h) of one GPS day;
* :func:`series` -- a run of days, with a ``date`` field and a ``step``;
* :func:`displacement` -- the tide at one GPS instant, Earth-fixed and north/east/up;
* :func:`sun_position`, :func:`moon_position`, :func:`sidereal_angle`;
* :func:`gps_minus_utc` (liborvadel on the days of its table, the engine elsewhere);
* :func:`to_mjd`, :func:`from_mjd`, :func:`reference_day` (liborvadel only);
* :func:`plot_series` (needs matplotlib).

The libraries: each found through its environment variable (``ORVADEL_LIBRARY``,
``ORVADEL_ENGINE_LIBRARY``: exactly that file), else next to the package, else in the
library directory of the install prefix the package lies in, else through the system
loader; see :func:`library` and :func:`engine`.

Threads: the engine keeps no process-wide state, so :func:`tide` and the classic
functions that compute through it take no lock, and ctypes releases the GIL while the
engine computes.  liborvadel keeps its reference day in process-wide memory: every
function here that sets or reads it runs that sequence under one package lock,
:data:`lock` (renewed in a forked child).  Code that calls the library's block routines
directly (through ``library().cdll``) while the package is in use must hold it too.
"""

from ._api import tide, tide_xyz
from ._calendar import from_mjd, gps_minus_utc, reference_day, to_mjd
from ._ephemeris import moon_position, sidereal_angle, sun_position
from ._inputs import TABLE_FIRST_DAY, TABLE_LAST_DAY, DateLike, InstantLike
from ._discovery import LibraryNotFoundError
from ._engine import Engine, EngineError, LeapSecondsExpiredWarning, engine
from ._library import Library, library, lock
from ._los import line_of_sight
from ._ocean import BlqStation, BlqTable, ocean_loading, read_blq
from ._eop import EopTable, pole_tide, read_eop
from ._engine import EopPredictedWarning
from ._plot import plot_series
from ._tide import (
    SAMPLES_PER_DAY,
    SERIES_DTYPE,
    SERIES_RUN_DTYPE,
    Displacement,
    daily_series,
    displacement,
    series,
)

from ._version import __version__  # written by the build (python/CMakeLists.txt)

__all__ = [
    "SAMPLES_PER_DAY",
    "SERIES_DTYPE",
    "SERIES_RUN_DTYPE",
    "TABLE_FIRST_DAY",
    "TABLE_LAST_DAY",
    "DateLike",
    "Displacement",
    "Engine",
    "EngineError",
    "BlqStation",
    "BlqTable",
    "InstantLike",
    "LeapSecondsExpiredWarning",
    "Library",
    "LibraryNotFoundError",
    "daily_series",
    "displacement",
    "engine",
    "from_mjd",
    "gps_minus_utc",
    "library",
    "line_of_sight",
    "lock",
    "moon_position",
    "ocean_loading",
    "plot_series",
    "read_blq",
    "read_eop",
    "pole_tide",
    "EopTable",
    "EopPredictedWarning",
    "reference_day",
    "series",
    "sidereal_angle",
    "sun_position",
    "tide",
    "tide_xyz",
    "to_mjd",
]
