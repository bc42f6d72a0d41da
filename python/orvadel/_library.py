"""Loading liborvadel, the ctypes prototypes of its 27 routines, its three blocks and
the lock that serialises the routines sharing those blocks."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
import threading
from pathlib import Path
from typing import Dict, List, Optional, Sequence, Tuple

__all__ = ["Library", "LibraryNotFoundError", "library", "lock"]

ENVIRONMENT_VARIABLE = "ORVADEL_LIBRARY"

if sys.platform == "darwin":
    _LOCAL_NAMES: Tuple[str, ...] = ("liborvadel.dylib", "liborvadel.1.dylib")
    _SYSTEM_NAMES: Tuple[str, ...] = ("liborvadel.1.dylib",)
elif sys.platform == "win32":
    _LOCAL_NAMES = ("orvadel.dll",)
    _SYSTEM_NAMES = ("orvadel.dll",)
else:
    _LOCAL_NAMES = ("liborvadel.so", "liborvadel.so.1")
    _SYSTEM_NAMES = ("liborvadel.so.1",)

_PACKAGE_DIR = Path(__file__).resolve().parent

#: One lock for every call sequence that writes the library's blocks (stuff_, comgrs_,
#: mjdoff_) or reads its reference day.  Re-entrant, so a helper holding it may call
#: another.  Code that calls those routines through ``library().cdll`` directly while
#: the package is in use should hold it too.
lock = threading.RLock()

_INT = ctypes.POINTER(ctypes.c_int32)
_DBL = ctypes.POINTER(ctypes.c_double)

# (restype, argtypes) of every exported routine, in the argument order of orvadel.h.
# Arrays (3-vectors, the series) are passed as a pointer to their first double.
_PROTOTYPES: Dict[str, Tuple[Optional[type], List[type]]] = {
    "initialize_": (None, []),
    "civmjd_": (None, [_INT, _INT, _INT, _INT, _INT, _DBL, _INT, _DBL]),
    "mjdciv_": (None, [_INT, _DBL, _INT, _INT, _INT, _INT, _INT, _DBL]),
    "setjd0_": (None, [_INT, _INT, _INT]),
    "civjts_": (None, [_INT, _INT, _INT, _INT, _INT, _DBL, _DBL]),
    "jtsciv_": (None, [_DBL, _INT, _INT, _INT, _INT, _INT, _DBL]),
    # The four functions return a double; left alone, ctypes would read an int.
    "gps2tt_": (ctypes.c_double, [_DBL]),
    "gps2utc_": (ctypes.c_double, [_DBL]),
    "gpsleap_": (ctypes.c_double, [_DBL]),
    "enorm8_": (ctypes.c_double, [_DBL]),
    "geoxyz_": (None, [_DBL] * 6),
    "rge_": (None, [_DBL] * 8),  # lat, lon, then north, east, up out, then dx, dy, dz in
    "lhsaaz_": (None, [_DBL] * 6),
    "sprod_": (None, [_DBL] * 5),
    "zero_vec8_": (None, [_DBL]),
    "rot1_": (None, [_DBL] * 7),
    "rot3_": (None, [_DBL] * 7),
    "getghar_": (None, [_INT, _DBL, _DBL]),
    "sunxyz_": (None, [_INT, _DBL, _DBL]),
    "moonxyz_": (None, [_INT, _DBL, _DBL]),
    "st1idiu_": (None, [_DBL] * 6),
    "st1isem_": (None, [_DBL] * 6),
    "st1l1_": (None, [_DBL] * 6),
    "step2diu_": (None, [_DBL] * 4),
    "step2lon_": (None, [_DBL] * 4),
    "detide_": (None, [_DBL, _INT, _DBL, _DBL, _DBL, _DBL]),
    "calctide_": (None, [_INT, _INT, _INT, _DBL, _DBL, _INT, _DBL]),
}


class Stuff(ctypes.Structure):
    """The block ``stuff_``: constants stored for the host, never read by the library."""

    _fields_ = [
        ("deg_per_rad", ctypes.c_double),
        ("pi", ctypes.c_double),
        ("two_pi", ctypes.c_double),
    ]


class Comgrs(ctypes.Structure):
    """The block ``comgrs_``: the GRS80 ellipsoid, stored for the host."""

    _fields_ = [("semi_major_axis", ctypes.c_double), ("ecc_squared", ctypes.c_double)]


class Mjdoff(ctypes.Structure):
    """The block ``mjdoff_``: the reference day, a Modified Julian Date."""

    _fields_ = [("reference_day", ctypes.c_int32)]


class LibraryNotFoundError(OSError):
    """liborvadel could not be loaded from any of the places searched."""

    __module__ = "orvadel"


class Library:
    """The loaded shared library.

    Attributes:
        path: what was handed to the loader (a file path, or a bare name that the
            system loader resolved).
        cdll: the ``ctypes.CDLL`` with argtypes and restype set for all 27 routines.
        stuff, comgrs, mjdoff: the three exported blocks (``Structure.in_dll``).
    """

    def __init__(self, path: str, cdll: ctypes.CDLL) -> None:
        self.path = path
        self.cdll = cdll
        for name, (restype, argtypes) in _PROTOTYPES.items():
            routine = getattr(cdll, name)
            routine.restype = restype
            routine.argtypes = argtypes
        self.stuff = Stuff.in_dll(cdll, "stuff_")
        self.comgrs = Comgrs.in_dll(cdll, "comgrs_")
        self.mjdoff = Mjdoff.in_dll(cdll, "mjdoff_")

    def __repr__(self) -> str:
        return f"<orvadel.Library {self.path!r}>"


_loaded: Optional[Library] = None


def _try_load(path: str, failures: List[str], label: str) -> Optional[Library]:
    try:
        return Library(path, ctypes.CDLL(path))
    except OSError as error:  # the loader's own message says why
        failures.append(f"{label}: {error}")
    except (AttributeError, ValueError) as error:  # loads, but lacks a routine or block
        failures.append(f"{label}: not liborvadel ({error})")
    return None


def _search_places() -> str:
    local = ", ".join(str(_PACKAGE_DIR / name) for name in _LOCAL_NAMES)
    system = ", ".join(repr(name) for name in _SYSTEM_NAMES)
    return (
        f"  1. the environment variable {ENVIRONMENT_VARIABLE} (a path to the library file);\n"
        f"  2. next to the package: {local};\n"
        f"  3. the system loader: ctypes.util.find_library('orvadel'), then {system}."
    )


def _not_found(failures: Sequence[str], note: str) -> LibraryNotFoundError:
    tried = "\n".join(f"    {line}" for line in failures) or "    (nothing to try)"
    return LibraryNotFoundError(
        "cannot load the orvadel shared library (liborvadel).\n"
        f"Places searched, in order:\n{_search_places()}\n"
        f"{note}What was tried:\n{tried}\n"
        f"Set {ENVIRONMENT_VARIABLE} to the built library (for example "
        "build/liborvadel.so), copy it into the package directory, or install it where "
        "the system loader finds it."
    )


def _load() -> Library:
    failures: List[str] = []
    explicit = os.environ.get(ENVIRONMENT_VARIABLE)
    if explicit:
        # A path chosen explicitly is not second-guessed: falling back to some other
        # copy would hide the mistake.
        label = f"{ENVIRONMENT_VARIABLE}={explicit}"
        if not os.path.exists(explicit):
            failures.append(f"{label}: no such file")
        else:
            found = _try_load(explicit, failures, label)
            if found is not None:
                return found
        raise _not_found(
            failures,
            f"{ENVIRONMENT_VARIABLE} is set, so places 2 and 3 were not searched.\n",
        )

    failures.append(f"{ENVIRONMENT_VARIABLE}: not set")
    for name in _LOCAL_NAMES:
        candidate = _PACKAGE_DIR / name
        if candidate.exists():
            found = _try_load(str(candidate), failures, f"next to the package: {candidate}")
            if found is not None:
                return found
        else:
            failures.append(f"next to the package: {candidate}: no such file")

    names: List[str] = []
    located = ctypes.util.find_library("orvadel")
    if located:
        names.append(located)
    else:
        failures.append("system loader: ctypes.util.find_library('orvadel') found nothing")
    names.extend(name for name in _SYSTEM_NAMES if name not in names)
    for name in names:
        found = _try_load(name, failures, f"system loader: {name}")
        if found is not None:
            return found
    raise _not_found(failures, "")


def library() -> Library:
    """The loaded liborvadel, loading it on first use.

    Search order: the file named by the environment variable ``ORVADEL_LIBRARY`` (when
    set, it is the only place tried), then ``liborvadel.so`` or ``liborvadel.so.1`` in
    the package directory, then the system loader (``ctypes.util.find_library`` and
    ``liborvadel.so.1``).

    Raises:
        LibraryNotFoundError: nothing loaded; the message names every place searched
            and why each failed.
    """
    global _loaded
    if _loaded is None:
        with lock:
            if _loaded is None:
                _loaded = _load()
    return _loaded
