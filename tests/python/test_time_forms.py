"""Instants of every form read as the same instants: arrays of plain ISO strings read by
array operations as the engine reads each string, arrays of datetimes and dates, and
timezone-aware pandas indexes and Series (NaT giving NaN) as datetime64 of the same
instants; other strings still go to the engine's reader, with its results and refusals."""

import datetime as dt

import numpy as np
import pytest

import orvadel
from orvadel import _engine, _times
from conftest import same_bits

pytestmark = pytest.mark.usefixtures("engine")

# Plain forms of every length the array reading takes, with the edges of their fields.
PLAIN = [
    "2026-03-01", "1972-01-01", "2099-12-31", "2024-02-29", "2000-02-29",
    "2026-03-01T12:34", "2026-03-01 12:34", "2026-03-01T00:00", "2026-03-01T23:59",
    "2026-03-01T12:34:56", "2026-03-01 23:59:59", "1972-01-01T00:00:00",
    "2026-03-01T12:34:56.5", "2026-03-01T12:34:56,5", "2026-03-01T12:34:56.25",
    "2026-03-01T12:34:56.125", "2026-03-01T12:34:56.0001", "2026-03-01T12:34:56.12345",
    "2026-03-01T12:34:56.123456", "2026-03-01T23:59:59.9999999",
    "2026-03-01T12:34:56.10000001", "2099-12-31T23:59:59.999999999",
    "2026-03-01T00:00:00.000000001", "2026-07-15T06:07:08.300000000",
]
# Strings of other forms (and of no instant), mixed with plain ones: the engine's
# reader, one element at a time.
OTHERS = [
    ("a leap second", "2016-12-31T23:59:60"),
    ("the day's end", "2016-12-31T24:00"),
    ("a zone", "2026-03-01T12:00:00+01:00"),
    ("Z", "2026-03-01T12:00Z"),
    ("spaces around it", " 2026-03-01T12:00 "),
    ("ten decimals", "2026-03-01T12:34:56.1234567891"),
]


def read_one_at_a_time(strings, scale):
    """The engine's reading of each string alone."""
    options = _engine.engine().options(scale=scale)
    pairs = [_times._scalar(s, options, "time") for s in strings]
    return (np.array([p[0] for p in pairs], dtype=np.int32),
            np.array([p[1] for p in pairs], dtype=np.float64))


@pytest.mark.parametrize("kind", ["U", "S", "O"])
def test_plain_strings_read_by_arrays_are_the_engine_s_reading(kind):
    strings = np.array(PLAIN, dtype=kind if kind != "O" else object)
    if kind == "S":
        strings = np.array([s.encode() for s in PLAIN])
    converted = _times.as_datetime64(strings, 1)
    assert converted.dtype == np.dtype("datetime64[ns]")  # taken by the array reading
    mjd, seconds = _times.convert(strings, 1)
    want_mjd, want_seconds = read_one_at_a_time(PLAIN, 1)
    assert np.array_equal(mjd, want_mjd)
    assert same_bits(seconds, want_seconds)
    got = orvadel.tide(strings, 47.0, 15.0, scale="gps")
    for k, text in enumerate(PLAIN):
        assert same_bits(got[k], orvadel.tide(text, 47.0, 15.0, scale="gps")), text


@pytest.mark.parametrize("why, text", OTHERS, ids=[o[0] for o in OTHERS])
def test_other_strings_go_to_the_engine_s_reader(why, text):
    strings = np.array(PLAIN[:3] + [text] + PLAIN[9:12])
    assert _times.as_datetime64(strings, 1) is strings, why  # not taken
    got = orvadel.tide(strings, 47.0, 15.0, scale="utc")
    for k, one in enumerate(strings):
        assert same_bits(got[k], orvadel.tide(str(one), 47.0, 15.0, scale="utc")), (why, k)


@pytest.mark.parametrize("text, message", [
    ("2026-02-29", r"^time\[1\] = '2026-02-29': February 2026 has 28 days"),
    ("2026-13-01", r"^time\[1\] = '2026-13-01'"),
    ("1971-12-31T12:00", r"^time\[1\] = '1971-12-31T12:00'"),
    ("2026-03-01T25:00", r"^time\[1\] = '2026-03-01T25:00'"),
])
def test_strings_of_no_instant_are_refused_as_before(text, message):
    with pytest.raises(ValueError, match=message):
        orvadel.tide(np.array(["2026-03-01", text]), 47.0, 15.0, scale="utc")


def _datetimes():
    base = dt.datetime(2026, 3, 1, 5, 6, 7, 890123)
    return [base + dt.timedelta(seconds=977.25 * k, microseconds=k) for k in range(40)]


def test_datetimes_and_dates_are_the_same_instants_as_each_alone():
    naive = np.array(_datetimes(), dtype=object)
    assert _times.as_datetime64(naive, 0).dtype == np.dtype("datetime64[us]")
    got = orvadel.tide(naive, 47.0, 15.0, scale="tai")
    for k, value in enumerate(naive):
        assert same_bits(got[k], orvadel.tide(value, 47.0, 15.0, scale="tai")), k
    # A list takes the same road.
    assert same_bits(orvadel.tide(list(naive), 47.0, 15.0, scale="tai"), got)
    # Zones of several offsets, on the UTC scale: their UTC instants.
    zones = [dt.timezone(dt.timedelta(hours=h, minutes=m)) for h, m in ((1, 0), (-5, -30), (0, 0))]
    aware = np.array([v.replace(tzinfo=zones[k % 3]) for k, v in enumerate(_datetimes())])
    got = orvadel.tide(aware, 47.0, 15.0, scale="utc")
    for k, value in enumerate(aware):
        assert same_bits(got[k], orvadel.tide(value, 47.0, 15.0, scale="utc")), k
    with pytest.raises(ValueError, match=r"^time\[0\] = 2026-03-01T05:06:07.890123\+01:00 has "
                                         "a time zone"):
        orvadel.tide(aware, 47.0, 15.0, scale="gps")
    days = np.array([dt.date(2026, 3, 1) + dt.timedelta(days=k) for k in range(10)])
    assert _times.as_datetime64(days, 0).dtype == np.dtype("datetime64[D]")
    got = orvadel.tide(days, 47.0, 15.0, scale="gps")
    for k, value in enumerate(days):
        assert same_bits(got[k], orvadel.tide(value, 47.0, 15.0, scale="gps")), k
    # Mixed kinds are read one at a time, as before.
    mixed = np.array([_datetimes()[0], dt.date(2026, 3, 2), "2026-03-03T01:02", None],
                     dtype=object)
    got = orvadel.tide(mixed, 47.0, 15.0, scale="gps")
    for k in range(3):
        assert same_bits(got[k], orvadel.tide(mixed[k], 47.0, 15.0, scale="gps")), k
    assert np.isnan(got[3]).all()


@pytest.mark.parametrize("zone", ["UTC", "Europe/Vienna", "America/St_Johns"])
def test_timezone_aware_pandas_instants_are_their_utc_datetime64(zone):
    pd = pytest.importorskip("pandas")
    index = pd.date_range("2026-03-28", periods=200, freq="17min", tz=zone)  # over a DST change
    instants = index.tz_convert("UTC").tz_localize(None).values
    want = orvadel.tide(instants, 48.2, 16.37, scale="utc")
    assert same_bits(orvadel.tide(index, 48.2, 16.37, scale="utc"), want)
    series = pd.Series(index, index=np.arange(200)[::-1])  # labels play no part
    assert same_bits(orvadel.tide(series, 48.2, 16.37, scale="utc"), want)
    # NaT: NaN in that element only, as in a naive Series.
    series[series.index[3]] = pd.NaT
    got = orvadel.tide(series, 48.2, 16.37, scale="utc")
    naive = orvadel.tide(pd.Series(series.dt.tz_convert("UTC").dt.tz_localize(None)), 48.2,
                         16.37, scale="utc")
    assert np.isnan(got[3]).all() and same_bits(got, naive)
    assert same_bits(np.delete(got, 3, axis=0), np.delete(want, 3, axis=0))
    # A zone needs the UTC scale; the message names the first instant.
    with pytest.raises(ValueError, match=r"^time\[0\] = 2026-03-28T00:00:00.* has a time zone"):
        orvadel.tide(index, 48.2, 16.37, scale="gps")


def test_pandas_nat_among_datetimes_gives_nan():
    pd = pytest.importorskip("pandas")
    values = np.array([pd.Timestamp("2026-03-01T12:00", tz="UTC"), pd.NaT], dtype=object)
    got = orvadel.tide(values, 48.2, 16.37, scale="utc")
    assert same_bits(got[0], orvadel.tide(np.datetime64("2026-03-01T12:00"), 48.2, 16.37,
                                          scale="utc"))
    assert np.isnan(got[1]).all()
