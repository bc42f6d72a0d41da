"""line_of_sight against hand-worked ascending and descending passes."""

import math

import numpy as np
import pytest

import orvadel

S30, C30 = 0.5, math.sqrt(3.0) / 2.0  # sine and cosine of a 30 degree incidence

# (why, (north, east, up), incidence, heading, expected toward the satellite)
CASES = [
    ("uplift seen at 30 degrees: cos 30 of it", (0.0, 0.0, 1.0), 30.0, -10.0, C30),
    ("ascending due north, looking east: the satellite is west, so eastward motion "
     "moves away", (0.0, 1.0, 0.0), 30.0, 0.0, -S30),
    ("ascending due north: westward motion is toward the satellite", (0.0, -1.0, 0.0), 30.0,
     0.0, S30),
    ("descending due south, looking west: the satellite is east, eastward motion comes "
     "toward it", (0.0, 1.0, 0.0), 30.0, 180.0, S30),
    ("north motion is along track for a polar pass", (1.0, 0.0, 0.0), 30.0, 180.0, 0.0),
    ("flying east, looking south: the satellite is north of the point", (1.0, 0.0, 0.0),
     30.0, 90.0, S30),
    ("overhead: only up counts", (0.3, -0.2, 0.01), 0.0, 123.0, 0.01),
    ("grazing: no vertical part", (0.0, -1.0, 5.0), 90.0, 0.0, 1.0),
    ("ascending at -12 degrees, hand-worked: sin 30 (n sin(-12) - e cos(-12)) + u cos 30",
     (0.002, -0.004, 0.1), 30.0, -12.0,
     S30 * (0.002 * -0.20791169081775934 + 0.004 * 0.9781476007338057) + 0.1 * C30),
    ("descending at 192 degrees, hand-worked", (0.002, -0.004, 0.1), 30.0, 192.0,
     S30 * (0.002 * -0.20791169081775934 - 0.004 * 0.9781476007338057) + 0.1 * C30),
]


@pytest.mark.parametrize("why, neu, incidence, heading, expected", CASES,
                         ids=[c[0][:40] for c in CASES])
def test_hand_worked_cases(why, neu, incidence, heading, expected):
    got = orvadel.line_of_sight(np.array(neu), incidence, heading)
    assert got.shape == () and math.isclose(float(got), expected, abs_tol=1e-15), why


def test_broadcasts_over_points_and_geometries():
    neu = np.zeros((4, 5, 3))
    neu[..., 2] = 1.0
    incidence = np.array([20.0, 30.0, 40.0, 45.0])[:, None]
    got = orvadel.line_of_sight(neu, incidence, -12.0)
    assert got.shape == (4, 5)
    assert np.allclose(got, np.cos(np.radians(incidence)) * np.ones((4, 5)), rtol=0,
                       atol=1e-15)


def test_refuses_arrays_without_three_components():
    with pytest.raises(ValueError, match="last axis of 3"):
        orvadel.line_of_sight(np.zeros((4, 2)), 30.0, 0.0)
    with pytest.raises(TypeError, match="real numbers"):
        orvadel.line_of_sight(np.zeros(3, dtype=complex), 30.0, 0.0)


def test_a_dataset_gives_a_dataarray():
    xr = pytest.importorskip("xarray")
    ds = xr.Dataset({name: xr.DataArray([0.0, value], dims="p") for name, value in
                     (("north", 0.0), ("east", -1.0), ("up", 0.0))})
    got = orvadel.line_of_sight(ds, 30.0, 0.0)
    assert isinstance(got, xr.DataArray) and got.dims == ("p",)
    assert np.allclose(got.values, [0.0, S30], atol=1e-15) and got.attrs["units"] == "m"
