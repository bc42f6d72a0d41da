"""The facts the package takes from the engine instead of restating them: ISO 8601
text, the calendar, the scales, the domain's limits and the layout of its structs."""

import ctypes
import datetime as dt

import numpy as np
import pytest

import orvadel
from orvadel import _engine, _times
from conftest import same_bits

pytestmark = pytest.mark.usefixtures("engine")


def test_24_00_is_the_next_day_s_0h_after_the_leap_second():
    times = np.array(["2016-12-31T24:00", "2017-01-01T00:00", "2016-12-31T23:59:60",
                      "2016-12-31T24:00:00.000", "2016-12-31T24:00Z",
                      "2016-12-31T24:00:00+00:00"])
    mjd, seconds = _times.convert(times, 1)
    assert mjd.tolist() == [57754, 57754, 57753, 57754, 57754, 57754]
    assert seconds.tolist() == [0.0, 0.0, 86400.0, 0.0, 0.0, 0.0]
    got = orvadel.tide(times, 45.0, 7.0, 100.0, scale="utc")
    for k in (0, 3, 4, 5):
        assert same_bits(got[k], got[1]), times[k]
    assert not np.array_equal(got[0], got[2])  # 23:59:60 is a second before


def test_text_and_datetime_of_one_instant_give_the_same_bits():
    # The seconds of the day rounded once from the decimal: 115.571745, as the
    # microseconds of the datetime give it, where 115 + 0.571745 is a double below.
    assert 115 + 0.571745 != 115.571745
    text = "2009-04-13T00:01:55.571745"
    value = dt.datetime(2009, 4, 13, 0, 1, 55, 571745)
    assert _times.convert(text, 0) == _times.convert(value, 0)
    assert same_bits(orvadel.tide(text, 10.0, 20.0, scale="gps"),
                     orvadel.tide(value, 10.0, 20.0, scale="gps"))
    # A zone on UTC moves the text to UTC as an aware datetime is moved.
    aware = dt.datetime(2026, 3, 1, 0, 30, tzinfo=dt.timezone(dt.timedelta(hours=1)))
    assert _times.convert(" 2026-03-01T00:30+01:00 ", 1) == _times.convert(aware, 1)


def test_dates_take_the_engine_s_calendar(engine):
    for day, mjd in [(dt.date(2000, 2, 29), 51603), (dt.date(1972, 1, 1), 41317),
                     (dt.date(2099, 12, 31), 88068)]:
        assert int(_times.convert(day, 0)[0]) == mjd == engine.mjd_of_date(
            day.year, day.month, day.day)
        assert engine.date_of_mjd(mjd) == (day.year, day.month, day.day)


def test_scales_are_the_engine_s(engine):
    assert engine.scales == ("gps", "utc", "tai", "tt")
    assert _times.scale_names() == engine.scales
    for code, name in enumerate(engine.scales):
        assert _times.scale_code(name) == _times.scale_code(name.upper()) == code
        assert engine.cdll.orvadel_scale_name(code).decode() == name.upper()


def test_the_dut1_bound_is_the_engine_s(engine):
    limit = engine.limits.max_abs_dut1
    assert limit == 0.9
    below = np.nextafter(limit, 0.0)
    orvadel.tide("2026-03-01", 0.0, 0.0, scale="utc", ephemeris="precise", dut1=-below)
    with pytest.raises(ValueError, match=r"within \(-0\.9, 0\.9\) s"):
        orvadel.tide("2026-03-01", 0.0, 0.0, scale="utc", ephemeris="precise", dut1=limit)


class _ShortOptions(ctypes.Structure):
    """orvadel_options without its last field: a mirror of another release."""

    _fields_ = _engine.Options._fields_[:-1]


def test_every_mirror_has_the_engine_s_size(engine):
    for kind, mirror in _engine.STRUCTS.items():
        assert engine.cdll.orvadel_struct_size(kind) == ctypes.sizeof(mirror), mirror
    assert engine.cdll.orvadel_struct_size(len(_engine.STRUCTS)) == 0  # one mirror per struct


def test_a_mirror_of_another_size_stops_the_load(engine, monkeypatch):
    wrong = dict(_engine.STRUCTS)
    wrong[1] = _ShortOptions
    with pytest.raises(_engine.StructLayoutError,
                       match=r"struct of kind 1 \(_ShortOptions\) is \d+ bytes, the package's "
                             r"mirror \d+: .*different releases"):
        _engine.check_struct_sizes(engine.cdll, wrong)
    # Loading checks every mirror before anything is called.
    monkeypatch.setattr(_engine, "STRUCTS", wrong)
    with pytest.raises(_engine.StructLayoutError):
        _engine.Engine(engine.path, ctypes.CDLL(engine.path))
