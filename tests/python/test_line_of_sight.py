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
    ("nearly grazing, the largest incidence taken: the vertical part all but gone",
     (0.0, -1.0, 0.1), math.nextafter(90.0, 0.0), 0.0, 1.0),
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


# (why, incidence, heading, exception, message pattern): the tool's rule for --los,
# from the engine's limits.
BAD_ANGLES = [
    ("an incidence as text", "39", 0.0, TypeError, r"^incidence_deg must be real numbers"),
    ("an incidence as a bool", True, 0.0, TypeError, r"^incidence_deg must be real numbers"),
    ("no incidence", None, 0.0, TypeError, r"^incidence_deg must be real numbers"),
    ("a heading as text", 30.0, "0", TypeError, r"^heading_deg must be real numbers"),
    ("an array of bools", np.array([True]), 0.0, TypeError, r"got array\(\[ True\]\)"),
    ("1000 degrees", 1000.0, 0.0, ValueError,
     r"^incidence_deg = 1000\.0 must lie in \[0, 90\) degrees$"),
    ("90 degrees, looking along the ground", 90, 0.0, ValueError, r"= 90\.0 must lie in"),
    ("below the vertical", -0.5, 0.0, ValueError, r"= -0\.5 must lie in"),
    ("a NaN incidence among good ones", np.array([[10.0, 20.0], [30.0, np.nan]]), 0.0,
     ValueError, r"^incidence_deg\[1, 1\] = nan must lie in"),
    ("an infinite heading", 30.0, np.array([0.0, np.inf]), ValueError,
     r"^heading_deg\[1\] = inf must be finite$"),
]


@pytest.mark.parametrize("why, incidence, heading, error, pattern", BAD_ANGLES,
                         ids=[c[0] for c in BAD_ANGLES])
def test_refuses_angles_as_the_tool_does(why, incidence, heading, error, pattern):
    with pytest.raises(error, match=pattern):
        orvadel.line_of_sight(np.zeros((2, 2, 3)), incidence, heading)


def test_the_incidence_bounds_are_the_engine_s(engine):
    low, high = engine.limits.min_incidence, engine.limits.max_incidence
    assert (low, high) == (0.0, 90.0)
    neu = np.array([0.0, 0.0, 1.0])
    assert float(orvadel.line_of_sight(neu, low, 0.0)) == 1.0
    assert float(orvadel.line_of_sight(neu, np.int64(45), 7)) > 0.0  # integers are reals
    for bad in (math.nextafter(low, -1.0), high):
        with pytest.raises(ValueError, match="must lie in"):
            orvadel.line_of_sight(neu, bad, 0.0)


def test_a_dataset_gives_a_dataarray():
    xr = pytest.importorskip("xarray")
    ds = xr.Dataset({name: xr.DataArray([0.0, value], dims="p") for name, value in
                     (("north", 0.0), ("east", -1.0), ("up", 0.0))})
    got = orvadel.line_of_sight(ds, 30.0, 0.0)
    assert isinstance(got, xr.DataArray) and got.dims == ("p",)
    assert np.allclose(got.values, [0.0, S30], atol=1e-15) and got.attrs["units"] == "m"
