"""Refused input of orvadel.tide and tide_xyz, and the leap-second tables it takes."""

import datetime as dt
import hashlib
import os
import warnings

import numpy as np
import pytest

import orvadel

pytestmark = pytest.mark.usefixtures("engine")

T = "2026-03-01T12:00"
BIG = np.zeros(100_000)


def with_value(array, index, value):
    array = np.array(array, dtype=np.float64)
    array[index] = value
    return array


# (why, call, exception, message pattern)
REFUSED = [
    ("latitude above 90, named with its index and value",
     lambda: orvadel.tide(T, with_value(BIG, 777, 91.5), 0.0, scale="utc"), ValueError,
     r"^lat\[777\]: latitude 91\.5 outside \[-90, 90\] degrees$"),
    ("latitude in a grid: the index in the argument's own shape",
     lambda: orvadel.tide(T, with_value(np.zeros((4, 1)), (2, 0), -90.25), np.arange(5.0),
                          scale="utc"), ValueError, r"^lat\[2, 0\]: latitude -90\.25 outside"),
    ("height out of range",
     lambda: orvadel.tide(T, 0.0, 0.0, [0.0, 1.0e6], scale="utc"), ValueError,
     r"^height\[1\]: height 1000000 outside \[-12000, 100000\] m$"),
    ("infinite longitude", lambda: orvadel.tide(T, 0.0, [1.0, np.inf], scale="utc"),
     ValueError, r"^lon\[1\]: longitude inf is not finite$"),
    ("Earth-fixed point far from the surface",
     lambda: orvadel.tide_xyz(T, [6.4e6, 7.0e6], 0.0, 0.0, scale="utc", frame="xyz"), ValueError,
     r"^point \(x, y, z\)\[1\]: Earth-fixed point 7000000 m from the geocentre, outside "
     r"\[6000000, 6600000\] m$"),
    ("a year after 2099", lambda: orvadel.tide(["2026-01-01", "2100-01-01"], 0.0, 0.0,
                                               scale="gps"),
     ValueError, r"^time\[1\] = '2100-01-01': 2100-01-01 lies outside the years 1972 to 2099$"),
    ("a datetime after 2099, refused by the tide call",
     lambda: orvadel.tide([dt.date(2026, 1, 1), dt.datetime(2100, 1, 1, 6)], 0.0, 0.0,
                          scale="gps"),
     ValueError, r"^time\[1\]: day 88069 \(MJD\) outside 1900-2099"),
    ("UTC before 1972 as text", lambda: orvadel.tide("1971-12-31T23:59:59", 0.0, 0.0,
                                                     scale="utc"),
     ValueError, r"^time = '1971-12-31T23:59:59': 1971-12-31 lies outside the years 1972"),
    ("UTC before 1972", lambda: orvadel.tide(dt.datetime(1971, 12, 31, 23, 59, 59), 0.0, 0.0,
                                             scale="utc"),
     ValueError, r"^time: day 41316 at 86399 s \(UTC\) lies before 1972-01-01 0h UTC, where "
                 r"the leap-second table begins$"),
    ("TT in 1950", lambda: orvadel.tide([dt.date(1980, 1, 1), dt.date(1950, 1, 1)], 0.0, 0.0,
                                        scale="tt"),
     ValueError, r"^time\[1\]: day 33282 at 0 s \(TT\) lies before 1972-01-01"),
    ("a date outside the calendar", lambda: orvadel.tide(dt.date(1850, 1, 1), 0.0, 0.0,
                                                         scale="tt"),
     ValueError, r"^time = 1850-01-01: 1850-01-01 lies outside the dates 1900-03-01 to "
                 r"2100-02-28$"),
    ("a datetime64 beyond any day number",
     lambda: orvadel.tide(np.array([20000, 2**40]).astype("M8[D]"), 0.0, 0.0, scale="gps"),
     ValueError, r"^time\[1\] = .* lies outside the years the engine supports$"),
    ("complex latitude", lambda: orvadel.tide(T, 1 + 2j, 0.0, scale="utc"), TypeError,
     r"^lat must be real numbers, got complex values"),
    ("complex element among numbers", lambda: orvadel.tide(T, 0.0, [1.0, 2j], scale="utc"),
     TypeError, r"^lon must be real numbers, got complex"),
    ("string height", lambda: orvadel.tide(T, 0.0, 0.0, "100", scale="utc"), TypeError,
     r"^height must be real numbers, got the string '100'"),
    ("array of strings", lambda: orvadel.tide(T, np.array(["1", "2"]), 0.0, scale="utc"),
     TypeError, r"^lat must be real numbers, got string values"),
    ("booleans", lambda: orvadel.tide(T, 0.0, np.array([True]), scale="utc"), TypeError,
     r"^lon must be real numbers, got boolean"),
    ("an integer too large for a double, without OverflowError",
     lambda: orvadel.tide(T, np.array([1.0, 10**400], dtype=object), 0.0, scale="utc"),
     ValueError, r"^lat\[1\] = 1000.* is too large for a double$"),
    ("an object that is not a number",
     lambda: orvadel.tide(T, np.array([1.0, None], dtype=object), 0.0, scale="utc"),
     TypeError, r"^lat\[1\] = None is not a real number$"),
    ("no scale", lambda: orvadel.tide(T, 0.0, 0.0), TypeError, "scale"),
    ("Earth-fixed points and no frame: neither frame is assumed for them",
     lambda: orvadel.tide_xyz(T, 6.4e6, 0.0, 0.0, scale="utc"), TypeError,
     r"missing 1 required keyword-only argument: 'frame'"),
    ("unknown scale", lambda: orvadel.tide(T, 0.0, 0.0, scale="ut1"), ValueError,
     r"^scale 'ut1' is not one of gps, utc, tai, tt$"),
    ("unknown frame", lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", frame="enu"), ValueError,
     r"^frame 'enu' is not one of 'neu', 'xyz'$"),
    ("unknown tide system", lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", system="zero"),
     ValueError, r"^system 'zero' is not one of"),
    ("an unknown ephemeris", lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", ephemeris="de440"),
     ValueError, r"^ephemeris 'de440' is not one of 'series', 'precise'$"),
    ("dut1 of a whole second",
     lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", ephemeris="precise", dut1=1.0), ValueError,
     r"^dut1 = 1\.0 s is not UT1 - UTC: it must be finite and lie within \(-0\.9, 0\.9\) s$"),
    ("dut1 at the limit", lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", ephemeris="precise",
                                               dut1=-0.9), ValueError, r"^dut1 = -0\.9 s"),
    ("dut1 out of range with the series, which ignores only values it could take",
     lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", dut1=0.95), ValueError, r"^dut1 = 0\.95 s"),
    ("NaN dut1", lambda: orvadel.tide_xyz(T, 6.4e6, 0.0, 0.0, scale="utc", frame="xyz",
                                          ephemeris="precise", dut1=float("nan")), ValueError,
     r"^dut1 = nan s"),
    ("infinite dut1 from an integer too large for a double",
     lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", dut1=10**400), ValueError, r"^dut1 = inf s"),
    ("dut1 as a string",
     lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", ephemeris="precise", dut1="0.1"), TypeError,
     r"^dut1 must be a real number of seconds \(UT1 - UTC\), got '0\.1'$"),
    ("dut1 as a boolean", lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", dut1=True), TypeError,
     r"^dut1 must be a real number"),
    ("bad dut1 of the Sun", lambda: orvadel.sun_position(T, ephemeris="precise", dut1=0.9),
     ValueError, r"^dut1 = 0\.9 s"),
    ("unknown ephemeris of the Moon", lambda: orvadel.moon_position(T, ephemeris="de440"),
     ValueError, r"^ephemeris 'de440' is not one of"),
    ("zero threads", lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", threads=0), ValueError,
     r"threads must be None \(all cores\) or at least 1"),
    ("threads as a float", lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", threads=2.0),
     TypeError, r"threads must be None or a positive integer"),
    ("aware datetime on the GPS scale",
     lambda: orvadel.tide(dt.datetime(2026, 1, 1, tzinfo=dt.timezone.utc), 0.0, 0.0,
                          scale="gps"), ValueError, r"has a time zone.*scale='utc'"),
    ("zone in a string on the TAI scale",
     lambda: orvadel.tide("2026-01-01T00:00+01:00", 0.0, 0.0, scale="tai"), ValueError,
     r"carries a time zone, which only the UTC scale takes"),
    ("a 60th second on the GPS scale",
     lambda: orvadel.tide("2016-12-31T23:59:60", 0.0, 0.0, scale="gps"), ValueError,
     r"a 60th second exists only on the UTC scale"),
    ("a 60th second on a day without a leap second",
     lambda: orvadel.tide(["2016-12-31T23:59:60", "2026-03-01T23:59:60"], 0.0, 0.0,
                          scale="utc"), ValueError,
     r"^time\[1\] = '2026-03-01T23:59:60': the UTC day 2026-03-01 does not end with a leap "
     r"second in the leap-second table$"),
    ("a zone's offset beyond 23 hours",
     lambda: orvadel.tide("2016-12-31T12:00+99:99", 0.0, 0.0, scale="utc"), ValueError,
     r"^time = '2016-12-31T12:00\+99:99': the zone's offset must lie within 23:59 of UTC$"),
    ("a zone's offset of 60 minutes",
     lambda: orvadel.tide("2016-12-31T12:00-05:60", 0.0, 0.0, scale="utc"), ValueError,
     r"the zone's offset must lie within 23:59 of UTC$"),
    ("23:59:60 an hour east of UTC, which is 22:59:60 UTC",
     lambda: orvadel.tide("2016-12-31T23:59:60+01:00", 0.0, 0.0, scale="utc"), ValueError,
     r"^time = '2016-12-31T23:59:60\+01:00': the second must lie below 60 \(below 61 at "
     r"23:59 UTC\)$"),
    ("an unparsable string among good ones",
     lambda: orvadel.tide(["2026-01-01", "01/02/2026"], 0.0, 0.0, scale="utc"), ValueError,
     r"^time\[1\] = '01/02/2026' is not an ISO 8601 date"),
    ("a day that does not exist", lambda: orvadel.tide("2026-02-30", 0.0, 0.0, scale="utc"),
     ValueError, r"^time = '2026-02-30': February 2026 has 28 days$"),
    ("a number as a time", lambda: orvadel.tide(20260101, 0.0, 0.0, scale="utc"), TypeError,
     r"^time must be datetime"),
    ("shapes that do not broadcast",
     lambda: orvadel.tide(T, np.zeros(3), np.zeros(4), scale="utc"), ValueError,
     r"^the shapes do not broadcast together: time \(\), lat \(3,\), lon \(4,\)$"),
    ("a leap-second list that does not exist",
     lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", leap_seconds="/nonexistent/leap.list"),
     ValueError, r"^leap_seconds '/nonexistent/leap.list'"),
    ("a leap-second list given as a number",
     lambda: orvadel.tide(T, 0.0, 0.0, scale="utc", leap_seconds=3), TypeError,
     r"leap_seconds must be None or a path"),
]


@pytest.mark.parametrize("why, call, error, pattern", REFUSED, ids=[c[0] for c in REFUSED])
def test_refused_input_names_argument_index_and_value(why, call, error, pattern):
    with pytest.raises(error, match=pattern) as info:
        call()
    assert len(str(info.value)) < 400, why  # never the whole array


def _leap_list(path, expiry_mjd, cut=0):
    """A leap-seconds.list: TAI - UTC from 1972 (10 s) through 2017 (37 s), with its #h
    hash; cut > 0 drops that many last entries and the #h line, as a truncated copy of
    the file would."""
    steps = ["1972-01-01", "1972-07-01", "1973-01-01", "1974-01-01", "1975-01-01",
             "1976-01-01", "1977-01-01", "1978-01-01", "1979-01-01", "1980-01-01",
             "1981-07-01", "1982-07-01", "1983-07-01", "1985-07-01", "1988-01-01",
             "1990-01-01", "1991-01-01", "1992-07-01", "1993-07-01", "1994-07-01",
             "1996-01-01", "1997-07-01", "1999-01-01", "2006-01-01", "2009-01-01",
             "2012-07-01", "2015-07-01", "2017-01-01"]
    ntp = lambda day: ((np.datetime64(day) - np.datetime64("1900-01-01")).astype(int)) * 86400
    expiry = (expiry_mjd - 15020) * 86400
    lines = ["# a test list", f"#@\t{expiry}"]
    lines += [f"{ntp(day)}\t{10 + n}\t# {day}" for n, day in enumerate(steps)]
    # The SHA-1 of the digits of the #@ value and of every entry's two numbers.
    covered = f"{expiry}" + "".join(f"{ntp(day)}{10 + n}" for n, day in enumerate(steps))
    digest = hashlib.sha1(covered.encode()).hexdigest()
    lines.append("#h\t" + " ".join(digest[i:i + 8] for i in range(0, 40, 8)))
    if cut:
        lines = lines[:-1 - cut]
    path.write_text("\n".join(lines) + "\n")
    return path


def test_one_warning_per_expired_table(tmp_path):
    old = _leap_list(tmp_path / "old.list", 59000)  # expired 2020-05-31
    other = _leap_list(tmp_path / "other.list", 60000)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        first = orvadel.tide(T, 10.0, 20.0, scale="utc", leap_seconds=old)
        orvadel.tide([T, T], 10.0, 20.0, scale="utc", leap_seconds=str(old))
        orvadel.tide("2019-01-01", 10.0, 20.0, scale="utc", leap_seconds=other)  # not past
        orvadel.tide(T, 10.0, 20.0, scale="utc", leap_seconds=other)
    expired = [w for w in caught if issubclass(w.category, orvadel.LeapSecondsExpiredWarning)]
    assert len(expired) == 2, [str(w.message) for w in caught]
    assert str(old) in str(expired[0].message) and str(other) in str(expired[1].message)
    assert expired[0].filename == __file__  # pointed at the caller
    assert issubclass(orvadel.LeapSecondsExpiredWarning, UserWarning)
    assert np.isfinite(first).all()  # still computed


def test_tables_are_cached_per_path_and_modification(tmp_path, engine):
    path = _leap_list(tmp_path / "leap.list", 70000)
    before = dict(engine._tables)
    orvadel.tide(T, 0.0, 0.0, scale="utc", leap_seconds=path)
    orvadel.tide(T, 0.0, 0.0, scale="utc", leap_seconds=os.path.relpath(path))
    added = set(engine._tables) - set(before)
    assert len(added) == 1 and next(iter(added))[0] == str(path)
    st = os.stat(path)
    os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns + 10**9))
    orvadel.tide(T, 0.0, 0.0, scale="utc", leap_seconds=path)
    assert len(set(engine._tables) - set(before)) == 2
    info = engine.table_info(engine._tables[next(iter(added))])
    assert info["expiry_mjd"] == 70000 and info["tai_minus_utc"] == 37.0
    assert info["source"] == str(path)


def test_a_list_cut_short_is_refused_not_taken_as_current(tmp_path, engine):
    # The whole list reads, with 37 s from 2017; cut before its last three entries (34 s
    # at its end) with its expiry line kept, it would pass for a current list.
    whole = _leap_list(tmp_path / "whole.list", 70000)
    assert engine.table_info(engine.leap_table(whole)[0])["tai_minus_utc"] == 37.0
    cut = _leap_list(tmp_path / "cut.list", 70000, cut=3)
    assert "#@" in cut.read_text() and "#h" not in cut.read_text()
    with pytest.raises(ValueError, match=r"line 2: the list has an expiry line \(#@\) but no "
                       r"#h hash line to check it by: the file is cut short or was edited$"):
        orvadel.tide(T, 0.0, 0.0, scale="utc", leap_seconds=cut)


def test_a_bad_list_is_refused_with_the_engine_s_reason(tmp_path):
    bad = tmp_path / "bad.list"
    bad.write_text("2272060800\t10\n2287785600\t13\n")  # a step of 3 s
    with pytest.raises(ValueError, match=f"^leap_seconds '{bad}': .+"):
        orvadel.tide(T, 0.0, 0.0, scale="utc", leap_seconds=bad)
