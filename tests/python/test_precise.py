"""The precise ephemeris (ERFA's Sun and Moon) and UT1 - UTC through orvadel.tide,
tide_xyz, sun_position and moon_position: the engine's own C call bit for bit, within
the accuracy of the series, and dut1 where it belongs."""

import ctypes

import numpy as np
import pytest

import orvadel
from orvadel import _engine
from conftest import same_bits

pytestmark = [pytest.mark.usefixtures("engine"),
              pytest.mark.filterwarnings("ignore::orvadel.LeapSecondsExpiredWarning")]

_DP = ctypes.POINTER(ctypes.c_double)
_IP = ctypes.POINTER(ctypes.c_int32)
PRECISE = 1
MJD0 = np.datetime64("1858-11-17", "D")

# Stations spread over latitudes and longitudes: (lat, lon, height).
STATIONS = np.array([(48.2, 16.37, 180.0), (-33.9, -70.7, 520.0), (0.0, 100.0, 0.0),
                     (78.9, 11.9, 40.0), (-77.8, 166.7, 10.0)])


# The package's mirrors of the engine's structs, whose sizes it checks against the
# engine's when it loads the library.
_Options, _Points, _Instants = _engine.Options, _engine.Points, _engine.Instants


class RawEngine:
    """The engine library called as a C host calls it, through a CDLL of its own."""

    def __init__(self, path):
        self.lib = ctypes.CDLL(path)

    def _options(self, scale, frame, system, points, dut1):
        o = _Options()
        self.lib.orvadel_options_init(ctypes.byref(o))
        o.scale, o.frame, o.tide_system = orvadel.engine().scales.index(scale), frame, system
        o.ephemeris, o.points, o.dut1 = PRECISE, points, dut1
        return o

    def _call(self, name, options, a, b, c, mjd, seconds, elements):
        a, b, c = (np.ascontiguousarray(v, dtype=np.float64) for v in (a, b, c))
        mjd = np.ascontiguousarray(mjd, dtype=np.int32)
        seconds = np.ascontiguousarray(seconds, dtype=np.float64)
        points = _Points(a.size, a.ctypes.data_as(_DP), b.ctypes.data_as(_DP),
                         c.ctypes.data_as(_DP))
        instants = _Instants(mjd.size, mjd.ctypes.data_as(_IP), seconds.ctypes.data_as(_DP),
                             0, 0.0, 0.0)
        out = np.full((elements, 3), -7.0)
        report = _engine.Report()
        status = getattr(self.lib, name)(ctypes.byref(options), ctypes.byref(points),
                                         ctypes.byref(instants), out.ctypes.data_as(_DP),
                                         ctypes.c_size_t(out.size), ctypes.byref(report))
        assert status == 0, report.message
        return out

    def tide(self, form, t, a, b, c, *, scale, frame=0, system=0, points=0, dut1=0.0):
        """orvadel_tide_outer (points-major) or orvadel_tide_pairwise, precise."""
        mjd, seconds = day_and_seconds(t)
        options = self._options(scale, frame, system, points, dut1)
        elements = np.size(a) * mjd.size if form == "outer" else mjd.size
        return self._call(f"orvadel_tide_{form}", options, a, b, c, mjd, seconds, elements)

    def sun_moon(self, t, dut1):
        mjd, seconds = day_and_seconds(t)
        options = self._options("gps", 0, 0, 0, dut1)
        instants = _Instants(1, mjd.ctypes.data_as(_IP), seconds.ctypes.data_as(_DP), 0, 0.0,
                             0.0)
        sun, moon = np.full(3, -7.0), np.full(3, -7.0)
        status = self.lib.orvadel_sun_moon(ctypes.byref(options), ctypes.byref(instants),
                                           sun.ctypes.data_as(_DP), moon.ctypes.data_as(_DP),
                                           ctypes.c_size_t(3), None)
        assert status == 0
        return sun, moon


def day_and_seconds(t):
    """(MJD, seconds of the day) of datetime64 labels, computed apart from the package."""
    t = np.atleast_1d(np.asarray(t, dtype="datetime64[ms]"))
    day = t.astype("datetime64[D]")
    mjd = (day - MJD0).astype(np.int64).astype(np.int32)
    seconds = (t - day).astype(np.int64) / 1000.0
    return mjd, seconds


@pytest.fixture(scope="module")
def raw_engine(engine_path):
    return RawEngine(engine_path)


def hours(start, count, step_h):
    return np.datetime64(start, "s") + np.arange(count) * np.timedelta64(step_h * 3600, "s")


TIMES = hours("2031-05-17T00:00:00", 9, 5) + np.timedelta64(250, "ms")
LAT, LON, HEIGHT = STATIONS.T
XYZ = np.array([[4.194e6, 1.232e6, 4.732e6], [-3.65e5, -5.04e6, -3.87e6],
                [6.378137e6, 0.0, 0.0]])


def test_precise_tide_is_the_engine_s_c_call_bit_for_bit(raw_engine):
    # Every road of the package: outer (stations against times), pairwise (a track), the
    # Earth-fixed points of tide_xyz; with the frames, scales and tide systems mixed in.
    grid = orvadel.tide(TIMES, LAT[:, None], LON[:, None], HEIGHT[:, None], scale="utc",
                        ephemeris="precise", dut1=0.2)
    expected = raw_engine.tide("outer", TIMES, LAT, LON, HEIGHT, scale="utc", dut1=0.2)
    assert same_bits(grid, expected.reshape(grid.shape))

    track_t = TIMES[:5]
    track = orvadel.tide(track_t, LAT, LON, HEIGHT, scale="tt", frame="xyz",
                         ephemeris="PRECISE", dut1=-0.45)
    assert same_bits(track, raw_engine.tide("pairwise", track_t, LAT, LON, HEIGHT, scale="tt",
                                            frame=1, dut1=-0.45))

    fixed = orvadel.tide_xyz(TIMES, XYZ[:, 0, None], XYZ[:, 1, None], XYZ[:, 2, None],
                             scale="gps", frame="neu", system="mean_tide", ephemeris="precise")
    expected = raw_engine.tide("outer", TIMES, *XYZ.T, scale="gps", system=1, points=1)
    assert same_bits(fixed, expected.reshape(fixed.shape))
    assert np.isfinite(fixed).all() and np.abs(fixed).max() < 0.5


@pytest.mark.parametrize("t", [np.datetime64("2009-04-13T06:30:00"),  # liborvadel's days
                               np.datetime64("2031-05-17T22:05:01.5")])
def test_precise_sun_and_moon_are_the_engine_s(raw_engine, t):
    sun, moon = raw_engine.sun_moon(t, 0.35)
    assert same_bits(orvadel.sun_position(t, ephemeris="precise", dut1=0.35), sun)
    assert same_bits(orvadel.moon_position(t, ephemeris="precise", dut1=0.35), moon)
    assert 1.47e11 < np.linalg.norm(sun) < 1.53e11 and 3.5e8 < np.linalg.norm(moon) < 4.1e8


@pytest.mark.parametrize("year", [1972, 2009, 2026, 2099])
def test_precise_and_series_tides_agree_within_the_series_accuracy(year):
    # A year every 3 h at stations spread over the globe: the series Sun and Moon are good
    # to 0.7 mm of tide around 2009 and 1.4 mm by 2099.
    last = "2099-12-31T12" if year == 2099 else f"{year + 1}-01-01"
    times = np.arange(f"{year}-01-01", last, np.timedelta64(3, "h"), dtype="datetime64[s]")
    args = (times, LAT[:, None], LON[:, None], HEIGHT[:, None])
    precise = orvadel.tide(*args, scale="utc", ephemeris="precise")
    series = orvadel.tide(*args, scale="utc", ephemeris="series")
    apart = np.linalg.norm(precise - series, axis=-1).max()
    assert 1e-4 < apart < 1.5e-3, apart
    # The tide itself is some decimetres: the two agree on far more than the difference.
    assert np.abs(series).max() > 0.1


def test_dut1_turns_the_precise_earth_and_leaves_the_series_alone():
    t, lat, lon = TIMES, LAT[:, None], LON[:, None]
    series = orvadel.tide(t, lat, lon, scale="utc")
    assert same_bits(orvadel.tide(t, lat, lon, scale="utc", dut1=0.5), series)
    assert same_bits(orvadel.sun_position(t[0], dut1=-0.5), orvadel.sun_position(t[0]))
    assert same_bits(orvadel.moon_position("2031-05-17", dut1=0.7),
                     orvadel.moon_position("2031-05-17"))
    precise = orvadel.tide(t, lat, lon, scale="utc", ephemeris="precise")
    for dut1 in (0.3, -0.6):
        turned = orvadel.tide(t, lat, lon, scale="utc", ephemeris="precise", dut1=dut1)
        moved = np.abs(turned - precise).max()
        # 0.1 s of rotation is 1.5 arcseconds: some micrometres of tide.
        assert 0 < moved < 1e-4 * abs(dut1), dut1
        # UT1 = UTC + dut1: the Earth stands as it does dut1 later by UTC; only the Sun
        # and the Moon, some 30 times slower across the sky, tell the two apart.
        later = orvadel.tide(t + np.timedelta64(int(dut1 * 1000), "ms"), lat, lon,
                             scale="utc", ephemeris="precise")
        assert np.abs(turned - later).max() < 0.2 * moved, dut1
    sun = orvadel.sun_position(t[0], ephemeris="precise")
    assert not same_bits(orvadel.sun_position(t[0], ephemeris="precise", dut1=0.3), sun)
