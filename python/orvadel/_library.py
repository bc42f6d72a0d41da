"""Loading liborvadel, the ctypes prototypes of its 27 routines, its three blocks and
the lock that serialises the routines sharing those blocks."""

from __future__ import annotations

import ctypes
import os
import threading
from typing import Dict, List, Optional, Tuple

from ._discovery import LIBRARY_VARIABLE, LibraryNotFoundError, find_library

__all__ = ["Library", "LibraryNotFoundError", "library", "lock"]

ENVIRONMENT_VARIABLE = LIBRARY_VARIABLE


class _PackageLock:
    """A re-entrant lock that a forked child gets afresh.

    A child forked while another thread of the parent held the lock would otherwise
    inherit it held by a thread that does not exist in the child, and hang at its first
    call.  The child's copy is replaced by a new, free lock right after the fork
    (os.register_at_fork); the parent's is untouched."""

    def __init__(self) -> None:
        self._lock = threading.RLock()

    def _renew(self) -> None:
        # The thread that forked lives on in the child: a lock it holds stays valid
        # there (and is released by its own with-block); any other holder is gone.
        owned = getattr(self._lock, "_is_owned", None)
        if owned is None or not owned():
            self._lock = threading.RLock()

    def acquire(self, blocking: bool = True, timeout: float = -1) -> bool:
        return self._lock.acquire(blocking, timeout)

    def release(self) -> None:
        self._lock.release()

    def __enter__(self) -> bool:
        return self._lock.acquire()

    def __exit__(self, *exc: object) -> None:
        self._lock.release()

    def __repr__(self) -> str:
        return f"<orvadel lock {self._lock!r}>"


#: One lock for every call sequence that writes liborvadel's blocks (stuff_, comgrs_,
#: mjdoff_) or reads its reference day.  Re-entrant, so a helper holding it may call
#: another; renewed in a forked child.  Code that calls those routines through
#: ``library().cdll`` directly while the package is in use should hold it too.  The
#: engine (orvadel.tide and the functions built on it) needs no lock at all.
lock = _PackageLock()
if hasattr(os, "register_at_fork"):
    os.register_at_fork(after_in_child=lock._renew)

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


class Library:
    """The loaded shared library.

    Attributes:
        path: the file the loader opened (absolute when it came from the environment
            variable, the package directory or the install prefix; the bare name the
            system loader resolved otherwise).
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
_bound: Dict[str, Library] = {}


def _validate(path: str, cdll: ctypes.CDLL) -> None:
    _bound[path] = Library(path, cdll)


def _load() -> Library:
    path, _ = find_library("library", _validate)
    return _bound.pop(path)


def library() -> Library:
    """The loaded liborvadel, loading it on first use.

    Search order: the file named by the environment variable ``ORVADEL_LIBRARY`` (when
    set, exactly that file made absolute, and nothing else), then, for the package as the
    build stages it (``build/python``), the library that build made, then
    ``liborvadel.so`` or ``liborvadel.so.1`` in the package directory, then the library
    directories of the install prefix the package lies in (``cmake --install`` and a pip
    or venv install at the same prefix), then the system loader
    (``ctypes.util.find_library`` and ``liborvadel.so.1``).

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
