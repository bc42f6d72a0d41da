"""Solid Earth tide displacement of a station, over the liborvadel shared library.

The model is that of chapter 7 of the IERS Conventions (2003): degree-2 and degree-3
tides of the Sun and the Moon with latitude-dependent Love and Shida numbers and the
step-1 and step-2 corrections.  Times are GPS; lengths metres; angles in degrees at this
interface except :func:`sidereal_angle`, which returns radians.

>>> import datetime, orvadel
>>> day = orvadel.daily_series(datetime.date(2009, 4, 13), 48.2, 16.37)
>>> day["up"].shape
(1441,)

Main functions:

* :func:`daily_series` -- 1441 one-minute samples (0h..24h) of one day;
* :func:`series` -- the same over a run of days, with a ``date`` field;
* :func:`displacement` -- the tide at one instant, Earth-fixed and north/east/up;
* :func:`sun_position`, :func:`moon_position`, :func:`sidereal_angle`;
* :func:`to_mjd`, :func:`from_mjd`, :func:`gps_minus_utc`, :func:`reference_day`;
* :func:`plot_series` (needs matplotlib).

Range: the library's leap-second table covers the GPS days 1980-01-06..2016-06-30;
outside it the sidereal angle, the Sun, the Moon and the tide are NaN.  The functions
refuse such days with a ValueError naming the reason, unless called with
``allow_nan=True``.  Years before 1900 are always refused.

The library: found through the environment variable ``ORVADEL_LIBRARY`` (a path), else
in the package directory, else through the system loader; see :func:`library`.

Threads: the library keeps its reference day and two constant blocks in process-wide
memory.  Every function here that sets or reads the reference day (daily_series,
series, displacement, sun_position, moon_position, sidereal_angle, gps_minus_utc,
reference_day) runs that sequence under one package lock, :data:`lock`, so all of them
are safe to call from any number of threads; those calls are serialised.  to_mjd and
from_mjd touch no block and run concurrently.  Code that calls the library's block
routines directly (through ``library().cdll``) while the package is in use must hold
:data:`lock` too.
"""

from ._calendar import from_mjd, gps_minus_utc, reference_day, to_mjd
from ._ephemeris import moon_position, sidereal_angle, sun_position
from ._inputs import TABLE_FIRST_DAY, TABLE_LAST_DAY, DateLike, InstantLike
from ._library import Library, LibraryNotFoundError, library, lock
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
    "InstantLike",
    "Library",
    "LibraryNotFoundError",
    "daily_series",
    "displacement",
    "from_mjd",
    "gps_minus_utc",
    "library",
    "lock",
    "moon_position",
    "plot_series",
    "reference_day",
    "series",
    "sidereal_angle",
    "sun_position",
    "to_mjd",
]
