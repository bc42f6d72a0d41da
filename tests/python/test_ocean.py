"""Ocean loading from BLQ files: read_blq, ocean_loading against the published case of
Onsala, its shapes, and the sum of components on tide."""

import os

import numpy as np
import pytest

import orvadel

DATA = os.path.join(os.path.dirname(__file__), "..", "loading", "data")
ONSALA = os.path.join(DATA, "onsa_2009-06-25.blq")


def expected():
    """Up, south, west (m) hourly from 2009-06-25 0h UTC."""
    return np.loadtxt(os.path.join(DATA, "onsa_2009-06-25_expected.txt"))


def test_read_blq():
    table = orvadel.read_blq(ONSALA)
    assert list(table) == ["ONSALA"] and len(table) == 1
    station = table[" onsala "]
    assert "Onsala" in table and "ONSA" not in table
    assert station.name == "ONSALA"
    assert station.position == (11.9264, 57.3958, 0.0)
    assert station.coefficients.shape == (6, 11)
    assert station.coefficients[0, 0] == 0.00352 and station.coefficients[5, 10] == 5.2
    assert not station.coefficients.flags.writeable
    with pytest.raises(KeyError, match="'ONSA' is not in the BLQ file"):
        table["ONSA"]


def test_read_blq_names_the_line(tmp_path):
    text = open(ONSALA).read().replace("  -64.7  -52.0", "  -64.7  -52.0  1.0", 1)
    bad = tmp_path / "bad.blq"
    bad.write_text(text)
    with pytest.raises(ValueError, match=r"^BLQ file '.*: line 15: row 4 of station 'ONSALA' "
                                         r"\(line 8\) has 12 numbers, 11 expected$"):
        orvadel.read_blq(bad)
    with pytest.raises(ValueError, match="Is a directory"):
        orvadel.read_blq(tmp_path)


def test_onsala_within_the_printed_rounding():
    station = orvadel.read_blq(ONSALA)["ONSALA"]
    times = np.datetime64("2009-06-25T00:00") + np.arange(24) * np.timedelta64(1, "h")
    neu = orvadel.ocean_loading(times, station, scale="utc")
    assert neu.shape == (24, 3)
    e = expected()
    np.testing.assert_allclose(neu[:, 0], -e[:, 1], rtol=0, atol=0.5e-6)
    np.testing.assert_allclose(neu[:, 1], -e[:, 2], rtol=0, atol=0.5e-6)
    np.testing.assert_allclose(neu[:, 2], e[:, 0], rtol=0, atol=0.5e-6)


def test_shapes_give_the_same_bits():
    c = orvadel.read_blq(ONSALA)["ONSALA"].coefficients
    stations = np.stack([c, c * [[1.5]] * [[1], [1], [1], [0], [0], [0]] + c * [[0], [0], [0], [1], [1], [1]]])
    times = np.datetime64("2020-03-01T00:00") + np.arange(5) * np.timedelta64(7, "h")
    grid = orvadel.ocean_loading(times[:, None], stations, scale="gps")  # outer
    assert grid.shape == (5, 2, 3)
    # Station k at time k (pairs), one element, and a flat (2, 66) form.
    pairs = orvadel.ocean_loading(times[:2], stations, scale="gps", threads=1)
    np.testing.assert_array_equal(pairs, grid[[0, 1], [0, 1]])
    one = orvadel.ocean_loading(times[3], stations[1].reshape(66), scale="gps")
    np.testing.assert_array_equal(one, grid[3, 1])
    xyz = orvadel.ocean_loading(times[:, None], stations, scale="gps", lat=[57.4, -20.0],
                                lon=[11.9, 150.0], frame="xyz")
    np.testing.assert_allclose(np.linalg.norm(xyz, axis=-1), np.linalg.norm(grid, axis=-1),
                               rtol=1e-14)
    with pytest.raises(ValueError, match="needs the stations' lat and lon"):
        orvadel.ocean_loading(times, c, scale="gps", frame="xyz")
    bad = c.copy()
    bad[1, 2] = 2.0
    with pytest.raises(ValueError, match="west amplitude of N2"):
        orvadel.ocean_loading(times, bad, scale="gps")


def test_tide_sums_its_components():
    table = orvadel.read_blq(ONSALA)
    lat, lon = np.array([57.3958, 57.3958]), np.array([11.9264, 11.9264])
    times = np.datetime64("2009-06-25T00:00") + np.arange(4) * np.timedelta64(1, "h")
    blq = [table["ONSALA"], table["ONSALA"]]
    solid = orvadel.tide(times[:, None], lat, lon, scale="utc")
    ocean = orvadel.ocean_loading(times[:, None], blq, scale="utc")
    both = orvadel.tide(times[:, None], lat, lon, scale="utc", components="solid,ocean", blq=blq)
    np.testing.assert_array_equal(both, solid + ocean)
    alone = orvadel.tide(times[:, None], lat, lon, scale="utc", components=["ocean"], blq=blq)
    np.testing.assert_array_equal(alone, ocean)
    with pytest.raises(ValueError, match="blq= must give"):
        orvadel.tide(times, 57.0, 11.0, scale="utc", components="ocean")
    with pytest.raises(ValueError, match="'tides' is not one of solid, pole, ocean"):
        orvadel.tide(times, 57.0, 11.0, scale="utc", components="solid,tides", blq=blq[0])
