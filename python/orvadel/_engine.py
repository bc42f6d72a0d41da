"""The engine library (liborvadel-engine): loading, the ctypes view of its C API, the
options of a call, leap-second table handles and the report of each call.

Nothing here takes a lock: the engine keeps no process-wide state, every call carries
its own options, outputs and report, and ctypes releases the GIL for the duration of
each foreign call, so any number of threads may compute at once.
"""

from __future__ import annotations

import ctypes
import os
import warnings
from typing import Dict, Optional, Tuple

import numpy as np

from ._discovery import find_library

__all__ = [
    "Engine",
    "EngineError",
    "LeapSecondsExpiredWarning",
    "engine",
]

OK = 0
ERROR_ARGUMENT = 1
ERROR_DOMAIN = 2
ERROR_LEAP_TABLE = 3
ERROR_RESOURCES = 4
ERROR_BLQ = 5
ERROR_EOP_TABLE = 6
WARNING_LEAP_TABLE_EXPIRED = 1
WARNING_EOP_PREDICTED = 2
COMPONENT_SOLID = 1
COMPONENT_POLE = 2
COMPONENT_OCEAN = 4

FRAMES = {"neu": 0, "xyz": 1}
SYSTEMS = {"tide_free": 0, "mean_tide": 1}
EPHEMERIDES = {"series": 0, "precise": 1}
EPHEMERIS_PRECISE = 1
POINTS_GEODETIC = 0
POINTS_XYZ = 1


class LeapSecondsExpiredWarning(UserWarning):
    """An instant lies past the expiry of the leap-second table in use.

    The tide was still computed, with the table's last TAI - UTC; a leap second
    announced after the table was written would move the UTC instants past it by a
    second, and the tide by up to some tens of micrometres.  Issued once per table."""

    __module__ = "orvadel"


class EopPredictedWarning(UserWarning):
    """An instant's Earth orientation was interpolated from predicted days (the P flags
    of a finals2000A file): the result was computed, and later observations will change
    its pole tide by up to a few tenths of a millimetre."""

    __module__ = "orvadel"


class EngineError(RuntimeError):
    """The engine refused a call for a reason other than the input's values (memory,
    threads, an argument the package should never pass)."""

    __module__ = "orvadel"


class Report(ctypes.Structure):
    _fields_ = [
        ("status", ctypes.c_int),
        ("warnings", ctypes.c_uint),
        ("index", ctypes.c_int64),
        ("message", ctypes.c_char * 256),
    ]

    @property
    def text(self) -> str:
        return self.message.decode("utf-8", "replace")


class Options(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("scale", ctypes.c_int),
        ("frame", ctypes.c_int),
        ("tide_system", ctypes.c_int),
        ("ephemeris", ctypes.c_int),
        ("points", ctypes.c_int),
        ("threads", ctypes.c_int),
        ("leap_table", ctypes.c_void_p),
        ("dut1", ctypes.c_double),
    ]


class OptionsV2(ctypes.Structure):
    """orvadel_options_v2: the first layout, the components of a call, an Earth
    orientation table and ocean-loading coefficients."""

    _fields_ = [
        ("base", Options),
        ("components", ctypes.c_int),
        ("eop", ctypes.c_void_p),
        ("ocean_loading", ctypes.c_void_p),
    ]


_DOUBLE_P = ctypes.POINTER(ctypes.c_double)
_INT32_P = ctypes.POINTER(ctypes.c_int32)
MAX_DIMENSIONS = 8


class PointArray(ctypes.Structure):
    _fields_ = [
        ("ndim", ctypes.c_int),
        ("shape", ctypes.c_size_t * MAX_DIMENSIONS),
        ("a", _DOUBLE_P),
        ("b", _DOUBLE_P),
        ("c", _DOUBLE_P),
        ("a_strides", ctypes.c_ssize_t * MAX_DIMENSIONS),
        ("b_strides", ctypes.c_ssize_t * MAX_DIMENSIONS),
        ("c_strides", ctypes.c_ssize_t * MAX_DIMENSIONS),
    ]


class Points(ctypes.Structure):
    _fields_ = [
        ("count", ctypes.c_size_t),
        ("a", _DOUBLE_P),
        ("b", _DOUBLE_P),
        ("c", _DOUBLE_P),
    ]


class Instants(ctypes.Structure):
    _fields_ = [
        ("count", ctypes.c_size_t),
        ("mjd", _INT32_P),
        ("seconds", _DOUBLE_P),
        ("start_mjd", ctypes.c_int32),
        ("start_seconds", ctypes.c_double),
        ("step_seconds", ctypes.c_double),
    ]


class TickInstants(ctypes.Structure):
    _fields_ = [
        ("count", ctypes.c_size_t),
        ("counts", ctypes.c_void_p),
        ("numerator", ctypes.c_int64),
        ("denominator", ctypes.c_int64),
    ]


class Limits(ctypes.Structure):
    _fields_ = [
        ("min_latitude", ctypes.c_double),
        ("max_latitude", ctypes.c_double),
        ("min_height", ctypes.c_double),
        ("max_height", ctypes.c_double),
        ("min_geocentric_distance", ctypes.c_double),
        ("max_geocentric_distance", ctypes.c_double),
        ("max_abs_dut1", ctypes.c_double),
        ("first_mjd", ctypes.c_int32),
        ("last_mjd", ctypes.c_int32),
        ("first_year", ctypes.c_int32),
        ("last_year", ctypes.c_int32),
        ("first_date_mjd", ctypes.c_int32),
        ("last_date_mjd", ctypes.c_int32),
        ("min_incidence", ctypes.c_double),
        ("max_incidence", ctypes.c_double),
    ]


class Output(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("buffer", ctypes.c_void_p),
        ("buffer_bytes", ctypes.c_size_t),
        ("offset", ctypes.c_ssize_t),
        ("component_stride", ctypes.c_ssize_t),
        ("instant_stride", ctypes.c_ssize_t),
        ("point_stride", ctypes.c_ssize_t),
    ]


#: The package's mirror of each struct of orvadel/engine.h, by its orvadel_struct_kind:
#: checked against the engine's own sizes when the library is loaded.
STRUCTS = {
    0: Report,
    1: Options,
    2: Points,
    3: PointArray,
    4: Instants,
    5: TickInstants,
    6: Limits,
    7: Output,
}


class StructLayoutError(ValueError):
    """A ctypes mirror of the package differs in size from the engine's struct: the
    engine library is of another release than the package."""


def check_struct_sizes(cdll: ctypes.CDLL, structs: Dict[int, type]) -> None:
    """Raises StructLayoutError when the engine's size of a struct (orvadel_struct_size)
    is not ctypes.sizeof of the package's mirror."""
    for kind, mirror in structs.items():
        size = int(cdll.orvadel_struct_size(kind))
        if size != ctypes.sizeof(mirror):
            raise StructLayoutError(
                f"the engine's struct of kind {kind} ({mirror.__name__}) is {size} bytes, the "
                f"package's mirror {ctypes.sizeof(mirror)}: the engine library and the "
                "package are of different releases")


_P = ctypes.POINTER
_VP = ctypes.c_void_p
_PROTOTYPES = {
    "orvadel_leap_table_builtin": (ctypes.c_int, [_P(_VP), _P(Report)]),
    "orvadel_leap_table_load": (ctypes.c_int, [ctypes.c_char_p, _P(_VP), _P(Report)]),
    "orvadel_leap_table_default": (ctypes.c_int, [_P(_VP), _P(Report)]),
    "orvadel_leap_table_free": (None, [_VP]),
    "orvadel_leap_table_info": (
        None,
        [_VP, _INT32_P, _INT32_P, _DOUBLE_P, _P(ctypes.c_char_p)],
    ),
    "orvadel_options_init": (None, [_P(Options)]),
    "orvadel_tide_outer": (
        ctypes.c_int,
        [_P(Options), _P(Points), _P(Instants), _VP, ctypes.c_size_t, _P(Report)],
    ),
    "orvadel_tide_outer_array": (
        ctypes.c_int,
        [_P(Options), _P(PointArray), _P(Instants), _VP, ctypes.c_size_t, _P(Report)],
    ),
    "orvadel_tide_pairwise": (
        ctypes.c_int,
        [_P(Options), _P(Points), _P(Instants), _VP, ctypes.c_size_t, _P(Report)],
    ),
    "orvadel_tide_pairwise_ticks": (
        ctypes.c_int,
        [_P(Options), _P(Points), _P(TickInstants), _VP, ctypes.c_size_t, _P(Report)],
    ),
    "orvadel_tide_outer_into": (
        ctypes.c_int, [_P(Options), _P(Points), _P(Instants), _P(Output), _P(Report)]),
    "orvadel_tide_outer_array_into": (
        ctypes.c_int, [_P(Options), _P(PointArray), _P(Instants), _P(Output), _P(Report)]),
    "orvadel_tide_pairwise_into": (
        ctypes.c_int, [_P(Options), _P(Points), _P(Instants), _P(Output), _P(Report)]),
    "orvadel_tide_pairwise_ticks_into": (
        ctypes.c_int, [_P(Options), _P(Points), _P(TickInstants), _P(Output), _P(Report)]),
    "orvadel_sun_moon": (
        ctypes.c_int,
        [_P(Options), _P(Instants), _VP, _VP, ctypes.c_size_t, _P(Report)],
    ),
    "orvadel_gps_minus_utc": (
        ctypes.c_int,
        [_P(Options), _P(Instants), _VP, ctypes.c_size_t, _P(Report)],
    ),
    "orvadel_sidereal_angle": (
        ctypes.c_int,
        [_P(Options), _P(Instants), _VP, ctypes.c_size_t, _P(Report)],
    ),
    "orvadel_instants_from_counts": (
        ctypes.c_int,
        [_P(Options), _VP, ctypes.c_size_t, ctypes.c_int64, ctypes.c_int64, _VP, _VP,
         ctypes.c_size_t, _P(Report)],
    ),
    "orvadel_limits_get": (None, [_P(Limits)]),
    "orvadel_check_point": (
        ctypes.c_int,
        [_P(Options), ctypes.c_double, ctypes.c_double, ctypes.c_double, _P(Report)],
    ),
    "orvadel_check_instant": (
        ctypes.c_int, [_P(Options), ctypes.c_int32, ctypes.c_double, _P(Report)]),
    "orvadel_scale_count": (ctypes.c_int, []),
    "orvadel_scale_name": (ctypes.c_char_p, [ctypes.c_int]),
    "orvadel_scale_from_name": (
        ctypes.c_int, [ctypes.c_char_p, _P(ctypes.c_int), _P(Report)]),
    "orvadel_mjd_of_date": (
        ctypes.c_int,
        [ctypes.c_int32, ctypes.c_int32, ctypes.c_int32, _INT32_P, _P(Report)],
    ),
    "orvadel_date_of_mjd": (
        ctypes.c_int, [ctypes.c_int32, _INT32_P, _INT32_P, _INT32_P, _P(Report)]),
    "orvadel_parse_instant": (
        ctypes.c_int,
        [_P(Options), ctypes.c_char_p, _INT32_P, _DOUBLE_P, _P(Report)],
    ),
    "orvadel_blq_load": (ctypes.c_int, [ctypes.c_char_p, _P(_VP), _P(Report)]),
    "orvadel_blq_free": (None, [_VP]),
    "orvadel_blq_count": (ctypes.c_size_t, [_VP]),
    "orvadel_blq_station": (
        ctypes.c_int,
        [_VP, ctypes.c_size_t, _P(ctypes.c_char_p), _DOUBLE_P, _DOUBLE_P, _P(Report)],
    ),
    "orvadel_ocean_loading_outer_into": (
        ctypes.c_int, [_P(Options), _P(Points), _VP, _P(Instants), _P(Output), _P(Report)]),
    "orvadel_ocean_loading_pairwise_into": (
        ctypes.c_int, [_P(Options), _P(Points), _VP, _P(Instants), _P(Output), _P(Report)]),
    "orvadel_options_v2_init": (None, [_P(OptionsV2)]),
    "orvadel_eop_table_load": (ctypes.c_int, [ctypes.c_char_p, _VP, _P(_VP), _P(Report)]),
    "orvadel_eop_table_free": (None, [_VP]),
    "orvadel_eop_table_info": (
        None, [_VP, _INT32_P, _INT32_P, _INT32_P, _P(ctypes.c_int), _P(ctypes.c_char_p)]),
    "orvadel_eop_values": (
        ctypes.c_int,
        [_P(Options), _VP, _P(Instants), _VP, _VP, _VP, ctypes.c_size_t, _P(Report)]),
    "orvadel_struct_size": (ctypes.c_size_t, [ctypes.c_int]),
    "orvadel_engine_version": (ctypes.c_char_p, []),
}


class Engine:
    """The loaded engine library.

    Attributes:
        path: the absolute file path that was loaded.
        cdll: the ``ctypes.CDLL`` with every prototype of ``orvadel/engine.h`` set.
        version: what ``orvadel_engine_version`` returns.
        limits: the engine's domain (``orvadel_limits``).
        scales: the names of the time scales in lower case, by their codes.

    Loading checks the size of every ctypes mirror of the engine's structs against the
    engine's (StructLayoutError, a ValueError, on a mismatch).
    """

    def __init__(self, path: str, cdll: ctypes.CDLL) -> None:
        self.path = path
        self.cdll = cdll
        for name, (restype, argtypes) in _PROTOTYPES.items():
            routine = getattr(cdll, name)
            routine.restype = restype
            routine.argtypes = argtypes
        self.version = cdll.orvadel_engine_version().decode()
        check_struct_sizes(cdll, STRUCTS)
        self.limits = Limits()
        cdll.orvadel_limits_get(ctypes.byref(self.limits))
        #: The scales' names in lower case, by their codes: ("gps", "utc", "tai", "tt").
        self.scales = tuple(cdll.orvadel_scale_name(k).decode().lower()
                            for k in range(cdll.orvadel_scale_count()))
        # Leap-second tables read from files: (absolute path, mtime_ns, size) -> handle.
        # A handle, once cached, is never freed, not even at exit: a call in another
        # thread may still read the table through it (daemon threads compute on while
        # the interpreter's exit hooks run), and the process's end returns its memory.
        # A table is a few kilobytes, one per version of a file the process reads.
        self._tables: Dict[Tuple[str, int, int], int] = {}
        self._warned: set = set()

    def __repr__(self) -> str:
        return f"<orvadel.Engine {self.path!r} {self.version}>"

    # -- leap-second tables ------------------------------------------------------
    def leap_table(self, path: "Optional[os.PathLike[str] | str]") -> Tuple[Optional[int], str]:
        """(handle or None for the engine's default table, key naming the table)."""
        if path is None:
            return None, "default"
        if not isinstance(path, (str, os.PathLike)):
            raise TypeError(
                f"leap_seconds must be None or a path to a leap-seconds.list, got "
                f"{type(path).__name__}"
            )
        absolute = os.path.abspath(os.fspath(path))
        try:
            stat = os.stat(absolute)
        except OSError as error:
            raise ValueError(f"leap_seconds {absolute!r}: {error.strerror}") from None
        key = (absolute, stat.st_mtime_ns, stat.st_size)
        handle = self._tables.get(key)
        if handle is not None:
            return handle, absolute
        raw = ctypes.c_void_p()
        report = Report()
        status = self.cdll.orvadel_leap_table_load(
            absolute.encode(), ctypes.byref(raw), ctypes.byref(report)
        )
        if status != OK or not raw.value:
            raise ValueError(f"leap_seconds {absolute!r}: {report.text or 'not a valid list'}")
        # No lock: two threads loading the same file at once each get a handle, and the
        # one that does not make it into the cache is freed (no call has seen it).
        kept = self._tables.setdefault(key, raw.value)
        if kept != raw.value:
            self.cdll.orvadel_leap_table_free(raw.value)
        return kept, absolute

    def table_info(self, handle: Optional[int]) -> Dict[str, object]:
        """expiry_mjd, last_change_mjd, tai_minus_utc and source of a table."""
        own = None
        if handle is None:
            raw = ctypes.c_void_p()
            report = Report()
            if self.cdll.orvadel_leap_table_default(ctypes.byref(raw), ctypes.byref(report)):
                raise EngineError(report.text)
            own = handle = raw.value
        try:
            expiry, change = ctypes.c_int32(), ctypes.c_int32()
            offset, source = ctypes.c_double(), ctypes.c_char_p()
            self.cdll.orvadel_leap_table_info(
                handle, ctypes.byref(expiry), ctypes.byref(change), ctypes.byref(offset),
                ctypes.byref(source),
            )
            return {
                "expiry_mjd": expiry.value,
                "last_change_mjd": change.value,
                "tai_minus_utc": offset.value,
                "source": (source.value or b"").decode(),
            }
        finally:
            if own is not None:
                self.cdll.orvadel_leap_table_free(own)

    # -- options and reports -----------------------------------------------------
    def options(
        self,
        *,
        scale: int,
        frame: int = 0,
        system: int = 0,
        ephemeris: int = 0,
        points: int = POINTS_GEODETIC,
        threads: int = 0,
        leap_table: Optional[int] = None,
        dut1: float = 0.0,
    ) -> Options:
        options = Options()
        self.cdll.orvadel_options_init(ctypes.byref(options))
        options.scale = scale
        options.frame = frame
        options.tide_system = system
        options.ephemeris = ephemeris
        options.points = points
        options.threads = threads
        options.leap_table = leap_table
        options.dut1 = dut1
        return options

    # -- what the engine holds true --------------------------------------------------
    def scale_code(self, name: str) -> int:
        """The orvadel_scale of a name in any case; ValueError with the engine's message
        for a name of no scale."""
        code = ctypes.c_int(-1)
        report = Report()
        if self.cdll.orvadel_scale_from_name(name.encode("utf-8", "replace"), ctypes.byref(code),
                                             ctypes.byref(report)) != OK:
            raise ValueError(report.text)
        return code.value

    def parse_instant(self, text: str, options: Options) -> Tuple[int, float]:
        """(day number, seconds) of ISO 8601 text on the options' scale, its 23:59:60 checked
        against their leap-second table; ValueError with the engine's message."""
        mjd, seconds = ctypes.c_int32(), ctypes.c_double()
        report = Report()
        data = text.encode("utf-8", "replace")
        if b"\0" in data:
            raise ValueError(f"{text[:40]!r} holds a NUL character")
        status = self.cdll.orvadel_parse_instant(ctypes.byref(options), data, ctypes.byref(mjd),
                                                 ctypes.byref(seconds), ctypes.byref(report))
        if status != OK:
            raise ValueError(report.text)
        return mjd.value, seconds.value

    def mjd_of_date(self, year: int, month: int, day: int) -> int:
        """The day number of a Gregorian date (1900-03-01 through 2100-02-28); ValueError
        with the engine's message otherwise."""
        mjd = ctypes.c_int32()
        report = Report()
        if self.cdll.orvadel_mjd_of_date(year, month, day, ctypes.byref(mjd),
                                         ctypes.byref(report)) != OK:
            raise ValueError(report.text)
        return mjd.value

    def date_of_mjd(self, mjd: int) -> Tuple[int, int, int]:
        """(year, month, day) of a day number from 15079 through 88127."""
        fields = [ctypes.c_int32() for _ in range(3)]
        report = Report()
        if self.cdll.orvadel_date_of_mjd(mjd, *(ctypes.byref(f) for f in fields),
                                         ctypes.byref(report)) != OK:
            raise ValueError(report.text)
        return fields[0].value, fields[1].value, fields[2].value

    def check_point(self, options: Options, a: float, b: float,
                    c: float) -> Optional[Tuple[int, str]]:
        """None when the tide calls take the point; else (the coordinate at fault, 0 to 2,
        or 3 for an Earth-fixed point's distance, and the engine's reason)."""
        report = Report()
        if self.cdll.orvadel_check_point(ctypes.byref(options), a, b, c,
                                         ctypes.byref(report)) == OK:
            return None
        return int(report.index), report.text

    def check_instant(self, options: Options, mjd: int, seconds: float) -> Optional[str]:
        """None when the tide calls take the instant; else the engine's reason."""
        report = Report()
        if self.cdll.orvadel_check_instant(ctypes.byref(options), mjd, seconds,
                                           ctypes.byref(report)) == OK:
            return None
        return report.text

    def warn_expired(self, report: Report, table_key: str, stacklevel: int) -> None:
        if report.warnings & WARNING_EOP_PREDICTED:
            warnings.warn(EopPredictedWarning(
                "Earth orientation interpolated from predicted days (P flags of the EOP "
                "file)"), stacklevel=stacklevel + 1)
        if not report.warnings & WARNING_LEAP_TABLE_EXPIRED or table_key in self._warned:
            return
        self._warned.add(table_key)
        source = "the default leap-second table" if table_key == "default" else table_key
        warnings.warn(
            f"instants lie past the expiry of {source}: they were converted with its last "
            "TAI - UTC, which a leap second announced since would change; pass "
            "leap_seconds= a newer leap-seconds.list",
            LeapSecondsExpiredWarning,
            stacklevel=stacklevel + 1,
        )


def instants_explicit(mjd: np.ndarray, seconds: np.ndarray) -> Instants:
    """An explicit instants list over two contiguous arrays the caller keeps alive."""
    return Instants(
        mjd.size,
        mjd.ctypes.data_as(_INT32_P),
        seconds.ctypes.data_as(_DOUBLE_P),
        0,
        0.0,
        0.0,
    )


def output_of(array: np.ndarray, component: int, instant: int, point: int) -> Output:
    """The engine's view of a float64 array the caller keeps alive: its memory from its
    lowest to its highest byte, and the strides (bytes) of the components, the instants
    and the points."""
    low, high = np.byte_bounds(array)
    return Output(ctypes.sizeof(Output), low, high - low, array.ctypes.data - low, component,
                  instant, point)


def instants_even(count: int, start_mjd: int, start_seconds: float, step: float) -> Instants:
    return Instants(count, None, None, start_mjd, start_seconds, step)


def points_of(a: np.ndarray, b: np.ndarray, c: Optional[np.ndarray]) -> Points:
    return Points(
        a.size,
        a.ctypes.data_as(_DOUBLE_P),
        b.ctypes.data_as(_DOUBLE_P),
        None if c is None else c.ctypes.data_as(_DOUBLE_P),
    )


def point_array(coords, shape) -> Optional[PointArray]:
    """The points of float64 arrays broadcast to ``shape`` (c may be None), in place, as
    the engine's strided form; None when they have more non-unit dimensions than it
    takes.  The arrays must stay alive while the engine reads them."""
    views = [None if c is None else np.broadcast_to(c, shape) for c in coords]
    dims = [i for i, n in enumerate(shape) if n != 1]
    if len(dims) > MAX_DIMENSIONS:
        return None
    p = PointArray()
    p.ndim = len(dims)
    for k, i in enumerate(dims):
        p.shape[k] = shape[i]
    for name, view in zip("abc", views):
        if view is None:
            continue
        setattr(p, name, ctypes.cast(view.ctypes.data, _DOUBLE_P))
        strides = getattr(p, name + "_strides")
        for k, i in enumerate(dims):
            strides[k] = view.strides[i]
    return p


_loaded: Optional[Engine] = None


def engine() -> Engine:
    """The loaded engine library, loading it on first use.

    Found as liborvadel is (see :func:`orvadel.library`), under the names
    ``liborvadel-engine.so.1`` and ``liborvadel-engine.so``, with its own override
    ``ORVADEL_ENGINE_LIBRARY``: when that is set, exactly that file (made absolute) is
    loaded, or LibraryNotFoundError is raised.
    """
    global _loaded
    if _loaded is None:
        # No lock: two threads racing here load the same file; dlopen hands back the
        # same image, and either Engine object serves.
        bound: Dict[str, Engine] = {}

        def validate(path: str, cdll: ctypes.CDLL) -> None:
            bound[path] = Engine(path, cdll)

        path, _ = find_library("engine", validate)
        if _loaded is None:
            _loaded = bound[path]
    return _loaded
