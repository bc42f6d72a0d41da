"""orvadel.tide and tide_xyz: broadcast shapes, the outer and pairwise roads, time kinds
and scales, NaN."""

import datetime as dt

import numpy as np
import pytest

import orvadel
from orvadel import _times
from conftest import same_bits

pytestmark = pytest.mark.usefixtures("engine")

LAT = np.array([-71.5, -12.0, 0.0, 33.25, 89.0])
LON = np.array([-170.0, 0.0, 16.37, 200.0])
T0 = np.datetime64("2026-03-01T12:00:00", "s")
TIMES = T0 + np.arange(0, 6 * 3600, 3600).astype("timedelta64[s]")
UNEVEN = np.array(["2026-03-01T00:00:00.25", "2026-03-01T00:00:01", "2026-03-01T13:00:01.5",
                   "2026-03-02T00:00"], dtype="datetime64[ms]")
# Nine axes along which the points vary.
LAT9 = np.linspace(-60.0, 60.0, 32).reshape((2,) * 5 + (1,) * 4)
LON9 = np.linspace(-150.0, 150.0, 16).reshape((1,) * 5 + (2,) * 4)


def one(t, lat, lon, height=0.0, **kw):
    """The tide of one point at one instant."""
    kw.setdefault("scale", "utc")
    return orvadel.tide(t, lat, lon, height, **kw)


# (why, time, lat, lon, height, expected shape, index -> (time, lat, lon, height))
SHAPES = [
    ("one point, one instant", T0, 45.0, 7.0, 0.0, (3,), lambda i: (T0, 45.0, 7.0, 0.0)),
    ("grid at one instant", T0, LAT[:, None], LON[None, :], 0.0, (5, 4, 3),
     lambda i: (T0, LAT[i[0]], LON[i[1]], 0.0)),
    ("station series", TIMES, 45.0, 7.0, 250.0, (6, 3),
     lambda i: (TIMES[i[0]], 45.0, 7.0, 250.0)),
    ("station series, uneven, with fractions of a second", UNEVEN, 45.0, 7.0, 0.0,
     (4, 3), lambda i: (UNEVEN[i[0]], 45.0, 7.0, 0.0)),
    ("stack: points with a trailing axis of 1 against times", TIMES, LAT[:, None, None],
     LON[None, :, None], 0.0, (5, 4, 6, 3),
     lambda i: (TIMES[i[2]], LAT[i[0]], LON[i[1]], 0.0)),
    ("times before the points: the axes put back in order", TIMES[:, None], LAT[None, :],
     LON[1], 10.0, (6, 5, 3), lambda i: (TIMES[i[0]], LAT[i[1]], LON[1], 10.0)),
    ("track: four 1-D arrays", TIMES[:5], LAT, LON[[0, 1, 2, 3, 0]], np.arange(5.0) * 100,
     (5, 3), lambda i: (TIMES[i[0]], LAT[i[0]], LON[[0, 1, 2, 3, 0]][i[0]], i[0] * 100.0)),
    ("times and points sharing an axis with more", TIMES[:5, None], LAT[:, None],
     LON[None, :], 0.0, (5, 4, 3), lambda i: (TIMES[i[0]], LAT[i[0]], LON[i[1]], 0.0)),
    ("grid of views walked backwards and with a step", T0, LAT[::-2, None], LON[None, ::-1],
     0.0, (3, 4, 3), lambda i: (T0, LAT[::-2][i[0]], LON[::-1][i[1]], 0.0)),
    ("points varying along more axes than the engine's arrays take", T0, LAT9, LON9, 0.0,
     (2,) * 9 + (3,), lambda i: (T0, LAT9[i[:5]][0, 0, 0, 0], LON9[(0,) * 5 + i[5:]], 0.0)),
    ("height alone varies", T0, 10.0, 20.0, np.array([-100.0, 0.0, 5000.0]), (3, 3),
     lambda i: (T0, 10.0, 20.0, [-100.0, 0.0, 5000.0][i[0]])),
]


@pytest.mark.parametrize("why, t, lat, lon, h, shape, element", SHAPES,
                         ids=[s[0] for s in SHAPES])
def test_every_element_is_the_call_for_that_point_and_instant(why, t, lat, lon, h, shape,
                                                              element):
    got = orvadel.tide(t, lat, lon, h, scale="utc")
    assert got.shape == shape and got.dtype == np.float64, why
    assert got.flags.c_contiguous, why
    for index in np.ndindex(shape[:-1]):
        assert same_bits(got[index], one(*element(index))), (why, index)
    assert np.isfinite(got).all() and np.abs(got).max() < 0.5, why


def test_empty_and_frames():
    assert orvadel.tide(TIMES[:0], 1.0, 2.0, scale="gps").shape == (0, 3)
    assert orvadel.tide(T0, LAT[:, None], LON[:0], scale="gps").shape == (5, 0, 3)
    neu = orvadel.tide(TIMES, 45.0, 7.0, scale="gps")
    xyz = orvadel.tide(TIMES, 45.0, 7.0, scale="gps", frame="xyz")
    # The same vector in two frames: same length, different components.
    assert np.allclose(np.linalg.norm(neu, axis=-1), np.linalg.norm(xyz, axis=-1),
                       rtol=0, atol=1e-12)
    assert not np.allclose(neu, xyz)
    # Up along the ellipsoid normal at (45 N, 7 E): the xyz vector projected on it.
    lat, lon = np.radians(45.0), np.radians(7.0)
    normal = np.array([np.cos(lat) * np.cos(lon), np.cos(lat) * np.sin(lon), np.sin(lat)])
    assert np.allclose(xyz @ normal, neu[:, 2], rtol=0, atol=1e-12)
    mean = orvadel.tide(TIMES, 45.0, 7.0, scale="gps", system="mean_tide")
    assert not np.allclose(mean, neu)
    # The permanent tide taken out is a constant offset at a point.
    offset = mean - neu
    assert np.allclose(offset, offset[0], rtol=0, atol=1e-9) and np.abs(offset[0]).max() > 1e-3


def test_tide_xyz_is_tide_of_the_same_points():
    a, e2 = 6378137.0, 0.006694380022903416
    lat, lon, h = np.radians(LAT[1:4]), np.radians(LON[1:4]), np.array([0.0, 120.0, -30.0])
    n = a / np.sqrt(1 - e2 * np.sin(lat) ** 2)
    x = (n + h) * np.cos(lat) * np.cos(lon)
    y = (n + h) * np.cos(lat) * np.sin(lon)
    z = (n * (1 - e2) + h) * np.sin(lat)
    for frame in ("neu", "xyz"):
        geodetic = orvadel.tide(TIMES[:, None], LAT[1:4], LON[1:4], h, scale="tt", frame=frame)
        earth_fixed = orvadel.tide_xyz(TIMES[:, None], x, y, z, scale="tt", frame=frame)
        assert earth_fixed.shape == (6, 3, 3)
        assert np.allclose(earth_fixed, geodetic, rtol=0, atol=1e-9), frame


def test_nan_and_nat_give_nan_in_that_element_only():
    t = np.array(["2026-01-01T00:00", "NaT", "2026-01-01T02:00", "2026-01-01T03:00"],
                 dtype="datetime64[m]")
    lat = np.array([10.0, 20.0, np.nan, 40.0])
    lon = np.array([1.0, 2.0, 3.0, np.nan])
    got = orvadel.tide(t, lat, lon, scale="utc")
    assert np.isfinite(got[0]).all()
    assert np.isnan(got[1:]).all()
    assert same_bits(got[0], one(t[0], 10.0, 1.0))
    # In a grid, a NaN latitude spoils its row and a NaN longitude its column.
    grid = orvadel.tide(T0, np.array([np.nan, 5.0])[:, None], np.array([1.0, np.nan, 3.0]),
                        scale="utc")
    assert np.isnan(grid[0]).all() and np.isnan(grid[:, 1]).all()
    assert np.isfinite(grid[1, [0, 2]]).all()
    height = orvadel.tide(T0, 5.0, 6.0, np.array([0.0, np.nan]), scale="utc")
    assert np.isfinite(height[0]).all() and np.isnan(height[1]).all()
    xyz = orvadel.tide_xyz(T0, [6.4e6, np.nan], 0.0, 0.0, scale="utc", frame="xyz")
    assert np.isfinite(xyz[0]).all() and np.isnan(xyz[1]).all()


# Kinds of time that name the same instant 2026-03-01 12:34:56.25 UTC.
SAME_INSTANT = [
    ("datetime", dt.datetime(2026, 3, 1, 12, 34, 56, 250000)),
    ("aware datetime in another zone", dt.datetime(2026, 3, 1, 14, 34, 56, 250000,
                                                   tzinfo=dt.timezone(dt.timedelta(hours=2)))),
    ("ISO string", "2026-03-01T12:34:56.25"),
    ("ISO string with Z", "2026-03-01T12:34:56.250Z"),
    ("ISO string with an offset", "2026-03-01T07:34:56.25-05:00"),
    ("datetime64[ms]", np.datetime64("2026-03-01T12:34:56.250", "ms")),
    ("datetime64[us]", np.datetime64("2026-03-01T12:34:56.250", "us")),
    ("datetime64[ns]", np.datetime64("2026-03-01T12:34:56.250", "ns")),
    ("datetime64 with a multiple unit", np.datetime64("2026-03-01T12:34:56.250").astype(
        "datetime64[250ms]")),
    ("object array of datetimes", np.array([dt.datetime(2026, 3, 1, 12, 34, 56, 250000)],
                                           dtype=object)),
]


@pytest.mark.parametrize("why, t", SAME_INSTANT, ids=[c[0] for c in SAME_INSTANT])
def test_kinds_of_time_name_the_same_instant(why, t):
    expected = one(np.datetime64("2026-03-01T12:34:56.250"), 30.0, 40.0)
    got = orvadel.tide(t, 30.0, 40.0, scale="utc")
    assert same_bits(got.reshape(3), expected), why


def test_dates_and_calendar_units_are_their_0h():
    expected = one("2026-03-01T00:00", 30.0, 40.0)
    for t in (dt.date(2026, 3, 1), "2026-03-01", np.datetime64("2026-03", "M"),
              np.datetime64("2026-03-01", "D")):
        assert same_bits(orvadel.tide(t, 30.0, 40.0, scale="utc"), expected), t


def test_pandas_datetime_index_goes_through_numpy():
    pd = pytest.importorskip("pandas")
    index = pd.date_range("2026-01-01", periods=5, freq="7h")
    got = orvadel.tide(index, 12.0, 34.0, scale="utc")
    assert same_bits(got, orvadel.tide(index.values, 12.0, 34.0, scale="utc"))
    assert got.shape == (5, 3)


def _with_a_missing_time(pd, zone):
    index = pd.DatetimeIndex(["2026-01-01T00:00", None, "2026-01-01T14:00"])
    return pd.Series(index if zone is None else index.tz_localize("UTC").tz_convert(zone))


# A Series with a missing time, naive or in a zone: NaN in its row, the others' bits.
MISSING_TIME = [
    ("naive", None),
    ("tz-aware in UTC", "UTC"),
    ("tz-aware in another zone", "Asia/Kolkata"),
]


@pytest.mark.parametrize("why, zone", MISSING_TIME, ids=[c[0] for c in MISSING_TIME])
def test_a_missing_time_in_a_pandas_series_is_nan(why, zone):
    pd = pytest.importorskip("pandas")
    times = _with_a_missing_time(pd, zone)
    assert times.isna().tolist() == [False, True, False]
    got = orvadel.tide(times, 12.0, 34.0, scale="utc")
    assert got.shape == (3, 3) and np.isnan(got[1]).all(), why
    expected = orvadel.tide(np.array(["2026-01-01T00:00", "2026-01-01T14:00"],
                                     dtype="datetime64[s]"), 12.0, 34.0, scale="utc")
    assert same_bits(got[[0, 2]], expected), why


# (datetime64, MJD, seconds of day): the split is exact integer arithmetic.
SPLITS = [
    ("2099-12-31T23:59:59.999999999", "ns", 88068, 86399.999999999),
    ("1900-01-01T00:00:00.000000001", "ns", 15020, 1e-9),
    ("1969-12-31T23:59:59.5", "ms", 40586, 86399.5),
    ("2000-01-01T12:00", "s", 51544, 43200.0),
    ("2026-06-30T23:59:59.123456", "us", 61221, 86399.123456),
    # picoseconds and attoseconds reach only days and seconds around 1970
    ("1970-01-02T00:00:00.000000000001", "ps", 40588, 1e-12),
    # an attosecond before 0h rounds to the day's end, which is 0h of the next day
    ("1969-12-31T23:59:59.999999999999999999", "as", 40587, 0.0),
    ("1969-12-31T23:59:59.99999999999", "ps", 40586, 86400 - 2**-36),  # 10 ps: a double below
    ("1958-01-01", "W", 36204, 0.0),
]


@pytest.mark.parametrize("text, unit, mjd, seconds", SPLITS, ids=[s[0] for s in SPLITS])
def test_datetime64_split_into_day_and_seconds(text, unit, mjd, seconds):
    value = np.datetime64(text, unit) if unit != "W" else np.datetime64(text).astype("M8[W]")
    got_mjd, got_seconds = _times.convert(np.array([value]), 1)
    if unit == "W":  # weeks count from the Thursday 1970-01-01
        expected = (np.datetime64(value, "D") - np.datetime64("1858-11-17")).astype(int)
        assert got_mjd[0] == expected and got_seconds[0] == 0.0
        return
    assert got_mjd.dtype == np.int32 and got_mjd[0] == mjd
    assert got_seconds[0] == seconds


def test_the_scales_are_offsets_of_one_another():
    # 2026: GPS - UTC = 18 s, TAI = GPS + 19 s, TT = TAI + 32.184 s.
    gps = orvadel.tide(TIMES, 50.0, -3.0, scale="gps")
    utc = orvadel.tide(TIMES - np.timedelta64(18, "s"), 50.0, -3.0, scale="utc")
    tai = orvadel.tide(TIMES + np.timedelta64(19, "s"), 50.0, -3.0, scale="tai")
    tt = orvadel.tide(TIMES + np.timedelta64(51184, "ms"), 50.0, -3.0, scale="tt")
    for other in (utc, tai, tt):
        assert np.allclose(other, gps, rtol=0, atol=1e-12)
    assert not np.allclose(orvadel.tide(TIMES, 50.0, -3.0, scale="tt"), gps, rtol=0, atol=1e-9)


def test_a_leap_second_on_the_utc_scale():
    # 2016-12-31 ended with a leap second; GPS - UTC was 17 s before it and 18 s after.
    leap = one("2016-12-31T23:59:60", 10.0, 10.0)
    assert np.allclose(leap, orvadel.tide("2017-01-01T00:00:17", 10.0, 10.0, scale="gps"),
                       rtol=0, atol=1e-12)
    half = one("2016-12-31T23:59:60.5", 10.0, 10.0)
    assert np.allclose(half, orvadel.tide("2017-01-01T00:00:17.5", 10.0, 10.0, scale="gps"),
                       rtol=0, atol=1e-12)
    # The same label in a zone an hour east of Greenwich.
    assert same_bits(one("2017-01-01T00:59:60+01:00", 10.0, 10.0), leap)


def test_threads_do_not_change_the_bits():
    grid = orvadel.tide(T0, np.linspace(-80, 80, 41)[:, None], np.linspace(0, 359, 37),
                        scale="utc")
    for threads in (1, 3):
        again = orvadel.tide(T0, np.linspace(-80, 80, 41)[:, None], np.linspace(0, 359, 37),
                             scale="utc", threads=threads)
        assert same_bits(again, grid), threads


def test_inputs_are_left_untouched():
    lat = np.array([10.0, 20.0])
    lon = np.array([np.nan, 5.0])
    orvadel.tide(T0, lat, lon, scale="utc")
    assert same_bits(lat, [10.0, 20.0]) and np.isnan(lon[0]) and lon[1] == 5.0


def test_large_time_arrays_convert_as_small_ones():
    # Large arrays are converted in slices on several threads: the same values.
    rng = np.random.default_rng(7)
    ticks = rng.integers(-2**62, 2**62, 300_000) // 10**9 * 10**9 + rng.integers(0, 10**9, 300_000)
    values = ticks.astype("M8[ns]")
    values[12345] = np.datetime64("NaT")
    mjd, seconds = _times.convert(values, 1)
    for part in (slice(0, 1000), slice(12000, 13000), slice(299_000, 300_000)):
        small_mjd, small_seconds = _times.convert(values[part], 1)
        assert (small_mjd == mjd[part]).all() and same_bits(small_seconds, seconds[part])
    assert np.isnan(seconds[12345]) and np.isfinite(np.delete(seconds, 12345)).all()
    assert ((0 <= np.delete(seconds, 12345)) & (np.delete(seconds, 12345) < 86400)).all()



START = np.datetime64("2026-03-01T00:00:00.000", "ms")
# (why, times, taken by their start and step): each element is the call for that instant.
SERIES = [
    ("a day at 30 s in ms", START + np.arange(2880) * np.timedelta64(30, "s"), True),
    ("backwards in s", (START + np.arange(500, 0, -1) * np.timedelta64(7, "s")).astype("M8[s]"),
     True),
    ("a grid of times, C order", (START + np.arange(600) * np.timedelta64(1, "m")).reshape(20, 30),
     True),
    ("a start between seconds", START + np.timedelta64(250, "ms") + np.arange(400) * 1000, False),
    ("a step of a fraction of a second", START + np.arange(400) * np.timedelta64(1500, "ms"),
     False),
    ("a NaT among them", np.where(np.arange(300) == 150, np.datetime64("NaT"),
                                  START + np.arange(300) * np.timedelta64(1, "s")), False),
]


@pytest.mark.parametrize("why, t, even", SERIES, ids=[s[0] for s in SERIES])
def test_evenly_spaced_series_are_their_instants(why, t, even):
    assert (_times.evenly_spaced(t) is not None) == even, why
    got = orvadel.tide(t, 45.0, 7.0, 120.0, scale="utc")
    flat_t, flat_got = t.reshape(-1), got.reshape(-1, 3)
    for k in list(range(0, flat_t.size, 37)) + [flat_t.size - 1, 150]:
        assert same_bits(flat_got[k], one(flat_t[k], 45.0, 7.0, 120.0)), (why, k)


def test_an_evenly_spaced_series_out_of_range_names_its_first_instant():
    t = np.datetime64("2099-12-31T00:00", "s") + np.arange(10) * np.timedelta64(3, "h")
    assert _times.evenly_spaced(t) is not None
    with pytest.raises(ValueError, match=r"^time\[9\]: day 88069 \(MJD\) outside 1900-2099"):
        orvadel.tide(t, 45.0, 7.0, scale="gps")


def test_a_track_of_uneven_times_takes_their_counts():
    rng = np.random.default_rng(3)
    t = np.datetime64("2026-02-01", "ns") + np.sort(rng.integers(0, 40 * 86400 * 10**9, 400)).astype(
        "timedelta64[ns]")
    t[77] = np.datetime64("NaT")
    lat, lon = rng.uniform(-80, 80, 400), rng.uniform(-180, 180, 400)
    assert _times.evenly_spaced(t) is None
    got = orvadel.tide(t, lat, lon, scale="utc")
    assert np.isnan(got[77]).all()
    for k in list(range(0, 400, 23)) + [399]:
        assert same_bits(got[k], one(t[k], lat[k], lon[k])), k
    late = t.copy()
    late[250] = np.datetime64("2150-01-01", "ns")
    with pytest.raises(ValueError, match=r"^time\[250\]: day 106331 \(MJD\) outside 1900-2099"):
        orvadel.tide(late, lat, lon, scale="utc")
